// The markup displayable object: a markup group named "nido_head" whose
// attributes say how to draw it and whose parts are its drawing elements
// (texts, images, spheres, ...).  A surface keeps one per node
// (SO->NodeNIDOObjects, released with the surface); the viewer loads them
// from files.
//
//   PLIV_NIDO *nido = PLIV_Alloc_NIDO(nullptr, "labels", SO->idcode_str);
//   ...
//   PLIV_free_NIDO(nido);
#pragma once

#include "markup/ni_element.h"

// Markup displayable object; the first three fields are the common header.
struct PLIV_NIDO {
  int do_type;       // NIDO (19)
  char *idcode_str;  // owned
  char *Label;       // owned
  NI_group *ngr;     // owned: the "nido_head" group with header attributes and drawing elements
};

// A new object: label a copy of Label or "nuda"; identifier a copy of
// idcode or the hash code of the label; a group "nido_head" with
// "Parent_idcode_str" (Parent_idcode, or "" when null), "default_font"
// "helvetica_18" and "default_color" " 1.000000 0.300000 1.000000 1.000000".
// Null after "Error PLIV_Alloc_NIDO: Failed to allocate for nido" when memory
// runs out.  The caller frees it with PLIV_free_NIDO.
PLIV_NIDO *PLIV_Alloc_NIDO(const char *idcode, const char *Label, const char *Parent_idcode);
// Releases the group with its parts, the identifier, the label and the
// record; null is ignored.
void PLIV_free_NIDO(PLIV_NIDO *nido);
