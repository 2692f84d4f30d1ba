// Reading colour identities out of a viewer's pick buffer: the whole
// window read back after a pick-mode drawing, 4 bytes per pixel (R, G, B,
// A: the id's bytes from least to most significant), rows from the bottom
// up.  A pixel of four zero bytes carries no id.
#pragma once

#include <cstdio>

#include "surface/log/lists.h"

// The id at pixel (*x, *y) (y counted from the bottom) of a width x height
// buffer: its four bytes in colid.  With layers > 0 and an empty pixel the
// 24 pixels up to two away are searched in a fixed order and *x, *y moved
// to the first one with an id; more than two layers are searched as two
// (with a warning).  False when no id is found, or after "Bad input" for a
// missing buffer or a pixel outside it.
bool PLIV_GetColidInPickBuffer4(const unsigned char *pickbuf, int width, int height, int *x, int *y, int layers,
                                unsigned char colid[4]);

// The white cross of four pixels around (x, y) of a width x height
// buffer, drawn in place with the old pixels saved (4 x 4 bytes, marks
// telling which were changed), and taken out again.
typedef struct {
  int x, y;
  unsigned char saved[4][4];
  bool marked[4];
} PLIV_PickMark;
void PLIV_MarkPickPixels(unsigned char *pickbuf, int width, int height, int x, int y, PLIV_PickMark *mark);
void PLIV_UnmarkPickPixels(unsigned char *pickbuf, int width, const PLIV_PickMark *mark);

// Prints the text of PLIV_Pick_Colid_List_Info for the list on out
// (standard output when null).
void PLIV_Show_Pick_Colid_List(DList *pick_colid_list, FILE *out);
