// Link commands read back by a peer on loopback: a picked or typed node
// reaches the group-correlation program as a set reference only while its
// set-up is ready, its link connected and clicks not held; a mask goes to
// the volume viewer with its geometry moved to the new centre once, then
// only its moves; a volume viewer that never reads does not hold the
// viewer.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "surface/link/group_correlation_link.h"
#include "surface/link/link_streams.h"
#include "surface/log/engine_command_codes.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/volume_parent.h"
#include "surface/tests/link_test_support.h"
#include "surface/tests/upcall_scope.h"
#include "tests/support/deadline.h"
#include "tests/support/env_guard.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_info.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/engine/engine.h"
#include "viewer/input/apply_pick.h"
#include "viewer/input/index_jumps.h"
#include "viewer/input/line_surface_intersection.h"
#include "viewer/input/tests/scene.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/pick_result_lists.h"
#include "viewer/session/link_commands.h"

namespace {

// Stand-ins for the drawing library's selection commands: the node
// selected lands in the surface in focus.
PLIV_EngineStep select_node(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *) {
  if (ED->CommandCode == SE_SetSelectedNode && sv->Focus_DO_ID >= 0)
    static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[sv->Focus_DO_ID].OP)->SelectedNode = ED->i;
  return PLIV_ENGINE_NEXT;
}
constexpr int kStandIns[] = {SE_SetSelectedNode, SE_SetSelectedFaceSet, SE_SetCrossHair, SE_BindCrossHair,
                             SE_LockCrossHair};

// The surfaces of the set: the scene's first (left) and second (right).
std::vector<PLIV_SurfaceObject *> g_hemispheres;
bool find_surfaces(const PLIV_GAVSET *, PLIV_SurfaceObject *SO[2]) {
  SO[0] = g_hemispheres[0];
  SO[1] = g_hemispheres[1];
  return true;
}
bool no_datasets(PLIV_SurfaceObject **, PLIV_GAVSET *, const char *, PLIV_DSET **, NI_element *) { return true; }

// A stream of ours and the peer's end of it, connected on loopback.
struct Peer {
  NI_stream ours = nullptr, peer = nullptr;
  Peer() {
    const std::string name = "tcp:127.0.0.1:" + std::to_string(link_test::free_port());
    ours = NI_stream_open(name.c_str(), "w");
    peer = NI_stream_open(name.c_str(), "r");
    EXPECT_EQ(NI_stream_goodcheck(ours, 2000), 1);
    EXPECT_EQ(NI_stream_goodcheck(peer, 2000), 1);
  }
  // Ours sits in a link slot: closed with the links, before the peer.
  ~Peer() {
    link_test::reset_links();
    NI_stream_close(peer);
  }
  // The next data element the peer got (null when none comes).
  NI_element *next() const {
    void *got = NI_read_element(peer, 1000);
    if (got != nullptr && NI_element_type(got) != NI_ELEMENT_TYPE) {
      NI_free_element(got);
      return nullptr;
    }
    return static_cast<NI_element *>(got);
  }
  bool nothing_more() const {
    void *got = NI_read_element(peer, 20);
    if (got != nullptr) NI_free_element(got);
    return got == nullptr;
  }
};

std::string attr(const NI_element *e, const char *name) {
  const char *v = NI_get_attribute(e, name);
  return v != nullptr ? v : "(none)";
}

class LinkPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    PLIV_install_link_commands();
    for (int k = 0; k < 5; ++k) handlers_.set(&PLIV_EngineHandlers::by_code, kStandIns[k], select_node);
    saved_cf_ = PLIVg_CF;
    PLIVg_CF = PLIV_Create_CommonFields();
    link_test::reset_links();
  }
  void TearDown() override {
    PLIV_GAVCOR_free_set();
    link_test::reset_links();
    PLIV_Free_CommonFields(PLIVg_CF);
    PLIVg_CF = saved_cf_;
    PLIV_ReleaseLineIntersectRecords();
  }
  PLIV_EngineHandlersScope handlers_;
  PLIV_CommonFields *saved_cf_ = nullptr;
};

