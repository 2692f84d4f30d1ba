// The engine's selection commands: node colours of the focus surface, the
// node nearest a box centre and the nodes inside a box, the cross hair's
// position and binding, and the selected node and triangle of the object in
// focus.
#pragma once

// Installs the handlers in the engine.
void PLIV_install_selection_commands(void);
