// File-selection dialogs: one Motif file-selection dialog, reused by every
// request, that asks for a file to open (an existing one) or to save (new
// or existing), with a title and a filter pattern, and hands the chosen name
// to the routine that asked for it.  The dialog runs in the toolkit's event
// loop; opening returns as soon as it is up.
//
//   PLIV_OpenFileSelection(parent, PLIV_FILE_SAVE, "Enter Masks Filename", "*.*.mo",
//                          [](const char *f, void *) { PLIV_SaveMultiMasks(f); }, nullptr);
#pragma once

#include <X11/Intrinsic.h>

#include <string>

enum PLIV_FileDialogMode { PLIV_FILE_OPEN = 0, PLIV_FILE_SAVE = 1 };

// Receives the chosen file name (never null or empty) and the data given.
typedef void (*PLIV_FileChosenRoutine)(const char *fname, void *data);
// The name of the file a routine reads or writes for a typed name (a
// reader that adds its ending, for one).
typedef std::string (*PLIV_FileNameRoutine)(const char *fname);

// Shows the dialog over parent (a widget of any window; its shell is used)
// with the title and filter, for chosen(fname, data) on OK.  When the
// routine completes the names it is given, file_of gives the file it takes
// for a name: the checks of the OK button are made on that file, and the
// routine still gets the name as typed.  A dialog made for another shell is
// replaced.  Returns the dialog, or null after a message for a null parent
// or routine.
Widget PLIV_OpenFileSelection(Widget parent, int mode, const char *title, const char *filter,
                              PLIV_FileChosenRoutine chosen, void *data, PLIV_FileNameRoutine file_of = nullptr);

// Makes the (unmanaged) dialog on shell with its OK, Cancel and destroy
// actions and no Help button; when the widget kit redraws on resizing, its
// structure-notify handler too.  Null for a null shell.
Widget PLIV_CreateFileSelectionDialog(Widget shell);

// The dialog now up (or kept from the last request), null when none.
Widget PLIV_FileSelectionDialog(void);

// What the OK button does with the text of the selection field: an empty
// name, or one that names a directory, is refused with the bell and the
// dialog stays up; in open mode a file that does not exist is refused the
// same way ("File %s not found", naming the file the routine would open);
// otherwise the dialog is taken down and the routine called.  True when the
// routine was called.
bool PLIV_FileSelection_Accept(const char *fname);

// Takes the dialog down without calling the routine (the Cancel button).
void PLIV_FileSelection_Cancel(void);

// Destroys the dialog (at shut-down).
void PLIV_FileSelection_Destroy(void);
