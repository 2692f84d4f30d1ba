// The menu builder on the private X server: slots in table order, cut
// labels, option menus that turn into arrow fields for long tables, and
// refused menu types and sub-menus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/objects/surface_object.h"
#include "surface/objects/volume_objects.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "viewer/colour_bar/render_modes.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_info.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/menu_widget.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/controllers/controller_menus.h"
#include "viewer_gl/controls/menu_builder.h"

// The X and toolkit headers come after GoogleTest's.
#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

namespace {

// The widgets shared by the tests; a null app marks a toolkit that has not been opened yet.
struct Toolkit {
  XtAppContext app = nullptr;
  Widget shell = nullptr, form = nullptr;
};
// Opens the connection and the shell on the first call and returns the same static record
// afterwards, so the menus of all tests hang under one form. No test tears it down; each destroys
// just what it built. Call it after ORNU_REQUIRE_DISPLAY, since it opens the private display
// without checking the result.
Toolkit &toolkit() {
  static Toolkit t;
  if (t.app == nullptr) {
    XtToolkitInitialize();
    t.app = XtCreateApplicationContext();
    int argc = 0;
    Display *dpy =
        XtOpenDisplay(t.app, ornu_test::private_display_name().c_str(), "menus", "Menus", nullptr, 0, &argc, nullptr);
    t.shell = XtVaAppCreateShell("menus", "Menus", applicationShellWidgetClass, dpy, nullptr);
    t.form = XtVaCreateManagedWidget("form", xmFormWidgetClass, t.shell, nullptr);
  }
  return t;
}

// The tables number their entries from 1, so -1 means that no callback has run.
long g_chosen = -1;
// The client data is the builder's record, not the entry's bare number; the number given in the
// table is read out of it.
void chosen(Widget, XtPointer client, XtPointer) {
  g_chosen = static_cast<PLIV_MENU_CALLBACK_DATA *>(client)->callback_data;
}

// A menu item takes the address of the toolkit's class variable, not the class itself, hence the
// pointer to a WidgetClass.
WidgetClass *const push = &xmPushButtonWidgetClass;
WidgetClass *const toggle = &xmToggleButtonWidgetClass;

// The extra last item stays zeroed, and its null label ends the table; table(0) is the terminator
// alone. Entry i carries i + 1 as callback data, which matches its slot in the built menu because
// slot 0 is the head.
std::vector<PLIV_MENU_ITEM> table(int n, const char *label = "entry") {
  std::vector<PLIV_MENU_ITEM> t(n + 1, PLIV_MENU_ITEM{});
  for (int i = 0; i < n; ++i) t[i] = {label, push, 0, nullptr, nullptr, chosen, i + 1, nullptr};
  return t;
}

// The return counts the slots filled, head included: 199 entries give 200, an empty pulldown gives
// 1. Two hundred entries under the title "I" become an arrow field and give 1, while 500 under
// "Ix" stay an option menu and give 501.
TEST(MenuBuilder, SlotsLabelsTypesAndArrowFields) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  Toolkit &tk = toolkit();
  struct Case {
    int type;
    const char *title;
    int entries;
    int limit;
    int result;       // the builder's return
    int record_type;  // the record's menu type afterwards
  } cases[] = {
      {PLIV_MENU_PULLDOWN, "File", 0, 0, 1, PLIV_MENU_PULLDOWN},
      {PLIV_MENU_OPTION, "I", 199, 0, 200, PLIV_MENU_OPTION},
      {PLIV_MENU_OPTION, "I", 200, 0, 1, PLIV_MENU_ARROW_FIELD},
      {PLIV_MENU_OPTION, "Ix", 500, 0, 501, PLIV_MENU_OPTION},
      {PLIV_MENU_POPUP, "pop", 3, 0, 4, PLIV_MENU_POPUP},
      {7, "bad", 3, 0, -1, 0},
  };
  for (const Case &c : cases) {
    // One slot more than the entries, for the head widget in mw[0].
    PLIV_MENU_WIDGET *mw = PLIV_Alloc_MenuWidget(c.entries + 1);
    auto items = table(c.entries);
    PLIV_BuildMenuReset(c.limit);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_BuildMenu(tk.form, c.type, c.title, 0, true, items.data(), nullptr, nullptr, nullptr, nullptr, mw),
              c.result)
        << c.title << " " << c.entries;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mw->mw_type, c.record_type) << c.title;
    // The refused type leaves the record's type at 0 and its head null, which is why the clean-up
    // at the end of the loop tests the head first.
    if (c.type == 7) {
      EXPECT_NE(err.find("Invalid menu type passed to BuildMenu()"), std::string::npos);
      EXPECT_EQ(mw->mw[0], nullptr);
    }
    if (c.record_type == PLIV_MENU_ARROW_FIELD) {
      auto *af = static_cast<PLIV_ARROW_FIELD *>(mw->af);
      ASSERT_NE(af, nullptr);
      // The field holds an index from 0 to 199, one below the callback data 1 to 200 that the
      // entries carry.
      EXPECT_EQ(af->max, 199.0f);
      EXPECT_TRUE(af->wrap);
      // Value 4 calls the first entry's callback as entry 5; stepping down
      // from 0 wraps to the last entry.
      PLIV_ArrowField_SetValue(af, 4.0f);
      // The callback is run by hand after the value is set. The step further down needs no such
      // call: g_chosen becomes 200 through PLIV_ArrowField_Step itself.
      PLIV_MenuArrowFieldCallback(af->value_callback_data);
      EXPECT_EQ(g_chosen, 5);
      PLIV_ArrowField_SetValue(af, 0.0f);
      PLIV_ArrowField_Step(af, -1);
      EXPECT_EQ(af->value, 199.0f);
      EXPECT_EQ(g_chosen, 200);
      // Motif returns a copy of the text that belongs to the caller, so each one is released with
      // XtFree.
      char *text = XmTextFieldGetString(af->text_field);
      EXPECT_STREQ(text, "199");
      XtFree(text);
      // Setting item 6 of the menu shows index 5 in the field.
      EXPECT_EQ(PLIV_Set_Menu_Widget(mw, 6), 1);
      EXPECT_EQ(af->value, 5.0f);
      text = XmTextFieldGetString(af->text_field);
      EXPECT_STREQ(text, "5");
      XtFree(text);
      // The field is taken off the record just long enough to provoke the refusal, then put back
      // so that the record is released as it was built.
      void *kept = mw->af;
      mw->af = nullptr;
      testing::internal::CaptureStderr();
      EXPECT_EQ(PLIV_Set_Menu_Widget(mw, 2), 0);
      EXPECT_NE(testing::internal::GetCapturedStderr().find("Null AF for arrow field menu!"), std::string::npos);
      mw->af = kept;
    }
    // PLIV_Free_MenuWidget destroys the head widget too, so the slot is cleared after destroying
    // it here; otherwise the same widget would be destroyed twice.
    if (mw->mw[0] != nullptr) XtDestroyWidget(static_cast<Widget>(mw->mw[0]));
    mw->mw[0] = nullptr;
    PLIV_Free_MenuWidget(mw);
  }
}

