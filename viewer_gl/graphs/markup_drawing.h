// Drawing markup-described objects: their text, sphere, image and texture
// elements placed in world or screen coordinates, the measure of texts and
// words in bitmap fonts, and the thinning of overlapping labels.
#pragma once

#include "markup/ni_element.h"
#include "surface/objects/markup_objects.h"
#include "surface/objects/surface_object.h"
#include "viewer/surface_viewer.h"

// Draws the object's elements into the current context (nothing in the
// pick pass).  False after a message for a null object or a surface-bound
// object without surface; a failing element is reported and skipped.  The
// polygon mode and the matrix mode are left as found.
bool PLIV_DrawNIDO(PLIV_NIDO *nido, PLIV_SurfaceViewer *sv);
// The object's surface: by its "Parent_idcode_str", else by
// "default_SO_label" ("CURRENT": the viewer's surface in focus), else the
// first surface; null after a message when none is found.
PLIV_SurfaceObject *PLIV_Default_SO_4_NIDO(PLIV_NIDO *nido, PLIV_SurfaceViewer *sv);
// Places an element (coord_type 1 screen, 2 world): at its node, or by its
// "p" keyword or "coord" and alignment, screen positions turned into world
// points.  *pushed tells that a projection matrix was pushed (the caller
// pops it).  False after a message (a node outside the surface, a surface
// not found, non-finite coordinates).
bool PLIV_PrepForNIDOnelPlacement(PLIV_SurfaceViewer *sv, NI_element *nel, PLIV_SurfaceObject *default_SO,
                                  int default_node, float *xyz, float *frame, const int *box, bool *pushed,
                                  int coord_type, float *unaligned, const int *first_line_w);

bool PLIV_DrawTextNIDOnel(NI_element *nel, PLIV_SurfaceObject *SO, int coord_type, const float *default_color,
                          void *default_font, int default_node, PLIV_SurfaceViewer *sv);
bool PLIV_DrawSphereNIDOnel(NI_element *nel, PLIV_SurfaceObject *SO, int coord_type, const float *default_color,
                            int default_node, PLIV_SurfaceViewer *sv);
bool PLIV_DrawImageNIDOnel(NI_element *nel, PLIV_SurfaceObject *SO, int coord_type, int default_node,
                           PLIV_SurfaceViewer *sv);
bool PLIV_DrawTextureNIDOnel(NI_element *nel, PLIV_SurfaceObject *SO, int coord_type, int default_node,
                             PLIV_SurfaceViewer *sv);
// A volume-texture element ("3DTex"), through the object drawing record's
// volume_texture member; true when drawn.
bool PLIV_Draw3DTextureNIDOnel(NI_element *nel, PLIV_SurfaceObject *SO, int coord_type, const float *default_color,
                               void *default_font, int default_node, PLIV_SurfaceViewer *sv);

// Widths in pixels of the lines of txt in font (a new array, *N_lines its
// length), or null (count 0) without text, font or lines.
int *PLIV_text_line_widths(const char *txt, void *font, int *N_lines);
// Widths of N words (count + 1 without font) and the font's line height
// (0 without font); -1 for no words.
int PLIV_WordBoxSize(char **words, int N, int *widths, void *font);
// Visible fractions 0..255 of N labels at screen positions (3 per label)
// on a W x H window, nearer (later) labels covering earlier ones.  A new
// array the caller frees.
unsigned char *PLIV_WordOverlapMask(int W, int H, int N, char **words, void *font, const float *positions,
                                    float keep, const unsigned char *keep_flags);

// The GLU constant of an element's "style" (mix_mode and coord_gen:
// surfaces/mesh_texture.h).
int PLIV_quadric_draw_style(const NI_element *nel);
