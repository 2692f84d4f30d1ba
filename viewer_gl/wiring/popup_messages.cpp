// The viewer records come before the X headers (their macros clash).
#include "viewer_gl/wiring/popup_messages.h"

#include <cstdlib>

#include "surface/log/log_upcalls.h"
#include "surface/log/message_format.h"
#include "viewer/surface_viewer.h"
// X after the viewer records.
#include <X11/Intrinsic.h>
#include <Xm/MessageB.h>
#include <Xm/Xm.h>

namespace {

// Walks the viewers in index order and skips those without X data, without a top-level widget or
// not yet realized. With viewer 0 unrealized and viewer 1 realized, viewer 1's window is returned.
Widget first_viewer_window() {
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i) {
    const PLIV_SurfaceViewer &sv = PLIVg_SVv[i];
    auto *w = sv.X != nullptr ? static_cast<Widget>(sv.X->TOPLEVEL) : nullptr;
    if (w != nullptr && XtIsRealized(w)) return w;
  }
  return nullptr;
}

unsigned char dialog_type(int kind) {
  switch (kind) {
    case MLK_Notice: return XmDIALOG_INFORMATION;
    case MLK_Warning: return XmDIALOG_WARNING;
    case MLK_Error:
    case MLK_Critical: return XmDIALOG_ERROR;
    default: return XmDIALOG_MESSAGE;
  }
}

// The message box sits inside a dialog shell that Motif made for it. Destroying that parent takes
// the box along; destroying only w would leave the shell behind.
void close_dialog(Widget w, XtPointer, XtPointer) { XtDestroyWidget(XtParent(w)); }

}  // namespace

void PLIV_PopUpMessage(PLIV_MessageData *entry) {
  if (entry == nullptr || entry->action != MLA_PopUp) return;
  Widget parent = first_viewer_window();
  // Checked before the text is formatted, so this return has nothing to free.
  if (parent == nullptr) return;
  char *text = PLIV_FormatMessage(entry);
  if (text == nullptr) return;
  XmString message = XmStringCreateLocalized(text);
  std::free(text);
  Arg args[1];
  XtSetArg(args[0], XmNmessageString, message);
  Widget dialog = XmCreateMessageDialog(parent, const_cast<char *>("Message"), args, 1);
  // The message box keeps its own copy of the string, so this one is released here.
  XmStringFree(message);
  // The message dialog maker fixes the plain type; the kind's is set after.
  XtVaSetValues(dialog, XmNdialogType, dialog_type(entry->kind), nullptr);
  XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON));
  XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON));
  XtAddCallback(dialog, XmNokCallback, close_dialog, nullptr);
  // Managing the box is what puts the dialog on screen, so it comes after the type, buttons and
  // callback are set.
  XtManageChild(dialog);
}

void PLIV_install_popup_messages(void) {
  // Only the pop-up member changes; the other upcalls go back as they were read.
  PLIV_LogUpcalls u = PLIV_log_upcalls();
  u.popup_message = PLIV_PopUpMessage;
  PLIV_install_log_upcalls(u);
}
