// The menu builder on the private X server: slots in table order, cut
// labels, option menus that turn into arrow fields for long tables, and
// refused menu types and sub-menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gui/private_display.h"
#include "viewer/menu_widget.h"
#include "viewer_gl/windows/menu_builder.h"

// The X and toolkit headers come after GoogleTest's.
#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

namespace {

struct Toolkit {
  XtAppContext app = nullptr;
  Widget shell = nullptr, form = nullptr;
};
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

long g_chosen = -1;
void chosen(Widget, XtPointer client, XtPointer) {
  g_chosen = static_cast<PLIV_MENU_CALLBACK_DATA *>(client)->callback_data;
}

WidgetClass *const push = &xmPushButtonWidgetClass;
WidgetClass *const toggle = &xmToggleButtonWidgetClass;

std::vector<PLIV_MENU_ITEM> table(int n, const char *label = "entry") {
  std::vector<PLIV_MENU_ITEM> t(n + 1, PLIV_MENU_ITEM{});
  for (int i = 0; i < n; ++i) t[i] = {label, push, 0, nullptr, nullptr, chosen, i + 1, nullptr};
  return t;
}

TEST(MenuBuilder, SlotsLabelsTypesAndArrowFields) {
  ORNU_REQUIRE_DISPLAY();
  Toolkit &tk = toolkit();
  struct Case {
    int type;
    const char *title;
    int entries;
    int limit;
    int result;         // the builder's return
    int record_type;    // the record's menu type afterwards
  } cases[] = {
      {PLIV_MENU_PULLDOWN, "File", 0, 0, 1, PLIV_MENU_PULLDOWN},
      {PLIV_MENU_OPTION, "I", 199, 0, 200, PLIV_MENU_OPTION},
      {PLIV_MENU_OPTION, "I", 200, 0, 1, PLIV_MENU_ARROW_FIELD},
      {PLIV_MENU_OPTION, "Ix", 500, 0, 501, PLIV_MENU_OPTION},
      {PLIV_MENU_POPUP, "pop", 3, 0, 4, PLIV_MENU_POPUP},
      {7, "bad", 3, 0, -1, 0},
  };
  for (const Case &c : cases) {
    PLIV_MENU_WIDGET *mw = PLIV_Alloc_MenuWidget(c.entries + 1);
    auto items = table(c.entries);
    PLIV_BuildMenuReset(c.limit);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_BuildMenu(tk.form, c.type, c.title, 0, true, items.data(), nullptr, nullptr, nullptr, nullptr, mw),
              c.result)
        << c.title << " " << c.entries;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mw->mw_type, c.record_type) << c.title;
    if (c.type == 7) {
      EXPECT_NE(err.find("Invalid menu type passed to BuildMenu()"), std::string::npos);
      EXPECT_EQ(mw->mw[0], nullptr);
    }
    if (c.record_type == PLIV_MENU_ARROW_FIELD) {
      auto *af = static_cast<PLIV_ARROW_FIELD *>(mw->af);
      ASSERT_NE(af, nullptr);
      EXPECT_EQ(af->max, 199.0f);
      EXPECT_TRUE(af->wrap);
      // Value 4 calls the first entry's callback as entry 5; stepping down
      // from 0 wraps to the last entry.
      PLIV_ArrowField_SetValue(af, 4.0f);
      PLIV_MenuArrowFieldCallback(af->value_callback_data);
      EXPECT_EQ(g_chosen, 5);
      PLIV_ArrowField_SetValue(af, 0.0f);
      PLIV_ArrowField_Step(af, -1);
      EXPECT_EQ(af->value, 199.0f);
      EXPECT_EQ(g_chosen, 200);
      char *text = XmTextFieldGetString(af->text_field);
      EXPECT_STREQ(text, "199");
      XtFree(text);
    }
    if (mw->mw[0] != nullptr) XtDestroyWidget(static_cast<Widget>(mw->mw[0]));
    mw->mw[0] = nullptr;
    PLIV_Free_MenuWidget(mw);
  }
}

TEST(MenuBuilder, EntriesCutTogglesAndRefusedSubMenus) {
  ORNU_REQUIRE_DISPLAY();
  Toolkit &tk = toolkit();
  const PLIV_MENU_ITEM sub[] = {{"inner", push, 0, nullptr, nullptr, nullptr, 1, nullptr}, {}};
  const PLIV_MENU_ITEM items[] = {
      {"sixteen_letters_", push, 0, nullptr, nullptr, chosen, 1, nullptr},
      {"has sub-menu", push, 0, nullptr, nullptr, nullptr, 2, sub},
      {"check", toggle, 'c', "<Key>F3", "F3", chosen, 3, nullptr},
      {}};
  PLIV_MENU_WIDGET *mw = PLIV_Alloc_MenuWidget(4);
  PLIV_BuildMenuReset(13);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_BuildMenu(tk.form, PLIV_MENU_OPTION, "B", 0, true, items, nullptr, nullptr, nullptr, nullptr, mw), 3);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("You can't have submenus from option menu items."),
            std::string::npos);
  EXPECT_STREQ(XtName(static_cast<Widget>(mw->mw[1])), "sixteen_lett");
  EXPECT_STREQ(XtName(static_cast<Widget>(mw->mw[2])), "check");  // the refused entry took no slot
  Pixel fg = 0, select = 1;
  XtVaGetValues(static_cast<Widget>(mw->mw[2]), XmNforeground, &fg, XmNselectColor, &select, nullptr);
  EXPECT_EQ(select, fg);
  g_chosen = -1;
  XmToggleButtonSetState(static_cast<Widget>(mw->mw[2]), True, True);
  EXPECT_EQ(g_chosen, 3);
  XtDestroyWidget(static_cast<Widget>(mw->mw[0]));
  mw->mw[0] = nullptr;
  PLIV_Free_MenuWidget(mw);
}

}  // namespace
