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

// Installs the six handlers in the engine.
void PLIV_install_file_dialog_commands(void);
