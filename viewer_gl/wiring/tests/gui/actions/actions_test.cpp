// The viewer's actions as a user reaches them, with the three start-ups'
// members only: a viewer opened from a program on a surface list (as the
// README shows), then every key of the key dispatcher, the items of the
// viewer's menus, the option menus, fields and buttons of the surface, graph
// and volume controllers and of the colour-mapping panel, and every engine
// command code, each with the effect it announces or the message it must
// give.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "surface/colour/colour_database.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/overlay_record.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/loading/surface_list_file.h"
#include "surface/loading/surface_list_reader.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "runtime/parsed_names.h"
#include "surface/link/work_procedures.h"
#include "surface/log/engine_command_codes.h"
#include "surface/objects/axis_objects.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/engine/text_window_commands.h"
#include "viewer/input/input_events.h"
#include "viewer/input/key_dispatch.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/view_states.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "surface/objects/volume_objects.h"
#include "viewer/controllers/slice_fields.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/objects/graph_links.h"
#include "viewer/records/auxiliary_records.h"
#include "surface/datasets/graph_datasets.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/controllers/main_controller.h"
#include "viewer_gl/controllers/viewer_controller.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer_gl/masks/draw_roi_toggles.h"
#include "viewer_gl/masks/draw_roi_window.h"
#include "viewer/masks/mask_list.h"
#include "viewer_gl/masks/roi_switch_list.h"
#include "viewer/masks/roi_actions.h"
#include "surface/geometry/mesh_shortest_paths.h"
#include "surface/datasets/object_type_names.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/viewer_gl_startup.h"
#include "viewer_gl/render/snapshots.h"
#include "viewer_gl/windows/text_windows.h"
#include "viewer_gl/windows/view_files.h"
#include "viewer_gl/windows/viewer_window.h"
#include "widgets/imseq/snapshot_viewer.h"
#include "widgets/text_window.h"
#include "viewer_gl/wiring/tests/gui/actions/actions_support.h"

// X and the toolkit after GoogleTest and the viewer records.
#include <X11/extensions/XTest.h>
#include <X11/Intrinsic.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

using namespace viewer_actions;

namespace {

std::string text_window_text(int kind) {
  void **slot = PLIV_text_window_slot(kind);
  if (slot == nullptr || *slot == nullptr) return "";
  auto *tw = static_cast<KDX_textwin *>(*slot);
  char *t = XmTextGetString(tw->text);
  std::string out = t != nullptr ? t : "";
  XtFree(t);
  return out;
}

TEST(Actions, AProgramOpensAViewerOnASurfaceList) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr) << v.setup_errors;
  // No group registered and no eye axis made by hand: the set-up succeeds.
  EXPECT_TRUE(v.set_up) << v.setup_errors;
  EXPECT_GE(PLIV_GetEyeAxis(v.sv, PLIVg_DOv, PLIVg_N_DOv), 0);
  ASSERT_NE(v.SO, nullptr);
  EXPECT_STREQ(v.SO->Label, "lh.ico.asc");
  // The size asked for before realisation is the viewer's too.
  Dimension w = 0, h = 0;
  XtVaGetValues(static_cast<Widget>(v.sv->X->GLXAREA), XmNwidth, &w, XmNheight, &h, nullptr);
  EXPECT_EQ(v.sv->X->aWIDTH, w);
  EXPECT_EQ(v.sv->X->aHEIGHT, h);
  EXPECT_GT(w, 300);
  EXPECT_NEAR(v.sv->Aspect, static_cast<float>(w) / h, 1e-4);
  // A queued redraw runs under the event processing.
  PLIV_postRedisplay(v.sv->X->GLXAREA, nullptr, nullptr);
  PLIV_viewer_process_pending();
  EXPECT_EQ(PLIV_workproc_count(), 0);
  // The surface is drawn over the background at the centre.
  const std::vector<unsigned char> c = centre_pixel(v.sv);
  EXPECT_GT(c[0] + c[1] + c[2], 30) << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
}

TEST(Actions, EveryEngineCommandCodeHasAHandler) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_NE(ReadmeViewer::get().sv, nullptr);
  for (int code = 1; code < SE_BadCode; ++code) {
    EXPECT_NE(PLIV_EngineHandlerOf(code), nullptr) << PLIV_CommandString(code) << " (" << code << ")";
  }
}

// Every key the dispatcher knows, in every modifier state, in and out of
// developer and clipping-plane mode, reaches a handler that does not say
// that its action is missing.
TEST(Actions, EveryKeyOfTheDispatcherReachesItsHandler) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  std::vector<int64_t> keys;
  for (int64_t k = 0x20; k <= 0x7e; ++k) keys.push_back(k);
  for (int64_t k = 0xffbe; k <= 0xffca; ++k) keys.push_back(k);
  for (int64_t k : {0xff50, 0xff51, 0xff52, 0xff53, 0xff54, 0xfe51}) keys.push_back(k);
  const unsigned states[] = {0, PLIV_ShiftMask, PLIV_ControlMask, PLIV_Mod1Mask, PLIV_ControlMask | PLIV_Mod1Mask,
                             PLIV_ShiftMask | PLIV_ControlMask};
  ornu_test::TempDir out("viewer_keys");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(out.path().c_str()), 0);
  int run = 0;
  std::set<std::string> seen;
  for (bool clip : {false, true})
    for (bool dev : {false, true})
      for (int64_t k : keys)
        for (unsigned st : states) {
          PLIV_KeyCall call;
          if (!PLIV_KeyDispatchChoice(k, st, dev, clip, &call)) continue;
          const std::string name = std::string(call.handler ? call.handler : "GL errors") + " " + call.key;
          // Closing the viewer (and with it the program) is tested apart;
          // ctrl+n opens further viewers.
          if (k == 0xff1b || !seen.insert(name + (dev ? " dev" : "") + (clip ? " clip" : "")).second) continue;
          if (call.handler != nullptr && std::strcmp(call.handler, "PLIV_N_Key") == 0 && call.key == "ctrl+n")
            continue;
          testing::internal::CaptureStderr();
          testing::internal::CaptureStdout();
          PLIV_DispatchKeyPress(v.sv, k, st, dev, clip, v.sv->X->GLXAREA, nullptr, nullptr);
          settle();
          const std::string err = testing::internal::GetCapturedStderr();
          (void)testing::internal::GetCapturedStdout();
          EXPECT_FALSE(says_missing(err)) << name << (dev ? " (developer)" : "") << (clip ? " (clip)" : "") << ":\n"
                                          << err;
          ++run;
          // Leave the viewer as it was for the next key.
          if (v.sv->Record != 0) v.sv->Record = 0;
          PLIV_DrawROI_EndDrawMode();
          if (PLIVg_CF->ROI_DrawMode) PLIVg_CF->ROI_DrawMode = 0;
          PLIV_FileSelection_Cancel();
        }
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_GT(run, 150);
  if (SNAP_viewer() != nullptr) drive_KDX_imseq(SNAP_viewer(), ISQ_DRIVE_DESTROY, nullptr);
  settle();
}

