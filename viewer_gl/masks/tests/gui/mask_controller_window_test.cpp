// The mask controller's window on the private server, beside a surface
// controller: with all controllers in one window, its page in the shared
// notebook with the shared controls, pages switched by the "Switch" fields'
// own arrows and typed numbers, and a close that takes the window down for every page
// without destroying the other pages; in a window of its own, the shell's
// class and the window manager's delete; and the controls, which keep
// working after the mask the window was built for is deleted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/colour/overlay_record.h"
#include "surface/objects/mask_object_files.h"
#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/masks/mask_list.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/masks/mask_controller.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <Xm/Notebook.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include "viewer_gl/controllers/tests/gui/gui_support.h"
#include "widgets/dialogs/tests/gui/question_answerer.h"
#include "widgets/tests/gui/widget_kit_support.h"

namespace {

using controllers_test::pump;

PLIV_MaskDO *add_mask(const char *shape, const char *label) {
  char got[PLIV_MASK_TYPE_LENGTH] = {0};
  PLIV_MaskDO *m = PLIV_SymMaskDO(shape, got, label, 0);
  if (m == nullptr) return nullptr;
  if (!PLIV_AccessorizeMDO(m) || !PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, m, MASK_type, PLIV_LOCAL)) return nullptr;
  return m;
}

// The names of the children of w, in order.
std::vector<std::string> child_names(Widget w) {
  WidgetList kids = nullptr;
  Cardinal n = 0;
  XtVaGetValues(w, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  std::vector<std::string> names;
  for (Cardinal i = 0; i < n; ++i) names.emplace_back(XtName(kids[i]));
  return names;
}

int current_page(Widget nb) {
  int page = 0;
  XtVaGetValues(nb, XmNcurrentPageNumber, &page, nullptr);
  return page;
}

// The arrow of a "Switch" field (up or down) clicked with the real
// pointer, once it is on the screen.
void click_arrow(PLIV_ARROW_TEXT_FIELD *AF, bool up) {
  Widget a = up ? AF->up : AF->down;
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(ornu_test::wait_until([&] { return controllers_test::viewable(a); }, 5000, nullptr, pump));
  controllers_test::xtest_click(a);
}

// The real pointer (XTest) well outside w.
void pointer_away(Widget w) {
  Position x = 0, y = 0;
  XtTranslateCoords(w, 0, 0, &x, &y);
  XTestFakeMotionEvent(XtDisplay(w), -1, x > 300 ? x - 200 : x + 300, y + 200, CurrentTime);
  XFlush(XtDisplay(w));
}

// A sphere with its controller and one colour plane, and masks, in the
// viewer's object vector; the controllers in one window or not.
class MaskWindow : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    ASSERT_TRUE(ornu_test::run_real_startups());
    top = widget_kit_test::shell(10, 10, 200, 100);
    ASSERT_NE(top, nullptr);
    XtRealizeWidget(top);
    X = PLIVg_CF->X;
    X->UseSameSurfCont = GetParam();
    X->ControllerDisplay = widget_kit_test::display();
    PLIV_FreeSurfContStruct(PLIV_GlobalMaskContStruct("masks"));
    sc = X->AllMaskCont;
    SO = smoothing_test::icosphere(1, 50.0f).release();
    ASSERT_NE(SO, nullptr);
    std::free(SO->Label);
    SO->Label = strdup("sphere");
    if (PLIV_ADO_Cont(SO) == nullptr)
      SO->SurfCont =
          reinterpret_cast<PLIV_SurfaceViewerController *>(PLIV_CreateSurfContStruct(SO->idcode_str, SO_type));
    plane = static_cast<PLIV_OVERLAYS *>(std::calloc(1, sizeof(PLIV_OVERLAYS)));
    plane->ShowMode = 2;
    PLIV_ADO_Cont(SO)->curColPlane = plane;
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
  }
  void TearDown() override {
    if (sc == nullptr) return;
    PLIV_DestroyMaskController();
    PLIV_X_SurfCont *so_cont = PLIV_ADO_Cont(SO);
    if (X->SharedContShell != nullptr) XtDestroyWidget(X->SharedContShell);
    if (so_cont->TLS != nullptr && so_cont->TLS != X->SharedContShell) XtDestroyWidget(so_cont->TLS);
    so_cont->TLS = nullptr;
    X->SharedContShell = X->SharedContNotebook = nullptr;
    X->SameSurfContOpen = 0;
    XtDestroyWidget(top);
    pump();
    PLIV_FreeSurfContStruct(sc);
    X->AllMaskCont = nullptr;
    PLIV_viewer_shutdown();
    std::free(plane);
  }
  Widget top = nullptr;
  PLIV_X_Shared *X = nullptr;
  PLIV_X_SurfCont *sc = nullptr;
  PLIV_SurfaceObject *SO = nullptr;
  PLIV_OVERLAYS *plane = nullptr;
};