// Two spheres as the left and right surfaces of a ready set-up whose
// stream goes to the peer on link 7.
struct GroupCorrelation {
  input_test::Scene s;
  Peer p;
  PLIV_UpcallScope scope;
  int left = -1, right = -1;
  GroupCorrelation() {
    left = s.sphere(10.0f, 3);
    const float far[3] = {100, 0, 0};
    right = s.sphere(10.0f, 4, far);
    s.surfaces[0]->Side = PLIV_LEFT;
    s.surfaces[1]->Side = PLIV_RIGHT;
    for (PLIV_SurfaceObject *SO : s.surfaces) EXPECT_TRUE(PLIV_AddSurfSaux(SO));
    g_hemispheres = s.surfaces;
    scope.set(&PLIV_StatsUpcalls::group_correlation, {find_surfaces, no_datasets, nullptr, nullptr});
    const int n0 = s.surfaces[0]->N_Node, n1 = s.surfaces[1]->N_Node;
    NI_element *e = NI_new_data_element("Gavelon_setup", 0);
    NI_set_attribute(e, "ndset_A", "3");
    NI_set_attribute(e, "ndset_B", "3");
    NI_set_attribute(e, "nvec", std::to_string(n0 + n1).c_str());
    NI_set_attribute(e, "geometry_string",
                     ("MATRIX(1,0,0,0,0,1,0,0,0,0,1,0):" + std::to_string(n0 + n1) + ",1,1").c_str());
    NI_set_attribute(e, "LRpair_nnode", (std::to_string(n0) + "," + std::to_string(n1)).c_str());
    NI_set_attribute(e, "seedrad", "4");
    NI_set_attribute(e, "ttest_opcode", "1");
    EXPECT_TRUE(PLIV_GAVCOR_setup_func(p.ours, e));
    NI_free_element(e);
    PLIV_LinkFields *lf = PLIV_link_fields();
    lf->OpenStream[7] = p.ours;
    lf->Connected[7] = 1;
  }
  // Picks the right sphere along -x through (., 3, 2); the picked node.
  int pick() {
    const double p0[3] = {200, 3, 2}, p1[3] = {199, 3, 2};
    s.line(p0, p1);
    PLIV_SurfaceObject *SO = nullptr;
    EXPECT_EQ(PLIV_ComputeLineSurfaceIntersect(&s.sv(), s.dov.data(), 0, &SO), 1);
    EXPECT_EQ(SO, s.surfaces[1]);
    PLIV_PICK_RESULT *PR = PLIV_Get_From_PickResult_List(&s.sv(), SO, nullptr);
    if (PR == nullptr) return -1;
    const int node = static_cast<int>(PR->datum);
    testing::internal::CaptureStdout();
    EXPECT_EQ(PLIV_Apply_PR(&s.sv(), &PR), 1);
    (void)testing::internal::GetCapturedStdout();
    return node;
  }
  void jump(const char *text) {
    s.sv().Focus_DO_ID = left;
    std::vector<char> t(text, text + std::strlen(text) + 1);
    PLIV_JumpIndex_SO(t.data(), &s.sv(), s.surfaces[0]);
  }
};

void expect_setref(const Peer &p, const std::string &index, const std::string &boomerang) {
  NI_element *ref = p.next();
  ASSERT_NE(ref, nullptr);
  EXPECT_STREQ(ref->name, "SETREF_ijk");
  EXPECT_EQ(attr(ref, "index"), index);
  EXPECT_EQ(attr(ref, "boomerang_msg"), boomerang);
  EXPECT_EQ(attr(ref, "seedrad"), "4");
  EXPECT_EQ(attr(ref, "ttest_opcode"), "1");
  NI_free_element(ref);
}