// Keys with the effect each announces.
TEST(Actions, KeysDoWhatTheyAnnounce) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  PLIV_SurfaceViewer *sv = v.sv;
  ornu_test::TempDir out("viewer_key_effects");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(out.path().c_str()), 0);
  auto press = [&](int64_t k, unsigned st, bool dev = false) {
    testing::internal::CaptureStderr();
    const int r = PLIV_DispatchKeyPress(sv, k, st, dev, false, sv->X->GLXAREA, nullptr, nullptr);
    settle();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(says_missing(err)) << err;
    return r;
  };
  // R: recording into the image recorder; every redraw is a picture (the
  // pictures here are all alike: the recorder keeps them all).
  SNAP_accept_duplicates();
  const int snaps = SNAP_count();
  press('R', PLIV_ShiftMask);
  EXPECT_EQ(sv->Record, 1);
  PLIV_handleRedisplay(sv->X->GLXAREA);
  EXPECT_EQ(SNAP_count(), snaps + 1);
  press('R', PLIV_ShiftMask);
  EXPECT_EQ(sv->Record, 0);
  // r: one picture into the recorder.
  press('r', 0);
  EXPECT_EQ(SNAP_count(), snaps + 2);
  // ctrl+R: recording to disk writes a file per redraw.
  PLIV_Free_Parsed_Name(PLIVg_CF->autorecord);
  PLIVg_CF->autorecord = PLIV_SetAutoRecord((out.path() + "/rec.ppm").c_str());
  press('R', PLIV_ShiftMask | PLIV_ControlMask);
  EXPECT_EQ(sv->Record, 2);
  PLIV_handleRedisplay(sv->X->GLXAREA);
  const std::string recorded = PLIV_last_snapshot_name();
  EXPECT_FALSE(recorded.empty());
  struct stat st {};
  EXPECT_EQ(stat(recorded.c_str(), &st), 0) << recorded;
  press('R', PLIV_ShiftMask | PLIV_ControlMask);
  EXPECT_EQ(sv->Record, 0);
  // ctrl+r: one snapshot to disk, under a new name.
  press('r', PLIV_ControlMask);
  EXPECT_NE(PLIV_last_snapshot_name(), recorded);
  EXPECT_EQ(stat(PLIV_last_snapshot_name().c_str(), &st), 0);
  SNAP_reject_duplicates();
  if (SNAP_viewer() != nullptr) drive_KDX_imseq(SNAP_viewer(), ISQ_DRIVE_DESTROY, nullptr);
  // ctrl+h: the usage window, which says its texts are missing.
  press('h', PLIV_ControlMask);
  EXPECT_NE(text_window_text(PLIV_TW_HELP).find("not available"), std::string::npos);
  // c, W and ctrl+alt+s: their file dialogs; W writes the surface's tables.
  press('c', 0);
  EXPECT_EQ(dialog_title(), "Select Node Color File");
  PLIV_FileSelection_Cancel();
  press('W', PLIV_ShiftMask);
  EXPECT_EQ(dialog_title(), "Select SO file prefix.");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_FileSelection_Accept((out.path() + "/ico").c_str()));
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(stat((out.path() + "/ico.1D.xyz").c_str(), &st), 0);
  press('s', PLIV_ControlMask | PLIV_Mod1Mask);
  EXPECT_EQ(dialog_title(), "Select Displayable Objects File");
  PLIV_FileSelection_Cancel();
  // m: momentum on and off.
  const int was = sv->GVS[sv->StdView].ApplyMomentum;
  press('m', 0);
  EXPECT_NE(sv->GVS[sv->StdView].ApplyMomentum, was);
  press('m', 0);
  // ctrl+m (developer mode) asks for the shift, which moves the surface.
  press('m', PLIV_ControlMask, true);
  const float x0 = v.SO->NodeList[0];
  char shift[] = "5,0,0";
  testing::internal::CaptureStderr();
  PLIV_ShiftAllSurfaces(shift, sv);
  (void)testing::internal::GetCapturedStderr();
  EXPECT_FLOAT_EQ(v.SO->NodeList[0], x0 + 5.0f);
  char back[] = "-5,0,0";
  testing::internal::CaptureStderr();
  PLIV_ShiftAllSurfaces(back, sv);
  (void)testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(Actions, ViewerMenuItemsDoWhatTheySay) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  PLIV_X *x = v.sv->X;
  testing::internal::CaptureStderr();
  // File: Save View and Load View open the settings dialog.
  press_item(x->FileMenu, 1);
  EXPECT_NE(PLIV_view_file_dialog(), nullptr);
  press_item(x->FileMenu, 2);
  // Help: Usage, Message Log (with the log's text), the information windows.
  press_item(x->HelpMenu, 2);
  press_item(x->HelpMenu, 3);
  for (int slot : {5, 6, 7}) press_item(x->HelpMenu, slot);
  // Tools: Draw ROI opens the drawing window in drawing mode.
  PLIVg_CF->ROI_DrawMode = 0;
  press_item(x->ToolsMenu, 1);
  // View: the three controllers.
  for (int slot : {1, 2, 3}) press_item(x->ViewMenu, slot);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(says_missing(err)) << err;
  EXPECT_NE(text_window_text(PLIV_TW_HELP), "");
  void **log = PLIV_text_window_slot(PLIV_TW_LOG);
  ASSERT_NE(log, nullptr);
  EXPECT_NE(*log, nullptr);
  EXPECT_NE(PLIV_DrawROIWindowShell(), nullptr);
  EXPECT_EQ(PLIVg_CF->ROI_DrawMode, 1);
  PLIV_DrawROI_EndDrawMode();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(v.SO);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->TLS, nullptr);
  // The controller window stands beside the viewer, not over it.
  Position vx = 0, cx = 0, vy = 0, cy = 0;
  XtTranslateCoords(static_cast<Widget>(x->TOPLEVEL), 0, 0, &vx, &vy);
  XtTranslateCoords(static_cast<Widget>(c->TLS), 0, 0, &cx, &cy);
  EXPECT_TRUE(cx > vx + 300 || cx + 100 < vx) << vx << " " << cx;
  // Where-am-I shows the text it is given.
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_Whereami);
  char text[] = "at the centre of it all";
  DListElmt *el = PLIV_RegisterEngineListCommand(list, ED, SEF_vp, v.SO, SES_Pliv, v.sv, false, SEI_AtHead, nullptr);
  PLIV_RegisterEngineListCommand(list, ED, SEF_s, text, SES_Pliv, v.sv, false, SEI_In, el);
  EXPECT_TRUE(PLIV_Engine(&list));
  settle();
  EXPECT_NE(text_window_text(PLIV_TW_WHEREAMI).find("centre of it all"), std::string::npos);
}

