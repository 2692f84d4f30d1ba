// The viewer records come before the X headers (their macros clash).
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "widgets/widget_helpers.h"
// Motif after the viewer records.
#include <Xm/FileSB.h>
#include <Xm/Xm.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "runtime/whole_file_read.h"

namespace {

struct DialogState {
  Widget dialog = nullptr;
  Widget shell = nullptr;  // the shell the dialog was made for
  int mode = PLIV_FILE_OPEN;
  PLIV_FileChosenRoutine chosen = nullptr;
  void *data = nullptr;
  PLIV_FileNameRoutine file_of = nullptr;  // null: the routine takes the name as it stands
};
DialogState g;

Widget shell_of(Widget w) {
  while (w != nullptr && !XtIsShell(w)) w = XtParent(w);
  return w;
}

std::string text_of(XmString s) {
  char *t = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
  std::string out = t ? t : "";
  XtFree(t);
  return out;
}

void on_ok(Widget w, XtPointer, XtPointer call) {
  auto *cbs = static_cast<XmFileSelectionBoxCallbackStruct *>(call);
  const std::string name = (cbs && cbs->value) ? text_of(cbs->value) : "";
  if (!PLIV_FileSelection_Accept(name.c_str())) XBell(XtDisplay(w), 0);
}

void on_cancel(Widget, XtPointer, XtPointer) { PLIV_FileSelection_Cancel(); }

// The dialog is gone (its shell was destroyed with its parent).  Xt runs
// this in its destroy phase, after a newer dialog may have been recorded
// in place of the one destroyed: only the recorded dialog's end clears it.
void on_destroy(Widget w, XtPointer, XtPointer) {
  if (w == g.dialog) g = DialogState{};
}

}  // namespace

Widget PLIV_FileSelectionDialog(void) { return g.dialog; }

Widget PLIV_CreateFileSelectionDialog(Widget shell) {
  if (shell == nullptr) return nullptr;
  Widget d = XmCreateFileSelectionDialog(shell, const_cast<char *>("FileSelection"), nullptr, 0);
  XtAddCallback(d, XmNokCallback, on_ok, nullptr);
  XtAddCallback(d, XmNcancelCallback, on_cancel, nullptr);
  XtAddCallback(d, XmNdestroyCallback, on_destroy, nullptr);
  XtUnmanageChild(XmFileSelectionBoxGetChild(d, XmDIALOG_HELP_BUTTON));
  if (KDX_x11_redraw_mode() != 0)
    XtInsertEventHandler(d, StructureNotifyMask, False, PLIV_file_expose_EV, nullptr, XtListHead);
  return d;
}

Widget PLIV_OpenFileSelection(Widget parent, int mode, const char *title, const char *filter,
                              PLIV_FileChosenRoutine chosen, void *data, PLIV_FileNameRoutine file_of) {
  Widget shell = shell_of(parent);
  if (shell == nullptr || chosen == nullptr) {
    std::fprintf(stderr, "Error PLIV_OpenFileSelection: %s\n", shell ? "No routine for the file" : "No parent window");
    return nullptr;
  }
  if (g.dialog != nullptr && g.shell != shell) PLIV_FileSelection_Destroy();
  if (g.dialog == nullptr) {
    g.dialog = PLIV_CreateFileSelectionDialog(shell);
    g.shell = shell;
  }
  g.mode = mode;
  g.chosen = chosen;
  g.data = data;
  g.file_of = file_of;
  XmString pattern = XmStringCreateLocalized(const_cast<char *>(filter && *filter ? filter : "*"));
  XmString dtitle = XmStringCreateLocalized(const_cast<char *>(title ? title : ""));
  XtVaSetValues(g.dialog, XmNpattern, pattern, XmNdialogTitle, dtitle, XmNmustMatch, False, nullptr);
  XmStringFree(pattern);
  XmStringFree(dtitle);
  XmFileSelectionDoSearch(g.dialog, nullptr);
  XtManageChild(g.dialog);
  return g.dialog;
}

bool PLIV_FileSelection_Accept(const char *fname) {
  if (g.dialog == nullptr || g.chosen == nullptr || fname == nullptr || *fname == '\0') return false;
  struct stat st {};
  if (::stat(fname, &st) == 0 && S_ISDIR(st.st_mode)) return false;
  // The file the routine takes: a reader that adds its ending opens
  // "myview.zarl.vvs" for "myview", so that is the file that must exist.
  const std::string file = g.file_of != nullptr ? g.file_of(fname) : std::string(fname);
  const bool exists = ::stat(file.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return false;
  if (g.mode == PLIV_FILE_OPEN && !exists) {
    std::fprintf(stderr, "Error PLIV_FileSelection_Accept: File %s not found\n", file.c_str());
    return false;
  }
  // Only regular files: opening a named pipe would wait for a writer for
  // ever, and a device or socket is no file to read or replace.
  if (exists && !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "Error PLIV_FileSelection_Accept: File %s %s\n", file.c_str(),
                 ORNU_regular_file_problem(file.c_str()).c_str());
    return false;
  }
  XtUnmanageChild(g.dialog);
  const std::string name = fname;  // the routine may open another dialog
  PLIV_FileChosenRoutine chosen = g.chosen;
  void *data = g.data;
  chosen(name.c_str(), data);
  return true;
}

void PLIV_FileSelection_Cancel(void) {
  if (g.dialog != nullptr) XtUnmanageChild(g.dialog);
}

void PLIV_FileSelection_Destroy(void) {
  if (g.dialog == nullptr) return;
  Widget shell = XtParent(g.dialog);
  g = DialogState{};
  XtDestroyWidget(shell);
}
