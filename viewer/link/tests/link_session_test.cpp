// Link sessions on loopback with only what the viewer start-up installs: a
// peer sends a surface, has it prepared, colours its nodes and moves the
// crosshair onto it; the group-correlation partner sets up its output
// datasets on two surfaces loaded from a surface list file, sends a
// result and receives a set reference.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/link/group_correlation_link.h"
#include "surface/link/link_incoming.h"
#include "surface/link/link_listener.h"
#include "surface/link/link_streams.h"
#include "surface/log/message_log.h"
#include "surface/loading/surface_list_file.h"
#include "surface/loading/surface_list_reader.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/link_test_support.h"
#include "tests/support/oracle.h"
#include "viewer/colour/colour_plane_controls.h"
#include "viewer/link/group_correlation_services.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer/records/save_list.h"
#include "viewer/session/view_commands.h"
#include "viewer/viewer.h"

namespace {

bool has(const std::string &s, const char *w) { return s.find(w) != std::string::npos; }

// The viewer start-up, one viewer record that follows the volume viewer's
// crosshair, and link `link` listening on a free loopback port.
class LinkSession : public testing::Test {
 protected:
  void start(int link) {
    ASSERT_TRUE(PLIV_viewer_startup());
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    ASSERT_NE(PLIVg_SVv, nullptr);
    PLIVg_N_SVv = 1;
    sv = &PLIVg_SVv[0];
    sv->Open = 1;  // a window on screen: only open viewers follow the cross hair
    sv->LinkVolumeViewerCrossHair = 1;
    this->link = link;
    port = link_test::listen_only_on(link);
    PLIV_zarl_workproc(sv);
    ASSERT_EQ(lf->StreamFlags[link], 1);
    connect_peer();
  }
  // A peer connects to the listening link and the viewer takes it.
  void connect_peer() {
    peer = NI_stream_open(("tcp:127.0.0.1:" + std::to_string(port)).c_str(), "w");
    ASSERT_NE(peer, nullptr);
    testing::internal::CaptureStderr();
    const bool up = pump([&] { return lf->StreamFlags[link] == 2 && NI_stream_writecheck(peer, 1) == 1; });
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(up);
  }
  void TearDown() override {
    if (peer != nullptr) NI_stream_close(peer);
    link_test::reset_links();
    PLIV_GAVCOR_free_set();
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_viewer_shutdown();
  }
  // Runs viewer passes until done() holds after one; false at the deadline.
  bool pump(const std::function<bool()> &done) {
    return link_test::pump_until([&] { PLIV_zarl_workproc(sv); }, done);
  }
  // Sends one record in binary form and runs passes until the viewer has
  // read all of it (and so acted on it); returns what the viewer printed on
  // standard error.
  std::string send(void *nini) {
    testing::internal::CaptureStderr();
    EXPECT_GT(NI_write_element(peer, nini, NI_BINARY_MODE), 0);
    NI_free_element(nini);
    const bool read = pump([&] { return link_test::all_read(peer, lf->OpenStream[link]); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(read) << "the viewer did not read the record: " << link_test::unread_report(peer, lf->OpenStream[link])
                      << "\n" << err;
    return err;
  }
  // The node of surface so goes to the peer as a set reference with the
  // given index, and attribute attr of the value given.
  void expect_node_reference(PLIV_SurfaceObject *so, int node, const char *index, const char *attr, const char *value) {
    ASSERT_EQ(PLIV_ORNU_gavcor_setref(so, node), 0);
    NI_element *ref = nullptr;
    ornu_test::wait_until([&] {
      void *got = NI_read_element(peer, 10);
      if (got != nullptr && NI_element_type(got) == NI_ELEMENT_TYPE) ref = static_cast<NI_element *>(got);
      else if (got != nullptr) NI_free_element(got);
      return ref != nullptr;
    });
    ASSERT_NE(ref, nullptr);
    EXPECT_STREQ(ref->name, "SETREF_ijk");
    EXPECT_STREQ(NI_get_attribute(ref, "index"), index);
    EXPECT_STREQ(NI_get_attribute(ref, attr), value);
    NI_free_element(ref);
  }
  PLIV_LinkFields *lf = PLIV_link_fields();
  PLIV_SurfaceViewer *sv = nullptr;
  NI_stream peer = nullptr;
  int port = 0, link = 0;
};

NI_group *surface_group(const char *id, const char *do_type = "1") {
  const std::vector<float> xyz = {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0};
  const std::vector<int> ijk = {0, 1, 3, 0, 3, 2};
  NI_group *g = NI_new_group_element();
  NI_rename_group(g, "SurfaceObject");
  NI_set_attribute(g, "self_idcode", id);
  NI_set_attribute(g, "Object_Type", "Triangulated_Surface");
  NI_set_attribute(g, "Object_Label", "received");
  if (do_type != nullptr) NI_set_attribute(g, "do_type", do_type);  // "1" as this system's own writer sends it
  NI_set_attribute(g, "Subject_Label", "peer_subject");
  NI_set_attribute(g, "Layer_Name", "smoothwm");
  NI_set_attribute(g, "Side", "left");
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

NI_element *element(const char *name, const char *id) {
  NI_element *e = NI_new_data_element(name, 0);
  if (id != nullptr) NI_set_attribute(e, "surface_idcode", id);
  return e;
}

NI_element *colours(const char *name, const char *id, std::vector<int> nodes, std::vector<unsigned char> r,
                    std::vector<unsigned char> g, std::vector<unsigned char> b) {
  NI_element *e = NI_new_data_element(name, (int)nodes.size());
  const std::vector<unsigned char> a(nodes.size(), 255);
  NI_add_column(e, NI_INT, nodes.data());
  NI_add_column(e, NI_BYTE, r.data());
  NI_add_column(e, NI_BYTE, g.data());
  NI_add_column(e, NI_BYTE, b.data());
  NI_add_column(e, NI_BYTE, a.data());
  if (id != nullptr) NI_set_attribute(e, "surface_idcode", id);
  return e;
}

NI_group *crosshair(const char *id, std::vector<float> xyz) {
  NI_group *g = NI_new_group_element();
  NI_rename_group(g, "PLIV_crosshair");
  NI_element *e = NI_new_data_element("PLIV_crosshair_xyz", (int)xyz.size());
  NI_add_column(e, NI_FLOAT, xyz.data());
  NI_set_attribute(e, "surface_idcode", id);
  NI_add_to_group(g, e);
  return g;
}

TEST_F(LinkSession, PeerSurfaceIsPreparedColouredAndFollowsTheCrosshair) {
  start(4);
  send(surface_group("peer_surf"));
  auto *S = static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv("peer_surf", PLIVg_DOv, PLIVg_N_DOv));
  ASSERT_NE(S, nullptr);

  // Prepared like a loaded surface and shown in the viewer, in its group
  // and state.
  std::string err = send(element("PrepNewSurface", "peer_surf"));
  int ind = -1;
  EXPECT_NE(PLIV_Fetch_OverlayPointer(S, "Convexity", &ind), nullptr) << err;
  EXPECT_STREQ(S->LocalDomainParentID, S->idcode_str);
  EXPECT_NE(S->EL, nullptr);
  bool registered = false;
  for (int i = 0; i < sv->N_DO; ++i) registered |= PLIVg_DOv[sv->RegistDO[i].iDO].OP == S;
  EXPECT_TRUE(registered) << err;
  ASSERT_NE(sv->CurGroupName, nullptr) << err;
  EXPECT_STREQ(sv->CurGroupName, "peer_subject");
  ASSERT_NE(sv->State, nullptr) << err;
  EXPECT_STREQ(sv->State, "smoothwm");

  // Node colours make the left-hemisphere plane of the link; a second send
  // refreshes it in place; an empty element empties it.
  // The new plane (only the new one) gets its colour-plane controls, the
  // related controllers are refreshed, and the controller on the screen
  // has the surface remixed and drawn at once.
  static std::vector<void *> shown, refreshed;
  static int drawn_now = 0;
  shown.clear();
  refreshed.clear();
  drawn_now = 0;
  PLIV_ColourPlaneControlsScope planes;
  planes.set(&PLIV_ColourPlaneControls::init_colour_plane_shell, [](void *ado, PLIV_OVERLAYS *p) {
    shown.push_back(ado);
    shown.push_back(p);
    return 1;
  });
  planes.set(&PLIV_ColourPlaneControls::update_colour_plane_shells, [](void *ado) {
    refreshed.push_back(ado);
    return true;
  });
  PLIV_ControllerWindowQueriesScope windows;
  windows.set(&PLIV_ControllerWindowQueries::controller_on_screen, [](const PLIV_X_SurfCont *) { return true; });
  PLIV_ViewCommandHooksScope redraws;
  redraws.set(&PLIV_ViewCommandHooks::redisplay_now, [](PLIV_SurfaceViewer *) { ++drawn_now; });
  redraws.set(&PLIV_ViewCommandHooks::post_redisplay, [](PLIV_SurfaceViewer *) {});
  PLIV_X_SurfCont *cont = PLIV_ADO_Cont(S);
  ASSERT_NE(cont, nullptr);
  ASSERT_NE(sv->X, nullptr);
  // Stand-ins for a shown controller and viewer window; never drawn into.
  int shell = 0;
  cont->TLS = reinterpret_cast<PLIV_Widget>(&shell);
  sv->X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(&shell);
  err = send(colours("PLIV_irgba", "peer_surf", {1, 3}, {255, 0}, {0, 128}, {0, 255}));
  cont->TLS = nullptr;
  sv->X->TOPLEVEL = nullptr;
  PLIV_OVERLAYS *plane = PLIV_Fetch_OverlayPointer(S, "lh.FuncOrnu_00", &ind);
  ASSERT_NE(plane, nullptr) << err;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], S);
  EXPECT_EQ(shown[1], plane);
  EXPECT_EQ(refreshed, std::vector<void *>{S});
  EXPECT_EQ(drawn_now, 1) << err;
  ASSERT_EQ(plane->N_NodeDef, 2);
  EXPECT_EQ(plane->NodeDef[0], 1);
  EXPECT_EQ(plane->NodeDef[1], 3);
  ASSERT_NE(plane->ColVec, nullptr);
  EXPECT_NEAR(plane->ColVec[0], 0.5f, 1e-6f);  // red 255 dimmed by 0.5
  EXPECT_NEAR(plane->ColVec[5], 0.5f, 1e-6f);  // blue of node 3
  send(colours("Node_RGBAb", "peer_surf", {2}, {10}, {20}, {30}));
  EXPECT_EQ(PLIV_Fetch_OverlayPointer(S, "lh.FuncOrnu_00", &ind), plane);
  EXPECT_EQ(plane->N_NodeDef, 1);
  send(colours("Node_RGBAb", "peer_surf", {}, {}, {}, {}));
  EXPECT_EQ(plane->N_NodeDef, 0);
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(refreshed.size(), 1u);

