// Selection commands on a small surface in focus, without a display: node
// colours (rows naming no node are skipped), the node nearest a box centre,
// the highlight of the nodes in a box drawn after their colours are set,
// the cross hair's binding and position (volume slices following it), a
// bad datum index, and the developer's node mask that follows a selection.
#include "viewer_gl/windows/selection_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/markup_object_files.h"
#include "surface/objects/volume_objects.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/colour_bar/volume_slices.h"
#include "viewer/common_fields.h"
#include "viewer/objects/object_controller.h"
#include "viewer/controllers/slice_fields.h"
#include "viewer/colour_panel/crosshair_label.h"
#include "viewer/engine/engine.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/input/command_list.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/crosshair_record.h"
#include "viewer/records/draw_patches.h"
#include "viewer/records/pick_result.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/surfaces/crosshair_markers.h"
#include "viewer_gl/windows/engine_window_commands.h"

namespace {

std::vector<int> g_order;
PLIV_EngineStep record(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
  g_order.push_back(ED->CommandCode);
  return PLIV_ENGINE_NEXT;
}

// One viewer with the engine's commands and a new surface; focus() puts
// the surface in the object list and in focus.
struct OneViewer {
  PLIV_SurfaceViewer *sv = nullptr;
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  OneViewer() {
    PLIV_viewer_install_hooks();
    PLIV_install_engine_window_commands();
    PLIVg_CF = PLIV_Create_CommonFields();
    PLIVg_DOv = PLIV_Alloc_DisplayObject_Struct(PLIV_MAX_DISPLAYABLE_OBJECTS);
    PLIVg_N_DOv = 0;
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    PLIVg_N_SVv = 1;
    sv = &PLIVg_SVv[0];
  }
  bool focus() {
    if (SO->idcode_str == nullptr) SO->idcode_str = strdup("SURF_ONE");
    if (!PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL) || !PLIV_RegisterDO(0, sv)) return false;
    sv->Focus_DO_ID = 0;
    return true;
  }
  ~OneViewer() {
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, 1);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_Free_Displayable_Object_Vect(PLIVg_DOv, PLIVg_N_DOv);
    PLIVg_DOv = nullptr;
    PLIVg_N_DOv = 0;
    PLIV_Free_CommonFields(PLIVg_CF);
    PLIVg_CF = nullptr;
  }
};

TEST(SelectionCommands, NodeColoursAndHighlights) {
  OneViewer v;
  PLIV_SurfaceViewer *sv = v.sv;
  PLIV_SurfaceObject *SO = v.SO;
  SO->N_Node = 3;
  SO->NodeDim = 3;
  SO->NodeList = static_cast<float *>(std::calloc(9, sizeof(float)));
  const float xyz[9] = {0, 0, 0, 10, 0, 0, 0.5f, 0, 0};
  std::memcpy(SO->NodeList, xyz, sizeof xyz);
  std::free(SO->idcode_str);
  SO->idcode_str = strdup("SURF_SEL");
  ASSERT_TRUE(v.focus());
  float *col = PLIV_GetColorList(sv, SO->idcode_str);
  ASSERT_NE(col, nullptr);

  auto run = [&](int code, int field, void *value, int rows = 0) {
    DList *list = PLIV_CreateList();
    EngineData *ED = PLIV_InitializeEngineListData(code);
    ED->N_rows = rows;
    ED->N_cols = 4;
    PLIV_RegisterEngineListCommand(list, ED, field, value, SES_Pliv, sv, false, SEI_AtTail, nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_Engine(&list));
    testing::internal::GetCapturedStderr();
    return testing::internal::GetCapturedStdout();
  };
  float r0[4] = {1, 0.1f, 0.2f, 0.3f}, r1[4] = {7, 1, 1, 1}, r2[4] = {-1, 1, 1, 1};
  float *fm[3] = {r0, r1, r2};
  run(SE_SetNodeColor, SEF_fm, fm, 3);
  EXPECT_FLOAT_EQ(col[4 * 1 + 0], 0.1f);
  EXPECT_FLOAT_EQ(col[4 * 1 + 2], 0.3f);
  EXPECT_FLOAT_EQ(col[4 * 1 + 3], 0.5f);

  // The nodes 0 and 2 lie in the box around the origin: their colours are
  // set, and the redraw asked for runs after that.
  PLIV_EngineHandlersScope handlers;
  handlers.set(&PLIV_EngineHandlers::by_code, SE_Redisplay, record);
  handlers.set(&PLIV_EngineHandlers::by_code, SE_SetNodeColor, record);
  g_order.clear();
  float box[15] = {0, 0, 0, 2, 2, 2};
  const std::string out = run(SE_HighlightNodes, SEF_fv15, box);
  EXPECT_NE(out.find("2 nodes (out of 3) found in box"), std::string::npos) << out;
  EXPECT_EQ(g_order, (std::vector<int>{SE_Redisplay, SE_SetNodeColor}));
  handlers.set(&PLIV_EngineHandlers::by_code, SE_SetNodeColor, handlers.saved().by_code[SE_SetNodeColor]);
  g_order.clear();
  run(SE_HighlightNodes, SEF_fv15, box);
  // Rows (node, 0, 0.4, 0.4): red 0, green and blue 0.4.
  EXPECT_FLOAT_EQ(col[4 * 2 + 0], 0.0f);
  EXPECT_FLOAT_EQ(col[4 * 2 + 1], 0.4f);
  EXPECT_FLOAT_EQ(col[4 * 2 + 2], 0.4f);
  EXPECT_FLOAT_EQ(col[4 * 0 + 1], 0.4f);
  EXPECT_FLOAT_EQ(col[4 * 1 + 1], 0.2f);  // node 1 lies outside the box: as set before
}

