// What a peer sends the viewer over a loopback link: a crosshair that moves
// the focus, a surface that arrives whole, new coordinates; and the checks
// on their counts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/ni_memory.h"
#include "surface/datasets/object_type_names.h"
#include "surface/link/link_incoming.h"
#include "surface/link/link_listener.h"
#include "surface/link/link_streams.h"
#include "surface/log/command_lists.h"
#include "surface/log/engine_hook.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/segment_object_markup.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/surface_normals.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/link_test_support.h"
#include "surface/tests/upcall_scope.h"
#include "surface/tracts/network_markup.h"
#include "surface/tracts/tract_records.h"
#include "viewer/keys/key_window.h"
#include "viewer/session/view_commands.h"
#include "viewer/viewer.h"

namespace {

bool has(const std::string &s, const char *w) { return s.find(w) != std::string::npos; }

// The commands the engine was asked to run, in order.
struct Seen {
  int code;
  int i;
  float fv3[3];
  int iv3[3];
};
std::vector<Seen> seen;
bool recording_engine(DList **list) {
  for (DListElmt *e = (*list)->head; e != nullptr; e = e->next) {
    const EngineData *ed = static_cast<const EngineData *>(e->data);
    Seen s{ed->CommandCode, ed->i, {ed->fv3[0], ed->fv3[1], ed->fv3[2]}, {ed->iv3[0], ed->iv3[1], ed->iv3[2]}};
    seen.push_back(s);
  }
  return PLIV_run_engine_without_viewer(list);
}
const Seen *find(int code) {
  for (const Seen &s : seen)
    if (s.code == code) return &s;
  return nullptr;
}

// A surface of four nodes and two triangles with the given identifier.
PLIV_SurfaceObject *square(const char *id, float z, float side = 10) {
  float *nodes = static_cast<float *>(std::malloc(12 * sizeof(float)));
  const float xyz[12] = {0, 0, z, side, 0, z, 0, side, z, side, side, z};
  std::memcpy(nodes, xyz, sizeof xyz);
  int *faces = static_cast<int *>(std::malloc(6 * sizeof(int)));
  const int f[6] = {0, 1, 3, 0, 3, 2};
  std::memcpy(faces, f, sizeof f);
  PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, 4, &faces, 2, nullptr);
  std::free(SO->idcode_str);
  SO->idcode_str = ::strdup(id);
  SO->Label = ::strdup(id);
  // A loaded surface of the viewer's group, its own mapping reference.
  SO->Group = ::strdup("subj");
  std::free(SO->LocalDomainParentID);
  SO->LocalDomainParentID = ::strdup(id);
  return SO;
}

// A "SurfaceObject" group built with the markup library alone.
NI_group *surface_group(const char *id, const std::vector<float> &xyz, const std::vector<int> &ijk) {
  NI_group *g = NI_new_group_element();
  NI_rename_group(g, "SurfaceObject");
  NI_set_attribute(g, "self_idcode", id);
  NI_set_attribute(g, "Object_Type", "Triangulated_Surface");
  NI_set_attribute(g, "Object_Label", "received");
  NI_element *n = NI_new_data_element("NewNode_XYZ", (int)xyz.size());
  NI_set_attribute(n, "Node_Dim", "3");
  NI_add_column(n, NI_FLOAT, xyz.data());
  NI_element *m = NI_new_data_element("NewMesh_IJK", (int)ijk.size());
  NI_set_attribute(m, "Mesh_Dim", "3");
  NI_add_column(m, NI_INT, ijk.data());
  NI_add_to_group(g, n);
  NI_add_to_group(g, m);
  return g;
}

NI_group *crosshair(const char *id, const char *node, std::vector<float> xyz) {
  NI_group *g = NI_new_group_element();
  NI_rename_group(g, "PLIV_crosshair");
  NI_element *e = NI_new_data_element("PLIV_crosshair_xyz", (int)xyz.size());
  NI_add_column(e, NI_FLOAT, xyz.data());
  if (id) NI_set_attribute(e, "surface_idcode", id);
  if (node) NI_set_attribute(e, "surface_nodeid", node);
  NI_add_to_group(g, e);
  return g;
}