  // The crosshair near node 3 selects it in the viewer.
  testing::internal::CaptureStdout();
  send(crosshair("peer_surf", {9.0f, 9.5f, 0.3f}));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(has(out, "In Controller [A]:\n  Surface: received, adopted: received\n  Node: 3, XYZ: 10.00 10.00 0.00"))
      << out;
}

TEST_F(LinkSession, SurfaceGroupWithoutItsKindIsTakenAsASurface) {
  start(4);
  send(surface_group("no_kind", nullptr));
  auto *S = static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv("no_kind", PLIVg_DOv, PLIVg_N_DOv));
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->do_type, SO_type);
  const std::string err = send(element("PrepNewSurface", "no_kind"));
  int ind = -1;
  EXPECT_NE(PLIV_Fetch_OverlayPointer(S, "Convexity", &ind), nullptr) << err;
  EXPECT_NE(S->EL, nullptr) << err;
  // a group that names another kind is refused
  const int before = PLIVg_N_DOv;
  EXPECT_TRUE(has(send(surface_group("odd_kind", "7")), "SurfaceObject group gives do_type 7"));
  EXPECT_EQ(PLIVg_N_DOv, before);
}

TEST_F(LinkSession, RefusalsOfThePeersElements) {
  start(4);
  send(surface_group("peer_surf"));
  struct Case {
    void *nini;
    const char *message;
  } cases[] = {
      {element("PrepNewSurface", nullptr), "surface_idcode missing in nel (PrepNewSurface)"},
      {element("PrepNewSurface", "nobody"), "nel idcode was not found in DOv."},
      {colours("PLIV_irgba", "nobody", {0}, {1}, {1}, {1}), "PLIV_irgba: nel idcode is not found in DOv."},
      {nullptr, "PLIV_irgba Bad format"},
      {nullptr, "EngineCommand from a peer refused."},
      {nullptr, "Failed to get grid element"},
  };
  NI_element *bad = NI_new_data_element("PLIV_irgba", 1);
  const float f = 1.0f;
  NI_add_column(bad, NI_FLOAT, &f);
  NI_set_attribute(bad, "surface_idcode", "peer_surf");
  cases[3].nini = bad;
  NI_group *engine = NI_new_group_element();
  NI_rename_group(engine, "EngineCommand");
  cases[4].nini = engine;
  NI_group *grid = NI_new_group_element();
  NI_rename_group(grid, "IT.griddef");
  cases[5].nini = grid;
  ::unsetenv("PLIV_AllowEngineCommand");
  for (const Case &c : cases) {
    const std::string err = send(c.nini);
    EXPECT_TRUE(has(err, c.message)) << c.message << "\n" << err;
  }
}