TEST(Actions, SurfaceControllerMenusAndButtonsActOnTheSurface) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  ASSERT_TRUE(PLIV_OpenCloseSurfaceCont(nullptr, v.SO, v.sv));
  settle();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(v.SO);
  ASSERT_NE(c, nullptr);
  testing::internal::CaptureStderr();
  // "Drw": item k is render mode k-1.  Drawn as its edges ("Line") the
  // surface covers a small part of what it filled ("Fill"); "Hide" draws
  // nothing of it (what stays is the viewer's other objects).  "Trn": item
  // k is level k-2; level "16" draws nothing of it either.
  auto drawn = [&] { return static_cast<long>(surface_pixels(v.sv).size()); };
  press_item(c->ModeMenus[PLIV_CONT_MODE_RENDER], 5);
  EXPECT_EQ(v.SO->PolyMode, 4);
  const long others = drawn();
  press_item(c->ModeMenus[PLIV_CONT_MODE_RENDER], 2);
  EXPECT_EQ(v.SO->PolyMode, 1);
  const long filled = drawn() - others;
  ASSERT_GT(filled, 5000);
  press_item(c->ModeMenus[PLIV_CONT_MODE_RENDER], 3);
  EXPECT_EQ(v.SO->PolyMode, 2);
  EXPECT_LT(drawn() - others, filled / 4);
  EXPECT_GT(drawn() - others, 0);
  press_item(c->ModeMenus[PLIV_CONT_MODE_RENDER], 2);
  press_item(c->PanelMenus[PLIV_CONT_MENU_TRANS], 3);
  EXPECT_EQ(v.SO->TransMode, 2);
  press_item(c->PanelMenus[PLIV_CONT_MENU_TRANS], 18);
  EXPECT_EQ(v.SO->TransMode, 17);
  EXPECT_LT(drawn() - others, filled / 10);
  press_item(c->PanelMenus[PLIV_CONT_MENU_TRANS], 1);
  EXPECT_GT(drawn() - others, filled * 9 / 10);
  press_item(c->ModeMenus[PLIV_CONT_MODE_RENDER], 1);
  // "Dsp" item 2: the dataset's colours as contours.
  auto *plane = static_cast<PLIV_OVERLAYS *>(c->curColPlane);
  ASSERT_NE(plane, nullptr);
  const int shown = plane->ShowMode;
  press_item(c->ModeMenus[PLIV_CONT_MODE_DSET_VIEW], 2);
  EXPECT_NE(plane->ShowMode, shown);
  press_item(c->ModeMenus[PLIV_CONT_MODE_DSET_VIEW], 1);
  // "Load Dset" and "Load Col": their file dialogs.
  XtCallCallbacks(find_child(static_cast<Widget>(c->TLS), "Load Dset"), XmNactivateCallback, nullptr);
  settle();
  EXPECT_EQ(dialog_title(), "Select LH Dset File");
  PLIV_FileSelection_Cancel();
  XtCallCallbacks(find_child(static_cast<Widget>(c->TLS), "Load Col"), XmNactivateCallback, nullptr);
  settle();
  EXPECT_EQ(dialog_title(), "Select Node Color File");
  PLIV_FileSelection_Cancel();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(says_missing(err)) << err;
}

// The colour-mapping panel of the surface controller, on a dataset of three
// columns loaded onto the surface: the I, T and B menus switch their
// columns, IxT, Col and Bias set the plane's modes, the map menu switches
// the colour map, the switches set their options and "New" asks for a map
// file.
TEST(Actions, ColourPanelMenusAndButtonsActOnThePlane) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  ASSERT_NE(v.SO, nullptr);
  std::string rows;
  for (int i = 0; i < v.SO->N_Node; ++i)
    rows += std::to_string(i * 0.5 - 2.0) + " " + std::to_string((i * 7) % 12 - 6) + " " + std::to_string(i % 3) + "\n";
  const std::string dset = v.dir + "/three.1D.dset";
  ornu_test::write_file(dset, rows);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  const bool loaded = PLIV_LoadDsetOntoSO(dset.c_str(), v.SO);
  ASSERT_TRUE(PLIV_OpenCloseSurfaceCont(nullptr, v.SO, v.sv));
  settle();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(v.SO);
  ASSERT_NE(c, nullptr);
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
  auto *plane = static_cast<PLIV_OVERLAYS *>(c->curColPlane);
  (void)testing::internal::GetCapturedStdout();
  const std::string made = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(loaded) << made;
  ASSERT_NE(P, nullptr) << made;
  ASSERT_NE(plane, nullptr);
  ASSERT_NE(plane->dset_link, nullptr);
  EXPECT_NE(std::string(plane->Name).find("three"), std::string::npos) << plane->Name;
  PLIV_HUEMARK_OPT *O = plane->OptScl;
  testing::internal::CaptureStderr();
  // I, T, B: item k is column k-1.
  ASSERT_NE(P->SwitchMenu[0], nullptr);
  ASSERT_EQ(P->SwitchMenu[0]->N_mw, 4);
  press_item(P->SwitchMenu[0], 3);
  EXPECT_EQ(O->find, 2);
  // A new threshold column switches thresholding on.
  O->UseThr = false;
  const int t = O->tind == 1 ? 0 : 1;
  press_item(P->SwitchMenu[1], t + 1);
  EXPECT_EQ(O->tind, t);
  EXPECT_TRUE(O->UseThr);
  press_item(P->SwitchMenu[2], 2);
  EXPECT_EQ(O->bind, 1);
  // IxT "Same", Col "NN", Bias "x" and back to "-".
  press_item(P->LinkModeMenu, 3);
  EXPECT_EQ(plane->LinkMode, 3);
  press_item(P->CmapModeMenu, 2);
  EXPECT_EQ(O->interpmode, 2);
  ASSERT_NE(P->CoordBiasMenu, nullptr);
  press_item(P->CoordBiasMenu, 2);
  EXPECT_EQ(O->BiasMode, 2);
  press_item(P->CoordBiasMenu, 1);
  EXPECT_EQ(O->BiasMode, 1);
  // The map menu: item k is the k-th map of the database.
  ASSERT_NE(c->SwitchCmapMenu, nullptr);
  PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  ASSERT_NE(db, nullptr);
  ASSERT_GT(db->N_maps, 2);
  const std::string was = plane->cmapname != nullptr ? plane->cmapname : "";
  const int pick = was == db->CMv[1]->Name ? 3 : 2;
  press_item(c->SwitchCmapMenu, pick);
  ASSERT_NE(plane->cmapname, nullptr);
  EXPECT_EQ(std::string(plane->cmapname), db->CMv[pick - 1]->Name);
  // The switches: thresholding, brightness modulation, symmetric range,
  // zeros shown (its record is the masking of zeros).
  ASSERT_NE(P->Thr_tb, nullptr);
  for (bool on : {false, true}) {
    switch_toggle(P->Thr_tb, on);
    EXPECT_EQ(O->UseThr, on);
    switch_toggle(P->Brt_tb, on);
    EXPECT_EQ(O->UseBrt, on);
    switch_toggle(P->SymIrange_tb, on);
    EXPECT_EQ(plane->SymIrange != 0, on);
    switch_toggle(P->ShowZero_tb, on);
    EXPECT_EQ(O->MaskZero, !on);
  }
  // "New": the colour-map file dialog.
  ASSERT_NE(P->CmapLoad_pb, nullptr);
  XtCallCallbacks(P->CmapLoad_pb, XmNactivateCallback, nullptr);
  settle();
  EXPECT_EQ(dialog_title(), "Select Cmap File");
  PLIV_FileSelection_Cancel();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(says_missing(err)) << err;
}

