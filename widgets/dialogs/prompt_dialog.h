// The prompt dialog: a label, one line of text and the buttons OK, Clear,
// Apply and Cancel (OK, Apply, Cancel and, when a help routine is given,
// Help in the other mode).  OK and Apply
// hand the typed text to the answer routine when the check routine (if any)
// accepts it; OK then closes the dialog, Apply keeps it up.  A text the check
// refuses leaves the dialog up with a warning and the bell, and calls
// nothing.  Clear empties the text.  Cancel, and closing the window, call the
// cancel routine (if any) and close the dialog.
//
// A record describes one prompt and holds its dialog between openings:
//
//   rec = PLIV_CreatePromptDialogStruct(PLIV_PROMPT_FOUR_BUTTONS, "Iterations", "10", shell, 1, 1,
//                                       set_iterations, viewer, nullptr, nullptr, nullptr, nullptr,
//                                       check_number, reinterpret_cast<void *>(1), rec);
//   rec = PLIV_CreatePromptDialog("Iterations", rec);
//
// With the preserve flag set the record and its dialog survive closing (the
// dialog is hidden and shown again by the next PLIV_CreatePromptDialog, which
// raises it when it is still up); without it the dialog and the record are
// released when the dialog closes, so the caller must not keep the record.
#pragma once

#include <X11/Intrinsic.h>

// Prompt modes: the buttons of the dialog.
enum {
  PLIV_PROMPT_OK_APPLY_CANCEL = 0,  // OK, Apply, Cancel
  PLIV_PROMPT_FOUR_BUTTONS = 8,     // OK, Clear, Apply, Cancel (no Help)
};

typedef void (*PLIV_PromptAnswerRoutine)(char *text, void *data);
typedef void (*PLIV_PromptRoutine)(void *data);
typedef int (*PLIV_PromptCheckRoutine)(char *text, void *data);

struct PLIV_PROMPT_DIALOG_STRUCT {
  int Mode;
  char *Label;        // owned
  char *DefaultText;  // owned; shown when a closed dialog opens
  Widget Parent;
  int Preserve;        // keep the record and the dialog when it closes
  int VisualCriteria;  // the second flag; kept as given
  PLIV_PromptAnswerRoutine SelectCallback;
  void *SelectData;
  PLIV_PromptRoutine CancelCallback;
  void *CancelData;
  PLIV_PromptRoutine HelpCallback;
  void *HelpData;
  // Returns 1 to accept the typed text (which it may clean in place; the
  // answer routine gets the cleaned text).
  PLIV_PromptCheckRoutine VerifyFunction;
  void *VerifyData;
  // Called with ReleaseData when the record is released (for callers whose
  // routine data belongs to the record); may be null.
  PLIV_PromptRoutine ReleaseCallback;
  void *ReleaseData;
  Widget Dialog;  // the prompt box, null until shown (and after its parent went)
};
typedef struct PLIV_PROMPT_DIALOG_STRUCT PLIV_PromptDialog;

// Fills a prompt record: a new one when previous is null, else previous
// itself (its label, text, parent and routines replaced; its dialog kept,
// unless the parent changed: then it is made anew under the new parent).
// Reusing a record with another mode warns "You cannot be reusing\na prmpt
// structure and change its mode." and returns null (previous unchanged).
// Null texts count as empty.  The caller owns the new record: it is released
// by PLIV_FreePromptDialogStruct, or on closing when preserve is 0.
PLIV_PromptDialog *PLIV_CreatePromptDialogStruct(int mode, const char *label, const char *default_text, Widget parent,
                                                 int preserve, int visual_criteria, PLIV_PromptAnswerRoutine select,
                                                 void *select_data, PLIV_PromptRoutine cancel, void *cancel_data,
                                                 PLIV_PromptRoutine help, void *help_data,
                                                 PLIV_PromptCheckRoutine verify, void *verify_data,
                                                 PLIV_PromptDialog *previous);

// Shows the record's dialog titled title (null: the label): makes it the
// first time, shows it again with the default text when it was closed, or
// raises it (keeping what was typed) when it is still up.  Returns the
// record, null when rec is null or has no parent (then nothing is shown).
PLIV_PromptDialog *PLIV_CreatePromptDialog(const char *title, PLIV_PromptDialog *rec);

// Destroys the record's dialog (without calling any of its routines) and
// releases the record.  Null is ignored.
void PLIV_FreePromptDialogStruct(PLIV_PromptDialog *rec);

// The text field of a shown prompt dialog (null when not shown).
Widget PLIV_PromptDialogText(const PLIV_PromptDialog *rec);
