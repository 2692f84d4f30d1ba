// The draw-ROI window on the private server: its buttons undo, redo, join
// and finish the current ROI of a fixture sphere, its label field renames
// it, "Save" writes it through the file dialog (also after the sphere's
// controller's "Load Dset" dialog was cancelled), and "delete ROI" needs
// two presses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/colour/overlay_record.h"
#include "surface/datasets/object_type_names.h"
#include "surface/geometry/mesh_shortest_paths.h"
#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/masks/roi_actions.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/masks/draw_roi_window.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/FileSB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include "viewer_gl/controllers/tests/gui/gui_support.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "widgets/tests/gui/widget_kit_support.h"

namespace {

using widget_kit_test::pump;

void press(const char *name) {
  Widget b = XtNameToWidget(PLIV_DrawROIWindowShell(), name);
  ASSERT_NE(b, nullptr) << name;
  XtCallCallbacks(b, XmNactivateCallback, nullptr);
}

// The shell a dialog stands in.
Widget od_shell_of(Widget w) {
  Widget s = XtParent(w);  // the dialog's own shell
  for (s = XtParent(s); s != nullptr && !XtIsShell(s); s = XtParent(s)) {
  }
  return s;
}

// A real click (XTest) on w, its window raised over the others first (the
// windows here overlap).
void raise_and_click(Widget w) {
  Display *dpy = XtDisplayOfObject(w);
  std::vector<Widget> shells;  // innermost first
  for (Widget s = w; s != nullptr; s = XtParent(s))
    if (XtIsShell(s) && XtIsRealized(s)) shells.push_back(s);
  for (auto s = shells.rbegin(); s != shells.rend(); ++s) XRaiseWindow(dpy, XtWindow(*s));
  XSync(dpy, False);
  pump();
  controllers_test::xtest_click(w);
}

std::string label_of(const char *name) {
  return controllers_test::label_text(XtNameToWidget(PLIV_DrawROIWindowShell(), name));
}

TEST(DrawROIWindow, ButtonsActOnTheCurrentROI) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  Widget top = widget_kit_test::shell(10, 10, 100, 100);
  XtRealizeWidget(top);
  constexpr float R = 50.0f;
  PLIV_SurfaceObject *SO = smoothing_test::icosphere(2, R).release();
  ASSERT_NE(SO, nullptr);
  SO->NodeNormList = static_cast<float *>(std::malloc(sizeof(float) * 3 * SO->N_Node));
  for (int i = 0; i < 3 * SO->N_Node; ++i) SO->NodeNormList[i] = SO->NodeList[i] / R;
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
  PLIV_DrawnROI *roi = PLIV_AllocateDrawnROI(SO->idcode_str, 0, 0, "ring", 5);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, roi, ROIdO_type, PLIV_LOCAL));
  // Three nodes apart on the sphere; strokes a-b and b-c along great circles.
  auto cosine = [&](int i, int j) {
    const float *p = SO->NodeList + 3 * i, *q = SO->NodeList + 3 * j;
    return (p[0] * q[0] + p[1] * q[1] + p[2] * q[2]) / (R * R);
  };
  int b = -1, c = -1;
  for (int i = 1; i < SO->N_Node && b < 0; ++i)
    if (cosine(0, i) > 0.3f && cosine(0, i) < 0.6f) b = i;
  for (int i = 1; i < SO->N_Node && c < 0; ++i)
    if (i != b && cosine(b, i) > 0.3f && cosine(b, i) < 0.6f && cosine(0, i) < 0.5f) c = i;
  ASSERT_GE(c, 0);
  const float centre[3] = {0, 0, 0};
  ASSERT_TRUE(PLIV_DrawROI_AddStroke(roi, PLIV_Surf_Plane_Intersect_ROI(SO, 0, b, centre)));
  ASSERT_TRUE(PLIV_DrawROI_AddStroke(roi, PLIV_Surf_Plane_Intersect_ROI(SO, b, c, centre)));

  ASSERT_TRUE(PLIV_OpenDrawROIWindowOn(top, roi));
  pump();
  {  // the distance menu can be torn off
    Widget dist = XtNameToWidget(PLIV_DrawROIWindowShell(), "*Dist");
    ASSERT_NE(dist, nullptr);
    Widget pane = nullptr;
    unsigned char model = XmTEAR_OFF_DISABLED;
    XtVaGetValues(dist, XmNsubMenuId, &pane, nullptr);
    ASSERT_NE(pane, nullptr);
    XtVaGetValues(pane, XmNtearOffModel, &model, nullptr);
    EXPECT_EQ(model, XmTEAR_OFF_ENABLED);
  }
  testing::internal::CaptureStderr();
  press("*Join");
  EXPECT_EQ(roi->Type, 1);
  EXPECT_EQ(roi->ROIstrokelist->size, 3);
  press("*Undo");
  EXPECT_EQ(roi->Type, 0);
  press("*Redo");
  EXPECT_EQ(roi->Type, 1);
  Widget label = PLIV_DrawROILabelField()->text_field;
  XmTextFieldSetString(label, const_cast<char *>("closed ring"));
  XtCallCallbacks(label, XmNactivateCallback, nullptr);
  EXPECT_STREQ(roi->Label, "closed ring");
  press("*Finish");
  EXPECT_EQ(roi->DrawStatus, 1);
  XmTextFieldSetString(label, const_cast<char *>("refused"));
  XtCallCallbacks(label, XmNactivateCallback, nullptr);
  EXPECT_STREQ(roi->Label, "closed ring");
  char *shown = XmTextFieldGetString(label);
  EXPECT_STREQ(shown, "closed ring");  // the field shows the kept label again
  XtFree(shown);

  // Save through the dialog as a 1-D ROI file of the ring's nodes.
  ornu_test::TempDir dir;
  PLIVg_CF->X->DrawROI->SaveMode = 1;
  PLIVg_CF->X->DrawROI->SaveWhat = 1;
  press("*Save");
  Widget d = PLIV_FileSelectionDialog();
  ASSERT_NE(d, nullptr);
  XmFileSelectionBoxCallbackStruct cbs{};
  cbs.reason = XmCR_OK;
  const std::string path = dir.file("ring.1D.roi");
  cbs.value = XmStringCreateLocalized(const_cast<char *>(path.c_str()));
  XtCallCallbacks(d, XmNokCallback, &cbs);
  XmStringFree(cbs.value);
  const auto r = ornu_test::run_python(R"(
import sys, numpy as np
rows = np.loadtxt(sys.argv[1], comments='#', ndmin=2)
print(len(set(rows[:, 0].astype(int))), sorted(set(rows[:, 1].astype(int))))
)",
                                       {path});
  ASSERT_TRUE(r.ok()) << r.err;
  int nodes = 0;
  for (DListElmt *e = roi->ROIstrokelist->head; e; e = e->next) nodes += static_cast<PLIV_ROI_DATUM *>(e->data)->N_n;
  EXPECT_EQ(r.out, std::to_string(nodes - 3) + " [5]\n");  // each joint node once

  // The sphere's controller, in a window of its own: its "Load Dset" button
  // opens the file dialog over that window, and the dialog's Cancel takes
  // it down; then Save again through the real buttons: the new Save dialog
  // is the one recorded, and its OK writes the file.
  PLIV_X_Shared *X = PLIVg_CF->X;
  X->UseSameSurfCont = 0;
  X->ControllerDisplay = widget_kit_test::display();
  if (PLIV_ADO_Cont(SO) == nullptr)
    SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(PLIV_CreateSurfContStruct(SO->idcode_str, SO_type));
  auto *plane = static_cast<PLIV_OVERLAYS *>(std::calloc(1, sizeof(PLIV_OVERLAYS)));
  plane->ShowMode = 2;
  PLIV_ADO_Cont(SO)->curColPlane = plane;
  PLIV_cb_createSurfaceCont(top, SO, nullptr);
  pump();
  Widget cont = PLIV_ADO_Cont(SO)->TLS;
  ASSERT_NE(cont, nullptr);
  Widget load = XtNameToWidget(cont, "*Load Dset");
  ASSERT_NE(load, nullptr);
  ASSERT_TRUE(ornu_test::wait_until([&] { return controllers_test::viewable(load); }, 5000, nullptr, pump));
  raise_and_click(load);
  Widget od = nullptr;
  ASSERT_TRUE(ornu_test::wait_until(
      [&] {
        od = PLIV_FileSelectionDialog();
        return od != nullptr && XtIsManaged(od) && od_shell_of(od) != PLIV_DrawROIWindowShell();
      },
      5000, nullptr, pump))
      << "Load Dset opened no dialog of its own";
  EXPECT_EQ(od_shell_of(od), cont);
  Widget od_cancel = XmFileSelectionBoxGetChild(od, XmDIALOG_CANCEL_BUTTON);
  ASSERT_TRUE(ornu_test::wait_until([&] { return controllers_test::viewable(od_cancel); }, 5000, nullptr, pump));
  raise_and_click(od_cancel);
  ASSERT_TRUE(ornu_test::wait_until([&] { return !XtIsManaged(od); }, 5000, nullptr, pump));
  Widget save = XtNameToWidget(PLIV_DrawROIWindowShell(), "*Save");
  ASSERT_TRUE(ornu_test::wait_until([&] { return controllers_test::viewable(save); }, 5000, nullptr, pump));
  raise_and_click(save);
  Widget nd = nullptr;
  ASSERT_TRUE(ornu_test::wait_until(
      [&] {
        nd = PLIV_FileSelectionDialog();
        return nd != nullptr && XtIsManaged(nd) &&
               controllers_test::viewable(XmFileSelectionBoxGetChild(nd, XmDIALOG_OK_BUTTON));
      },
      5000, nullptr, pump))
      << "no Save dialog is recorded after a dialog for another window";
  const std::string again = dir.file("again.1D.roi");
  XmTextFieldSetString(XmFileSelectionBoxGetChild(nd, XmDIALOG_TEXT), const_cast<char *>(again.c_str()));
  raise_and_click(XmFileSelectionBoxGetChild(nd, XmDIALOG_OK_BUTTON));
  EXPECT_TRUE(ornu_test::wait_until([&] { return ornu_test::read_file(again) == ornu_test::read_file(path); }, 5000,
                                    nullptr, pump))
      << "the Save dialog's OK wrote nothing";
  EXPECT_TRUE(ornu_test::wait_until([&] { return !XtIsManaged(nd); }, 5000, nullptr, pump));
  XtDestroyWidget(cont);
  PLIV_ADO_Cont(SO)->TLS = nullptr;
  pump();
  PLIV_ADO_Cont(SO)->curColPlane = nullptr;
  std::free(plane);

  // The time-out of a first press disarms the button and deletes nothing.
  press("*delete ROI");
  EXPECT_TRUE(PLIV_DrawROI_DeleteArmed());
  PLIV_delete_timeout_CB(nullptr, nullptr);
  EXPECT_FALSE(PLIV_DrawROI_DeleteArmed());
  EXPECT_EQ(label_of("*delete ROI"), "delete ROI");
  EXPECT_EQ(PLIV_DrawROI_Current(), roi);

  // Two presses of "delete ROI" delete it; the label reads "delete ROI" again.
  press("*delete ROI");
  EXPECT_EQ(label_of("*delete ROI"), "DELETE ROI");
  press("*delete ROI");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(label_of("*delete ROI"), "delete ROI");
  EXPECT_EQ(PLIV_DrawROI_Current(), nullptr);
  int rois = 0;
  for (int i = 0; i < PLIVg_N_DOv; ++i) rois += PLIVg_DOv[i].ObjectType == ROIdO_type;
  EXPECT_EQ(rois, 0);

  PLIV_DestroyDrawROIWindow();
  XtDestroyWidget(top);
  pump();
  PLIV_viewer_shutdown();
}

}  // namespace