class LinkIncomingViewer : public testing::Test {
 protected:
  PLIV_UpcallScope upcalls;
  void SetUp() override {
    ASSERT_TRUE(PLIV_viewer_startup());
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    ASSERT_NE(PLIVg_SVv, nullptr);
    PLIVg_N_SVv = 1;
    sv = &PLIVg_SVv[0];
    sv->Open = 1;  // a window on screen: only open viewers follow the cross hair
    std::free(sv->CurGroupName);  // the viewer starts in group "ANY"
    sv->CurGroupName = ::strdup("subj");
    PLIV_install_link_handlers();
    upcalls.set(&PLIV_LogUpcalls::engine, recording_engine);
    seen.clear();
    port = link_test::listen_only_on(4);
    PLIV_zarl_workproc(sv);
    ASSERT_EQ(cf->StreamFlags[4], 1);
  }
  void TearDown() override {
    if (sender != nullptr) NI_stream_close(sender);
    link_test::reset_links();
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_viewer_shutdown();
  }
  // Runs viewer passes until done() holds after one; false at the deadline.
  bool pump(const std::function<bool()> &done) {
    return link_test::pump_until([&] { PLIV_zarl_workproc(sv); }, done);
  }
  void connect() {
    sender = NI_stream_open(("tcp:127.0.0.1:" + std::to_string(port)).c_str(), "w");
    ASSERT_NE(sender, nullptr);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(pump([&] { return cf->StreamFlags[4] == 2 && NI_stream_writecheck(sender, 1) == 1; }));
    testing::internal::GetCapturedStderr();
  }
  // Sends one record in binary form and runs passes until the viewer has
  // read all of it (and so acted on it).
  void send(void *nini) {
    ASSERT_GT(NI_write_element(sender, nini, NI_BINARY_MODE), 0);
    NI_free_element(nini);
    ASSERT_TRUE(pump([&] { return link_test::all_read(sender, cf->OpenStream[4]); }))
        << "the viewer did not read the record: " << link_test::unread_report(sender, cf->OpenStream[4]);
  }
  int add_registered(PLIV_SurfaceObject *SO) {
    EXPECT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
    EXPECT_TRUE(PLIV_RegisterDO(PLIVg_N_DOv - 1, sv));
    return PLIVg_N_DOv - 1;
  }
  PLIV_LinkFields *cf = PLIV_link_fields();
  NI_group *crosshair_keep = nullptr;
  PLIV_SurfaceViewer *sv = nullptr;
  NI_stream sender = nullptr;
  int port = 0;
};

