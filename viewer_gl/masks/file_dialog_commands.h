// The engine commands that ask for a file name and hand it to the routine
// that uses it: node colour files ("OpenColFileSelection"), transform
// options and ort files ("SaveXformOptsFileSelection",
// "OpenXformOrtFileFileSelection"), a surface's text tables
// ("SaveSOFileSelection"), displayable-object files ("LoadSegDO") and
// datasets ("OpenDsetFileSelection").  Each opens the one file-selection
// dialog (viewer_gl/masks/file_dialogs.h) over the command's widget (ip),
// else over the command's viewer, else over the first viewer, and returns
// at once; the chosen name reaches the routine from the event loop.
#pragma once

#include "surface/log/command_lists.h"
#include "viewer/surface_viewer.h"

// The parent widget of a command's dialog: the command's `ip` when destined
// to it, else the top-level shell of viewer sv, else (first_viewer) that of
// the first viewer, else the fallback widget when given.  Null after a
// message naming the command when there is none.
void *PLIV_EngineDialogParent(const EngineData *ED, PLIV_SurfaceViewer *sv, bool first_viewer, const char *name,
                              void *fallback = nullptr);

// Installs the six handlers in the engine.
void PLIV_install_file_dialog_commands(void);
