// The cross-hair information block of an object controller: the selected
// datum and its position (NodeTable), the I, T and B values of the current
// colour plane there (DataTable) and its label (LabelTable).  A node index
// typed into the node field selects that node.
//
//   PLIV_CreateXhairWidgets(rc, ado);
//   PLIV_UpdateXhairFields(ado);   // after the selection or the plane changed
#pragma once

#include <X11/Intrinsic.h>

// Builds the node, data and label tables of ado's controller in parent
// (once; later calls do nothing).  False without a controller.
bool PLIV_CreateXhairWidgets(Widget parent, void *ado);

// The selected datum's index (cell 0,1) and, for surfaces, its coordinates
// (cell 0,2); 1 done, 0 when there is no controller, table or selection.
int PLIV_UpdateNodeNodeField(void *ado);
// The I, T and B values of the current plane at the selection ("Err" and
// -1 where the datum has no row in the dataset); 1 done, 0 when there is no
// plane or table.
int PLIV_UpdateNodeValField(void *ado);
// The label at the selection in the label table; 1 done, 0 otherwise.
int PLIV_UpdateNodeLblField(void *ado);
// All three.
void PLIV_UpdateXhairFields(void *ado);

// New-value callback of the node field (data: the object): an index
// outside the object's data is refused with a message and the field shows
// the selection again; otherwise the datum is selected through
// PLIV_xhair_jump_index.
void PLIV_NodeInput(void *ado);
// Selects datum on ado in the viewers that show it.  The viewers' jump
// routines install their own; until then the datum becomes the object's
// selection and the fields are refreshed.
extern void (*PLIV_xhair_jump_index)(void *ado, int datum);