TEST_F(LinkIncomingViewer, CrosshairMovesTheFocus) {
  PLIV_SurfaceObject *A = square("surfA", 0.0f);
  PLIV_SurfaceObject *B = square("surfB", 5.0f);
  add_registered(A);
  const int iB = add_registered(B);
  sv->LinkVolumeViewerCrossHair = 1;
  connect();

  // A position near node 3 of B, without a node: the nearest node is taken.
  testing::internal::CaptureStdout();
  send(crosshair("surfB", nullptr, {9.0f, 9.5f, 5.2f}));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(has(out, "In Controller [A]:")) << out;
  const Seen *focus = find(SE_SetSOinFocus), *node = find(SE_SetSelectedNode), *xh = find(SE_SetCrossHair);
  ASSERT_NE(focus, nullptr);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(xh, nullptr);
  EXPECT_EQ(focus->i, iB);
  EXPECT_EQ(node->i, 3);
  EXPECT_FLOAT_EQ(xh->fv3[0], 10.0f);
  EXPECT_FLOAT_EQ(xh->fv3[1], 10.0f);
  EXPECT_FLOAT_EQ(xh->fv3[2], 5.0f);
  ASSERT_NE(find(SE_BindCrossHair), nullptr);
  EXPECT_EQ(find(SE_BindCrossHair)->iv3[1], 3);

  // A node below -1 counts as none: the nearest node is taken.
  seen.clear();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(PLIV_process_ZARL_data(crosshair_keep = crosshair("surfB", "-5", {9.0f, 9.5f, 5.2f}), sv));
  NI_free_element(crosshair_keep);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(find(SE_SetSelectedNode), nullptr);
  EXPECT_EQ(find(SE_SetSelectedNode)->i, 3);

  // A node given on an anatomically correct surface keeps the position.
  B->AnatCorrect = 1;
  seen.clear();
  testing::internal::CaptureStdout();
  send(crosshair("surfB", "2", {1.5f, 8.0f, 4.0f}));
  testing::internal::GetCapturedStdout();
  ASSERT_NE(find(SE_SetCrossHair), nullptr);
  EXPECT_EQ(find(SE_SetSelectedNode)->i, 2);
  EXPECT_FLOAT_EQ(find(SE_SetCrossHair)->fv3[0], 1.5f);
  // A point beyond the node's reach (its longest edge) gives way to the
  // node's own place; within or at the reach it is kept.  Node 2's edges
  // are 10 long; node 3's longest is the diagonal to node 0 (14.1), node
  // 0's too.
  const struct {
    const char *node;
    std::vector<float> xyz, want;
  } reach[] = {
      {"2", {40.0f, 40.0f, 5.0f}, {0, 10, 5}},   {"2", {10.0f, 10.0f, 5.0f}, {10, 10, 5}},
      {"3", {-2.0f, 10.0f, 5.0f}, {-2, 10, 5}},  {"3", {-5.0f, 10.0f, 5.0f}, {10, 10, 5}},
      {"0", {30.0f, 30.0f, 5.0f}, {0, 0, 5}},    {"0", {0.0f, -12.0f, 5.0f}, {0, -12, 5}},
  };
  for (const auto &c : reach) {
    seen.clear();
    testing::internal::CaptureStdout();
    send(crosshair("surfB", c.node, c.xyz));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(find(SE_SetCrossHair), nullptr);
    EXPECT_EQ(find(SE_SetSelectedNode)->i, std::atoi(c.node));
    for (int k = 0; k < 3; ++k)
      EXPECT_FLOAT_EQ(find(SE_SetCrossHair)->fv3[k], c.want[k]) << "node " << c.node << " axis " << k;
  }
  // On a mesh of edges under 1 mm the reach is as short: a point 0.9 mm
  // from a node whose longest edge is 0.71 mm goes to the node.
  PLIV_SurfaceObject *T = square("surfT", 20.0f, 0.5f);
  T->AnatCorrect = 1;
  add_registered(T);
  seen.clear();
  testing::internal::CaptureStdout();
  send(crosshair("surfT", "0", {0.9f, 0.0f, 20.0f}));
  testing::internal::GetCapturedStdout();
  ASSERT_NE(find(SE_SetCrossHair), nullptr);
  EXPECT_FLOAT_EQ(find(SE_SetCrossHair)->fv3[0], 0.0f);
  // A whole number with blanks around it, or a sign, names its node.
  for (const char *text : {" 3 ", "+3"}) {
    seen.clear();
    testing::internal::CaptureStdout();
    send(crosshair("surfB", text, {10.0f, 10.0f, 5.0f}));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(find(SE_SetSelectedNode), nullptr) << text;
    EXPECT_EQ(find(SE_SetSelectedNode)->i, 3) << text;
  }

  // A position no node is near: a warning and the bell, no crosshair.
  static int bells = 0;
  bells = 0;
  PLIV_KeyWindowHooksScope keys;
  PLIV_KeyWindowHooks k{};
  k.bell = [](PLIV_SurfaceViewer *) { ++bells; };
  keys.set(k);
  B->AnatCorrect = 0;
  seen.clear();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_process_ZARL_data(crosshair_keep = crosshair("surfB", nullptr, {60.0f, 60.0f, 5.0f}), sv));
  NI_free_element(crosshair_keep);
  std::string far = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(far, "ORNU cross hair too\nfar from surface.\nNo node id from ORNU.\nNo action taken.")) << far;
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(find(SE_SetCrossHair), nullptr);

  // Wrong counts are refused; an empty position only warns.
  seen.clear();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_process_ZARL_data(crosshair_keep = crosshair("surfB", nullptr, {1.0f, 2.0f}), sv));
  NI_free_element(crosshair_keep);
  EXPECT_TRUE(PLIV_process_ZARL_data(crosshair_keep = crosshair("surfB", nullptr, {}), sv));
  NI_free_element(crosshair_keep);
  NI_group *bare = NI_new_group_element();
  NI_rename_group(bare, "PLIV_crosshair");
  EXPECT_FALSE(PLIV_process_ZARL_data(bare, sv));
  NI_free_element(bare);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "PLIV_crosshair_xyz requires\n3 floats in one vector."));
  EXPECT_TRUE(has(err, "Empty crosshair xyz."));
  EXPECT_TRUE(has(err, "Missing bare minimum of crosshair group"));
  EXPECT_EQ(find(SE_SetCrossHair), nullptr);

  // Numbers that are not finite, or a node beyond an int, are refused,
  // naming the element; no crosshair moves.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char *node;
    std::vector<float> xyz;
    const char *message;
  } refused[] = {
      {nullptr, {nan, nan, nan}, "PLIV_crosshair_xyz: coordinate 0 is not a finite number"},
      {nullptr, {1.0f, inf, 2.0f}, "PLIV_crosshair_xyz: coordinate 1 is not a finite number"},
      {"1e30", {1.0f, 2.0f, 3.0f}, "PLIV_crosshair_xyz: surface_nodeid \"1e30\" is not a node index"},
      {"nan", {1.0f, 2.0f, 3.0f}, "PLIV_crosshair_xyz: surface_nodeid \"nan\" is not a node index"},
      {"abc", {1.0f, 2.0f, 3.0f}, "PLIV_crosshair_xyz: surface_nodeid \"abc\" is not a node index"},
      {"0x20", {1.0f, 2.0f, 3.0f}, "PLIV_crosshair_xyz: surface_nodeid \"0x20\" is not a node index"},
      {"12abc", {1.0f, 2.0f, 3.0f}, "PLIV_crosshair_xyz: surface_nodeid \"12abc\" is not a node index"},
      {"2.5", {1.0f, 2.0f, 3.0f}, "PLIV_crosshair_xyz: surface_nodeid \"2.5\" is not a node index"},
      {"-", {1.0f, 2.0f, 3.0f}, "PLIV_crosshair_xyz: surface_nodeid \"-\" is not a node index"},
      {"99999999999", {1.0f, 2.0f, 3.0f}, "PLIV_crosshair_xyz: surface_nodeid \"99999999999\" is not a node index"},
  };
  for (const auto &c : refused) {
    seen.clear();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_process_ZARL_data(crosshair_keep = crosshair("surfB", c.node, c.xyz), sv)) << c.message;
    NI_free_element(crosshair_keep);
    const std::string e = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(has(e, c.message)) << e;
    EXPECT_EQ(find(SE_SetCrossHair), nullptr) << c.message;
  }
}

