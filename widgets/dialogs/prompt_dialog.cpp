/*
 * Builds a Motif prompt box around a caller's record and turns its button presses into calls of
 * the record's routines. PLIV_CreatePromptDialogStruct fills the record and
 * PLIV_CreatePromptDialog then makes or shows the box. The record is the client data of the
 * callbacks set on the box, which read the routines from it at press time, so a refilled record
 * needs no new callbacks. A record ends either through PLIV_FreePromptDialogStruct, which detaches
 * dialog_gone first, or through dialog_gone when the parent takes the box down; both finish in
 * release.
 */
#include "widgets/dialogs/prompt_dialog.h"

#include <Xm/DialogS.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/SelectioB.h>
#include <Xm/Text.h>
#include <Xm/Xm.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/messages.h"

namespace {

// Null is copied as "", a single zero byte, so a null result can only mean that malloc failed. The
// copy is freed with std::free.
char *copy_of(const char *s) {
  const size_t n = std::strlen(s != nullptr ? s : "") + 1;
  auto *c = static_cast<char *>(std::malloc(n));
  if (c != nullptr) std::memcpy(c, s != nullptr ? s : "", n);
  return c;
}

// The caller frees the result with XmStringFree.
XmString text_of(const char *s) {
  return XmStringCreateLtoR(const_cast<char *>(s != nullptr ? s : ""), XmFONTLIST_DEFAULT_TAG);
}

// Releases what the record owns and the record (its dialog is gone or going).
void release(PLIV_PromptDialog *rec) {
  // Runs before anything is freed, and once per record, since the record itself goes a few lines
  // below.
  if (rec->ReleaseCallback != nullptr) rec->ReleaseCallback(rec->ReleaseData);
  std::free(rec->Label);
  std::free(rec->DefaultText);
  std::free(rec);
}

// The dialog went with its parent: a kept record forgets it (the next
// opening makes a new one), a record that is not kept goes with it.
void dialog_gone(Widget, XtPointer data, XtPointer) {
  auto *rec = static_cast<PLIV_PromptDialog *>(data);
  rec->Dialog = nullptr;
  if (!rec->Preserve) release(rec);
}

// The dialog closes: hidden when the record is kept, else released with it.
void close_dialog(PLIV_PromptDialog *rec) {
  if (rec->Preserve) {
    if (rec->Dialog != nullptr) XtUnmanageChild(rec->Dialog);
  } else {
    // rec is freed here, so callers must not read it after close_dialog returns.
    PLIV_FreePromptDialogStruct(rec);
  }
}

// The typed text through the check; true (and the text in *text) when it is
// accepted.
bool accepted(PLIV_PromptDialog *rec, std::string *text) {
  // Needs a live dialog: the text field is looked up through rec->Dialog.
  char *typed = XmTextGetString(PLIV_PromptDialogText(rec));
  *text = typed != nullptr ? typed : "";
  XtFree(typed);
  // The check works in place on *text, so the warning needs its own copy to quote what the user
  // really typed. The field on screen is not changed by either.
  const std::string as_typed = *text;
  // Only the value 1 accepts; 0 and any other number refuse.
  if (rec->VerifyFunction == nullptr || rec->VerifyFunction(text->data(), rec->VerifyData) == 1) {
    // If the check turns " 7 " into "7", the string still has size 3 while strlen gives 1; the
    // resize makes the two agree.
    text->resize(std::strlen(text->c_str()));  // the check may have shortened it in place
    return true;
  }
  WARNING_message("\"%s\" is not accepted here; nothing was done.", as_typed.c_str());
  XBell(XtDisplay(rec->Dialog), 0);
  return false;
}

void pressed_ok(Widget, XtPointer data, XtPointer) {
  auto *rec = static_cast<PLIV_PromptDialog *>(data);
  std::string text;
  if (!accepted(rec, &text)) return;
  // The answer routine gets a pointer into a local string, good only during the call; it must copy
  // what it wants to keep.
  if (rec->SelectCallback != nullptr) rec->SelectCallback(text.data(), rec->SelectData);
  close_dialog(rec);
}

void pressed_apply(Widget, XtPointer data, XtPointer) {
  auto *rec = static_cast<PLIV_PromptDialog *>(data);
  std::string text;
  if (accepted(rec, &text) && rec->SelectCallback != nullptr) rec->SelectCallback(text.data(), rec->SelectData);
}

void pressed_clear(Widget, XtPointer data, XtPointer) {
  XmTextSetString(PLIV_PromptDialogText(static_cast<PLIV_PromptDialog *>(data)), const_cast<char *>(""));
}

void pressed_cancel(Widget, XtPointer data, XtPointer) {
  auto *rec = static_cast<PLIV_PromptDialog *>(data);
  if (rec->CancelCallback != nullptr) rec->CancelCallback(rec->CancelData);
  close_dialog(rec);
}

void pressed_help(Widget, XtPointer data, XtPointer) {
  auto *rec = static_cast<PLIV_PromptDialog *>(data);
  if (rec->HelpCallback != nullptr) rec->HelpCallback(rec->HelpData);
}

void set_string(Widget w, const char *resource, const char *s) {
  XmString x = text_of(s);
  XtVaSetValues(w, resource, x, nullptr);
  // The widget has taken its own copy of the string, so this one is ours to free.
  XmStringFree(x);
}

Widget make_dialog(const char *title, PLIV_PromptDialog *rec) {
  Arg args[1];
  XtSetArg(args[0], XmNautoUnmanage, False);  // a refused text keeps the dialog up
  Widget box = XmCreatePromptDialog(rec->Parent, const_cast<char *>("ornuPrompt"), args, 1);
  set_string(box, XmNselectionLabelString, rec->Label);
  set_string(box, XmNdialogTitle, title != nullptr ? title : rec->Label);
  // Motif makes a prompt box with its Apply button unmanaged, so it has to be managed by hand.
  XtManageChild(XmSelectionBoxGetChild(box, XmDIALOG_APPLY_BUTTON));
  if (rec->HelpCallback == nullptr || rec->Mode == PLIV_PROMPT_FOUR_BUTTONS)
    XtUnmanageChild(XmSelectionBoxGetChild(box, XmDIALOG_HELP_BUTTON));
  if (rec->Mode == PLIV_PROMPT_FOUR_BUTTONS) {
    Widget clear = XtVaCreateManagedWidget("Clear", xmPushButtonWidgetClass, box, nullptr);
    XtAddCallback(clear, XmNactivateCallback, pressed_clear, rec);
  }
  XtAddCallback(box, XmNokCallback, pressed_ok, rec);
  XtAddCallback(box, XmNapplyCallback, pressed_apply, rec);
  XtAddCallback(box, XmNcancelCallback, pressed_cancel, rec);
  XtAddCallback(box, XmNhelpCallback, pressed_help, rec);
  // Covers the box being destroyed from outside, as when its parent goes; our own destroy calls
  // remove this callback first.
  XtAddCallback(box, XmNdestroyCallback, dialog_gone, rec);
  // The window manager's close button cancels.
  Widget shell = XtParent(box);
  // Without this the shell would also act on the close request by itself, next to pressed_cancel.
  XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
  XmAddWMProtocolCallback(shell, XmInternAtom(XtDisplay(shell), const_cast<char *>("WM_DELETE_WINDOW"), False),
                          pressed_cancel, rec);
  return box;
}

}  // namespace