TEST_F(LinkPeer, PickedAndTypedNodesReachTheGroupCorrelationProgram) {
  GroupCorrelation g;
  ASSERT_TRUE(PLIV_GAVCOR_ready());
  const int n0 = g.s.surfaces[0]->N_Node;
  const int node = g.pick();
  ASSERT_GE(node, 0);
  expect_setref(g.p, std::to_string(node + n0), std::to_string(node) + "R");
  g.jump("12");
  expect_setref(g.p, "12", "12L");
  EXPECT_TRUE(g.p.nothing_more());

  // The common fields' report tells whether a set-up exists.
  for (bool present : {true, false}) {
    if (!present) PLIV_GAVCOR_free_set();
    char *report = PLIV_CommonFieldsInfo(PLIVg_CF, 1);
    ASSERT_NE(report, nullptr);
    EXPECT_NE(std::string(report).find(present ? "   GAVCORR-setup:\n     ready: " : "   GAVCORR-setup: NULL\n"),
              std::string::npos);
    std::free(report);
  }
}

TEST_F(LinkPeer, NoNodeGoesWithoutAReadySetUpALinkOrWhileClicksAreHeld) {
  struct Case {
    const char *what;
    void (*change)();
  };
  const Case cases[] = {
      {"no set-up", [] { PLIV_GAVCOR_free_set(); }},
      {"set-up not ready", [] { PLIV_GAVCOR_set()->ready = 0; }},
      {"link not connected", [] { PLIV_link_fields()->Connected[7] = 0; }},
      {"clicks held", [] { PLIVg_CF->SuspendClickCallbacks = 1; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    GroupCorrelation g;
    PLIVg_CF->SuspendClickCallbacks = 0;
    c.change();
    testing::internal::CaptureStderr();
    g.pick();
    g.jump("12");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g.s.surfaces[0]->SelectedNode, 12);
    EXPECT_TRUE(g.p.nothing_more());
    EXPECT_EQ(err.find("Failed in PLIV_ORNU_gavcor_setref"), std::string::npos) << err;
    PLIV_GAVCOR_free_set();
  }
}

TEST_F(LinkPeer, ANodeOfASurfaceOutsideTheSetIsAnErrorReport) {
  GroupCorrelation g;
  const int other = g.s.sphere(5.0f, 2);
  g.s.surfaces[2]->SelectedNode = 3;
  g.s.sv().Focus_DO_ID = other;
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_SetGICORnode);
  PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, &g.s.sv(), false, SEI_AtTail, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Engine(&list));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed in PLIV_ORNU_gavcor_setref"), std::string::npos) << err;
  EXPECT_TRUE(g.p.nothing_more());
}

