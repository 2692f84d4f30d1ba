// The buttons, menus and fields of the main and viewer controllers, of the
// draw-ROI window, of the mask controller (on the tracts that the tract
// controller's test made) and of the volume controller on the README's
// viewer, each with the effect it announces or the message it must give.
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

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "surface/colour/overlay_record.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/geometry/mesh_shortest_paths.h"
#include "surface/loading/surface_list_file.h"
#include "surface/objects/volume_objects.h"
#include "surface/tracts/tract_records.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/slice_fields.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/masks/mask_list.h"
#include "viewer/masks/roi_actions.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controllers/main_controller.h"
#include "viewer_gl/controllers/viewer_controller.h"
#include "viewer_gl/masks/draw_roi_window.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/masks/roi_switch_list.h"
#include "viewer_gl/wiring/tests/gui/actions/actions_support.h"
#include "widgets/text_window.h"

// X and the toolkit after GoogleTest and the viewer records.
#include <X11/extensions/XTest.h>
#include <X11/Intrinsic.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

using namespace viewer_actions;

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
  Widget all_v = static_cast<Widget>(pc->AllViewLockToggle);
  ASSERT_STREQ(XtName(all_v), "v");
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