// A viewer moving a mask takes the position as the mask's centre, forgets
// where the mask was dropped and queues the mask move, no crosshair.
TEST_F(LinkIncomingViewer, CrosshairMovesAHeldMask) {
  PLIV_MaskDO *m = PLIV_Alloc_MaskDO(1, "held", nullptr, nullptr, 0);
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(PLIV_Set_MaskDO_Type(m, "box"));
  const float drop[3] = {4.0f, 4.0f, 4.0f};
  PLIV_MDO_SetDropXYZ(m, drop);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, m, MASK_type, PLIV_LOCAL));
  sv->LinkVolumeViewerCrossHair = 1;
  sv->MouseMode = 2;
  sv->MouseMode_ado_idcode_str = ::strdup(m->idcode_str);
  testing::internal::CaptureStderr();
  NI_group *g = crosshair(nullptr, nullptr, {1.0f, 2.0f, 3.0f});
  EXPECT_TRUE(PLIV_process_ZARL_data(g, sv));
  NI_free_element(g);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(m->has_drop_xyz, 0);
  EXPECT_FLOAT_EQ(m->cen[2], 3.0f);
  const Seen *move = find(SE_SetOrnuMask);
  ASSERT_NE(move, nullptr);
  EXPECT_FLOAT_EQ(move->fv3[1], 2.0f);
  EXPECT_NE(find(SE_Redisplay), nullptr);
  EXPECT_EQ(find(SE_SetCrossHair), nullptr);
  EXPECT_EQ(find(SE_SetSelectedNode), nullptr);
}