class SharedWindow : public MaskWindow {};
class OwnWindow : public MaskWindow {};

TEST_P(SharedWindow, MaskPageBesideTheSurfacePage) {
  PLIV_MaskDO *m = add_mask("box(1, 2, 3; 4, 5, 6)", "boxy");
  ASSERT_NE(m, nullptr);
  PLIV_cb_createSurfaceCont(top, SO, nullptr);
  PLIV_cb_createSurfaceCont(top, m, nullptr);
  pump();
  PLIV_X_SurfCont *so_cont = PLIV_ADO_Cont(SO);
  ASSERT_NE(X->SharedContShell, nullptr);
  Widget nb = X->SharedContNotebook;
  EXPECT_STREQ(XtName(nb), "ControllerBook");
  EXPECT_EQ(sc->TLS, X->SharedContShell);  // no shell of its own
  ASSERT_EQ(PLIV_Notebook_PageCount(nb), 2);
  EXPECT_EQ(PLIV_PageWidgetToNumber(nb, sc->NotebookPage), 2);
  EXPECT_STREQ(XtName(sc->NotebookPage), "boxy");
  EXPECT_EQ(XtParent(sc->MainForm), sc->NotebookPage);
  EXPECT_EQ(XtParent(sc->NotebookPage), nb);
  // The page scroller is hidden.
  if (Widget scroller = XtNameToWidget(nb, "PageScroller")) {
    EXPECT_FALSE(XtIsManaged(scroller));
  }
  // The control row: the frame's buttons, then the shared controls.
  Widget cbf = XtNameToWidget(sc->DispFrame, "rowcolumnCBF");
  ASSERT_NE(cbf, nullptr);
  EXPECT_EQ(child_names(cbf),
            (std::vector<std::string>{"Close", "BHelp", "WHelp", "sep", "All Objs.", "rowcolumn", "dingel-7"}));
  EXPECT_EQ(controllers_test::label_text(sc->SwitchObjLabel), "boxy");
  PLIV_ARROW_TEXT_FIELD *mine = sc->ArrowFields[PLIV_CONT_ARROW_SWITCH_PAGE];
  PLIV_ARROW_TEXT_FIELD *theirs = so_cont->ArrowFields[PLIV_CONT_ARROW_SWITCH_PAGE];
  ASSERT_NE(mine->rc, nullptr);
  EXPECT_EQ(XtParent(mine->rc), cbf);

  // The pages switch by the fields' own arrows: the surface's up arrow to
  // the mask page, the mask's down arrow back.
  ASSERT_EQ(PLIV_SetSurfContPageNumber(nb, 1), 1);
  click_arrow(theirs, true);
  ASSERT_TRUE(ornu_test::wait_until([&] { return current_page(nb) == 2; }, 5000, nullptr, pump));
  EXPECT_EQ(PLIV_isCurrentContPage(nb, sc->NotebookPage), 1);
  EXPECT_EQ(mine->value, 2.0f);
  click_arrow(mine, false);
  ASSERT_TRUE(ornu_test::wait_until([&] { return current_page(nb) == 1; }, 5000, nullptr, pump));
  EXPECT_EQ(PLIV_isCurrentContPage(nb, so_cont->NotebookPage), 1);
  EXPECT_EQ(theirs->value, 1.0f);

  // A page number typed into the field is taken when the pointer leaves it.
  click_arrow(theirs, true);
  ASSERT_TRUE(ornu_test::wait_until([&] { return current_page(nb) == 2; }, 5000, nullptr, pump));
  Widget text = mine->textfield;
  ASSERT_TRUE(ornu_test::wait_until([&] { return controllers_test::viewable(text); }, 5000, nullptr, pump));
  controllers_test::xtest_click(text);  // the pointer in the field
  for (int i = 0; i < 20; ++i) pump();
  XmTextFieldSetString(text, const_cast<char *>("1"));  // an edit, as typing is
  EXPECT_EQ(current_page(nb), 2);  // the edit alone switches nothing
  pointer_away(text);
  ASSERT_TRUE(ornu_test::wait_until([&] { return current_page(nb) == 1; }, 5000, nullptr, pump));
  EXPECT_EQ(theirs->value, 1.0f);

  // "Close" on the mask page takes the one window down for every page;
  // the pages and the shell stay for the next opening.
  click_arrow(theirs, true);
  ASSERT_TRUE(ornu_test::wait_until([&] { return current_page(nb) == 2; }, 5000, nullptr, pump));
  Widget close = XtNameToWidget(cbf, "Close");
  ASSERT_TRUE(ornu_test::wait_until([&] { return controllers_test::viewable(close); }, 5000, nullptr, pump));
  controllers_test::xtest_click(close);
  ASSERT_TRUE(ornu_test::wait_until([&] { return !XtIsRealized(X->SharedContShell); }, 5000, nullptr, pump));
  EXPECT_EQ(X->SameSurfContOpen, 0);
  EXPECT_EQ(so_cont->IsOpen, 0);
  EXPECT_EQ(sc->IsOpen, 0);
  EXPECT_EQ(PLIV_Notebook_PageCount(nb), 2);
  EXPECT_EQ(so_cont->TLS, X->SharedContShell);

  // Reopened through the surface, the mask page is open too, and its
  // close works again (here by the window manager).
  ASSERT_TRUE(PLIV_BringUpSurfContTLS(X->SharedContShell));
  PLIV_MarkSurfContOpen(1, SO);
  EXPECT_EQ(sc->IsOpen, 1);
  pump();
  dialogs_test::close_request(X->SharedContShell);
  ASSERT_TRUE(ornu_test::wait_until([&] { return !XtIsRealized(X->SharedContShell); }, 5000, nullptr, pump));
  EXPECT_EQ(so_cont->IsOpen, 0);

  // Taking the mask controller down removes its page only.
  Widget surface_page = so_cont->NotebookPage;
  PLIV_DestroyMaskController();
  pump();
  EXPECT_EQ(sc->TLS, nullptr);
  EXPECT_EQ(sc->NotebookPage, nullptr);
  EXPECT_EQ(mine->rc, nullptr);
  ASSERT_NE(X->SharedContShell, nullptr);
  EXPECT_EQ(PLIV_Notebook_PageCount(nb), 1);
  EXPECT_EQ(PLIV_PageWidgetToNumber(nb, surface_page), 1);
  EXPECT_EQ(PLIV_SetSurfContPageNumber(nb, 1), 1);  // the other fields only
  // Built again into the closed window, it gets a new page and opens the
  // window again.
  PLIV_cb_createSurfaceCont(top, m, nullptr);
  pump();
  EXPECT_EQ(PLIV_Notebook_PageCount(nb), 2);
  EXPECT_EQ(PLIV_PageWidgetToNumber(nb, sc->NotebookPage), 2);
  EXPECT_EQ(sc->TLS, X->SharedContShell);
  EXPECT_TRUE(
      ornu_test::wait_until([&] { return controllers_test::viewable(X->SharedContShell); }, 5000, nullptr, pump));
  EXPECT_EQ(so_cont->IsOpen, 1);
}

