// The pointer cursor and the window title of a viewer.  The cursor is a
// glyph number of the standard cursor font, the title a text kept in the
// window record; both reach the window through hooks that the window code
// installs (nothing is shown without them).  Viewers without a window
// record are left alone.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/objects/surface_object.h"
#include "viewer/surface_viewer.h"

// Standard cursor-font glyphs used here.
enum { PLIV_CURSOR_TOP_LEFT_ARROW = 132, PLIV_CURSOR_PENCIL = 86, PLIV_CURSOR_TARGET = 128 };

typedef struct {
  // Installs a cursor on a widget; the glyph is given negated (-132 ...).
  void (*set_widget_cursor)(PLIV_Widget w, int cursor);
  // Sets the title resource of a top-level shell.
  void (*set_shell_title)(PLIV_Widget shell, const char *title);
  // The port bloc of the process (negative when none).
  int (*port_bloc)(void);
} PLIV_ViewerWindowHooks;
// Installs the hooks (copied); a null hook puts back
// the headless one (titles and cursors are kept in the record only; no
// port bloc).
void PLIV_install_viewer_window_hooks(const PLIV_ViewerWindowHooks &hooks);
const PLIV_ViewerWindowHooks &PLIV_viewer_window_hooks(void);  // the record in force
using PLIV_ViewerWindowHooksScope =
    ORNU_UpcallScope<PLIV_ViewerWindowHooks, PLIV_viewer_window_hooks, PLIV_install_viewer_window_hooks>;

// The glyph the ROI modes of PLIVg_CF call for (arrow when not drawing,
// pencil in pen mode, target otherwise).
int PLIV_ViewerCursorGlyph(void);
// Installs that cursor on the viewer's drawing area (when it has one).
void PLIV_UpdateViewerCursor(PLIV_SurfaceViewer *sv);
void PLIV_UpdateAllViewerCursor(void);
// Composes the title (tag, recording and view marks, hemisphere marks,
// group, labels of the registered surfaces of the current group with the
// focus one bracketed), stores it in sv->X->Title (owned by the window
// record) and sets it on the top-level shell.  Nothing without a window.
void PLIV_UpdateViewerTitle(PLIV_SurfaceViewer *sv);
// The earlier form of the title (no port bloc, group or clipping mark;
// empty without surfaces).
void PLIV_UpdateViewerTitle_old(PLIV_SurfaceViewer *sv);
