// The elements of markup-described objects without a display: their
// numbers read with the checks hostile files need, their position keywords
// and alignment, their box sizes checked against the pixels they hold, the
// loading of their image files, and the overlap of label boxes.
#pragma once

#include <vector>

#include "markup/ni_element.h"

// Reads up to n numbers of attribute attr of an element or group into out
// (cleared to 0 first).  The count read; -1 when the attribute is absent;
// -2, after the error "Non-finite value in %s" (the attribute), when a
// number read is not finite (out then holds zeros).
int PLIV_NIDO_ReadFloats(const void *nini, const char *attr, float *out, int n, const char *FuncName);

// The position keyword of "p" (at least 2 characters, not starting with a
// digit): letters set single components of xyz and the alignment words
// (h: "left", "center", "right"; v: "top", "center", "bot"), which stay as
// given where no letter sets them.  False when p is no keyword.
bool PLIV_NIDO_PositionKeyword(const char *p, float xyz[3], const char **h_align, const char **v_align);

// The alignment of a placed box on xyz (screen units), by the first letters
// of h_align and v_align, for a viewport of vp_w x vp_h pixels: box width
// bw (centring uses first_w when positive), height bh; for text ("T")
// n_lines lines.  A text box of no lines is aligned as any other box.
void PLIV_NIDO_Align(float xyz[3], const char *h_align, const char *v_align, bool is_text, int bw, int bh,
                     int n_lines, int first_w, int vp_w, int vp_h);

// The box of an element: "box_size" read as n integers (fewer or more give
// the warnings of the markup drawing; missing ones 0); when absent, from
// "width" and "height" (n 2) and stored as "box_size".  Negative sizes are
// refused: false after "Bad box_size %s of %s".
bool PLIV_NIDO_BoxSize(NI_element *nel, int *box, int n, const char *FuncName);

// True when the element's byte column holds at least box[0] x box[1] RGBA
// pixels; else false after "box_size %d x %d of %s is beyond its %d bytes of
// pixels" (a box from a file never reads past the pixels).
bool PLIV_NIDO_BoxFitsPixels(const NI_element *nel, const int box[2], const char *FuncName);

// Reads the image file of an "I" or "Tex" element into its byte column
// (rows in reverse order, RGBA; grey images in all four bytes, RGB with
// alpha 200), with "width", "height" and "read_status".  Tried once: a
// "fail" status stays.  True when the element holds its pixels.
bool PLIV_LoadImageNIDOnel(NI_element *nel);

// Visible fractions (0..255) of n label boxes on a W x H canvas, later
// labels covering earlier ones: box k at (x, y) = positions[3k], [3k+1]
// (pixels), widths[k] wide and line_h high.  keep < 0: every label claims
// its box; keep >= 0: a label claims it only when at least 1 - keep of it
// is free (else 0).  keep_flags (may be null) of 0 give 0.  The canvas is
// kept between calls and cleared only where boxes were claimed.
std::vector<unsigned char> PLIV_BoxOverlapMask(int W, int H, int n, const int *widths, int line_h,
                                               const float *positions, float keep,
                                               const unsigned char *keep_flags);
