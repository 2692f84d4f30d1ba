// Markup displayable objects beyond their record: a blank object with
// canonical header attributes, the reader of ".zarl.do" files and markup
// text, the copy of one object per surface node, and the two small name
// tables such objects use (coordinate types and the seven bitmap fonts).
//
//   PLIV_NIDO *n = PLIV_ReadNIDO("labels.zarl.do", SO->idcode_str);
//   PLIV_NIDO **per_node = PLIV_Multiply_NodeNIDOObjects(SO, n, NIDO_type, nullptr, 0);
#pragma once

#include "surface/objects/markup_objects.h"
#include "surface/objects/surface_object.h"

// Coordinate types of displayable objects: 0 bad, 1 "fixed" (screen), 2
// "mobile" (world).  Names are compared case-sensitively; "fixed" and
// "screen" give 1; "mobile", "world" and null give 2; any other name 0.
int PLIV_CoordType_Name2Code(const char *name);
// "Bad coordinate type", "fixed" or "mobile"; "What is this?" for another code.
const char *PLIV_CoordType_Code2Name(int code);

// Bitmap font handles: opaque tokens of this library, one per font of the
// table ("font8"/"f8", "font9"/"f9", "times_roman10"/"tr10",
// "times_roman24"/"tr24", "helvetica10"/"he10", "helvetica12"/"he12",
// "helvetica18"/"he18"), which the drawing code maps to its own fonts.
// PLIV_glut_font_index gives the table position 0..6 of a handle, -1 for
// anything else.
int PLIV_glut_font_index(const void *font);
// The font of a canonical or short name; null gives the 9 by 15 font; any
// other name null.
const void *PLIV_glut_font_by_name(const char *name);
// The canonical name of a font; "NULL font" for null, "bad font pointer"
// for a handle that is none of the seven.
const char *PLIV_glut_font_name(const void *font);

// A new object (PLIV_Alloc_NIDO) with "bond" "surface" when a parent is
// given, "coord_type" the canonical name of coord_type's code,
// "default_font" the canonical name of font's font (null: "font9", unknown:
// "NULL font") and "default_color" "1.0 1.0 1.0 1.0".  Null when memory runs
// out.  Freed with PLIV_free_NIDO.
PLIV_NIDO *PLIV_BlankNIDO(const char *idcode, const char *Label, const char *parent_idcode, const char *coord_type,
                          const char *font);
// A new object read from markup text (anything holding "<nido_head", read
// from there on) or from a markup-format file (".zarl.do" and the other
// ".zarl.*" names): the "nido_head" header element sets the attributes,
// every later element becomes a part of the group in input order.  Null
// after an error: a name of another format ("Only .zarl.do format
// accepted"), an element before the header, a second header, a header bound
// to a surface without parent_idcode, or an input without header.
PLIV_NIDO *PLIV_ReadNIDO(const char *fname, const char *parent_idcode);
// One new copy of the object (op, of kind ObjectType: only NIDO, 19) per
// node of SO covered by NodeID (N_NodeID indices; null: every node), each
// with "default_node" its node, label "from_CommonNodeObject" and parent
// SO's code; an array of SO->N_Node slots, null where no node was covered,
// the later copy for a node given twice.  Indices outside the surface are
// skipped (the first of the process is warned about).  The caller owns the
// array and the objects (PLIV_free_NIDO each, then free).  Null for null
// arguments, another kind, or a failed copy.
PLIV_NIDO **PLIV_Multiply_NodeNIDOObjects(const PLIV_SurfaceObject *SO, const void *op, int ObjectType,
                                          const int *NodeID, int N_NodeID);
