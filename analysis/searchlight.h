// The textual searchlight neighbourhood of the analysis programs: a radius
// in mm, SPHERE(r), RECT(a,b,c), RHDD(r) or TOHD(r) (keywords without
// regard to case).  The parser checks the text and names the shape; the
// neighbourhood list itself is made by the dataset layer's shape builders
// (sorted ball, box, rhombic dodecahedron, truncated octahedron).
#pragma once

enum {
  SEARCHLIGHT_SPHERE = 1,  // a: radius
  SEARCHLIGHT_RECT = 2,    // a, b, c: half-widths
  SEARCHLIGHT_RHDD = 3,    // a: radius
  SEARCHLIGHT_TOHD = 4     // a: radius
};

typedef struct THD_searchlight_shape {
  int kind;       // one of SEARCHLIGHT_*
  float a, b, c;  // sizes in mm (b and c only for RECT)
} THD_searchlight_shape;

// Parses text into *shape; 0 on success.  On failure -1 and the reason is
// written into msg (truncated to msize; nothing written when msg is null or
// msize 0).  msg is set to the empty string on entry.  Never prints.
int THD_searchlight_parse_shape(const char *text, char *msg, int msize,
                                THD_searchlight_shape *shape);