// The wheel over a numeric arrow field's text steps its value; the parts
// of a named field have help entries of their own.
TEST(MenuBuilder, ArrowFieldWheelAndPartHelp) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  Toolkit &tk = toolkit();
  PLIV_ARROW_FIELD af{};
  PLIV_CreateArrowField(tk.form, "Switch", 2.0f, 0.0f, 9.0f, 1.0f, 3, 2, false, nullptr, nullptr, "Test->Field",
                        "A hint", "The help", &af);
  // A widget has no window until its shell is realized, and the events below are addressed to the
  // text field's window.
  XtRealizeWidget(tk.shell);
  // Button 4 steps up and button 5 down, by the field's step of 1: from 2 to 3, back to 2, then 1.
  // The cases run in this order on one field, so each expected value depends on the one before.
  for (const auto &[button, expected] : {std::pair{Button4, 3.0f}, std::pair{Button5, 2.0f}, std::pair{Button5, 1.0f}}) {
    XEvent ev{};
    ev.xbutton.type = ButtonPress;
    ev.xbutton.display = XtDisplay(af.text_field);
    ev.xbutton.window = XtWindow(af.text_field);
    ev.xbutton.button = button;
    // Xt finds the widget from the event's display and window and runs its handlers before
    // returning, so the value can be checked at once without an event loop.
    XtDispatchEvent(&ev);
    EXPECT_EQ(af.value, expected) << button;
  }
  int kind = 0;
  const char *hint = nullptr, *help = nullptr;
  // The field itself under its name, and each of its parts.
  ASSERT_TRUE(PLIV_Widget_Help_Entry("Test->Field", &kind, &hint, &help));
  EXPECT_STREQ(hint, "A hint");
  EXPECT_STREQ(help, "The help");
  ASSERT_TRUE(PLIV_Widget_Help_Entry("Test->Field->up", &kind, &hint, &help));
  EXPECT_STREQ(help, "The help");
  ASSERT_TRUE(PLIV_Widget_Help_Entry("Test->Field->val", &kind, &hint, &help));
  EXPECT_STREQ(help,
               "The help:LR:\nFor numeric arrow fields, you can also change values by scrollingwith the pointer over the "
               "text field.");
  // The common-fields report lists the registry's entries.
  char *report = PLIV_CommonFieldsInfo(PLIVg_CF, 0);
  ASSERT_NE(report, nullptr);
  // The report is copied because the buffer belongs to the caller and is freed before the
  // searches.
  const std::string text(report);
  std::free(report);
  const size_t at = text.find("Documented Widgets:\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(text.find("Test->Field->val", at), std::string::npos);
  // The field's record is a local variable, so its widgets have to go before the test returns.
  XtDestroyWidget(af.container);
  // A menu's head gets the help it is built with; an arrow-field selector's
  // head and field the selector's own hint.
  for (const int n : {3, 200}) {
    PLIV_MENU_WIDGET *mw = PLIV_Alloc_MenuWidget(n + 1);
    auto items = table(n);
    const std::string name = "Test->Menu" + std::to_string(n);
    PLIV_BuildMenuReset(0);
    PLIV_BuildMenu(tk.form, PLIV_MENU_OPTION, "I", 0, true, items.data(), nullptr, name.c_str(), "Menu hint", nullptr,
                   mw);
    ASSERT_TRUE(PLIV_Widget_Help_Entry(name.c_str(), &kind, &hint, &help)) << n;
    EXPECT_STREQ(hint, n == 3 ? "Menu hint" : "A way to switch sub-bricks in dsets with lots of them.") << n;
    PLIV_Free_MenuWidget(mw);  // destroys the head widget too
  }
}

