// Readers of the segment, node-based segment, node-based vector and
// direction files: numeric text tables (one row per segment, "#" comment
// lines, the kind keyword such as "#segments" among them) whose column
// count selects the layout.  Each reader prints the layout it found
// ("%s: %s file %s's format:\n" and the column legend) and returns a new
// segment object labelled with the file name (PLIV_free_SegmentDO).
//
// Every value is checked before use: node indices must be whole numbers of
// 0 or more (and below the surface's node count for the readers given a
// surface), colours between 0 and 1, widths 0 or more; a bad value fails
// the read with an error naming the file, the row and the column.
//
// The table helpers below are shared with the sphere, point and plane
// readers.
#pragma once

#include "image/mri_image.h"
#include "surface/objects/segment_objects.h"

// Stipple pattern of a stipple code (truncated toward zero): 0 0xFFFF,
// 1 0x0101, 2 0xAAAA, 3 0x0C0F, 4 0x00FF, 5 0x1C47, anything else 0x0101.
unsigned short PLIV_StippleFromCode(float code);
// Quadric draw style of a style code (truncated toward zero): 0 point,
// 1 line, anything else fill.
int PLIV_QuadricStyleFromCode(float code);

// Free segments: 6 "x0 y0 z0 x1 y1 z1", 7 (+ th), 10 (+ c0 c1 c2 c3),
// 11 (colours + th), 12 (colours + th stp) columns; kind 6 or 8 (oriented).
// Equal stipples on every row become the common pattern.  Null on failure.
PLIV_SegmentDO *PLIV_ReadSegDO(const char *s, int oriented, const char *parent_SO_id);
// Node pairs: 2 "n0 n1", 3 (+ th), 6 (+ colours), 7 (colours + th),
// 8 (colours + th st) columns; kind 7 or 9.  Needs the parent identifier
// ("NULL parent_SO_id").  Null on failure.
PLIV_SegmentDO *PLIV_ReadNBSegDO(const char *s, int oriented, const char *parent_SO_id);
// Vectors from nodes: 3 "vx vy vz" (row i starts at node i), 4 "n vx vy vz",
// 5 (+ th), 8 (+ colours), 9 (colours + th) columns; kind 10 or 11.  Needs
// the parent identifier ("NULL parent_SO_id").  Null on failure.
PLIV_SegmentDO *PLIV_ReadNBVecDO(const char *s, int oriented, const char *parent_SO_id);
// Directions: 3, 4, 5, 6, 7, 8, 9, 11 or 12 columns (see the legends);
// segments from the origin (0 0 0 without one) to origin + mag x direction,
// coloured by |dx| |dy| |dz| without colour columns, width 1.0 or the
// common th; kind 6 or 8 (the loader stores 26 or 27).  Null on failure.
PLIV_SegmentDO *PLIV_ReadDirDO(const char *s, int oriented, const char *parent_SO_id);

// The node-based readers for a surface that is known: the parent is SO
// (its identifier code), and every node index must lie in 0 .. N_Node-1.
// Null, after an error naming the file and the index, otherwise.
PLIV_SegmentDO *PLIV_ReadNBSegDO_on_surface(const char *s, int oriented, const PLIV_SurfaceObject *SO);
PLIV_SegmentDO *PLIV_ReadNBVecDO_on_surface(const char *s, int oriented, const PLIV_SurfaceObject *SO);

// ----- shared table helpers (routine: the reporting routine's name)
// The table of an object file, nx = rows, ny = columns: errors "NULL s",
// "Failed to read 1D file" and "Empty file" (logged, with pop-up) give
// null.  The caller frees it with mri_free.
MRI_IMAGE *PLIV_read_object_table(const char *routine, const char *s);
// Value of row i, column c.
float PLIV_object_table_value(MRI_IMAGE *im, int i, int c);
// Colours, widths, radii and sizes are stored as read: nothing here checks them.
// True when column c of every row is a node index (a finite value whose
// truncation is 0 .. INT_MAX-1), then written into nodes[i] when given.
bool PLIV_object_table_nodes_ok(const char *routine, MRI_IMAGE *im, int c, const char *s, int *nodes);
