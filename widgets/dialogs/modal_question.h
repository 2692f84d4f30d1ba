// Modal questions over a window: a yes/no question and a pause that waits
// for the user's OK.  Each one pops up a Motif message dialog over the given
// parent and runs a local event loop of the parent's application until it is
// answered; other windows of the application take no input meanwhile.
// Closing the dialog through the window manager counts as No (or Cancel).
// Questions may nest (a question asked from an answer of another).
//
//   if (PLIV_ForceUser_YesNo(shell, "Overwrite existing file?", 1, 0) == 1) ...
#pragma once

#include <X11/Intrinsic.h>

// Asks question over parent with the buttons "Yes" and "No"; default_answer
// 1 makes "Yes" the default button (the one Return presses), anything else
// "No".  placement is accepted for the callers' sake (0: none); the window
// manager places the dialog.  Returns 1 for Yes and 0 for No, for a closed
// dialog, for a null parent or an empty question (then nothing is shown), and when the parent is destroyed while the
// question is open.
int PLIV_ForceUser_YesNo(Widget parent, const char *question, int default_answer, int placement);

// Shows text over parent with an "OK" button (and a "Cancel" button when
// with_cancel is non-zero) and waits until one is pressed or, when
// timeout_s is 0 or more, until that many seconds have passed (then the
// answer is OK).  app is the application context to run (null: the
// parent's).  position is accepted for the callers' sake.  Returns 1 for OK,
// 0 for Cancel or a closed dialog.  With a null parent, the text is printed
// as "Pausing: %s  ..." on standard output and, when standard input is a
// terminal, one character is read from it; the answer is then OK.
int PLIV_PauseForUser(Widget parent, const char *text, int position, XtAppContext *app, int with_cancel, int timeout_s);

// The message box of the innermost question now waiting for an answer, null
// when none is open (for callers that answer from a time-out, such as tests
// and scripted runs).
Widget PLIV_ActiveQuestionDialog(void);
