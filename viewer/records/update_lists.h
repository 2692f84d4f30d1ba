// Draw update lists: the queue of named updates ("SDO_NodeList",
// "SDO_MapColors", "SDO_SetStippling", "nido_MapColors") that an object's
// drawing carries out at its next redraw.  A list is a DList of copied
// command texts whose destructor is PLIV_free_simple2.
#pragma once

#include "surface/log/lists.h"

// Frees one datum (the destructor of every update list).
void PLIV_free_simple2(void *data);
// A new empty update list; null when memory runs out.
DList *PLIV_DrawDO_UL_New(void);
// Appends a copy of com; with replace, first removes the first equal
// command.  False ("NULL input") for a null list or an empty command.
bool PLIV_DrawDO_UL_Add(DList *dl, const char *com, int replace);
// The first element holding com, or null.
DListElmt *PLIV_DrawDO_UL_Find(DList *dl, const char *com);
// Removes el (or, with null, every element).  False for a null list.
bool PLIV_DrawDO_UL_EmptyList(DList *dl, DListElmt *el);
// Empties the list (warning "Update List not empty, emptying it now" when
// it held anything) and queues the four standard commands in order.
bool PLIV_DrawDO_UL_FullMonty(DList *dl);
// PLIV_DrawDO_UL_Add on the update list of the graph record of a graph
// dataset or graph link; false without a message for anything else.
bool PLIV_ADO_UL_Add(void *ado, const char *com, int replace);
// Destroys a list made by PLIV_DrawDO_UL_New; null is ignored.
void PLIV_DrawDO_UL_Destroy(DList *dl);