// A selection made through the engine evaluates the developer's node
// mask: the nodes whose value in the file is above the selected node's
// intensity (truncated), and only while the developer flag is on.
TEST(SelectionCommands, SelectedNodeEvaluatesTheDevelopersNodeMask) {
  OneViewer v;
  PLIV_SurfaceViewer *sv = v.sv;
  PLIV_SurfaceObject *SO = v.SO;
  SO->N_Node = 6;
  std::free(SO->idcode_str);
  SO->idcode_str = strdup("SURF_MASK");
  SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(PLIV_CreateSurfContStruct("SURF_MASK", SO_type));
  // Intensities 0.5, 1.5, ... at the nodes; the file holds 0 .. 5.
  const std::vector<float> I = {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
  PLIV_DSET *D = PLIV_CreateDsetPointer("mask.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 6);
  PLIV_AddDsetNelCol(D, "I", PLIV_NODE_FLOAT, const_cast<float *>(I.data()), nullptr, 1);
  PLIV_OVERLAYS *plane = PLIV_CreateOverlayPointer("mask.dset", D, "SURF_MASK", nullptr);
  PLIV_ADO_Cont(SO)->curColPlane = plane;
  ASSERT_TRUE(v.focus());
  ornu_test::TempDir dir("selmask");
  const std::string file = dir.write("v.1D", "0\n1\n2\n3\n4\n5\n");
  setenv("PLIV_TEMP_NODE_CMASK_EXPR", ("-a " + file + " -expr step(a-$SEL)").c_str(), 1);

  auto select = [&](int node) {
    PLIV_CommandList cl;
    DListElmt *el = cl.add(sv, SE_SetSelectedNode, SEF_i, &node, SEI_AtTail);
    ASSERT_TRUE(cl.into(sv, el, SEF_ngr, nullptr));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(cl.run());
    (void)testing::internal::GetCapturedStderr();
  };
  auto mask = [&]() {
    std::string t;
    if (SO->DW != nullptr && SO->DW->nodemask != nullptr)
      for (int k = 0; k < SO->N_Node; ++k) t += SO->DW->nodemask[k] ? '1' : '0';
    return t;
  };
  select(2);  // no developer: no mask
  EXPECT_EQ(mask(), "");
  PLIVg_CF->DeveloperMode = 1;
  select(2);  // 2.5 gives a > 2
  EXPECT_EQ(mask(), "000111");
  select(4);  // 4.5 gives a > 4
  EXPECT_EQ(mask(), "000001");
  EXPECT_EQ(SO->DW->N_nodemask, 1);
  unsetenv("PLIV_TEMP_NODE_CMASK_EXPR");

  PLIV_ADO_Cont(SO)->curColPlane = nullptr;
  PLIV_FreeOverlayPointer(plane);
  PLIV_FreeDset(D);
}

}  // namespace

namespace {

std::vector<float> g_look_at;
PLIV_EngineStep record_look_at(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
  g_look_at.assign(ED->fv15, ED->fv15 + 6);
  return PLIV_ENGINE_NEXT;
}

// Runs one command whose field is given; standard output and error.
std::pair<std::string, std::string> run_field(PLIV_SurfaceViewer *sv, int code, int field, void *value,
                                              int field2 = -1, void *value2 = nullptr) {
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(code);
  DListElmt *el = PLIV_RegisterEngineListCommand(list, ED, field, value, SES_Pliv, sv, false, SEI_AtTail, nullptr);
  if (field2 >= 0) PLIV_RegisterEngineListCommand(list, ED, field2, value2, SES_Pliv, sv, false, SEI_In, el);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Engine(&list));
  std::string err = testing::internal::GetCapturedStderr();
  return {testing::internal::GetCapturedStdout(), err};
}

// Runs one command with an int field on sv; its standard error.
std::string run_int(PLIV_SurfaceViewer *sv, int code, int value) { return run_field(sv, code, SEF_i, &value).second; }

}  // namespace