// Two hemisphere surfaces of 4 and 5 nodes from a surface list file.
void load_hemispheres(const ornu_test::TempDir &dir) {
  dir.write("lh.white.asc", "#!ascii\n4 4\n0 0 0 0\n10 0 0 0\n0 12 0 0\n0 0 14 0\n"
                            "0 2 1 0\n0 1 3 0\n0 3 2 0\n1 2 3 0\n");
  dir.write("rh.white.asc", "#!ascii\n5 6\n0 0 0 0\n10 0 0 0\n10 10 0 0\n0 10 0 0\n5 5 8 0\n"
                            "0 2 1 0\n0 3 2 0\n0 1 4 0\n1 2 4 0\n2 3 4 0\n3 0 4 0\n");
  const std::string spec_file =
      dir.write("both.spec",
                "Group = subj\nStateDef = white\n"
                "NewSurface\nSurfaceType = FreeSurfer\nSurfaceFormat = ASCII\nSurfaceName = lh.white.asc\n"
                "SurfaceState = white\nLocalDomainParent = SAME\nHemisphere = L\n"
                "NewSurface\nSurfaceType = FreeSurfer\nSurfaceFormat = ASCII\nSurfaceName = rh.white.asc\n"
                "SurfaceState = white\nLocalDomainParent = SAME\nHemisphere = R\n");
  PLIV_SurfSpecFile spec;
  ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
  testing::internal::CaptureStderr();
  const bool ok = PLIV_Read_SpecFile(spec_file.c_str(), &spec) &&
                  PLIV_LoadSpec_eng(&spec, PLIVg_DOv, &PLIVg_N_DOv, nullptr, 0, PLIVg_CF->DsetList);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(PLIV_FreeSpecFields(&spec));
  ASSERT_TRUE(ok) << err;
  ASSERT_EQ(PLIVg_N_DOv, 2) << err;
}