PLIV_PromptDialog *PLIV_CreatePromptDialogStruct(int mode, const char *label, const char *default_text, Widget parent,
                                                 int preserve, int visual_criteria, PLIV_PromptAnswerRoutine select,
                                                 void *select_data, PLIV_PromptRoutine cancel, void *cancel_data,
                                                 PLIV_PromptRoutine help, void *help_data,
                                                 PLIV_PromptCheckRoutine verify, void *verify_data,
                                                 PLIV_PromptDialog *previous) {
  PLIV_PromptDialog *rec = previous;
  if (rec != nullptr && rec->Mode != mode) {
    WARNING_message("You cannot be reusing\na prmpt structure and change its mode.");
    return nullptr;
  }
  // Both texts are copied before the old ones are freed, so label may point at rec->Label itself,
  // and a failed copy leaves previous untouched.
  char *lab = copy_of(label), *def = copy_of(default_text);
  // The zeroed record gives a null Dialog, null texts that are harmless to free below, and no
  // release routine. A reused record keeps the release routine it had, as that is not among the
  // arguments.
  if (rec == nullptr) rec = static_cast<PLIV_PromptDialog *>(std::calloc(1, sizeof *rec));
  if (rec == nullptr || lab == nullptr || def == nullptr) {
    std::free(lab);
    std::free(def);
    // Only a record made in this call is freed; previous still belongs to the caller.
    if (rec != previous) std::free(rec);
    return nullptr;
  }
  if (rec->Dialog != nullptr && rec->Parent != parent) {
    // A kept dialog lives under its old parent: it is made again under the new one.
    XtRemoveCallback(rec->Dialog, XmNdestroyCallback, dialog_gone, rec);
    XtDestroyWidget(XtParent(rec->Dialog));
    rec->Dialog = nullptr;
  }
  std::free(rec->Label);
  std::free(rec->DefaultText);
  rec->Mode = mode;
  rec->Label = lab;
  rec->DefaultText = def;
  rec->Parent = parent;
  rec->Preserve = preserve;
  rec->VisualCriteria = visual_criteria;
  rec->SelectCallback = select;
  rec->SelectData = select_data;
  rec->CancelCallback = cancel;
  rec->CancelData = cancel_data;
  rec->HelpCallback = help;
  rec->HelpData = help_data;
  rec->VerifyFunction = verify;
  rec->VerifyData = verify_data;
  if (rec->Dialog != nullptr) set_string(rec->Dialog, XmNselectionLabelString, rec->Label);
  return rec;
}

