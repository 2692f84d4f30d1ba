// The developer's node mask that follows the selection: the expression in
// the variable PLIV_TEMP_NODE_CMASK_EXPR, with "$SEL" standing for the
// intensity at the selected node, evaluated over the nodes of the selected
// surface into its draw-mask record.  Needs no display.
//
//   PLIV_SelectionNodeMask(SO);   // after a new node was selected
//   ... SO->DW->nodemask now holds 1 where the expression holds
#pragma once

// For a surface (any other object, or without the developer flag of the
// common fields or the variable, does nothing and gives false): evaluates
// the variable's expression, "$SEL" replaced by the intensity at the
// selection truncated to an integer, into SO->DW (made when missing).  An
// expression equal to the last one evaluated is not evaluated again.  True
// when the record holds the mask of the expression; false, with the error
// reported and no mask left, when the selection has no value or the
// expression gives no mask of one byte per node.
bool PLIV_SelectionNodeMask(void *ado);