// The graph controller, opened on the 3-D link of a graph dataset: each
// option menu sets its code on the graph's plane (item k, code k; the
// stipple menu's first item has a code of its own, so items 3 and 2 there);
// its two switches show the bundles and the unconnected nodes.
TEST(Actions, GraphControllerOptionMenusAndSwitchesSetThePlane) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  PLIV_DSET *d = graph_fixture::make_graph(3, 0);
  const bool made = d != nullptr && PLIV_CreateGraphDOs(d);
  PLIV_GraphLinkDO *link = made ? PLIV_find_Dset_GLDO(d, "G3D", nullptr) : nullptr;
  const bool opened = link != nullptr && PLIV_OpenCloseSurfaceCont(nullptr, link, v.sv);
  settle();
  (void)testing::internal::GetCapturedStdout();
  const std::string setup = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(opened) << setup;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(link);
  ASSERT_NE(c, nullptr);
  PLIV_OVERLAYS *plane = PLIV_ADO_GSaux(d)->Overlay;
  ASSERT_NE(plane, nullptr);
  testing::internal::CaptureStderr();
  const struct {
    int menu, item;
    int PLIV_OVERLAYS::*field;
    const char *name;
  } rows[] = {
      {PLIV_CONT_MENU_FONT, 2, &PLIV_OVERLAYS::Font, "Fo"},
      {PLIV_CONT_MENU_NODE_COL, 2, &PLIV_OVERLAYS::NodeCol, "Cl"},
      {PLIV_CONT_MENU_TXT_SHAD, 2, &PLIV_OVERLAYS::TxtShad, "Sh"},
      {PLIV_CONT_MENU_GMAT_BORD, 2, &PLIV_OVERLAYS::GmatBord, "Br"},
      {PLIV_CONT_MENU_NODE_RAD, 2, &PLIV_OVERLAYS::NodeRad, "Rd"},
      {PLIV_CONT_MENU_THROUGH, 2, &PLIV_OVERLAYS::Through, "CN"},
      {PLIV_CONT_MENU_EDGE_THICK, 2, &PLIV_OVERLAYS::EdgeThick, "Th"},
      {PLIV_CONT_MENU_EDGE_STIP, 3, &PLIV_OVERLAYS::EdgeStip, "St"},
  };
  for (const auto &r : rows) {
    PLIV_MENU_WIDGET *m = c->PanelMenus[r.menu];
    ASSERT_NE(m, nullptr) << r.name;
    for (int item : {r.item, r.item - 1}) {
      press_item(m, item);
      EXPECT_EQ(plane->*r.field, item) << r.name << " item " << item;
    }
  }
  // "Bundles" and "Uncon": the graph's switches, on and off.
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  ASSERT_NE(c->ShowBundlesToggle, nullptr);
  ASSERT_NE(c->ShowUnconToggle, nullptr);
  for (int on : {1, 0}) {
    XmToggleButtonSetState(static_cast<Widget>(c->ShowBundlesToggle), on ? True : False, True);
    settle();
    EXPECT_EQ(G->ShowBundles, on);
    XmToggleButtonSetState(static_cast<Widget>(c->ShowUnconToggle), on ? True : False, True);
    settle();
    EXPECT_EQ(G->ShowUncon, on);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(says_missing(err)) << err;
}

// The tract controller's "Masks": the first press makes a mask near the
// tracts and makes the masked-tract menu usable.
TEST(Actions, TractControllerMasksButtonMakesTheFirstMask) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  std::vector<float> pts = {0, 0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0};
  VANDREL_TRACT tr[1] = {{0, 12, pts.data()}};
  VANDREL_BUNDLE *bun = AppCreateBundle(nullptr, 1, tr);
  testing::internal::CaptureStderr();
  PLIV_TractDO *TDO = PLIV_Net2TractDO(AppAddBundleToNetwork(nullptr, &bun, 0, -1, nullptr, "t"), "t", nullptr);
  const bool added =
      TDO && PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, TDO, TRACT_type, PLIV_LOCAL) && PLIV_RegisterDO(PLIVg_N_DOv - 1, v.sv);
  const bool opened = added && PLIV_OpenCloseSurfaceCont(nullptr, TDO, v.sv);
  settle();
  const std::string made = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(opened) << made;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(TDO);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->TractMaskButton, nullptr);
  int id = -1;
  ASSERT_EQ(PLIV_findanyMDOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, &id), nullptr);
  testing::internal::CaptureStderr();
  XtCallCallbacks(static_cast<Widget>(c->TractMaskButton), XmNactivateCallback, nullptr);
  settle();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(PLIV_findanyMDOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, &id), nullptr) << err;
  PLIV_MENU_WIDGET *menu = c->PanelMenus[PLIV_CONT_MENU_TRACT_MASK];
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(XtIsSensitive(static_cast<Widget>(menu->mw[0])));
  // Expected pending: the colour mixing of tracts (colour lists), which
  // says it keeps their colours, is not this button's.
  std::string own = err;
  for (size_t at; (at = own.find("Mixing of TRACT objects is not available")) != std::string::npos;)
    own.erase(at, own.find('\n', at) - at);
  EXPECT_FALSE(says_missing(own)) << err;
}

