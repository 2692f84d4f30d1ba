// The cross hair element and the tracking query of a viewer, by the kind
// of the object in focus, on objects registered through the viewer's
// start-up; the query's voxels against numpy's ball on the same grid.
#include "viewer/link/volume_viewer_crosshair.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/records.h"
#include "markup/ni_stream.h"
#include "surface/link/link_streams.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/mask_objects.h"
#include "surface/tracts/tracking_setup.h"
#include "tests/support/oracle.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/graph_links.h"
#include "viewer/records/crosshair_record.h"
#include "viewer/session/link_commands.h"
#include "viewer/viewer.h"

namespace {

// A started viewer library with one viewer, a prepared icosahedron whose
// node 12 is selected, a mask and a graph link drawn as a matrix, and a
// cross hair at (20, 20, 20) mm.
struct Focus : testing::Test {
  // Created and registered in SetUp. The tests compare the element's attributes with its
  // SelectedNode and idcode_str.
  PLIV_SurfaceObject *SO = nullptr;
  // Owned by the fixture and lent to the viewer by pointer, so a test can take it away by setting
  // the viewer's Ch to null and give it back afterwards.
  PLIV_CrossHair ch{};
  // Indices into PLIVg_DOv, each noted right after its object is registered. A test passes one of
  // them to viewer() to put that object in focus.
  int at_surface = -1, at_mask = -1, at_graph = -1;
  void SetUp() override {
    ASSERT_TRUE(PLIV_viewer_startup());
    // Messages from building the objects are captured so that they do not clutter the test output.
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    PLIVg_N_SVv = 1;
    SO = PLIV_Bexalite(50.0f, 1, nullptr, "y", 1);
    const bool ok = SO && PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList);
    // The newest entry sits at the end of the vector, so its index has to be read before the next
    // object is added.
    at_surface = PLIVg_N_DOv - 1;
    PLIV_MaskDO *mask = PLIV_Alloc_MaskDO(1, "box", "box", nullptr, 0);
    const bool mask_ok = mask && PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, mask, MASK_type, PLIV_LOCAL);
    at_mask = PLIVg_N_DOv - 1;
    // The variant "GMATRIX" is what counts here: the element maker accepts a graph link only when
    // its variant is "G3D". The dataset name need not resolve for that.
    PLIV_GraphLinkDO *gl = PLIV_Alloc_GLDO("net", "GMATRIX", "NO_SUCH_DSET");
    const bool gl_ok = gl && PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, gl, GRAPH_LINK_type, PLIV_SCREEN);
    at_graph = PLIVg_N_DOv - 1;
    // The capture ends before the assertion below. ASSERT_TRUE leaves SetUp at once on failure,
    // and googletest allows only one standard error capture at a time, so one left open would
    // break the next.
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok && mask_ok && gl_ok);
    SO->SelectedNode = 12;
    // The two positions differ on purpose: a result of 20 shows that PositionNoVisX was used,
    // while 25 would show the fallback to Position.
    for (float &v : ch.PositionNoVisX) v = 20.0f;
    for (float &v : ch.Position) v = 25.0f;
    PLIVg_SVv[0].Ch = &ch;
  }
  void TearDown() override {
    // ch is a member of the fixture and not on the heap, so the viewer must let go of it before
    // the viewer is freed.
    PLIVg_SVv[0].Ch = nullptr;
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    // The globals are cleared before the shutdown so that nothing later reaches the freed viewer
    // through them.
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_viewer_shutdown();
  }
  // Puts the object at index focus of PLIVg_DOv in focus, or none with -1. Each call returns the
  // same viewer, so the latest call decides the focus for anything still holding the pointer.
  PLIV_SurfaceViewer *viewer(int focus) {
    PLIVg_SVv[0].Focus_DO_ID = focus;
    return &PLIVg_SVv[0];
  }
  // A 20^3 grid of 2 mm voxels at the origin, in DICOM order.
  void give_grid() {
    // Voxel centres run from 0 to 38 mm along each axis, so the cross hair at 20 mm falls on index
    // 20 / 2 = 10 in each direction.
    THD_3DIM_DATASET *g = EDIT_empty_copy(nullptr);
    THD_ivec3 n{{20, 20, 20}}, orient{{0, 3, 4}};
    THD_fvec3 del{{2, 2, 2}}, org{{0, 0, 0}};
    // EDIT_dset_items returns the number of errors, hence the comparison with 0.
    ASSERT_EQ(EDIT_dset_items(g, EKV_nxyz, n, EKV_xyzorient, orient, EKV_xyzdel, del, EKV_xyzorg, org, EKV_none), 0);
    PLIVg_CF->VimboTractSetup = New_Vimbo_Tract_Setup(PLIVg_CF->VimboTractSetup);
    PLIVg_CF->VimboTractSetup->grid_dset = g;
  }
};

