// Drawing a graph dataset as a matrix: the matrix image as a texture on
// its frame surface, a grey outline, white outlines of the selected cell
// (or of the selected point's row and column bands), and the point names
// along the left and bottom sides thinned to the zoom.
#pragma once

#include "viewer/objects/graph_links.h"
#include "viewer/surface_viewer.h"

// Draws the link's dataset as a matrix into the current context.  The
// image is repainted only when the colours changed and uploaded to its
// texture only after a repaint (or when the texture is new).  A matrix
// larger than the GL's largest texture is refused with a message.  In the
// pick pass nothing is drawn (the matrix is picked geometrically).  True
// when drawn; false after a message.  The GL state is left as found.
bool PLIV_DrawGraphDO_GMATRIX(PLIV_GraphLinkDO *GLDO, PLIV_SurfaceViewer *sv);
// Deletes the texture the matrix drawing made for a matrix object about to
// be freed (the graph record's release hook); nothing when it has none.
void PLIV_DeleteGraphMatrixTexture(struct PLIV_NIDO *nido);

// On-screen width (ps[0]) and height (ps[1]) in pixels of one matrix cell,
// from the projected corners of the frame surface; ps[2] is left.  False
// without message for a bad dataset or viewer.
bool PLIV_GDSET_GMATRIX_CellPixSize(PLIV_DSET *dset, PLIV_SurfaceViewer *sv, float ps[3]);

// Height in pixels of a freeglut bitmap font (0 for null or any other).
int PLIV_BitmapFontHeight(void *font);