// A box mask about (10, 20, 30) among the objects, link 0 going to the
// peer, developer mode on.
struct MaskLink {
  input_test::Scene s;
  Peer p;
  PLIV_MaskDO *m = PLIV_Alloc_MaskDO(1, "msk0", "msk0", nullptr, 1);
  MaskLink() {
    const float cen[3] = {10, 20, 30}, hdim[3] = {5, 5, 5}, col[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    PLIV_Set_MaskDO_Type(m, "box");
    PLIV_Set_MaskDO_Cen(m, cen);
    PLIV_Set_MaskDO_Dim(m, hdim);
    PLIV_Set_MaskDO_Color(m, col, 1.0f);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_AccessorizeMDO(m));
    (void)testing::internal::GetCapturedStderr();
    s.add_object(m, MASK_type);
    PLIV_link_fields()->OpenStream[0] = p.ours;
    PLIV_link_fields()->Connected[0] = 1;
    PLIVg_CF->DeveloperMode = 1;
  }
  ~MaskLink() { PLIV_free_MaskDO(m); }
  // Runs SetOrnuMask with the id code (when given) and the new centre
  // (when given); what was printed on standard error.
  static std::string run(const char *idcode, const float *new_cen) {
    DList *list = PLIV_CreateList();
    EngineData *ED = PLIV_InitializeEngineListData(SE_SetOrnuMask);
    DListElmt *el = PLIV_RegisterEngineListCommand(list, ED, idcode ? SEF_s : SEF_Empty, const_cast<char *>(idcode),
                                                   SES_Pliv, nullptr, false, SEI_AtTail, nullptr);
    if (new_cen != nullptr)
      PLIV_RegisterEngineListCommand(list, ED, SEF_fv3, const_cast<float *>(new_cen), SES_Pliv, nullptr, false, SEI_In,
                                     el);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_Engine(&list));
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(LinkPeer, AMaskGoesWithItsGeometryOnceThenOnlyItsMoves) {
  MaskLink k;
  const PLIV_SurfaceObject *MS = k.m->SO;
  ASSERT_NE(MS, nullptr);
  ASSERT_NE(MS->NodeNormList, nullptr);
  const float new_cen[3] = {1.5f, -2.0f, 3.0f};
  std::string err = MaskLink::run(k.m->idcode_str, new_cen);
  const std::vector<std::string> names = {"PLIV_mask", "PLIV_ixyz", "PLIV_node_normals", "PLIV_ijk", "PLIV_mask"};
  std::vector<NI_element *> got;
  for (size_t i = 0; i < names.size(); ++i) got.push_back(k.p.next());
  EXPECT_TRUE(k.p.nothing_more());
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_NE(got[i], nullptr) << i << err;
    EXPECT_EQ(got[i]->name, names[i]) << i;
  }
  EXPECT_EQ(attr(got[0], "idcode"), k.m->idcode_str);
  EXPECT_EQ(attr(got[0], "init_cen"), " 10.000000 20.000000 30.000000");
  EXPECT_EQ(attr(got[0], "new_cen"), " 1.500000 -2.000000 3.000000");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(attr(got[i], "parent_type"), "PLIV_mask") << i;
    EXPECT_EQ(attr(got[i], "parent_idcode"), k.m->idcode_str) << i;
  }
  const NI_element *nodes = got[1];
  EXPECT_EQ(attr(nodes, "ornu_surface_controls_lines"), "#FF8000");
  EXPECT_EQ(attr(nodes, "ornu_surface_controls_linewidth"), "10");
  EXPECT_EQ(attr(nodes, "ornu_surface_controls_toggle"), "on");
  ASSERT_EQ(nodes->vec_num, 4);
  ASSERT_EQ(nodes->vec_len, MS->N_Node);
  const float offset[3] = {10 - 1.5f, 20 + 2.0f, 30 - 3.0f};
  for (int n = 0; n < MS->N_Node; ++n)
    for (int c = 0; c < 3; ++c)
      EXPECT_FLOAT_EQ(static_cast<const float *>(nodes->vec[c + 1])[n],
                      MS->NodeList[static_cast<long>(MS->NodeDim) * n + c] + offset[c])
          << n << " " << c;
  EXPECT_EQ(got[3]->vec_len, MS->N_FaceSet);
  EXPECT_EQ(attr(got[4], "init_cen"), "(none)");
  for (NI_element *e : got) NI_free_element(e);
  EXPECT_EQ(MS->SentToOrnu, 1);

  // Moved again: only the move.
  const float again[3] = {0, 0, 0};
  err = MaskLink::run(k.m->idcode_str, again);
  NI_element *move = k.p.next();
  ASSERT_NE(move, nullptr) << err;
  EXPECT_STREQ(move->name, "PLIV_mask");
  EXPECT_EQ(attr(move, "new_cen"), " 0.000000 0.000000 0.000000");
  EXPECT_EQ(attr(move, "init_cen"), "(none)");
  NI_free_element(move);
  EXPECT_TRUE(k.p.nothing_more());

  // Closing link 0 makes the next send carry the geometry again.
  int zero = 0;
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_CloseStream4All);
  PLIV_RegisterEngineListCommand(list, ED, SEF_i, &zero, SES_Pliv, nullptr, false, SEI_AtTail, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Engine(&list));
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(MS->SentToOrnu, 0);
}

