// Messages logged with a pop-up open a message dialog over the first viewer
// window, of the type the message's kind asks for; others open none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface/log/message_log.h"
#include "tests/support/env_guard.h"
#include "tests/support/gui/private_display.h"
#include "viewer/common_fields.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer/wiring/tests/viewer_records.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <X11/IntrinsicP.h>
#include <Xm/MessageB.h>

#include "viewer_gl/controllers/tests/gui/gui_support.h"

namespace {

using controllers_test::pump;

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
  wiring_test::ViewerSession session;
  ASSERT_TRUE(session.ok);
  PLIV_viewer_gl_startup();
  controllers_test::Holder holder;
  wiring_test::ViewerRecords viewers(1);
  viewers[0].X->TOPLEVEL = holder.top;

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
    const size_t before = dialogs(holder.top).size();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_RegisterMessage(PLIVg_CF->MessageList, c.text, "popup_test", c.kind, c.action));
    testing::internal::GetCapturedStderr();
    pump();
    const std::vector<Widget> now = dialogs(holder.top);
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
  Widget last = dialogs(holder.top).back();
  XtCallCallbacks(last, XmNokCallback, nullptr);
  pump();
  EXPECT_EQ(dialogs(holder.top).size(), 2u);
}

}  // namespace