std::vector<float> position(const NI_element *nel) {
  const auto *p = static_cast<const float *>(nel->vec[0]);
  return {p[0], p[1], p[2]};
}
std::string attr(const NI_element *nel, const char *name) {
  const char *v = NI_get_attribute(const_cast<NI_element *>(nel), name);
  return v ? v : "<none>";
}

// Runs through the focus kinds that give an element, then those that are refused. A refusal is
// checked by the null result and by what is said on standard error.
TEST_F(Focus, CrossHairElementByKindInFocus) {
  NI_element *nel = PLIV_makeNI_CrossHair(viewer(at_surface));
  ASSERT_NE(nel, nullptr);
  EXPECT_STREQ(nel->name, "PLIV_crosshair_xyz");
  EXPECT_EQ(nel->vec_len, 3);
  EXPECT_EQ(attr(nel, "surface_nodeid"), "12");
  EXPECT_EQ(attr(nel, "surface_idcode"), SO->idcode_str);
  EXPECT_EQ(position(nel), (std::vector<float>{20, 20, 20}));  // the point without display transforms
  NI_free_element(nel);

  nel = PLIV_makeNI_CrossHair(viewer(at_mask));
  ASSERT_NE(nel, nullptr);
  // Zero attributes covers both groups: a mask gets no identity, and this one has no current plane
  // that adds overlay attributes.
  EXPECT_EQ(nel->attr_num, 0);
  EXPECT_EQ(position(nel), (std::vector<float>{20, 20, 20}));
  NI_free_element(nel);

  // One row for each refusal. An empty message is a check too: it demands that nothing at all is
  // printed.
  struct Refused {
    int focus;
    bool with_crosshair;
    const char *message;  // "" for none
  } const refused[] = {
      {at_graph, true, ""},             // a graph not drawn in 3-D
      {-1, true, "No ADO in focus."},   //
      {at_surface, false, "NULL Ch."},  //
  };
  for (const Refused &r : refused) {
    PLIV_SurfaceViewer *sv = viewer(r.focus);
    sv->Ch = r.with_crosshair ? &ch : nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_makeNI_CrossHair(sv), nullptr) << r.focus;
    const std::string err = testing::internal::GetCapturedStderr();
    if (*r.message)
      EXPECT_NE(err.find(r.message), std::string::npos) << err;
    else
      EXPECT_EQ(err, "");
    // Puts the cross hair back, as the row without one has just removed it from the shared viewer.
    sv->Ch = &ch;
  }
  // Tested apart from the table because viewer() cannot return null.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_makeNI_CrossHair(nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Null sv."), std::string::npos);
}

