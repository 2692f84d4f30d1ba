// The frame every chooser is built in: the shell, its title, its action row
// and its placement.  Used by the chooser files only.
#pragma once

#include <X11/Intrinsic.h>

#include <string>

#include "widgets/choosers.h"

namespace chooser_frame {

// Window-manager functions a shell asks for.
constexpr int kMoveOnly = 4;
constexpr int kMoveAndClose = 36;

// The shell variable of a kind (KDX_SHELL_...).
Widget *shell_slot(int which);
// Unmaps and destroys the shell without remembering its position; the
// variable becomes null.  Nothing when it is null.
void close_shell(Widget *shell);
// True (after the illegal-call line with the widget's name, when given)
// when the caller has no window.
bool refuse_unrealized(Widget caller, const char *illegal_format);
// Replaces *shell by a new dialog shell under the caller and returns the
// unmanaged vertical row-column for its content.
Widget new_shell(Widget caller, Widget *shell, int functions, bool allow_resize = false);
// A label of the text (line breaks kept), centred when asked, coloured by
// ORNU_LABEL_BG / ORNU_LABEL_FG.
Widget title_label(Widget parent, const char *text, bool centred);
Widget separator(Widget parent, bool etched);

// Action-row variants.
enum class Hints { Common, Lists, Table };
// Builds the buttons of the labels (Quit, Apply, Set, Clear, Plot, View)
// calling handler with the record as client data.
void action_row(Widget parent, const char *const labels[], int n, XtCallbackProc handler, void *record,
                Hints hints = Hints::Common);
// Root position of (dx, dy) from the caller's top-left corner.
void caller_point(Widget caller, int divisor, int *x, int *y);
// Places the shell at (x, y), manages the content and pops the shell up.
void pop_up(Widget shell, Widget content, int x, int y);
// Records the shell's position as the remembered one.
void remember(Widget shell);
// Sets the remembered position.
void remembered(int *x, int *y);
// A scrolled list of the texts under parent, with the visible-row rule and
// the mode's selection policy; managed.
Widget scrolled_list(Widget parent, int count, const char *const texts[], int mode);
// Selects the initial entries (0-based, ended by a value outside 0..count-1)
// and scrolls the last one into view; the count selected.
int select_initial(Widget list, int count, const int *initial);
// "----Choose One----" (or "One or More") with the label on a second line.
std::string list_title(int mode, const char *label, bool any_label);
// The help texts of list choosers.
extern const char *const kMultipleHelp;
extern const char *const kSingleHelp;
// Resets the record and fills the fields every chooser sets.
void start_record(KDX_chooser_record *rec, int kind, Widget shell, Widget caller, KDX_choose_callback cb,
                  void *data);
// The "Selection Mode" menu of multiple-mode lists (Multiple / Extended).
KDX_arrowval *selection_mode_menu(Widget parent, Widget list);
// A copy of the text (the caller frees it with XtFree); "" for null.
char *copy(const char *text);

}  // namespace chooser_frame
