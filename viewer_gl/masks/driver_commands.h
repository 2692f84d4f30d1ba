// The driving program's "viewer_cont" and "recorder_cont" commands in the
// command engine: viewer options and key replay (viewer/keys/driver_keys.h)
// with the window's redraw and pause, and the snapshot recorder's frame
// duplication and saving of recorded frames.  Nothing here starts a shell
// or another program; the movie writers of the recorder run their encoders
// with argument vectors.
#pragma once

#include "markup/ni_element.h"

// Installs the two engine handlers and the window services of the replay.
void PLIV_install_driver_commands(void);

// The recorder options of a "recorder_cont" group: "Anim_Dup" (the frame
// duplication count, 0 when negative or absent) and "Save_As" with
// "Save_From", "Save_To" and "Caller_Working_Dir" (frames saved as an
// animated GIF, MPEG, or numbered JPEG or PNG files by the extension, any
// case).  False after a message for an empty name, an unsupported
// extension or a bad range.
bool PLIV_RecorderContOptions(const NI_group *ngr);
