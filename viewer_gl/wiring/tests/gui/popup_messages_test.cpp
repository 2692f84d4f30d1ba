// Messages logged with a pop-up open a message dialog over the first viewer
// window (the program's, made by the window code), of the type the message's
// kind asks for; others open none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface/log/message_log.h"
#include "tests/support/env_guard.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "viewer/common_fields.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/windows/viewer_window.h"

// X and Motif after GoogleTest and the viewer records.
#include <X11/IntrinsicP.h>
#include <Xm/MessageB.h>

namespace {

// The shell of the first open viewer window.
Widget first_open_window() {
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i)
    if (PLIVg_SVv[i].Open && PLIVg_SVv[i].X != nullptr && PLIVg_SVv[i].X->TOPLEVEL != nullptr)
      return static_cast<Widget>(PLIVg_SVv[i].X->TOPLEVEL);
  return nullptr;
}

// The viewer windows' own events (their application's, not the kit's).
void pump(Widget top) {
  auto app = static_cast<XtAppContext>(PLIV_viewer_app_context());
  XSync(XtDisplay(top), False);
  while ((XtAppPending(app) & XtIMXEvent) != 0) XtAppProcessEvent(app, XtIMXEvent);
}

// The message dialogs over parent, newest last.
std::vector<Widget> dialogs(Widget parent) {
  std::vector<Widget> out;
  for (Cardinal i = 0; i < parent->core.num_popups; ++i)
    if (Widget box = XtNameToWidget(parent->core.popup_list[i], "Message")) out.push_back(box);
  return out;
}

std::string message_of(Widget box) {
  XmString s = nullptr;
  XtVaGetValues(box, XmNmessageString, &s, nullptr);
  char *text =
      static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
  std::string out = text != nullptr ? text : "";
  XtFree(text);
  XmStringFree(s);
  return out;
}

TEST(PopupMessages, LoggedPopUpsOpenADialogOfTheirKindOverTheViewer) {
  ORNU_REQUIRE_DISPLAY();
  EnvGuard env;
  env.set("PLIV_SHOWPOPUPS", "YES");
  ASSERT_TRUE(ornu_test::run_real_startups());
  // The program's viewer window, made by the window code unless an earlier
  // test of the program opened one.
  if (first_open_window() == nullptr) {
    testing::internal::CaptureStderr();
    const bool made = PLIV_X_SurfaceViewer_Create();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(made) << err;
  }
  Widget top = first_open_window();
  ASSERT_NE(top, nullptr);

  const struct {
    int kind, action;
    unsigned char type;  // 0: no dialog
    const char *text;
  } cases[] = {
      {MLK_Error, MLA_PopUp, XmDIALOG_ERROR, "Could not read lh.thick.1D.dset"},
      {MLK_Warning, MLA_PopUp, XmDIALOG_WARNING, "Node index range outside"},
      {MLK_Notice, MLA_PopUp, XmDIALOG_INFORMATION, "No Color planes to choose from."},
      {MLK_Error, MLA_Log, 0, "Logged only"},
  };
  for (const auto &c : cases) {
    const size_t before = dialogs(top).size();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_RegisterMessage(PLIVg_CF->MessageList, c.text, "popup_test", c.kind, c.action));
    testing::internal::GetCapturedStderr();
    pump(top);
    const std::vector<Widget> now = dialogs(top);
    if (c.type == 0) {
      EXPECT_EQ(now.size(), before) << c.text;
      continue;
    }
    ASSERT_EQ(now.size(), before + 1) << c.text;
    unsigned char type = 0;
    XtVaGetValues(now.back(), XmNdialogType, &type, nullptr);
    EXPECT_EQ(type, c.type) << c.text;
    EXPECT_NE(message_of(now.back()).find(c.text), std::string::npos) << message_of(now.back());
  }
  // OK closes and releases the dialog.
  Widget last = dialogs(top).back();
  XtCallCallbacks(last, XmNokCallback, nullptr);
  pump(top);
  EXPECT_EQ(dialogs(top).size(), 2u);
}

}  // namespace