TEST(MenuBuilder, EntriesCutTogglesAndRefusedSubMenus) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  Toolkit &tk = toolkit();
  const PLIV_MENU_ITEM sub[] = {{"inner", push, 0, nullptr, nullptr, nullptr, 1, nullptr}, {}};
  const PLIV_MENU_ITEM items[] = {{"sixteen_letters_", push, 0, nullptr, nullptr, chosen, 1, nullptr},
                                  {"has sub-menu", push, 0, nullptr, nullptr, nullptr, 2, sub},
                                  {"check", toggle, 'c', "<Key>F3", "F3", chosen, 3, nullptr},
                                  {}};
  PLIV_MENU_WIDGET *mw = PLIV_Alloc_MenuWidget(4);
  PLIV_BuildMenuReset(13);
  testing::internal::CaptureStderr();
  // Three slots are filled out of the four allocated: the head, the first entry and the toggle.
  // The entry with a sub-menu is skipped and the build goes on.
  EXPECT_EQ(PLIV_BuildMenu(tk.form, PLIV_MENU_OPTION, "B", 0, true, items, nullptr, nullptr, nullptr, nullptr, mw), 3);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("You can't have submenus from option menu items."),
            std::string::npos);
  // A limit of 13 keeps 12 characters, so the sixteen of "sixteen_letters_" are cut after "lett".
  EXPECT_STREQ(XtName(static_cast<Widget>(mw->mw[1])), "sixteen_lett");
  EXPECT_STREQ(XtName(static_cast<Widget>(mw->mw[2])), "check");  // the refused entry took no slot
  // The two start out different, so the comparison cannot pass if neither resource is fetched.
  Pixel fg = 0, select = 1;
  XtVaGetValues(static_cast<Widget>(mw->mw[2]), XmNforeground, &fg, XmNselectColor, &select, nullptr);
  EXPECT_EQ(select, fg);
  g_chosen = -1;
  // The last argument asks for notification; without it the state would change and the callback
  // would not run.
  XmToggleButtonSetState(static_cast<Widget>(mw->mw[2]), True, True);
  EXPECT_EQ(g_chosen, 3);
  XtDestroyWidget(static_cast<Widget>(mw->mw[0]));
  mw->mw[0] = nullptr;
  PLIV_Free_MenuWidget(mw);
}