// A press on WHelp lets the user click a control; this click (real, on
// WHelp itself) comes once the button waits for it.
Widget g_whelp_target = nullptr;
void click_whelp_target(XtPointer, XtIntervalId *) {
  Widget w = g_whelp_target;
  Display *dpy = XtDisplay(w);
  Dimension wd = 0, ht = 0;
  XtVaGetValues(w, XmNwidth, &wd, XmNheight, &ht, nullptr);
  Position x = 0, y = 0;
  XtTranslateCoords(w, static_cast<Position>(wd / 2), static_cast<Position>(ht / 2), &x, &y);
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
}

// WHelp opens the browser with the clicked control's help page (here
// WHelp's own), as Help > Web does.
TEST(Actions, WHelpOpensTheHelpPageInTheBrowser) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  ASSERT_TRUE(PLIV_OpenCloseSurfaceCont(nullptr, v.SO, v.sv));
  settle();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(v.SO);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->TLS, nullptr);
  const std::string browser = v.dir + "/browser", seen = v.dir + "/browsed";
  ornu_test::write_file(browser, "#!/bin/sh\necho \"$1\" > " + seen + "\n");
  chmod(browser.c_str(), 0700);
  setenv("ORNU_WEB_BROWSER", browser.c_str(), 1);
  Widget whelp = find_child(static_cast<Widget>(c->TLS), "WHelp");
  ASSERT_NE(whelp, nullptr);
  XRaiseWindow(XtDisplay(whelp), XtWindow(static_cast<Widget>(c->TLS)));
  g_whelp_target = whelp;
  XtAppAddTimeOut(XtWidgetToApplicationContext(whelp), 0, click_whelp_target, nullptr);
  XtCallCallbacks(whelp, XmNactivateCallback, nullptr);
  EXPECT_TRUE(ornu_test::wait_until([&] { return !ornu_test::read_file(seen).empty(); }, 10000));
  EXPECT_EQ(ornu_test::read_file(seen), PLIV_WebHelpAddress("SurfCont->WHelp") + "\n");
}

}  // namespace

namespace {

// The main controller: the lock buttons set the locks of one viewer and of
// all, "Viewer" opens a viewer, "Close" closes the window, a first "done"
// asks for a second press.
TEST(Actions, MainControllerLocksAndButtons) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  ASSERT_NE(PLIVg_CF->X, nullptr);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  press_item(v.sv->X->ViewMenu, 1);
  PLIV_X_PlivCont *pc = PLIVg_CF->X->PlivCont;
  ASSERT_NE(pc, nullptr);
  ASSERT_NE(pc->AppShell, nullptr);
  EXPECT_TRUE(viewable(pc->AppShell));
  PLIV_LockRadioGroup *rb = pc->Lock_rbg;
  ASSERT_NE(rb, nullptr);
  const int per_row = rb->N_Buttons;
  // Row A's "i", then "-".
  switch_toggle(rb->ToggleButtons[1], true);
  EXPECT_EQ(PLIVg_CF->ViewerLock[0], 1);
  switch_toggle(rb->ToggleButtons[0], true);
  EXPECT_EQ(PLIVg_CF->ViewerLock[0], 0);
  // All "c": every viewer follows coordinates, and every row shows it.
  switch_toggle(rb->AllToggles[2], true);
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) {
    EXPECT_EQ(PLIVg_CF->ViewerLock[i], 2) << i;
    EXPECT_TRUE(XmToggleButtonGetState(static_cast<Widget>(rb->ToggleButtons[i * per_row + 2]))) << i;
  }
  switch_toggle(rb->AllToggles[0], true);
  EXPECT_EQ(PLIVg_CF->ViewerLock[1], 0);
  // Row A's "v" locks A's view; the All row's "v" locks every view.
  const int locked = PLIVg_CF->ViewPointLocked[0];
  switch_toggle(pc->ViewLockToggles[0], !locked);
  EXPECT_NE(PLIVg_CF->ViewPointLocked[0], locked);
  switch_toggle(pc->ViewLockToggles[0], locked != 0);
  EXPECT_EQ(PLIVg_CF->ViewPointLocked[0], locked);
  Widget all_v = find_child(static_cast<Widget>(pc->AppShell), "AllViewLock");
  switch_toggle(all_v, true);
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) EXPECT_EQ(PLIVg_CF->ViewPointLocked[i], 1) << i;
  EXPECT_TRUE(XmToggleButtonGetState(static_cast<Widget>(pc->ViewLockToggles[3])));
  switch_toggle(all_v, false);
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) EXPECT_EQ(PLIVg_CF->ViewPointLocked[i], 0) << i;
  // A first "done" asks for a second press; the time-out asks first again.
  Widget done = find_child(static_cast<Widget>(pc->AppShell), "done");
  ASSERT_NE(done, nullptr);
  XtCallCallbacks(done, XmNactivateCallback, nullptr);
  EXPECT_EQ(label_of(done), "DONE ");
  PLIV_quit_timeout_CB(nullptr, nullptr);
  EXPECT_EQ(label_of(done), "done ");
  // "Viewer" opens one more viewer window.
  auto open_viewers = [] {
    int n = 0;
    for (int i = 0; i < PLIVg_N_SVv; ++i) n += PLIVg_SVv[i].Open ? 1 : 0;
    return n;
  };
  const int before = open_viewers();
  XtCallCallbacks(find_child(static_cast<Widget>(pc->AppShell), "Viewer"), XmNactivateCallback, nullptr);
  settle();
  EXPECT_EQ(open_viewers(), before + 1);
  // "Close" takes the window off the screen.
  XtCallCallbacks(find_child(static_cast<Widget>(pc->AppShell), "Close"), XmNactivateCallback, nullptr);
  settle();
  EXPECT_FALSE(viewable(pc->AppShell));
  (void)testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(says_missing(err)) << err;
}

