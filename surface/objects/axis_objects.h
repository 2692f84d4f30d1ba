// The axis object: three coloured lines through a centre, or a box with
// tick marks around a bounding range.  A surface keeps one as its mesh axis
// (SO->MeshAxis, released with the surface), a viewer as its world and eye
// axes.
//
//   PLIV_Axis *ax = PLIV_Alloc_Axis("Surface Mesh Axis", 2);
//   ...
//   PLIV_Free_Axis(ax);
#pragma once

// Longest axis name accepted, terminating zero excluded: names of this
// length or more are refused.
#define PLIV_AXIS_NAME_LIMIT 300

// Axis record; the first three fields are the common object header.
struct PLIV_Axis {
  int do_type;       // displayable-object kind (Axis, 2)
  char *idcode_str;  // owned, fresh code (50-byte buffer); null when made without a name
  char *Name;        // owned, may be null
  int Style;         // 0: three crossing lines through Center; 1: box around BR with ticks
  float XColor[4];   // RGBA of the x axis
  float YColor[4];
  float ZColor[4];
  float LineWidth;
  int Stipple;          // 0 solid, 1 dashed
  float HalfLength[3];  // style 0: each line runs Center -/+ this
  float Center[3];
  float BR[3][2];  // minimum and maximum along x, y and z
  double MajorSpacing;
  double MajorSize;
  double MinorSpacing;
  double MinorSize;
  int CrossTicks;  // 1: ticks cross the line; 0: ticks on one side
};

// A new axis of kind do_type: red, green and blue axes of half-length 800
// around the origin, solid lines of width 1, style 0, tick fields 0.  A name
// is copied and the axis gets a fresh identifier code (two axes of one name
// differ); a name of PLIV_AXIS_NAME_LIMIT characters or more is refused with
// "Error PLIV_Alloc_Axis: Name too long (> 300)." and the record comes back
// without name and code, as one made without a name.  Null only when the
// record cannot be allocated.  The caller frees it with PLIV_Free_Axis.
PLIV_Axis *PLIV_Alloc_Axis(const char *Name, int do_type);
// Releases Name, idcode_str and the record; null is ignored.
void PLIV_Free_Axis(PLIV_Axis *Ax);
