// The engine's group commands: "Load_Group" loads and registers the one
// group of a surface list (a surface list file, or a surface list record the caller read)
// and sets up the listed viewers for it, then queues a return home and a
// redraw of every visible viewer; "SetSOinFocus" makes an object the focus
// of the command's viewer.  Failures are reported and the command ends; the
// program goes on.
#pragma once

// Installs the two handlers in the engine.
void PLIV_install_group_commands(void);