TEST_P(OwnWindow, ShellOfItsOwnClosedByTheWindowManager) {
  PLIV_MaskDO *m = add_mask("sphere(0, 0, 0; 3, 3, 3)", "bally");
  ASSERT_NE(m, nullptr);
  PLIV_cb_createSurfaceCont(top, SO, nullptr);
  PLIV_cb_createSurfaceCont(top, m, nullptr);
  pump();
  ASSERT_NE(sc->TLS, nullptr);
  EXPECT_NE(sc->TLS, PLIV_ADO_Cont(SO)->TLS);
  EXPECT_EQ(sc->NotebookPage, nullptr);
  Widget shell = sc->TLS;
  EXPECT_EQ(XtParent(sc->MainForm), shell);
  XClassHint hint{};
  ASSERT_NE(XGetClassHint(XtDisplay(shell), XtWindow(shell), &hint), 0);
  EXPECT_STREQ(hint.res_class, "Pliv");
  EXPECT_STREQ(hint.res_name, "font8");
  XFree(hint.res_name);
  XFree(hint.res_class);
  char *title = nullptr;
  XtVaGetValues(shell, XmNtitle, &title, nullptr);
  EXPECT_STREQ(title, "[bally] Mask Controller");
  EXPECT_EQ(child_names(XtNameToWidget(sc->DispFrame, "rowcolumnCBF")),
            (std::vector<std::string>{"Close", "BHelp", "WHelp"}));
  EXPECT_EQ(sc->IsOpen, 1);

  dialogs_test::close_request(shell);
  ASSERT_TRUE(ornu_test::wait_until([&] { return !XtIsRealized(shell); }, 5000, nullptr, pump));
  EXPECT_EQ(sc->IsOpen, 0);
  EXPECT_TRUE(XtIsRealized(PLIV_ADO_Cont(SO)->TLS));  // the surface's window stays
}