// Covers the query in four states: no grid yet, a surface in focus, a mask in focus, and a focus
// for which no cross hair element can be made.
TEST_F(Focus, TrackingQueryListsTheGridVoxelsWithin20mm) {
  testing::internal::CaptureStderr();
  // Has to come before give_grid(), since the grid stays in the common fields from then on.
  EXPECT_EQ(PLIV_makeNI_VimboTract_Query(viewer(at_surface)), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL ITset"), std::string::npos);
  give_grid();

  NI_group *G = PLIV_makeNI_VimboTract_Query(viewer(at_surface));
  ASSERT_NE(G, nullptr);
  // An assertion and not an expectation, because both parts are indexed below.
  ASSERT_EQ(G->part_num, 2);
  EXPECT_STREQ(G->name, "VimboTract_Query");
  EXPECT_STREQ(static_cast<NI_element *>(G->part[0])->name, "PLIV_crosshair_xyz");
  const auto *roi = static_cast<NI_element *>(G->part[1]);
  ASSERT_STREQ(roi->name, "ROI");
  const auto *ind = static_cast<const int *>(roi->vec[0]);
  // Compared as sets because the order of the voxels is not part of the check. The size test that
  // follows is needed since a set would hide duplicates.
  const std::set<int> got(ind, ind + roi->vec_len);
  EXPECT_EQ(got.size(), static_cast<size_t>(roi->vec_len));  // no voxel twice
  // The expected ball is centred on voxel (10, 10, 10), whose flat index is 10 + 20 * (10 + 20 *
  // 10) = 4210. Index 0 on an axis is exactly 20 mm away and counts; index 20 would be as far but
  // lies off the grid, so the ball is clipped on that side.
  const auto r = ornu_test::run_python(
      "import numpy as np\n"
      "i, j, k = np.meshgrid(np.arange(20), np.arange(20), np.arange(20), indexing='ij')\n"
      "d = 2.0 * np.sqrt((i - 10.0)**2 + (j - 10.0)**2 + (k - 10.0)**2)\n"
      "sel = d <= 20.0\n"
      "print(' '.join(str(v) for v in sorted((i + 20 * (j + 20 * k))[sel])))\n");
  ASSERT_TRUE(r.ok()) << r.err;
  std::set<int> want;
  for (double v : ornu_test::parse_numbers(r.out)) want.insert(static_cast<int>(v));
  EXPECT_EQ(got, want);
  // Freeing the group is enough: the cross hair element and the ROI belong to it.
  NI_free_element(G);

  // a focused mask: the cross hair alone
  G = PLIV_makeNI_VimboTract_Query(viewer(at_mask));
  ASSERT_NE(G, nullptr);
  EXPECT_EQ(G->part_num, 1);
  NI_free_element(G);
  // a focus that gives no cross hair
  testing::internal::CaptureStderr();
  // The grid is present by now, so the query gets as far as the element maker. That one refuses a
  // matrix graph silently, so the message found here is the query's own.
  EXPECT_EQ(PLIV_makeNI_VimboTract_Query(viewer(at_graph)), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to form cross hair nel"), std::string::npos);
}

}  // namespace

namespace {

// Runs the engine's "SetOrnuCrossHair" for viewer sv with value i.
std::string send_crosshair(PLIV_SurfaceViewer *sv, int i) {
  // The value goes in by address, so i has to live until PLIV_Engine has run, which it does within
  // this function.
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_SetOrnuCrossHair);
  PLIV_RegisterEngineListCommand(list, ED, SEF_i, &i, SES_Pliv, sv, false, SEI_AtTail, nullptr);
  testing::internal::CaptureStderr();
  // True is expected even when nothing is in focus: that failure shows only in the returned text.
  EXPECT_TRUE(PLIV_Engine(&list));
  return testing::internal::GetCapturedStderr();
}

// Sends twice over two file streams standing in for linked programs, then reads the files back.
// Slot 0 is the volume viewer and slot 8 another program.
TEST_F(Focus, CrossHairGoesToEveryLinkedProgramThatFollowsIt) {
  PLIV_install_link_commands();
  ornu_test::TempDir dir("xhair_link");
  PLIV_LinkFields *lf = PLIV_link_fields();
  const std::string volume = dir.file("volume.zarl"), other = dir.file("other.zarl");
  lf->OpenStream[0] = NI_stream_open(("file:" + volume).c_str(), "w");
  lf->OpenStream[8] = NI_stream_open(("file:" + other).c_str(), "w");
  ASSERT_TRUE(lf->OpenStream[0] != nullptr && lf->OpenStream[8] != nullptr);
  // A slot needs both an open stream and its Connected mark, so they are set together and cleared
  // together.
  lf->Connected[0] = lf->Connected[8] = 1;
  PLIV_SurfaceViewer *sv = viewer(at_surface);
  sv->LinkVolumeViewerCrossHair = 1;
  send_crosshair(sv, 1);  // with the correlation request
  // This switch concerns slot 0 alone; slot 8 still gets the second cross hair.
  sv->LinkVolumeViewerCrossHair = 0;
  send_crosshair(sv, 0);  // the volume viewer does not follow now
  // The streams are closed before the files are read so that all output has reached them.
  for (int k : {0, 8}) {
    NI_stream_close(lf->OpenStream[k]);
    lf->OpenStream[k] = nullptr;
    lf->Connected[k] = 0;
  }
  const std::string to_volume = ornu_test::read_file(volume), to_other = ornu_test::read_file(other);
  // Counts occurrences that do not overlap, as each search resumes after the last match.
  auto count = [](const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
  };
  // The volume viewer has one element, from the first send, and the other program has two. The
  // correlation request goes with the volume viewer's element only.
  EXPECT_EQ(count(to_volume, "<PLIV_crosshair_xyz"), 1u);
  EXPECT_EQ(count(to_volume, "Do_icor=\"y\""), 1u);
  EXPECT_EQ(count(to_other, "<PLIV_crosshair_xyz"), 2u);
  EXPECT_EQ(count(to_other, "Do_icor"), 0u);

  // Nothing in focus: the failure is said and nothing is written.
  lf->OpenStream[8] = NI_stream_open(("file:" + other).c_str(), "w");
  lf->Connected[8] = 1;
  const std::string err = send_crosshair(viewer(-1), 0);
  NI_stream_close(lf->OpenStream[8]);
  lf->OpenStream[8] = nullptr;
  lf->Connected[8] = 0;
  EXPECT_NE(err.find("PLIV_makeNI_CrossHair failed"), std::string::npos) << err;
  // Opening with "w" emptied the file, so the two elements of the earlier sends are not counted.
  EXPECT_EQ(count(ornu_test::read_file(other), "<PLIV_crosshair_xyz"), 0u);
}

}  // namespace
