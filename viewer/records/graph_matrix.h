// A graph dataset drawn as a matrix, without a display: the matrix image
// object of the graph record (its pixel geometry, its placement in the
// world and its RGBA pixels in the part "Slice"), the frame surface the
// image is drawn on, the world positions of cells, rows and columns, and
// the repaint of the pixels from the colour list.
//
//   PLIV_NIDO *nido = PLIV_GDSET_matrix_nido(dset);          // kept in the record
//   float xyz[27];
//   int n = PLIV_GDSET_edgeij_to_GMATRIX_XYZ(dset, i, j, xyz, 1);
#pragma once

#include <cstddef>

#include "surface/datasets/surface_dataset.h"
#include "surface/objects/markup_objects.h"
#include "surface/objects/surface_object.h"
#include "viewer/records/auxiliary_records.h"

// Pixels per cell (*P) and border width (*B) of a border setting: 2 -> 5,1;
// 3 -> 10,1; 4 -> 20,1; 5 -> 40,1; anything else 1,0.  False for a null
// out-place.
bool PLIV_BordFrac_to_GB(int BordFrac, int *P, int *B);

// The graph record's matrix image object, made from the current colour
// plane's border setting when missing (kept in the record, which owns it).
// Null after a message for a bad dataset, no colour plane, or a matrix
// whose image would exceed PLIV_GMATRIX_MAX_SIDE pixels on a side.
PLIV_NIDO *PLIV_GDSET_matrix_nido(PLIV_DSET *dset);
// The largest image side the matrix object accepts (the GL's largest
// texture side is checked again when the image is drawn).
constexpr int PLIV_GMATRIX_MAX_SIDE = 16384;

// A new frame surface (12 nodes, 10 triangles) of a matrix image object:
// the image's corners and a band around it.  The caller owns it.  Null
// after a message when the object lacks "Slice", "PixCount", "PixPerVal",
// "BorWid" or "ijk_to_dicom_real", or holds a non-finite affine.
PLIV_SurfaceObject *PLIV_Surface_Of_NIDO_Matrix(PLIV_NIDO *nido);

// Releases the record's matrix object and, with flag non-zero, its frame
// surface.  False after a message for a bad dataset.
bool PLIV_GDSET_clear_matrix_nido(PLIV_DSET *dset, int flag);
// Clears as above and makes them again.  False after a message.
bool PLIV_GDSET_refresh_matrix_nido(PLIV_DSET *dset, int flag);

// World positions of a cell (both points given: its centre, with full_cell
// also its four corners) or of one point (j or i -1: a point whose row and
// column bands follow with full_cell) written as x,y,z triplets into xyz
// (room for 9 points).  The number of points written (1, 5 or 9), or -1.
int PLIV_GDSET_edgeij_to_GMATRIX_XYZ(PLIV_DSET *dset, int i, int j, float *xyz, int full_cell);

// The matrix row of a point (its first-point position) and its column (its
// second-point position): the point itself for full and triangular shapes,
// the position in the sorted distinct points of a sparse one; -1 when
// absent.  False after a message when a sparse dataset lacks its lists.
struct PLIV_GMatrixIndex {
  int shape = 0;
  const int *rows = nullptr;  // sorted distinct first points (sparse only)
  int n_rows = 0;
  const int *cols = nullptr;  // sorted distinct second points (sparse only)
  int n_cols = 0;
  int row_of(int point) const;
  int col_of(int point) const;
  int point_of_row(int r) const;
  int point_of_col(int c) const;
};
bool PLIV_GDSET_MatrixIndex(PLIV_DSET *dset, PLIV_GMatrixIndex *ix, const char *FuncName);

// Pixel geometry of the matrix image, from "PixPerVal" and "BorWid".
struct PLIV_GMatrixGeometry {
  int ppv[3] = {0, 0, 0};
  int bw[3] = {0, 0, 0};
  int M0 = 0, M1 = 0;
  int sx = 0, sy = 0;
  int Pi = 0, Pj = 0, D = 0;
};

// The pixel geometry of the record's matrix object (PixCount rewritten) and
// the pixel buffer resized to Pi x Pj x 4 bytes; with a colour list whose
// RemixID differs from the one kept, "nido_MapColors" is queued and the new
// RemixID kept.  Every queued "nido_MapColors" repaints the buffer: grey
// borders, and the colour of every coloured edge in its cell (when ShowMode
// is positive).  *buf is the buffer (owned by the object) and *repainted
// tells whether it changed.  False after a message.
bool PLIV_GDSET_PrepareMatrixImage(PLIV_DSET *dset, int RemixID, const float *colv, size_t n_colv,
                                   PLIV_GMatrixGeometry *g, unsigned char **buf, bool *repainted);
// Its two halves, in the drawing's order: the object made when missing,
// the geometry read and the buffer sized (before the colour list is looked
// up); then the RemixID check and the repaints of the buffer.
bool PLIV_GDSET_MatrixImageBuffer(PLIV_DSET *dset, PLIV_GMatrixGeometry *g, unsigned char **buf);
bool PLIV_GDSET_PaintMatrixImage(PLIV_DSET *dset, const PLIV_GMatrixGeometry *g, unsigned char *bb, int RemixID,
                                 const float *colv, size_t n_colv, bool *repainted);