NI_element *gavelon_setup(const char *target_nvals) {
  NI_element *e = NI_new_data_element("Gavelon_setup", 0);
  NI_set_attribute(e, "ndset_A", "3");
  NI_set_attribute(e, "ndset_B", "3");
  NI_set_attribute(e, "nvec", "9");
  NI_set_attribute(e, "geometry_string", "MATRIX(1,0,0,0,0,1,0,0,0,0,1,0):9,1,1");
  NI_set_attribute(e, "LRpair_nnode", "4,5");
  NI_set_attribute(e, "seedrad", "2");
  NI_set_attribute(e, "target_labels", "delta;zee");
  if (target_nvals != nullptr) NI_set_attribute(e, "target_nvals", target_nvals);
  return e;
}

TEST_F(LinkSession, GroupCorrelationSetUpOnTwoLoadedSurfaces) {
  start(7);
  ornu_test::TempDir dir;
  load_hemispheres(dir);
  auto *lh = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[0].OP);
  auto *rh = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[1].OP);
  ASSERT_EQ(lh->Side, PLIV_LEFT);
  ASSERT_EQ(rh->Side, PLIV_RIGHT);

  std::string err = send(gavelon_setup("2"));
  const PLIV_GAVSET *set = PLIV_GAVCOR_set();
  ASSERT_NE(set, nullptr) << err;
  ASSERT_EQ(set->ready, 1) << err;
  EXPECT_EQ(lf->Connected[7], 1);
  PLIV_DSET *L = PLIV_FindDset_s(set->sdset_ID[0], PLIVg_CF->DsetList);
  PLIV_DSET *R = PLIV_FindDset_s(set->sdset_ID[1], PLIVg_CF->DsetList);
  ASSERT_NE(L, nullptr);
  ASSERT_NE(R, nullptr);
  ASSERT_EQ(L->dnel->vec_len, 4);
  ASSERT_EQ(R->dnel->vec_len, 5);
  ASSERT_EQ(L->dnel->vec_num, 2);
  int ind = -1;
  PLIV_OVERLAYS *lp = PLIV_Fetch_OverlayPointer(lh, "GAVCorrelletto.Left", &ind);
  PLIV_OVERLAYS *rp = PLIV_Fetch_OverlayPointer(rh, "GAVCorrelletto.Right", &ind);
  ASSERT_NE(lp, nullptr);
  ASSERT_NE(rp, nullptr);
  EXPECT_EQ(lp->dset_link, L);
  EXPECT_FLOAT_EQ(lp->GlobalOpacity, 0.8f);
  EXPECT_EQ(lp->OptScl->tind, 1);
  EXPECT_DOUBLE_EQ(lp->OptScl->IntRange[1], 0.5);

  // A result of nine rows: the left surface's four nodes, then the right's.
  std::vector<float> delta(9), z(9);
  for (int r = 0; r < 9; ++r) {
    delta[r] = 0.1f * (float)r;
    z[r] = 3.0f;
  }
  NI_element *res = NI_new_data_element("Gavelon_dataset", 9);
  NI_add_column(res, NI_FLOAT, delta.data());
  NI_add_column(res, NI_FLOAT, z.data());
  NI_set_attribute(res, "boomerang_msg", "2R");
  // Each surface's colour-plane shell is brought up to date once its plane
  // is shown.
  static std::vector<void *> refreshed;
  refreshed.clear();
  PLIV_ColourPlaneControlsScope planes;
  planes.set(&PLIV_ColourPlaneControls::update_colour_plane_shells, [](void *ado) {
    refreshed.push_back(ado);
    return true;
  });
  err = send(res);
  EXPECT_EQ(refreshed, (std::vector<void *>{lh, rh})) << err;
  EXPECT_FLOAT_EQ(static_cast<float *>(L->dnel->vec[0])[3], 0.3f) << err;
  EXPECT_FLOAT_EQ(static_cast<float *>(R->dnel->vec[0])[0], 0.4f);
  EXPECT_FLOAT_EQ(static_cast<float *>(R->dnel->vec[1])[4], 3.0f);
  EXPECT_GT(rp->N_NodeDef, 0) << err;
  // Both results wait on the save list under the seed's name.
  std::vector<std::string> saved;
  for (DListElmt *el = PLIVg_CF->SaveList != nullptr ? PLIVg_CF->SaveList->head : nullptr; el; el = el->next) {
    const auto *e = static_cast<const PLIV_SaveListElement *>(el->data);
    saved.push_back(std::string(e->type) + " " + e->id + " " + e->prefix);
  }
  EXPECT_EQ(saved,
            (std::vector<std::string>{std::string("sdset filename:") + PLIV_sdset_filename(L) + " seed_2R.GAV.lh",
                                      std::string("sdset filename:") + PLIV_sdset_filename(R) + " seed_2R.GAV.rh"}))
      << err;
  EXPECT_STRNE(PLIV_sdset_filename(L), "");
  // A long seed text: the save-list name is cut at 297 characters.
  res = NI_new_data_element("Gavelon_dataset", 9);
  NI_add_column(res, NI_FLOAT, delta.data());
  NI_add_column(res, NI_FLOAT, z.data());
  NI_set_attribute(res, "boomerang_msg", std::string(400, 's').c_str());
  err = send(res);
  ASSERT_NE(PLIVg_CF->SaveList, nullptr);
  ASSERT_NE(PLIVg_CF->SaveList->head, nullptr);
  const auto *first = static_cast<const PLIV_SaveListElement *>(PLIVg_CF->SaveList->head->data);
  EXPECT_EQ(std::string(first->prefix), "seed_" + std::string(292, 's')) << err;
  // Restore the short seed for the set reference below.
  res = NI_new_data_element("Gavelon_dataset", 9);
  NI_add_column(res, NI_FLOAT, delta.data());
  NI_add_column(res, NI_FLOAT, z.data());
  NI_set_attribute(res, "boomerang_msg", "2R");
  err = send(res);

  // A node of the right surface goes back offset by the left domain.
  expect_node_reference(rh, 2, "6", "boomerang_msg", "2R");

  // The peer dies: the next set reference finds the stream dead and the
  // link is no longer marked connected.
  NI_stream_closenow(peer);
  peer = nullptr;
  ornu_test::wait_until([] { return NI_stream_goodcheck(PLIV_GAVCOR_set()->ns, 1) < 1; });
  testing::internal::CaptureStderr();
  const int sent = PLIV_ORNU_gavcor_setref(lh, 1);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(sent, -1) << err;
  EXPECT_TRUE(has(err, "Socket socks, toggling off connection")) << err;
  char *logged = PLIV_BuildMessageLog(PLIV_message_log());
  EXPECT_FALSE(logged != nullptr && has(logged, "Socket socks")) << "the lost link's notice is only printed";
  std::free(logged);
  EXPECT_EQ(lf->Connected[7], 0);
  EXPECT_EQ(PLIV_GAVCOR_set()->ready, 0);
  EXPECT_FALSE(PLIV_GAVCOR_TakesNodes());
}