// The viewer controller: "more" shows the viewer's description, "Group"
// the list of groups, "State" says to use the keys, "Close" closes it.
TEST(Actions, ViewerControllerButtons) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  testing::internal::CaptureStderr();
  PLIV_X_ViewCont *vc = v.sv->X->ViewCont;
  ASSERT_NE(vc, nullptr);
  if (vc->TopLevelShell == nullptr) press_item(v.sv->X->ViewMenu, 2);
  ASSERT_NE(vc->TopLevelShell, nullptr);
  Widget shell = static_cast<Widget>(vc->TopLevelShell);
  XtCallCallbacks(find_child(shell, "more"), XmNactivateCallback, nullptr);
  settle();
  ASSERT_NE(vc->ViewerInfo_TextShell, nullptr);
  {
    char *t = XmTextGetString(static_cast<KDX_textwin *>(vc->ViewerInfo_TextShell)->text);
    EXPECT_NE(std::string(t != nullptr ? t : "").find("subj"), std::string::npos);
    XtFree(t);
  }
  XtCallCallbacks(find_child(shell, "Group"), XmNactivateCallback, nullptr);
  settle();
  ASSERT_NE(vc->SwitchGrouplst, nullptr);
  EXPECT_EQ(vc->SwitchGrouplst->Hidden, 0);
  ASSERT_NE(vc->SwitchGrouplst->Entries, nullptr);
  std::set<std::string> groups;
  for (int i = 0; i < vc->SwitchGrouplst->Entries->N_Entries; ++i) groups.insert(vc->SwitchGrouplst->Entries->Entries[i]);
  EXPECT_EQ(groups.count("subj"), 1u);
  PLIV_cb_CloseSwitchGroup(nullptr, v.sv, nullptr);
  XtCallCallbacks(find_child(shell, "State"), XmNactivateCallback, nullptr);
  settle();
  XtCallCallbacks(find_child(shell, "Close"), XmNactivateCallback, nullptr);
  settle();
  EXPECT_FALSE(viewable(vc->TopLevelShell));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Not implemented yet"), std::string::npos) << err;
  EXPECT_FALSE(says_missing(err)) << err;
}

// The draw-ROI window opened from Tools > Draw ROI, on an ROI drawn on the
// surface: its buttons and option menus act on the ROI, "Save" writes it,
// "Load" and "Switch ROI" offer their choices, "delete ROI" needs two
// presses and "Close" ends drawing.
TEST(Actions, DrawROIWindowButtonsAndMenus) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  ASSERT_NE(v.SO, nullptr);
  testing::internal::CaptureStderr();
  press_item(v.sv->X->ToolsMenu, 1);
  Widget shell = PLIV_DrawROIWindowShell();
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(viewable(shell));
  EXPECT_EQ(PLIVg_CF->ROI_DrawMode, 1);
  // An open ROI of two strokes, 0-5 and 5-1, along great circles.
  PLIV_DrawnROI *roi = PLIV_AllocateDrawnROI(v.SO->idcode_str, 0, 0, "tri", 7);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, roi, ROIdO_type, PLIV_LOCAL));
  const float centre[3] = {0, 0, 0};
  ASSERT_TRUE(PLIV_DrawROI_AddStroke(roi, PLIV_Surf_Plane_Intersect_ROI(v.SO, 0, 5, centre)));
  ASSERT_TRUE(PLIV_DrawROI_AddStroke(roi, PLIV_Surf_Plane_Intersect_ROI(v.SO, 5, 1, centre)));
  PLIV_InitializeDrawROIWindow(roi);
  auto press = [&](const char *name) {
    Widget b = XtNameToWidget(shell, ("*" + std::string(name)).c_str());
    ASSERT_NE(b, nullptr) << name;
    XtCallCallbacks(b, XmNactivateCallback, nullptr);
    settle();
  };
  press("Join");
  EXPECT_EQ(roi->Type, 1);
  press("Undo");
  EXPECT_EQ(roi->Type, 0);
  press("Redo");
  EXPECT_EQ(roi->Type, 1);
  press("Finish");
  EXPECT_EQ(roi->DrawStatus, 1);
  // The menus: distances along the trace, 1D files of this ROI.
  press("trace");
  EXPECT_EQ(PLIVg_CF->X->DrawROI->WhatDist, 2);
  press("1D");
  EXPECT_EQ(PLIVg_CF->X->DrawROI->SaveMode, 1);
  press("This");
  EXPECT_EQ(PLIVg_CF->X->DrawROI->SaveWhat, 1);
  ornu_test::TempDir out("viewer_roi");
  press("Save");
  EXPECT_EQ(dialog_title(), "Select ROI Filename");
  const std::string path = out.path() + "/tri.1D.roi";
  EXPECT_TRUE(PLIV_FileSelection_Accept(path.c_str()));
  settle();
  const auto r = ornu_test::run_python(R"(
import sys, numpy as np
rows = np.loadtxt(sys.argv[1], comments='#', ndmin=2)
print(sorted(set(rows[:, 0].astype(int))), sorted(set(rows[:, 1].astype(int))))
)",
                                       {path});
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(r.out, "[0, 1, 5] [7]\n");
  // The engine opens the dialog: the focus surface's hemisphere names it.
  ASSERT_EQ(v.SO->Side, PLIV_LEFT);
  press("Load");
  EXPECT_EQ(dialog_title(), "Select LH ROI File to Open");
  PLIV_FileSelection_Cancel();
  press("Switch ROI");
  EXPECT_TRUE(PLIV_DrawROI_SwitchListShown());
  EXPECT_TRUE(PLIV_DrawROI_SwitchListHolds(roi));
  PLIV_DrawROI_CloseSwitchList();
  press("delete ROI");
  EXPECT_EQ(label_of(find_child(shell, "delete ROI")), "DELETE ROI");
  press("delete ROI");
  EXPECT_EQ(PLIV_DrawROI_Current(), nullptr);
  int rois = 0;
  for (int i = 0; i < PLIVg_N_DOv; ++i) rois += PLIVg_DOv[i].ObjectType == ROIdO_type;
  EXPECT_EQ(rois, 0);
  press("Close");
  EXPECT_EQ(PLIVg_CF->ROI_DrawMode, 0);
  EXPECT_FALSE(viewable(shell));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(says_missing(err)) << err;
}

