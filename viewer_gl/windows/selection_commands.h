// The engine's selection commands: node colours of the focus surface, the
// node nearest a box centre and the nodes inside a box, the cross hair's
// position and binding, and the selected node and triangle of the object in
// focus.
#pragma once

// Installs the handlers in the engine.
void PLIV_install_selection_commands(void);
// The node of the box result (nodes inside the box) nearest the box centre
// (the first of equal ones), -1 when the box holds none.
int PLIV_nearest_node_in_box(const float *NodeList, int NodeDim, const int *nodes, int N_nodes, const float centre[3]);