// The partner restarts: the viewer frees the stream of the dead link and
// listens again; the set drops that stream, so the new peer's set-up is
// taken afresh and its selected nodes reach the new peer.
TEST_F(LinkSession, AGroupCorrelationPeerThatRestartsIsSetUpAgain) {
  start(7);
  ornu_test::TempDir dir;
  load_hemispheres(dir);
  auto *rh = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[1].OP);
  std::string err = send(gavelon_setup("2"));
  ASSERT_TRUE(PLIV_GAVCOR_ready()) << err;

  NI_stream_closenow(peer);
  peer = nullptr;
  testing::internal::CaptureStderr();
  const bool relistening = pump([&] { return lf->StreamFlags[7] == 1 && lf->OpenStream[7] != nullptr; });
  err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(relistening) << err;
  EXPECT_FALSE(PLIV_GAVCOR_ready());
  EXPECT_EQ(PLIV_GAVCOR_set()->ns, nullptr);

  connect_peer();
  NI_element *setup = gavelon_setup("2");
  NI_set_attribute(setup, "seedrad", "5");  // the new peer's own set-up
  err = send(setup);
  ASSERT_TRUE(PLIV_GAVCOR_ready()) << err;
  EXPECT_EQ(PLIV_GAVCOR_set()->ns, lf->OpenStream[7]);
  EXPECT_FLOAT_EQ(PLIV_GAVCOR_set()->seedrad, 5.0f);
  EXPECT_EQ(lf->Connected[7], 1);

  expect_node_reference(rh, 2, "6", "seedrad", "5");
}

TEST_F(LinkSession, GroupCorrelationSetUpWithoutColumnCountLeavesNoSet) {
  start(7);
  ornu_test::TempDir dir;
  load_hemispheres(dir);
  const std::string err = send(gavelon_setup(nullptr));
  EXPECT_EQ(PLIV_GAVCOR_set(), nullptr);
  EXPECT_TRUE(has(err, "Failed to find/create dsets for gavset")) << err;
  EXPECT_EQ(lf->Connected[7], 0);
}

}  // namespace