TEST_F(LinkPeer, AMaskWhoseWritesFailIsReportedAndMarkedSent) {
  MaskLink k;
  const float cen[3] = {0, 0, 0};
  // Without a stream on link 0 every write fails: reported, the command
  // goes on, and the mask's surface counts as sent: the next send is only
  // the move.
  NI_stream ours = PLIV_link_fields()->OpenStream[0];
  PLIV_link_fields()->OpenStream[0] = nullptr;
  const std::string err = MaskLink::run(k.m->idcode_str, cen);
  PLIV_link_fields()->OpenStream[0] = ours;
  EXPECT_NE(err.find("NI_write_element failed"), std::string::npos) << err;
  EXPECT_EQ(k.m->SO->SentToOrnu, 1);
  MaskLink::run(k.m->idcode_str, cen);
  NI_element *first = k.p.next();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(attr(first, "init_cen"), "(none)");
  NI_free_element(first);
  EXPECT_TRUE(k.p.nothing_more());
}

TEST_F(LinkPeer, MaskRefusals) {
  MaskLink k;
  PLIV_MaskDO *bare = PLIV_Alloc_MaskDO(1, "bare", "bare", nullptr, 1);
  k.s.add_object(bare, MASK_type);
  k.s.sphere(3.0f, 1);
  const float cen[3] = {1, 2, 3};
  struct Case {
    const char *what;
    const char *idcode;
    const float *cen;
    bool developer;
    const char *message;  // null: silent
  };
  const Case cases[] = {
      {"developer mode off", k.m->idcode_str, cen, false, nullptr},
      {"no new centre", k.m->idcode_str, nullptr, true, "Data not destined correctly for SetOrnuMask"},
      {"no id code", nullptr, cen, true, "Data not destined correctly for SetOrnuMask"},
      {"unknown id code", "nobody", cen, true, "Mask not found or ado of wrong type"},
      {"a surface's id code", k.s.surfaces[0]->idcode_str, cen, true, "Mask not found or ado of wrong type"},
      {"a mask without surface", bare->idcode_str, cen, true, "No mask SO"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PLIVg_CF->DeveloperMode = c.developer ? 1 : 0;
    const std::string err = MaskLink::run(c.idcode, c.cen);
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
    EXPECT_TRUE(k.p.nothing_more());
    EXPECT_EQ(k.m->SO->SentToOrnu, 0);
  }
  PLIV_free_MaskDO(bare);
}

// A flat side x side grid of nodes (normals along z, two triangles a
// square) on an anatomical surface with a surface volume: what "t" sends.
PLIV_SurfaceObject *grid_surface(int side) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  const int n = side * side;
  SO->N_Node = n;
  SO->NodeDim = 3;
  SO->NodeList = static_cast<float *>(std::calloc(3 * static_cast<size_t>(n), sizeof(float)));
  SO->NodeNormList = static_cast<float *>(std::calloc(3 * static_cast<size_t>(n), sizeof(float)));
  for (int i = 0; i < n; ++i) {
    SO->NodeList[3 * i] = static_cast<float>(i % side);
    SO->NodeList[3 * i + 1] = static_cast<float>(i / side);
    SO->NodeNormList[3 * i + 2] = 1.0f;
  }
  SO->FaceSetDim = 3;
  SO->N_FaceSet = 2 * (side - 1) * (side - 1);
  SO->FaceSetList = static_cast<int *>(std::malloc(3 * static_cast<size_t>(SO->N_FaceSet) * sizeof(int)));
  int *f = SO->FaceSetList;
  for (int y = 0; y + 1 < side; ++y)
    for (int x = 0; x + 1 < side; ++x) {
      const int a = y * side + x;
      for (int v : {a, a + 1, a + side, a + 1, a + side + 1, a + side}) *f++ = v;
    }
  SO->AnatCorrect = 1;
  SO->idcode_str = strdup("grid_surface_idcode");
  std::free(SO->Label);
  SO->Label = strdup("grid");
  SO->VolPar = PLIV_Alloc_VolPar();
  SO->VolPar->prefix = strdup("anat");
  SO->VolPar->filecode = strdup("anat+orig");
  if (SO->LocalDomainParentID == nullptr) SO->LocalDomainParentID = strdup("PARENT");
  return SO;
}