// A triangle of the surface in focus is selected within its triangles; a
// graph point within the graph's points, the edge selection dropped; the
// other kinds say what they do not do.
TEST(SelectionCommands, SelectedFaceSetOfASurfaceAndAGraph) {
  OneViewer v;
  PLIV_SurfaceObject *SO = v.SO;
  SO->N_Node = 4;
  SO->NodeDim = 3;
  const float xyz[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  SO->NodeList = static_cast<float *>(std::malloc(sizeof xyz));
  std::memcpy(SO->NodeList, xyz, sizeof xyz);
  SO->N_FaceSet = 2;
  SO->FaceSetDim = 3;
  const int tri[6] = {0, 1, 2, 0, 2, 3};
  SO->FaceSetList = static_cast<int *>(std::malloc(sizeof tri));
  std::memcpy(SO->FaceSetList, tri, sizeof tri);
  SO->SelectedFaceSet = -1;
  std::free(SO->idcode_str);
  SO->idcode_str = strdup("SURF_TRI");
  ASSERT_TRUE(v.focus());
  run_int(v.sv, SE_SetSelectedFaceSet, 1);
  EXPECT_EQ(SO->SelectedFaceSet, 1);
  std::string err = run_int(v.sv, SE_SetSelectedFaceSet, 2);  // one past the last
  EXPECT_NE(err.find("Number of FaceSets in surface"), std::string::npos) << err;
  EXPECT_EQ(SO->SelectedFaceSet, 1);
  run_int(v.sv, SE_SetSelectedFaceSet, -1);
  EXPECT_EQ(SO->SelectedFaceSet, 1);

  // A graph link in focus: points 0..3.
  PLIV_DSET *d = graph_fixture::make_graph(0, 0, {0, 1, 2}, {1, 2, 3});
  ASSERT_NE(d, nullptr);
  int I[4] = {0, 1, 2, 3};
  const float X[4] = {-6, 0, 6, 6}, Y[4] = {0, 6, 0, -6}, Z[4] = {0, 0, 0, 0};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(d, I, X, Y, Z, nullptr, nullptr, nullptr, 4), nullptr);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  (void)testing::internal::GetCapturedStderr();
  int i = -1;
  ASSERT_NE(PLIV_find_Dset_GLDO(d, "G3D", &i), nullptr);
  v.sv->Focus_DO_ID = i;
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  ASSERT_TRUE(G != nullptr && G->PR != nullptr);
  G->PR->datum = 1;
  run_int(v.sv, SE_SetSelectedFaceSet, 3);
  EXPECT_EQ(G->PR->iAltSel[0], 3);
  EXPECT_EQ(G->PR->datum, -1);
  err = run_int(v.sv, SE_SetSelectedFaceSet, 4);
  EXPECT_NE(err.find("Node index < 0 || > Number of nodes in graph dataset"), std::string::npos) << err;
  EXPECT_NE(err.find("Index is 4, current range is: 0 3"), std::string::npos) << err;
  EXPECT_EQ(G->PR->iAltSel[0], 3);
  graph_fixture::release_planes();
}