// The mask controller, opened by the tract controller's "Masks" once a mask
// exists: its "v" switches turn the mask expression and the length limits
// on and off, "Save Masks" writes the masks and "Load Masks" reads them back.
TEST(Actions, MaskControllerSwitchesAndFiles) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  PLIV_TractDO *TDO = nullptr;
  for (int i = 0; i < PLIVg_N_DOv && TDO == nullptr; ++i)
    if (PLIVg_DOv[i].ObjectType == TRACT_type) TDO = static_cast<PLIV_TractDO *>(PLIVg_DOv[i].OP);
  ASSERT_NE(TDO, nullptr) << "the tract controller's test makes the tracts";
  PLIV_X_SurfCont *tc = PLIV_ADO_Cont(TDO);
  ASSERT_NE(tc, nullptr);
  testing::internal::CaptureStderr();
  int id = -1;
  for (int press = 0; press < 2; ++press)
    if (press == 1 || PLIV_findanyMDOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, &id) == nullptr) {
      XtCallCallbacks(static_cast<Widget>(tc->TractMaskButton), XmNactivateCallback, nullptr);
      settle();
    }
  void *mask = PLIV_findanyMDOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, &id);
  ASSERT_NE(mask, nullptr);
  PLIV_X_SurfCont *mc = PLIV_MaskCont();
  ASSERT_NE(mc, nullptr);
  ASSERT_NE(mc->TLS, nullptr);
  EXPECT_TRUE(viewable(mc->TLS));
  Widget shell = static_cast<Widget>(mc->TLS);
  // The two "v" switches of the mask form (the shared window holds the
  // other controllers' switches too): the expression's first, the length's second.
  std::vector<Widget> vs;
  std::vector<Widget> todo = {static_cast<Widget>(mc->MainForm)};
  while (!todo.empty()) {
    Widget w = todo.front();
    todo.erase(todo.begin());
    if (std::strcmp(XtName(w), "v") == 0 && XmIsToggleButton(w)) vs.push_back(w);
    if (!XtIsComposite(w)) continue;
    WidgetList kids = nullptr;
    Cardinal n = 0;
    XtVaGetValues(w, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
    todo.insert(todo.end(), kids, kids + n);
  }
  ASSERT_EQ(vs.size(), 2u);
  const int eval = mc->UseMaskEval, len = mc->UseMaskLen;
  switch_toggle(vs[0], !eval);
  EXPECT_EQ(mc->UseMaskEval, !eval);
  switch_toggle(vs[0], eval != 0);
  EXPECT_EQ(mc->UseMaskEval, eval);
  switch_toggle(vs[1], !len);
  EXPECT_EQ(mc->UseMaskLen, !len);
  switch_toggle(vs[1], len != 0);
  EXPECT_EQ(mc->UseMaskLen, len);
  // Save, then load what was saved.
  auto count_masks = [] {
    int n = 0;
    for (int i = 0; i < PLIVg_N_DOv; ++i) n += PLIVg_DOv[i].ObjectType == MASK_type;
    return n;
  };
  const int masks = count_masks();
  ornu_test::TempDir out("viewer_masks");
  XtCallCallbacks(find_child(shell, "Save Masks"), XmNactivateCallback, nullptr);
  settle();
  EXPECT_EQ(dialog_title(), "Enter Masks Filename");
  EXPECT_TRUE(PLIV_FileSelection_Accept((out.path() + "/set").c_str()));
  settle();
  const std::string saved = out.path() + "/set.zarl.mo";
  EXPECT_NE(ornu_test::read_file(saved).find("MaskObjects"), std::string::npos) << saved;
  XtCallCallbacks(find_child(shell, "Load Masks"), XmNactivateCallback, nullptr);
  settle();
  EXPECT_EQ(dialog_title(), "Select Masks File");
  EXPECT_TRUE(PLIV_FileSelection_Accept(saved.c_str()));
  settle();
  // The saved masks replace the masks there were.
  EXPECT_EQ(count_masks(), masks);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(says_missing(err)) << err;
}

}  // namespace

