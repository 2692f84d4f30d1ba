// The order in which a viewer renders the kinds of objects (it matters
// where transparency blends them), read from a short text such as
// "vol,surf,graph" or "VSG", and the names of the cross-viewer lock kinds.
#pragma once

// Room in a viewer's order array (otseq); an order has at most 3 kinds.
#define PLIV_N_DISPLAY_ORDER_KINDS 3

// Writes the kinds (volume 15, surface 1, graph link 24) named by the
// order text into otseq and returns how many it wrote.  Null or exactly
// "DEFAULT": volume, surface, graph link (3).  Words are split at ',' and
// ';' and name a kind by their first three letters ("sur", "vol", "gra",
// any case) or as "S", "V", "G"; a lone word naming none is read letter by
// letter (capitals S, V, G).  With otseq, a repeated kind is an error and
// an unknown word a warning, the next word following; without otseq
// (validation only) either returns -1, as does a text without any kind.
// -1 when the text cannot be split.  otseq needs room for 3 entries.
int PLIV_SetObjectDisplayOrder(const char *opt, int *otseq);
// Validation of the display-order prompt: 1 when the text is a valid
// order (PLIV_SetObjectDisplayOrder without an array gives 0 or more).
int PLIV_SetObjectDisplayOrder_cb(const char *opt);
// "No Lock", "Index Lock" or "XYZ Lock" for lock codes 0, 1, 2 written into
// Name (room for 11 bytes) and true; "?" and false for other codes.
bool PLIV_LockEnum_LockType(int i, char *Name);