// "t" (ToggleConnected) for the scene's viewer, run on a thread of its own
// so that a send that never ends cannot hold the test: done tells when the
// engine has returned.
struct Toggle {
  std::atomic<bool> done{false};
  std::thread thread;
  explicit Toggle(PLIV_SurfaceViewer *sv) {
    thread = std::thread([this, sv] {
      DList *list = PLIV_CreateList();
      EngineData *ED = PLIV_InitializeEngineListData(SE_ToggleConnected);
      PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, sv, false, SEI_AtTail, nullptr);
      EXPECT_TRUE(PLIV_Engine(&list));
      done = true;
    });
  }
  bool finished() { return ornu_test::wait_until([this] { return done.load(); }); }
  ~Toggle() { thread.join(); }
};

// "t" to a volume viewer that a child process plays: it accepts the link
// on a listener that takes few bytes at a time, then does what `peer` does
// with the connection.  What the viewer printed on standard error, and
// whether the engine returned (it is released by the child's end when it
// did not).
struct ChildPeerRun {
  std::string err, stream;
  bool finished = false;
};
ChildPeerRun t_to_child(PLIV_SurfaceViewer *sv, void (*peer)(int connection)) {
  ChildPeerRun run;
  PLIV_LinkFields *lf = PLIV_link_fields();
  int port = -1;
  const pid_t pid = link_test::child_peer(&port, peer);
  EXPECT_GE(pid, 0);
  if (pid < 0) return run;
  ornu_test::ChildProcess child(pid);
  lf->Port[0] = port;
  EXPECT_TRUE(PLIV_Assign_HostName(lf, "127.0.0.1", 0));  // a socket, not shared memory
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    Toggle t(sv);
    run.finished = t.finished();
    if (!run.finished) child.wait(0);  // its end lets the send that holds the engine fail
  }
  run.err = testing::internal::GetCapturedStderr();
  (void)testing::internal::GetCapturedStdout();
  run.stream = "tcp:127.0.0.1:" + std::to_string(port);
  return run;
}

void never_reads(int) {
  for (;;) pause();
}

// Reads about 2 MB a second for as long as the link lasts: each piece the
// viewer writes (1 MB at most) goes well within the write wait, all of
// them together do not.
void reads_slowly(int c) {
  static char buf[16384];
  while (read(c, buf, sizeof buf) > 0) usleep(2000);
  for (;;) pause();
}