namespace {

void add_attr(PLIV_DSET *d, const char *name, int datum, const void *vals, int n) {
  NI_element *nel = NI_new_data_element("ORNU_atr", n);
  NI_set_attribute(nel, "atr_name", name);
  NI_add_column(nel, datum, vals);
  NI_add_to_group(d->ngr, nel);
}

// The volume controller, on a 20 x 16 x 12 volume with one colour plane:
// "Trn" sets the slices' transparency, "Avl" the plane's alpha source,
// "Ath" its alpha threshold, the slice rows their slice, montage and
// showing, the rendering row's switch the 3-D rendering, "Slices At +" the
// crosshair following.
TEST(Actions, VolumeControllerFieldsMenusAndButtons) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  PLIV_DSET *d = PLIV_CreateDsetPointer("vol.zarl.dset", PLIV_NODE_BUCKET, "ACTIONVOL", nullptr, 20 * 16 * 12);
  const int dims[5] = {20, 16, 12, 0, 0};
  const int orient[3] = {0, 3, 4};
  const float i2x[12] = {1, 0, 0, -10, 0, 1, 0, -8, 0, 0, 1, -6};
  add_attr(d, "DATASET_DIMENSIONS", NI_INT, dims, 5);
  add_attr(d, "IJK_TO_DICOM_REAL", NI_FLOAT, i2x, 12);
  add_attr(d, "ORIENT_SPECIFIC", NI_INT, orient, 3);
  PLIV_DSET *listed = d;
  const bool listed_ok = PLIV_InsertDsetPointer(&listed, PLIVg_CF->DsetList, 0);
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject("anat");
  const bool built = listed_ok && VO != nullptr && PLIV_VO_AppendVE(VO, PLIV_NewVolumeElement("ACTIONVOL")) &&
                     PLIV_VE_Set_Xforms(VO->VE, 0) && PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, VO, VO_type, PLIV_LOCAL);
  auto *plane = static_cast<PLIV_OVERLAYS *>(calloc(1, sizeof(PLIV_OVERLAYS)));
  plane->ShowMode = 1;
  plane->Name = strdup("vol.dset");
  plane->Label = strdup("vol.dset");
  PLIV_OVERLAYS *given = plane;
  const bool planed = built && PLIV_ADO_Append_Overlay(VO, &given);
  PLIV_X_SurfCont *c = planed ? PLIV_ADO_Cont(VO) : nullptr;
  if (c != nullptr) c->curColPlane = plane;
  const bool opened = c != nullptr && PLIV_OpenCloseSurfaceCont(nullptr, VO, v.sv);
  settle();
  (void)testing::internal::GetCapturedStdout();
  const std::string setup = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(opened) << setup;
  PLIV_VOL_AUX *aux = PLIV_ADO_VSaux(VO);
  ASSERT_NE(aux, nullptr);
  testing::internal::CaptureStderr();
  // "Trn": item 1 is the viewer's mode (0), item k the mode k-1.
  press_item(c->PanelMenus[PLIV_CONT_MENU_ATRANS], 4);
  EXPECT_EQ(aux->TransMode, 3);
  press_item(c->PanelMenus[PLIV_CONT_MENU_ATRANS], 1);
  EXPECT_EQ(aux->TransMode, 0);
  // "Avl": item k is alpha source k.
  for (int item : {2, 3, 1}) {
    press_item(c->PanelMenus[PLIV_CONT_MENU_ALPHA_VAL], item);
    EXPECT_EQ(plane->AlphaVal, item);
  }
  // "Ath": a typed threshold.
  PLIV_ARROW_TEXT_FIELD *ath = c->ArrowFields[PLIV_CONT_ARROW_ALPHA_THRESH];
  ASSERT_NE(ath, nullptr);
  XmTextFieldSetString(static_cast<Widget>(ath->textfield), const_cast<char *>("0.4"));
  XmAnyCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  XtCallCallbacks(static_cast<Widget>(ath->textfield), XmNactivateCallback, &cbs);
  settle();
  EXPECT_NEAR(plane->AlphaThresh, 0.4f, 1e-6);
  // The slice rows: a typed slice and a typed montage (Ax: 12 slices), the
  // show switches; the rendering row's switch.
  auto type_and_enter = [](void *field, const char *text) {
    XmTextFieldSetString(static_cast<Widget>(field), const_cast<char *>(text));
    XmAnyCallbackStruct enter{};
    enter.reason = XmCR_ACTIVATE;
    XtCallCallbacks(static_cast<Widget>(field), XmNactivateCallback, &enter);
    settle();
  };
  auto *Ax = static_cast<PLIV_SLICE_FIELD *>(c->Ax_slc);
  ASSERT_NE(Ax, nullptr);
  ASSERT_NE(Ax->SliceText, nullptr);
  type_and_enter(Ax->SliceText, "7");
  EXPECT_FLOAT_EQ(Ax->SliceValue, 7);
  type_and_enter(Ax->MontText, "3:2");
  EXPECT_FLOAT_EQ(Ax->MontNum, 3);
  EXPECT_FLOAT_EQ(Ax->MontInc, 2);
  const struct {
    void *field;
    int PLIV_VOL_AUX::*flag;
  } shows[] = {{c->Ax_slc, &PLIV_VOL_AUX::ShowAxSlc}, {c->Sa_slc, &PLIV_VOL_AUX::ShowSaSlc},
               {c->Co_slc, &PLIV_VOL_AUX::ShowCoSlc}};
  for (const auto &t : shows) {
    auto *SF = static_cast<PLIV_SLICE_FIELD *>(t.field);
    ASSERT_NE(SF, nullptr);
    const int was = aux->*t.flag;
    switch_toggle(SF->ViewToggle, !was);
    EXPECT_EQ(aux->*t.flag, !was);
    switch_toggle(SF->ViewToggle, was != 0);
    EXPECT_EQ(aux->*t.flag, was);
  }
  auto *VR = static_cast<PLIV_VR_FIELD *>(c->VR);
  ASSERT_NE(VR, nullptr);
  const int vr = aux->ShowVrSlc;
  switch_toggle(VR->ViewToggle, !vr);
  EXPECT_EQ(aux->ShowVrSlc, !vr);
  switch_toggle(VR->ViewToggle, vr != 0);
  EXPECT_EQ(aux->ShowVrSlc, vr);
  // "Ns": the rendering's slice count, first the volume's largest size; a
  // typed count is taken with Return and with the pointer leaving the
  // field; letters keep the count and show it again; a negative count is
  // shown as typed and counts as none.
  auto field_text = [](void *field) {
    char *t = XmTextFieldGetString(static_cast<Widget>(field));
    std::string out = t != nullptr ? t : "";
    XtFree(t);
    return out;
  };
  ASSERT_NE(VR->NsText, nullptr);
  EXPECT_FLOAT_EQ(VR->NsValue, 20);
  EXPECT_EQ(field_text(VR->NsText), "20 ");
  type_and_enter(VR->NsText, "40");
  EXPECT_FLOAT_EQ(VR->NsValue, 40);
  EXPECT_EQ(field_text(VR->NsText), "40  ");
  XmTextFieldSetString(static_cast<Widget>(VR->NsText), const_cast<char *>("64"));
  XEvent leave{};
  leave.xcrossing.type = LeaveNotify;
  leave.xcrossing.display = XtDisplay(static_cast<Widget>(VR->NsText));
  leave.xcrossing.window = XtWindow(static_cast<Widget>(VR->NsText));
  leave.xcrossing.mode = NotifyNormal;
  leave.xcrossing.detail = NotifyAncestor;
  XtDispatchEvent(&leave);
  settle();
  EXPECT_FLOAT_EQ(VR->NsValue, 64);
  type_and_enter(VR->NsText, "abc");
  EXPECT_FLOAT_EQ(VR->NsValue, 64);
  EXPECT_EQ(field_text(VR->NsText), "64  ");
  type_and_enter(VR->NsText, "-5");
  EXPECT_EQ(field_text(VR->NsText), "-5  ");
  EXPECT_FLOAT_EQ(VR->NsValue, 0);
  // "s": the rendering selectable, on and off.
  const int sel = aux->VrSelect;
  switch_toggle(VR->SelectToggle, !sel);
  EXPECT_EQ(aux->VrSelect, !sel);
  switch_toggle(VR->SelectToggle, sel != 0);
  EXPECT_EQ(aux->VrSelect, sel);
  // "Slices At +": on and off.
  const int at = aux->SlicesAtCrosshair;
  switch_toggle(c->SliceAtXYZToggle, !at);
  EXPECT_EQ(aux->SlicesAtCrosshair, !at);
  switch_toggle(c->SliceAtXYZToggle, at != 0);
  EXPECT_EQ(aux->SlicesAtCrosshair, at);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(says_missing(err)) << err;
}

}  // namespace
