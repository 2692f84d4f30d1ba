// In-memory plots: device-independent vector drawings kept as an ordered
// list of six-float elements (lines, rectangles, circles, opacity changes),
// a process-wide list of plots with one active plot, and the process-wide
// drawing attributes (colour, thickness, opacity).  Everything that draws
// graphs writes into the active plot; the renderers (PostScript, RGB images)
// read a plot and draw it.
//
// A plot of aspect A spans x 0..A and y 0..1, y growing upwards.  Element
// value 5 is a line's thickness when >= 0, otherwise a negative element code:
// -1 outlined rectangle, -2 outlined circle (x2 = radius), -3 opacity change
// (x1 = opacity), -4 filled circle, -5 filled rectangle.
//
// Single-threaded: all state here belongs to the GUI thread.
#pragma once

#include <cstdint>

// One element: x1, y1, x2, y2, packed colour r*65536+g*256+b, thickness or
// code.
struct memplot_element {
  float x1, y1, x2, y2, colour, thick;
};

inline constexpr float MEMPLOT_BOX = -1.0f;
inline constexpr float MEMPLOT_CIRCLE = -2.0f;
inline constexpr float MEMPLOT_OPACITY = -3.0f;
inline constexpr float MEMPLOT_FILL_CIRCLE = -4.0f;
inline constexpr float MEMPLOT_FILL_BOX = -5.0f;

// The element code of an element (1..5 for the kinds above, 0 for a line
// and for any other value): the negated integer part of its sixth value.
int memplot_element_code(const memplot_element &e);

struct memplot_record {
  int32_t element_count;
  int32_t element_capacity;
  float aspect;
  memplot_element *elements;  // owned; malloc'd
  char name[256];
  int32_t insert_position;  // -1, or the index each new element overwrites
};

// The plot of exactly that name; null or "" gives the active plot; null when
// nothing matches.
memplot_record *memplot_find(const char *name);
// Creates a plot (aspect <= 0 becomes 1.3), appends it to the list, makes it
// active and points the plot package at it.  0 on success; 1 when the name
// is null or taken (or, for "", when an active plot exists).
int memplot_create(const char *name, float aspect);
// Creates a plot under the first free name: the name itself, else
// "<base>_0", "<base>_1", ... (base "TovanWalksTheEarth" for an empty
// name); aspect <= 0 becomes 1.0.
void memplot_create_unique(const char *name, float aspect);
// Makes the named plot active (0), or returns 1 when there is none.
int memplot_select(const char *name);
// The active plot, or null.
memplot_record *memplot_get_active(void);
// Element count of the active plot, 0 when none.
int memplot_active_count(void);
// The number of plots in the list.
int memplot_list_count(void);

// Drawing attributes.  Colours in 0..1, or 0..255 when any exceeds 1.
void memplot_set_color(float r, float g, float b);
void zzmpcol_(float *r, float *g, float *b);
// The current packed colour.
float memplot_get_color(void);
void memplot_set_thick(float thick);
float memplot_get_thick(void);
// Clamps to 0..1, stores it and writes an opacity element into the active
// plot (when there is one).
void memplot_set_opacity(float opacity);
float memplot_get_opacity(void);

// Element writers: into the active plot, with the current colour (and
// thickness for lines); nothing when no plot is active.
void memplot_line(float x1, float y1, float x2, float y2);
void zzmpli_(float *x1, float *y1, float *x2, float *y2);
void memplot_box(float x1, float y1, float x2, float y2);
void memplot_fill_box(float x1, float y1, float x2, float y2);
void memplot_circle(float x, float y, float radius);
void memplot_fill_circle(float x, float y, float radius);

// Whole-plot operations; each does nothing for a null plot.
void memplot_set_insert(int position, memplot_record *mp);
// Removes elements first..last inclusive (nothing for a bad range).
void memplot_cut(int first, int last, memplot_record *mp);
// Appends a copy of the source's elements to the destination.
void memplot_append(memplot_record *dest, const memplot_record *src);
// x -> x*ax+bx, y -> y*ay+by for every element except opacity changes; line
// thicknesses above 0 are multiplied by tf.
void memplot_scale(memplot_record *mp, float ax, float bx, float ay, float by, float tf);
// Rotation code 1, 2, 4, 8 (none, quarter turn counter-clockwise, half,
// quarter clockwise) and mirror flag, in place.
void memplot_flip(int rotation, int mirror, memplot_record *mp);
// A new active plot "<name>CopyNNNN" holding the same elements; null when
// no free number below 1000 exists.  Owned by the plot list.
memplot_record *memplot_copy(const memplot_record *mp);
// A new active plot holding what lies inside the box (lines clipped,
// rectangles and circles kept only when wholly inside); null for a bad box
// or a null plot.  Owned by the plot list.
memplot_record *memplot_clip_copy(const memplot_record *mp, float xbot, float ybot, float xtop,
                                  float ytop);
// Frees the active plot; no plot is active afterwards.
void memplot_delete_active(void);
// Removes the plot from the list and frees it.  A plot that is not in the
// list is left alone (never freed twice through a stale pointer).
void memplot_delete(memplot_record *mp);
// Deletes every plot (for tests and shutdown); resets the attributes.
void memplot_delete_all(void);