TEST_F(LinkIncomingViewer, SurfaceArrivesWhole) {
  connect();
  const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0.5f, 2, 2, 2};
  const std::vector<int> ijk = {0, 1, 3, 0, 3, 2, 3, 4, 2};
  send(surface_group("peer_surface_1", xyz, ijk));
  const PLIV_SurfaceObject *S =
      static_cast<const PLIV_SurfaceObject *>(PLIV_findSOp_inDOv("peer_surface_1", PLIVg_DOv, PLIVg_N_DOv));
  ASSERT_NE(S, nullptr);
  ASSERT_EQ(S->N_Node, 5);
  ASSERT_EQ(S->N_FaceSet, 3);
  EXPECT_EQ(std::vector<float>(S->NodeList, S->NodeList + 15), xyz);
  EXPECT_EQ(std::vector<int>(S->FaceSetList, S->FaceSetList + 9), ijk);

  // The same identifier again adopts the new coordinates; another node
  // count is refused and changes nothing.
  std::vector<float> moved = xyz;
  moved[14] = 7.0f;
  testing::internal::CaptureStderr();
  send(surface_group("peer_surface_1", moved, ijk));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "New mesh will be adopted."));
  EXPECT_EQ(S->NodeList[14], 7.0f);
  std::vector<float> six = moved;
  six.insert(six.end(), {3, 3, 3});
  testing::internal::CaptureStderr();
  send(surface_group("peer_surface_1", six, ijk));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Mismatch in number of nodes\nbetween new mesh and "
                                                          "pre-existing one\n(6 vs 5)"));
  EXPECT_EQ(S->N_Node, 5);

  // New coordinates for every node, then a count that does not fit.
  std::vector<float> nx(15, 1.25f);
  NI_element *n = NI_new_data_element("Node_XYZ", 15);
  NI_add_column(n, NI_FLOAT, nx.data());
  NI_set_attribute(n, "surface_idcode", "peer_surface_1");
  PLIV_SurfNorm_set_warned(0);
  send(n);
  EXPECT_EQ(S->NodeList[0], 1.25f);
  ASSERT_NE(find(SE_Redisplay_AllVisible), nullptr);
  // The notice about nodes in no triangle stays silenced.
  EXPECT_EQ(PLIV_SurfNorm_set_warned(0), 1);
  std::vector<float> twelve(12, 9.0f);
  n = NI_new_data_element("Node_XYZ", 12);
  NI_add_column(n, NI_FLOAT, twelve.data());
  NI_set_attribute(n, "surface_idcode", "~");
  NI_set_attribute(n, "domain_parent_idcode", "peer_surface_1");
  testing::internal::CaptureStderr();
  send(n);
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Expected 5 * 3 = 15 values, found 12 (4.000000 * 3)"));
  EXPECT_EQ(S->NodeList[0], 1.25f);

  // A value that is not finite refuses the element and keeps the surface.
  std::vector<float> bad(15, 2.5f);
  bad[7] = std::numeric_limits<float>::quiet_NaN();
  n = NI_new_data_element("Node_XYZ", 15);
  NI_add_column(n, NI_FLOAT, bad.data());
  NI_set_attribute(n, "surface_idcode", "peer_surface_1");
  seen.clear();
  testing::internal::CaptureStderr();
  send(n);
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Node_XYZ: value 7 (node 2) is not a finite number"));
  EXPECT_EQ(S->NodeList[0], 1.25f);
  EXPECT_EQ(find(SE_Redisplay_AllVisible), nullptr);
  EXPECT_EQ(cf->StreamFlags[4], 2);

  // So does a whole surface group of the same identifier: the shown mesh
  // keeps its coordinates.
  std::vector<float> nan_xyz = xyz;
  nan_xyz[4] = std::numeric_limits<float>::infinity();
  testing::internal::CaptureStderr();
  send(surface_group("peer_surface_1", nan_xyz, ijk));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "SurfaceObject: coordinate 4 (node 1) is not a finite number"));
  EXPECT_EQ(S->NodeList[0], 1.25f);
  EXPECT_EQ(S->NodeList[4], 1.25f);
}