// The window outlives the mask it was built for: its controls stand for
// whichever mask is left (or for the controller alone).
TEST_P(MaskWindow, ControlsOutliveTheMaskTheyWereBuiltFor) {
  PLIV_MaskDO *first = add_mask("box(1, 2, 3; 4, 5, 6)", "first");
  PLIV_MaskDO *second = add_mask("box(0, 0, 0; 1, 1, 1)", "second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  PLIV_cb_createSurfaceCont(top, first, nullptr);
  pump();
  ASSERT_NE(sc->TLS, nullptr);
  Widget close = XtNameToWidget(sc->DispFrame, "rowcolumnCBF.Close");
  ASSERT_NE(close, nullptr);
  ASSERT_TRUE(PLIV_DeleteMask(first->idcode_str));
  pump();
  XtCallCallbacks(close, XmNactivateCallback, nullptr);
  EXPECT_FALSE(XtIsRealized(sc->TLS));
  EXPECT_EQ(sc->IsOpen, 0);
  ASSERT_TRUE(PLIV_BringUpSurfContTLS(sc->TLS));
  PLIV_MarkSurfContOpen(1, second);
  ASSERT_TRUE(PLIV_DeleteMask(second->idcode_str));
  pump();
  if (GetParam()) {
    // The "Switch" field with no mask behind it asks for nothing.
    PLIV_ARROW_TEXT_FIELD *AF = sc->ArrowFields[PLIV_CONT_ARROW_SWITCH_PAGE];
    XtCallCallbacks(AF->up, XmNactivateCallback, nullptr);
  }
  XtCallCallbacks(close, XmNactivateCallback, nullptr);
  EXPECT_FALSE(XtIsRealized(sc->TLS));
  EXPECT_EQ(sc->IsOpen, 0);
}

INSTANTIATE_TEST_SUITE_P(OneWindow, SharedWindow, testing::Values(true));
INSTANTIATE_TEST_SUITE_P(OwnWindows, OwnWindow, testing::Values(false));
INSTANTIATE_TEST_SUITE_P(BothModes, MaskWindow, testing::Values(false, true));

}  // namespace
