// The engine commands that show text windows: "Help", "Help_Cmap",
// "Help_Plot", "Help_Xform", "Whereami", "Log" and "UpdateLog".  The
// windows live in the slots of the common fields' window record
// (PLIVg_CF->X: HelpWindow, CmapHelpWindow, PlotHelpWindow,
// WhereamiWindow, LogWindow).  Making, filling and raising a window needs a
// display: that goes through the record below, which the drawing library
// installs.  With its headless defaults (every headless program) no window
// ever exists, so "UpdateLog" does nothing, and the other commands do
// nothing either.
#pragma once

#include <cstdio>

#include "runtime/upcall_scope.h"

// The text windows, by slot.
enum PLIV_TextWindowKind {
  PLIV_TW_HELP = 0,    // shared by "Help" and "Help_Xform"
  PLIV_TW_CMAP_HELP,   // "Help_Cmap"
  PLIV_TW_PLOT_HELP,   // "Help_Plot"
  PLIV_TW_WHEREAMI,    // "Whereami"
  PLIV_TW_LOG,         // "Log", "UpdateLog"
  PLIV_TW_N_KINDS
};

// What needs a display.  The headless defaults make no window (a command
// that finds create or show at its default does nothing), show and raise
// nothing, and give no help text.
typedef struct {
  // A new text window of that kind, its "destroyed" routine clearing its
  // slot; doc_url may be null.  Null on failure.
  void *(*create)(int kind, const char *doc_url);
  // Shows text under title in the window, scrolled to its end when asked.
  void (*show)(void *window, const char *text, const char *title, int scroll_to_end);
  // Raises the window.
  void (*raise)(void *window);
  // The help texts (caller frees); null on failure.  vp is the colour map
  // of "Help_Cmap" and unused otherwise.
  char *(*usage_text)(void);
  char *(*cmap_text)(void *cmap);
  char *(*plot_text)(void);
  char *(*dot_xform_text)(void);
} PLIV_TextWindowOps;
// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_TextWindowOps &PLIV_text_window_ops(void);
void PLIV_install_text_window_ops(const PLIV_TextWindowOps &ops);
using PLIV_TextWindowOpsScope =
    ORNU_UpcallScope<PLIV_TextWindowOps, PLIV_text_window_ops, PLIV_install_text_window_ops>;

// The window slot of that kind in the common fields, or null when there is
// no window record.
void **PLIV_text_window_slot(int kind);

// Write the viewer's mouse and keyboard help, and the colour map's, to an
// open file (form 2 plain text, 3 reStructuredText; the help of this build
// has one form).  False, after a message, when there is no file or no
// text, or the write fails.
bool PLIV_help_message(FILE *f, int form);
bool PLIV_cmap_help_message(FILE *f, int form);

// Installs the seven handlers in the engine (called by the engine itself).
void PLIV_install_text_window_commands(void);