PLIV_PromptDialog *PLIV_CreatePromptDialog(const char *title, PLIV_PromptDialog *rec) {
  if (rec == nullptr || rec->Parent == nullptr) return nullptr;
  if (rec->Dialog == nullptr) rec->Dialog = make_dialog(title, rec);
  // Returning here, before the default text is set, is what keeps the user's typing in a dialog
  // that is still up.
  if (XtIsManaged(rec->Dialog)) {
    Widget shell = XtParent(rec->Dialog);
    // An unrealized shell has no window to raise.
    if (XtIsRealized(shell)) XMapRaised(XtDisplay(shell), XtWindow(shell));
    return rec;
  }
  if (title != nullptr) set_string(rec->Dialog, XmNdialogTitle, title);
  XmTextSetString(PLIV_PromptDialogText(rec), rec->DefaultText);
  XtManageChild(rec->Dialog);
  return rec;
}

void PLIV_FreePromptDialogStruct(PLIV_PromptDialog *rec) {
  if (rec == nullptr) return;
  if (rec->Dialog != nullptr) {
    // Must come before the destroy: dialog_gone would otherwise touch the record, and perhaps
    // release it a second time.
    XtRemoveCallback(rec->Dialog, XmNdestroyCallback, dialog_gone, rec);
    XtDestroyWidget(XtParent(rec->Dialog));
  }
  release(rec);
}

// A closed but preserved dialog is only hidden, so its field is still returned.
Widget PLIV_PromptDialogText(const PLIV_PromptDialog *rec) {
  return rec != nullptr && rec->Dialog != nullptr ? XmSelectionBoxGetChild(rec->Dialog, XmDIALOG_TEXT) : nullptr;
}