// A volume viewer that accepts the link and never reads: "t" sends a
// 90,000-node surface, the write gives up after the write wait, the link is
// closed with a message naming its stream, and the viewer goes on: the next
// "t" connects to a volume viewer that reads, and the surface goes whole.
TEST_F(LinkPeer, AVolumeViewerThatNeverReadsDoesNotHoldTheViewer) {
  EnvGuard env;
  env.set("ORNU_ZARL_WRITE_WAIT", "1");
  input_test::Scene s;
  const int side = 300;
  s.add(grid_surface(side));
  PLIV_SurfaceObject *SO = s.surfaces[0];
  PLIV_LinkFields *lf = PLIV_link_fields();
  PLIV_init_ports_assignments(lf);
  lf->WorkProcOn = 1;  // the listener counts as registered: no work procedure is left behind
  const ChildPeerRun run = t_to_child(&s.sv(), never_reads);
  ASSERT_TRUE(run.finished) << "the engine was still sending after " << ornu_test::kWaitMs << " ms";
  EXPECT_NE(run.err.find("** ERROR: ZARL stream '" + run.stream + "': the peer did not take all that was sent within 1.0 s"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("Stream 0 (" + run.stream + ") closed: its peer took none of the data sent."), std::string::npos)
      << run.err;
  EXPECT_EQ(lf->OpenStream[0], nullptr);
  EXPECT_EQ(lf->Connected[0], 0);
  EXPECT_EQ(SO->SentToOrnu, 0);

  // The next "t", to a volume viewer that reads: the surface goes whole.
  const int port2 = link_test::free_port();
  NI_stream reader = NI_stream_open(("tcp:127.0.0.1:" + std::to_string(port2)).c_str(), "r");
  ASSERT_NE(reader, nullptr);
  lf->Port[0] = port2;
  ASSERT_TRUE(PLIV_Assign_HostName(lf, "127.0.0.1", 0));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::vector<NI_element *> got;
  bool finished = false;
  {
    Toggle t(&s.sv());
    if (NI_stream_goodcheck(reader, ornu_test::kWaitMs) == 1)
      for (int k = 0; k < 3; ++k) got.push_back(static_cast<NI_element *>(NI_read_element(reader, ornu_test::kWaitMs)));
    finished = t.finished();
    if (!finished) NI_stream_closenow(reader), reader = nullptr;
  }
  const std::string err2 = testing::internal::GetCapturedStderr();
  (void)testing::internal::GetCapturedStdout();
  EXPECT_TRUE(finished);
  ASSERT_EQ(got.size(), 3u) << err2;
  const char *names[] = {"PLIV_ixyz", "PLIV_node_normals", "PLIV_ijk"};
  const int rows[] = {side * side, side * side, SO->N_FaceSet};
  for (int k = 0; k < 3; ++k) {
    ASSERT_NE(got[k], nullptr) << k << err2;
    EXPECT_STREQ(got[k]->name, names[k]);
    EXPECT_EQ(got[k]->vec_filled, rows[k]) << names[k];
  }
  const int last = side * side - 1;
  EXPECT_EQ(static_cast<const float *>(got[0]->vec[1])[last], static_cast<float>(side - 1));
  EXPECT_EQ(static_cast<const float *>(got[0]->vec[2])[last], static_cast<float>(side - 1));
  for (NI_element *e : got) NI_free_element(e);
  EXPECT_EQ(SO->SentToOrnu, 1);
  EXPECT_EQ(lf->Connected[0], 1);
  link_test::reset_links();
  if (reader != nullptr) NI_stream_close(reader);
}

// A volume viewer that keeps reading, slower than the write wait allows
// for all that "t" sends (about 16 MB in pieces of 1 MB at most): the
// writes of the link command, each one well within the wait, end together
// at the wait, and the link is closed with a message that says the peer
// was too slow.
TEST_F(LinkPeer, AVolumeViewerThatReadsTooSlowlyHoldsTheViewerForOneWait) {
  EnvGuard env;
  env.set("ORNU_ZARL_WRITE_WAIT", "2");
  input_test::Scene s;
  s.add(grid_surface(500));
  PLIV_SurfaceObject *SO = s.surfaces[0];
  PLIV_LinkFields *lf = PLIV_link_fields();
  PLIV_init_ports_assignments(lf);
  lf->WorkProcOn = 1;
  const ChildPeerRun run = t_to_child(&s.sv(), reads_slowly);
  ASSERT_TRUE(run.finished) << "the engine was still sending after " << ornu_test::kWaitMs << " ms";
  EXPECT_NE(run.err.find("** ERROR: ZARL stream '" + run.stream + "': the peer did not take all that was sent within 2.0 s"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("Stream 0 (" + run.stream +
                         ") closed: its peer took the data sent too slowly (not all of it within 2.0 s)."),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("took none of the data sent"), std::string::npos) << run.err;
  EXPECT_EQ(lf->OpenStream[0], nullptr);
  EXPECT_EQ(lf->Connected[0], 0);
  EXPECT_EQ(SO->SentToOrnu, 0);
}

}  // namespace