// The box of edge 5 around the origin holds (0, 0, 2) and (1, 1, 1): the
// one nearer the centre (sqrt 3 < 2) is looked at, with its normal; the
// search is timed and counted on standard output.
TEST(SelectionCommands, NearestNodeIsLookedAtAfterATimedSearch) {
  OneViewer v;
  PLIV_SurfaceObject *SO = v.SO;
  SO->N_Node = 3;
  SO->NodeDim = 3;
  const float xyz[9] = {0, 0, 2, 1, 1, 1, 3, 0, 0};
  SO->NodeList = static_cast<float *>(std::malloc(sizeof xyz));
  std::memcpy(SO->NodeList, xyz, sizeof xyz);
  const float nrm[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
  SO->NodeNormList = static_cast<float *>(std::malloc(sizeof nrm));
  std::memcpy(SO->NodeNormList, nrm, sizeof nrm);
  ASSERT_TRUE(v.focus());
  PLIV_EngineHandlersScope handlers;
  handlers.set(&PLIV_EngineHandlers::by_code, SE_SetLookAtNode, record_look_at);
  g_look_at.clear();
  float box[15] = {0, 0, 0, 5, 5, 5};
  const auto out = run_field(v.sv, SE_GetNearestNode, SEF_fv15, box).first;
  EXPECT_EQ(out.rfind("Elapsed time for isinbox operation: ", 0), 0u) << out;
  EXPECT_NE(out.find("\n\t2 nodes (out of 3) found in box\n"), std::string::npos) << out;
  EXPECT_EQ(g_look_at, (std::vector<float>{1, 1, 1, 0, 1, 0}));
  // A box holding no node queues nothing.
  g_look_at.clear();
  float empty_box[15] = {50, 50, 50, 1, 1, 1};
  const auto none = run_field(v.sv, SE_GetNearestNode, SEF_fv15, empty_box).first;
  EXPECT_NE(none.find("\t0 nodes (out of 3) found in box\n"), std::string::npos) << none;
  EXPECT_TRUE(g_look_at.empty());
}

// A datum index past the object's data is refused, and the report says
// where it came from (the routine stack down to its bottom).
// Without an object in focus the selection commands print their error
// report under the engine's name and log nothing.
TEST(SelectionCommands, NoFocusIsPrintedNotLogged) {
  OneViewer v;
  const struct {
    int code;
    const char *said;
  } cases[] = {{SE_SetSelectedNode, "No SO/DO in focus"}, {SE_SetSelectedFaceSet, "No SO/ADO in focus"}};
  for (const auto &c : cases) {
    const int logged = PLIVg_CF->MessageList->size;
    int i = 0;
    const std::string err = c.code == SE_SetSelectedNode
                                ? run_field(v.sv, c.code, SEF_i, &i, SEF_ngr, nullptr).second
                                : run_field(v.sv, c.code, SEF_i, &i).second;
    EXPECT_NE(err.find(std::string("--     Error PLIV_Engine (selection_commands.cpp:")), std::string::npos) << err;
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_EQ(PLIVg_CF->MessageList->size, logged) << c.said;
  }
  PLIV_Free_Surface_Object(v.SO);  // never put in the object list
}

TEST(SelectionCommands, BadDatumIndexTellsWhence) {
  OneViewer v;
  v.SO->N_Node = 3;
  ASSERT_TRUE(v.focus());
  v.SO->SelectedNode = 1;
  int i = 3;
  const std::string err = run_field(v.sv, SE_SetSelectedNode, SEF_i, &i, SEF_ngr, nullptr).second;
  EXPECT_NE(err.find("Datum index (3) < 0 || >= Number of data nodes (3)"), std::string::npos) << err;
  EXPECT_NE(err.find("Whence the bad index"), std::string::npos) << err;
  EXPECT_NE(err.find(" Bottom of Debug Stack\n"), std::string::npos) << err;
  EXPECT_EQ(v.SO->SelectedNode, 1);
  i = -1;  // no selection: nothing said, nothing changed
  EXPECT_EQ(run_field(v.sv, SE_SetSelectedNode, SEF_i, &i, SEF_ngr, nullptr).second.find("Whence"),
            std::string::npos);
  EXPECT_EQ(v.SO->SelectedNode, 1);
}

// BindCrossHair names the object and datum under the cross hair and puts
// the viewer's cross-hair label up; SetCrossHair then moves only the
// position, and the slices of a volume that follows the cross hair go
// with it (its voxel at 2 mm on an R-A-I grid).
TEST(SelectionCommands, CrossHairBindingPositionAndFollowingSlices) {
  OneViewer v;
  v.SO->N_Node = 3;
  ASSERT_TRUE(v.focus());
  v.sv->Ch = PLIV_Alloc_CrossHair();
  ASSERT_NE(v.sv->Ch, nullptr);

  int iv3[3] = {0, 2, -1};
  run_field(v.sv, SE_BindCrossHair, SEF_iv3, iv3);
  EXPECT_EQ(v.sv->Ch->ObjectIndex, 0);
  EXPECT_EQ(v.sv->Ch->DatumIndex, 2);
  int labels = 0;
  for (int k = 0; k < PLIVg_N_DOv; ++k)
    if (PLIVg_DOv[k].ObjectType == NIDO_type &&
        std::strcmp(static_cast<PLIV_NIDO *>(PLIVg_DOv[k].OP)->Label, PLIV_XHAIR_LABEL_NAME) == 0)
      ++labels;
  EXPECT_EQ(labels, 1) << "the cross-hair label of the viewer";

  // A volume of 4 x 5 x 6 voxels of 2 mm from (-3, -4, -5), its slices
  // following the cross hair.
  PLIV_DSET *d = PLIV_CreateDsetPointer("xh.zarl.dset", PLIV_NODE_BUCKET, "XHVOL", nullptr, 120);
  auto attr = [&](const char *name, int datum, const void *vals, int n) {
    NI_element *nel = NI_new_data_element("ORNU_atr", n);
    NI_set_attribute(nel, "atr_name", name);
    NI_add_column(nel, datum, vals);
    NI_add_to_group(d->ngr, nel);
  };
  const int dims[5] = {4, 5, 6, 0, 0};
  const int orient[3] = {0, 3, 4};
  const float i2x[12] = {2, 0, 0, -3, 0, 2, 0, -4, 0, 0, 2, -5};
  attr("DATASET_DIMENSIONS", NI_INT, dims, 5);
  attr("IJK_TO_DICOM_REAL", NI_FLOAT, i2x, 12);
  attr("ORIENT_SPECIFIC", NI_INT, orient, 3);
  ASSERT_TRUE(PLIV_InsertDsetPointer(&d, PLIVg_CF->DsetList, 0));
  DList *saved_list = PLIV_CommonDsetList();
  PLIV_SetCommonDsetList(PLIVg_CF->DsetList);
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject("xh");
  if (PLIV_ADO_VSaux(VO) == nullptr) PLIV_AddVolSaux(VO);
  ASSERT_TRUE(PLIV_VO_AppendVE(VO, PLIV_NewVolumeElement("XHVOL")));
  ASSERT_TRUE(PLIV_VE_Set_Xforms(VO->VE, 0));
  PLIV_X_SurfCont *K = PLIV_ADO_Cont(VO);
  ASSERT_NE(K, nullptr);
  void **slots[3] = {&K->Ax_slc, &K->Sa_slc, &K->Co_slc};
  const char *names[3] = {"Ax", "Sa", "Co"};
  for (int k = 0; k < 3; ++k)
    if (*slots[k] == nullptr) *slots[k] = PLIV_AllocSliceField(names[k]);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, VO, VO_type, PLIV_LOCAL));
  PLIV_ADO_VSaux(VO)->SlicesAtCrosshair = 1;

  float xyz[3] = {-3 + 2 * 3, -4 + 2 * 1, -5 + 2 * 4};  // voxel (3, 1, 4)
  run_field(v.sv, SE_SetCrossHair, SEF_fv3, xyz, SEF_vp, nullptr);
  for (int a = 0; a < 3; ++a) {
    EXPECT_FLOAT_EQ(v.sv->Ch->Position[a], xyz[a]);
    EXPECT_FLOAT_EQ(v.sv->Ch->PositionNoVisX[a], xyz[a]);
  }
  EXPECT_EQ(v.sv->Ch->ObjectIndex, 0);
  EXPECT_EQ(v.sv->Ch->DatumIndex, 2);
  EXPECT_FLOAT_EQ(static_cast<PLIV_SLICE_FIELD *>(K->Sa_slc)->SliceValue, 3);
  EXPECT_FLOAT_EQ(static_cast<PLIV_SLICE_FIELD *>(K->Co_slc)->SliceValue, 1);
  EXPECT_FLOAT_EQ(static_cast<PLIV_SLICE_FIELD *>(K->Ax_slc)->SliceValue, 4);
  // Switched off, the slices stay where they are.
  PLIV_ADO_VSaux(VO)->SlicesAtCrosshair = 0;
  float other[3] = {-3, -4, -5};
  run_field(v.sv, SE_SetCrossHair, SEF_fv3, other, SEF_vp, nullptr);
  EXPECT_FLOAT_EQ(v.sv->Ch->Position[0], -3);
  EXPECT_FLOAT_EQ(static_cast<PLIV_SLICE_FIELD *>(K->Sa_slc)->SliceValue, 3);
  PLIV_SetCommonDsetList(saved_list);
  // The slice fields and the cross hair belong to windows this test never
  // made, so it frees them itself.
  for (int k = 0; k < 3; ++k) *slots[k] = PLIV_FreeSliceField(static_cast<PLIV_SLICE_FIELD *>(*slots[k]));
  PLIV_Free_CrossHair(v.sv->Ch);
  v.sv->Ch = nullptr;
}