// A segment object and a tract network from a peer join the object list,
// are registered in the viewer and drawn at once.
TEST_F(LinkIncomingViewer, SegmentsAndNetworksAreAddedAndDrawn) {
  static int drawn = 0;
  drawn = 0;
  PLIV_ViewCommandHooksScope redraws;
  redraws.set(&PLIV_ViewCommandHooks::redisplay_now, [](PLIV_SurfaceViewer *) { ++drawn; });
  PLIV_SegmentDO *S = PLIV_Alloc_SegmentDO(2, "peer.seg", 0, nullptr, 0, LS_type, NOT_SET_type, nullptr);
  ASSERT_NE(S, nullptr);
  for (int i = 0; i < 6; ++i) S->n0[i] = S->n1[i] = static_cast<float>(i);
  NI_group *g = PLIV_SDO2niSDO(S);
  PLIV_free_SegmentDO(S);
  ASSERT_NE(g, nullptr);
  const int before = PLIVg_N_DOv;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_process_ZARL_data(g, sv));
  NI_free_element(g);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(PLIVg_N_DOv, before + 1) << err;
  EXPECT_EQ(PLIVg_DOv[before].ObjectType, LS_type);
  ASSERT_GE(sv->N_DO, 1);
  EXPECT_EQ(sv->RegistDO[sv->N_DO - 1].iDO, before);
  EXPECT_EQ(drawn, 1);

  std::vector<float> pts = {0, 0, 0, 10, 0, 0, 20, 0, 0};
  VANDREL_TRACT tr[1] = {{0, 9, pts.data()}};
  VANDREL_BUNDLE *b = AppCreateBundle(nullptr, 1, tr);
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b, 0, -1, nullptr, "t");
  g = Network_2_NIgr(net, 1);
  Free_Network(net);
  ASSERT_NE(g, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_process_ZARL_data(g, sv));
  NI_free_element(g);
  err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(PLIVg_N_DOv, before + 2) << err;
  EXPECT_EQ(PLIVg_DOv[before + 1].ObjectType, TRACT_type);
  EXPECT_EQ(sv->RegistDO[sv->N_DO - 1].iDO, before + 1);
  EXPECT_EQ(drawn, 2);
}

// A segment group naming another kind of object (a surface, a volume, a
// mask, or none) is refused, naming the group: it never joins the object
// list as that kind, where releasing or drawing it would read it as one.
TEST_F(LinkIncomingViewer, SegmentsOfAnotherKindAreRefused) {
  for (int kind : {int(SO_type), int(VO_type), int(MASK_type), 0}) {
    SCOPED_TRACE(kind);
    PLIV_SegmentDO *S = PLIV_Alloc_SegmentDO(1, "peer.odd", 0, nullptr, 0, LS_type, NOT_SET_type, nullptr);
    ASSERT_NE(S, nullptr);
    for (int i = 0; i < 3; ++i) S->n0[i] = S->n1[i] = static_cast<float>(i);
    S->do_type = kind;
    NI_group *g = PLIV_SDO2niSDO(S);
    PLIV_free_SegmentDO(S);
    const int before = PLIVg_N_DOv;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_process_ZARL_data(g, sv));
    NI_free_element(g);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(has(err, "Segment_DO: do_type")) << err;
    EXPECT_EQ(PLIVg_N_DOv, before);
  }
}

}  // namespace

namespace {
TEST(LinkOverlayLabels, SurfacesBySideAndThePool) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->Side = PLIV_LEFT;
  const char *first = PLIV_OrnuOverlayLabel(SO, 0);
  EXPECT_STREQ(first, "lh.FuncOrnu_00");
  SO->Side = PLIV_RIGHT;
  EXPECT_STREQ(PLIV_OrnuOverlayLabel(SO, 3), "rh.FuncOrnu_03");
  SO->Side = PLIV_NO_SIDE;
  for (int i = 0; i < 8; i++) PLIV_OrnuOverlayLabel(SO, 0);
  const char *eleventh = PLIV_OrnuOverlayLabel(SO, 0);
  EXPECT_EQ(eleventh, first);  // the pool of ten turned over
  EXPECT_STREQ(eleventh, "FuncOrnu_00");
  PLIV_Free_Surface_Object(SO);
}
}  // namespace