// Builds an option menu of table for container and chooses entry k.
void choose(const PLIV_MENU_ITEM *table, void *container, int k) {
  Toolkit &tk = toolkit();
  int n = 0;
  while (table[n].label != nullptr) ++n;
  PLIV_MENU_WIDGET *mw = PLIV_Alloc_MenuWidget(n + 1);
  PLIV_BuildMenuReset(0);
  // A return of n + 1 shows that no entry was refused, so slot k really is entry k. A failure here
  // leaves only this helper; the calling test carries on with its own checks.
  ASSERT_EQ(PLIV_BuildMenu(tk.form, PLIV_MENU_OPTION, "Drw", 0, true, table, container, nullptr, nullptr, nullptr, mw),
            n + 1);
  // Runs the entry's activate callbacks directly, so the menu needs no pointer events and no
  // realized window.
  XtCallCallbacks(static_cast<Widget>(mw->mw[k]), XmNactivateCallback, nullptr);
  XtDestroyWidget(static_cast<Widget>(mw->mw[0]));
  mw->mw[0] = nullptr;
  PLIV_Free_MenuWidget(mw);
}

TEST(ControllerMenus, ChoicesReachTheObjectTheEngineAndTheRoiWindow) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  // The order matters: entry 5 hides the surface, and entry 2 after it must show it again. The
  // mode stored is one below the entry, as in entry 4 giving 3.
  struct Render {
    int entry, poly;
    unsigned char show;
  } renders[] = {{4, 3, 1}, {5, 4, 0}, {2, 1, 1}, {1, 0, 1}};
  testing::internal::CaptureStderr();
  for (const Render &r : renders) {
    choose(PLIV_RenderModeMenu, SO, r.entry);
    EXPECT_EQ(SO->PolyMode, r.poly) << r.entry;
    EXPECT_EQ(SO->Show, r.show) << r.entry;
  }
  testing::internal::GetCapturedStderr();
  // The transparency menus send their command to the engine, whose handler
  // sets the object's mode to the menu's code: the surface controller's menu
  // on a surface (its "18" is 17, not shown), the volume controller's alpha
  // menu on a volume (its "19" is 18, not shown; its "2" is 1).
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject("vol");
  ASSERT_NE(VO, nullptr);
  if (PLIV_ADO_VSaux(VO) == nullptr) {
    ASSERT_TRUE(PLIV_AddVolSaux(VO));
  }
  // Each object is first hidden by a high entry and then shown again by a low one, so both
  // directions are checked on the surface and on the volume.
  struct Sent {
    const PLIV_MENU_ITEM *table;
    void *object;
    int entry, trans_mode;
    unsigned char show;
  } sent[] = {{PLIV_TransMode_Menu, SO, 18, 17, 0},
              {PLIV_TransMode_Menu, SO, 1, 0, 1},
              {PLIV_ATransMode_Menu, VO, 19, 18, 0},
              {PLIV_ATransMode_Menu, VO, 2, 1, 1}};
  testing::internal::CaptureStderr();
  for (const Sent &s : sent) {
    choose(s.table, s.object, s.entry);
    EXPECT_EQ(PLIV_Get_ADO_TransMode(s.object), s.trans_mode) << s.entry;
    // The object is held as an untyped pointer, so comparing it with SO decides which structure's
    // Show is read.
    const unsigned char show = s.object == SO ? SO->Show : VO->Show;
    EXPECT_EQ(show, s.show) << s.entry;
  }
  testing::internal::GetCapturedStderr();
  PLIV_FreeVolumeObject(VO);
  PLIV_X_DrawROI *roi = PLIVg_CF->X->DrawROI;
  ASSERT_NE(roi, nullptr);
  // For these menus the container is a string rather than an object, a different one for each
  // menu. Entry 1 stores 2 and entry 2 stores 1, so what arrives is the item's own code and not
  // its position.
  choose(PLIV_DrawROI_SaveMode_Menu, const_cast<char *>("Frm."), 1);
  EXPECT_EQ(roi->SaveMode, 2);
  choose(PLIV_DrawROI_SaveMode_Menu, const_cast<char *>("Frm."), 2);
  EXPECT_EQ(roi->SaveMode, 1);
  choose(PLIV_DrawROI_SaveWhat_Menu, const_cast<char *>("What"), 2);
  EXPECT_EQ(roi->SaveWhat, 1);
  choose(PLIV_DrawROI_WhatDist_Menu, const_cast<char *>("DoDist"), 3);
  EXPECT_EQ(roi->WhatDist, 3);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
