/*
 * Builds and repaints the picture of a graph dataset's matrix, one coloured block of pixels per
 * cell. The graph record holds the state shared here: the image object with its geometry
 * attributes and "Slice" pixels, the frame surface and the queue of display updates. The image
 * object is made first, since the frame surface, the cell positions and the pixel buffer take
 * their geometry from its attributes. Drawing then sizes the buffer and paints it only when a
 * "nido_MapColors" entry is queued. In pixel coordinates p runs along matrix rows and q along
 * columns.
 */
#include "viewer/records/graph_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/records.h"
#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "runtime/sorted_search.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/graph_edge_indices.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_markup.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/markup_object_files.h"
#include "viewer/objects/dataset_label.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/graph_matrix_attributes.h"
#include "viewer/records/update_lists.h"

namespace {

// A non-null result also proves that dset and dset->Aux are non-null, which callers rely on when
// they read matrix_size and matrix_shape without another test.
PLIV_GRAPH_AUX *graph_record(PLIV_DSET *dset) {
  if (dset == nullptr || !PLIV_isGraphDset(dset) || dset->Aux == nullptr) return nullptr;
  return static_cast<PLIV_GRAPH_AUX *>(dset->Aux->Saux);
}

void set_ints(NI_group *ngr, const char *name, int a, int b, int c) {
  char buf[96];
  std::snprintf(buf, sizeof buf, " %d %d %d", a, b, c);
  NI_set_attribute(ngr, name, buf);
}

// Numbers are written with "%f", so six decimals survive. The largest float needs 39 digits before
// the point, which still fits buf.
void set_reals(NI_group *ngr, const char *name, const float *v, int n) {
  std::string s;
  char buf[64];
  for (int k = 0; k < n; ++k) {
    std::snprintf(buf, sizeof buf, " %f", static_cast<double>(v[k]));
    s += buf;
  }
  NI_set_attribute(ngr, name, s.c_str());
}

// A = the 3x4 matrix of the object; true when all 12 numbers are finite.
void apply(const double A[12], double p, double q, double k, float out[3]) {
  // Row r of A is multiplied by (p, q, k, 1), so A[3], A[7] and A[11] are the translation.
  for (int r = 0; r < 3; ++r)
    out[r] = static_cast<float>(A[4 * r] * p + A[4 * r + 1] * q + A[4 * r + 2] * k + A[4 * r + 3]);
}

// The byte of a colour component: 255 x v truncated, with values outside
// 0..1 (and NaN) held to the ends.
unsigned char colour_byte(float v) {
  // The negated test also catches NaN, for which every ordered comparison is false; converting NaN
  // to a byte would be undefined. In between, 0.5 gives 127.
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<unsigned char>(255 * v);
}

}  // namespace

// An image side takes cells x P + (cells + 1) x B pixels, because a border stands before each cell
// and after the last. With setting 3, ten cells take 10 x 10 + 11 x 1 = 111 pixels.
bool PLIV_BordFrac_to_GB(int BordFrac, int *P, int *B) {
  if (P == nullptr || B == nullptr) return false;
  switch (BordFrac) {
    case 2: *P = 5, *B = 1; break;
    case 3: *P = 10, *B = 1; break;
    case 4: *P = 20, *B = 1; break;
    case 5: *P = 40, *B = 1; break;
    default: *P = 1, *B = 0; break;
  }
  return true;
}

PLIV_NIDO *PLIV_GDSET_matrix_nido(PLIV_DSET *dset) {
  static const char FuncName[] = "PLIV_GDSET_matrix_nido";
  PLIV_GRAPH_AUX *G = graph_record(dset);
  if (G == nullptr) {
    std::fprintf(stderr, "Error %s: NULL or bad pointers.\n", FuncName);
    return nullptr;
  }
  // A kept object is returned as it is, even if the border setting has changed since. A new
  // setting takes effect only once the old object has been cleared.
  if (G->nido != nullptr) return G->nido;
  PLIV_OVERLAYS *cp = PLIV_ADO_CurColPlane(dset);
  if (cp == nullptr) {
    PLIV_S_Err("Could not find current col plane!");
    return nullptr;
  }
  // The sizes are held in 64 bits so that the products below cannot wrap before they are compared
  // with the limit.
  const int64_t M0 = dset->Aux->matrix_size[0], M1 = dset->Aux->matrix_size[1];
  int P = 1, B = 0;
  PLIV_BordFrac_to_GB(cp->GmatBord, &P, &B);
  // The image sides, checked before anything is made: a matrix too large
  // for any texture is refused rather than allocated.
  const int64_t Pi = M0 * P + (M0 + 1) * B, Pj = M1 * P + (M1 + 1) * B;
  // The limit applies to pixels, not cells. With setting 5, 399 cells give 399 x 41 + 1 = 16360
  // pixels and pass, while 400 give 16401 and are refused.
  if (M0 < 1 || M1 < 1 || Pi > PLIV_GMATRIX_MAX_SIDE || Pj > PLIV_GMATRIX_MAX_SIDE) {
    PLIV_S_Err("Matrix of %s is %lld x %lld cells, an image of %lld x %lld pixels; at most %d pixels a side.\n"
               "Choose a smaller border setting.",
               PLIV_dset_label_for_messages(dset), static_cast<long long>(M0), static_cast<long long>(M1), static_cast<long long>(Pi),
               static_cast<long long>(Pj), PLIV_GMATRIX_MAX_SIDE);
    return nullptr;
  }
  char label[63];
  std::snprintf(label, sizeof label, "Image_%s_GMATRIX", PLIV_dset_label_for_messages(dset));
  PLIV_NIDO *nido = PLIV_BlankNIDO(nullptr, label, nullptr, "mobile", nullptr);
  if (nido == nullptr) {
    PLIV_S_Err("Failed to allocate for GSaux->nido %s (%d)\n", label, dset->dnel ? dset->dnel->vec_len : -1);
    return nullptr;
  }
  NI_set_attribute(nido->ngr, "parent_dset_id", PLIV_sdset_id(dset));
  // The third numbers describe depth: one pixel per value and no border, so the image is one slice
  // thick.
  set_ints(nido->ngr, "PixPerVal", P, P, 1);
  set_ints(nido->ngr, "BorWid", B, B, 0);
  // The length of 2 is only a placeholder. PLIV_GDSET_MatrixImageBuffer resizes the byte column to
  // the full image before anything is painted.
  NI_element *slice = NI_new_data_element("Slice", 2);
  NI_set_attribute(slice, "k", "0");
  NI_add_column(slice, NI_BYTE, nullptr);
  set_ints(nido->ngr, "Nijk", static_cast<int>(M0), static_cast<int>(M1), 1);
  set_ints(nido->ngr, "PixCount", static_cast<int>(Pi), static_cast<int>(Pj), 1);
  const float r = 1.0f / static_cast<float>(std::max(Pi, Pj));
  // The longer image side spans 240 world units whatever its pixel count, so a change of border
  // setting alters the resolution but not that length.
  const float s = 240.0f * r;
  mat44 A{};
  // World x grows with q and world y falls as p grows, so row 0 lies at the top and column 0 at
  // the left. For an image of 100 x 50 pixels s is 2.4, and pixel (10, 20) lands at (48, -24, 0).
  A.m[0][1] = s;
  A.m[1][0] = -s;
  A.m[2][2] = s;
  A.m[3][3] = 1;
  // The twelve numbers are the first three rows of the 4x4 matrix, which lie one after another in
  // memory; the fixed last row is not stored.
  set_reals(nido->ngr, "ijk_to_dicom_real", &A.m[0][0], 12);
  const mat44 I = nifti_mat44_inverse(A);
  set_reals(nido->ngr, "dicom_real_to_ijk", &I.m[0][0], 12);
  NI_add_to_group(nido->ngr, slice);
  // The record gets the object only when its attributes and slice are complete, so the early
  // returns above leave G->nido null.
  G->nido = nido;
  return nido;
}

PLIV_SurfaceObject *PLIV_Surface_Of_NIDO_Matrix(PLIV_NIDO *nido) {
  static const char FuncName[] = "PLIV_Surface_Of_NIDO_Matrix";
  NI_element *slice = nido && nido->ngr ? PLIV_FindNgrNamedElement(nido->ngr, "Slice") : nullptr;
  if (slice == nullptr) {
    PLIV_S_Err("Could not find Slice");
    return nullptr;
  }
  int pc[2] = {0, 0}, unused[2] = {0, 0};
  const auto got = PLIV_GMatrix_ReadInts(nido->ngr, "PixCount", pc, 2, FuncName);
  if (got < 0) {
    PLIV_S_Err("No pixel dims!");
    return nullptr;
  }
  // These values are not used for the surface; this read and the next only make sure the
  // attributes are present, as PLIV_GDSET_edgeij_to_GMATRIX_XYZ needs them later.
  if (PLIV_GMatrix_ReadInts(nido->ngr, "PixPerVal", unused, 2, FuncName) < 0) {
    PLIV_S_Err("No PixPerVal!");
    return nullptr;
  }
  if (PLIV_GMatrix_ReadInts(nido->ngr, "BorWid", unused, 2, FuncName) < 0) {
    PLIV_S_Err("No BorWid!");
    return nullptr;
  }
  double A[12];
  if (!PLIV_GMatrix_ReadAffine(nido->ngr, "ijk_to_dicom_real", A)) {
    PLIV_S_Err("No ijk_to_dicom_real!");
    return nullptr;
  }
  int k = 0;
  if (const char *ks = NI_get_attribute(slice, "k"))
    k = std::atoi(ks);
  else
    PLIV_S_Warn("No k, setting to 0");
  const float Pi = static_cast<float>(pc[0]), Pj = static_cast<float>(pc[1]);
  // The band is about half the longer side wide, and at least one pixel. An image of 111 x 51
  // pixels gives max(1, 55, 25) = 55.
  const float m = std::max({1.0f, (Pi - 1) / 2, (Pj - 1) / 2});
  // Nodes 0 to 3 are the image corners. Whole numbers are pixel centres, hence the half-pixel
  // offsets that take in the outer pixels completely. Nodes 4 to 11 come in pairs, one pair pushed
  // outwards by m from each side: low p, high q, high p, low q.
  const float pq[12][2] = {{-0.5f, -0.5f},         {-0.5f, Pj - 0.5f},        {Pi - 0.5f, Pj - 0.5f},
                           {Pi - 0.5f, -0.5f},     {-0.5f - m, -0.5f},        {-0.5f - m, Pj - 0.5f},
                           {-0.5f, Pj - 0.5f + m}, {Pi - 0.5f, Pj - 0.5f + m}, {Pi - 0.5f + m, Pj - 0.5f},
                           {Pi - 0.5f + m, -0.5f}, {Pi - 0.5f, -0.5f - m},    {-0.5f, -0.5f - m}};
  // The first two triangles cover the image, and each later pair covers the band along one side,
  // in the order of the node pairs. The four squares diagonally off the corners stay uncovered.
  // Reordering pq means renumbering these.
  static const int tri[30] = {0, 1, 2, 0, 2, 3, 4, 5, 1, 4, 1, 0, 6, 7, 2, 6, 2, 1, 8, 9, 3, 8, 3, 2, 10, 11, 0, 10, 0, 3};
  auto *nodes = static_cast<float *>(std::malloc(36 * sizeof(float)));
  auto *faces = static_cast<int *>(std::malloc(30 * sizeof(int)));
  if (nodes == nullptr || faces == nullptr) {
    std::free(nodes);
    std::free(faces);
    PLIV_S_Err("Failed to allocate");
    return nullptr;
  }
  for (int n = 0; n < 12; ++n) apply(A, pq[n][0], pq[n][1], k, nodes + 3 * n);
  std::memcpy(faces, tri, sizeof tri);
  PLIV_NewSOOpt *opt = PLIV_NewNewSOOpt();
  // The call receives the addresses of both pointers, so the frees below act on whatever it leaves
  // in them; freeing a null pointer does nothing.
  PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, 12, &faces, 10, opt);
  PLIV_FreeNewSOOpt(opt);
  std::free(nodes);
  std::free(faces);
  return SO;
}

bool PLIV_GDSET_clear_matrix_nido(PLIV_DSET *dset, int flag) {
  static const char FuncName[] = "PLIV_GDSET_clear_matrix_nido";
  PLIV_GRAPH_AUX *G = graph_record(dset);
  if (G == nullptr) {
    std::fprintf(stderr, "Error %s: NULL or bad pointers.\n", FuncName);
    return false;
  }
  // PLIV_GDSET_refresh_matrix_nido depends on this leaving G->nido null, because
  // PLIV_GDSET_matrix_nido would otherwise hand back the old object instead of building one.
  PLIV_ReleaseGraphMatrix(G);
  if (flag && G->FrameSO != nullptr) {
    PLIV_Free_Surface_Object(G->FrameSO);
    G->FrameSO = nullptr;
  }
  return true;
}

// Clearing must come first: it makes the rebuild read the current border setting, and with flag
// set it frees the old frame surface before the pointer is overwritten. With flag zero the
// existing frame surface is kept.
bool PLIV_GDSET_refresh_matrix_nido(PLIV_DSET *dset, int flag) {
  static const char FuncName[] = "PLIV_GDSET_refresh_matrix_nido";
  if (!PLIV_GDSET_clear_matrix_nido(dset, flag)) {
    PLIV_S_Err("Unclear!");
    return false;
  }
  PLIV_NIDO *nido = PLIV_GDSET_matrix_nido(dset);
  if (nido == nullptr) {
    PLIV_S_Err("Failed to recreate matrix_nido");
    return false;
  }
  if (flag) graph_record(dset)->FrameSO = PLIV_Surface_Of_NIDO_Matrix(nido);
  return true;
}

// For a sparse shape with rows {2, 5, 9}, point 5 is row 1 and point 4 gives -1. Other shapes
// return the point unchecked, so callers that index with the result must test its range.
int PLIV_GMatrixIndex::row_of(int point) const {
  if (shape != MAT_SPARSE) return point;
  return rows ? PLIV_ibinFind(rows, n_rows, point) : -1;
}
int PLIV_GMatrixIndex::col_of(int point) const {
  if (shape != MAT_SPARSE) return point;
  return cols ? PLIV_ibinFind(cols, n_cols, point) : -1;
}
// The inverse of row_of: with rows {2, 5, 9}, row 2 gives point 9 and row 3 gives -1. Only the
// sparse case checks the range.
int PLIV_GMatrixIndex::point_of_row(int r) const {
  if (shape != MAT_SPARSE) return r;
  return rows && r >= 0 && r < n_rows ? rows[r] : -1;
}
int PLIV_GMatrixIndex::point_of_col(int c) const {
  if (shape != MAT_SPARSE) return c;
  return cols && c >= 0 && c < n_cols ? cols[c] : -1;
}

// The dataset must have its Aux record. Shapes other than sparse need no lists, so they succeed at
// once with the list pointers left as they were.
bool PLIV_GDSET_MatrixIndex(PLIV_DSET *dset, PLIV_GMatrixIndex *ix, const char *FuncName) {
  ix->shape = dset->Aux->matrix_shape;
  if (ix->shape != MAT_SPARSE) return true;
  if (dset->inel == nullptr) {
    PLIV_S_Err("Don't have inel, badly shaped dataset");
    return false;
  }
  NI_element *r = PLIV_GetUniqueIndicesAttr(dset, 1), *c = PLIV_GetUniqueIndicesAttr(dset, 2);
  ix->rows = PLIV_GetUniqueIndicesVec(dset, 1);
  ix->cols = PLIV_GetUniqueIndicesVec(dset, 2);
  if (ix->rows == nullptr || ix->cols == nullptr) {
    PLIV_S_Err("Failed to get unique indices");
    return false;
  }
  ix->n_rows = r->vec_len;
  ix->n_cols = c->vec_len;
  return true;
}

int PLIV_GDSET_edgeij_to_GMATRIX_XYZ(PLIV_DSET *dset, int i, int j, float *xyz, int full_cell) {
  static const char FuncName[] = "PLIV_GDSET_edgeij_to_GMATRIX_XYZ";
  if (i < 0 && j < 0) return -1;
  PLIV_GRAPH_AUX *G = graph_record(dset);
  // Nothing is created here: both the image object and the frame surface must already exist,
  // although the surface itself is not read.
  if (xyz == nullptr || G == nullptr || G->nido == nullptr || G->FrameSO == nullptr) return -1;
  NI_group *ngr = G->nido->ngr;
  double A[12];
  if (!PLIV_GMatrix_ReadAffine(ngr, "ijk_to_dicom_real", A)) {
    PLIV_S_Err("No ijk_to_dicom_real");
    return -1;
  }
  int ppv[3] = {0, 0, 0}, bw[3] = {0, 0, 0}, pc[3] = {0, 0, 0};
  if (PLIV_GMatrix_ReadInts(ngr, "PixPerVal", ppv, 3, FuncName) < 0) {
    PLIV_S_Err("No PixPerVal!");
    return -1;
  }
  if (PLIV_GMatrix_ReadInts(ngr, "BorWid", bw, 3, FuncName) < 0) {
    PLIV_S_Err("No BorWid!");
    return -1;
  }
  if (PLIV_GMatrix_ReadInts(ngr, "PixCount", pc, 3, FuncName) < 0) {
    PLIV_S_Err("No PixCount!");
    return -1;
  }
  const int shape = dset->Aux->matrix_shape;
  if (shape < MAT_FULL || shape > MAT_SPARSE) {
    PLIV_S_Err("Rats");
    return -1;
  }
  PLIV_GMatrixIndex ix;
  if (!PLIV_GDSET_MatrixIndex(dset, &ix, FuncName)) return -1;
  // The step from one cell to the next is the cell plus one border, 11 pixels for 10 + 1.
  const int sx = ppv[0] + bw[0], sy = ppv[1] + bw[1];
  auto put = [&](int n, float p, float q) { apply(A, p, q, 0, xyz + 3 * n); };
  if (i >= 0 && j >= 0) {
    const int r = ix.row_of(i), c = ix.col_of(j);
    // The centre is cut to a whole pixel: row 2 with a step of 11 gives 27.5, hence 27.
    const int ci = static_cast<int>((r + 0.5) * sx), cj = static_cast<int>((c + 0.5) * sy);
    put(0, static_cast<float>(ci), static_cast<float>(cj));
    if (!full_cell) return 1;
    // The corners lie half a step from the centre and so take in the border before the cell. For
    // row 2 above they run from 21.5 to 32.5, covering border pixel 22 and cell pixels 23 to 32.
    const float hx = sx / 2.0f, hy = sy / 2.0f;
    put(1, ci - hx, cj - hy);
    put(2, ci - hx, cj + hy);
    put(3, ci + hx, cj + hy);
    put(4, ci + hx, cj - hy);
    return 5;
  }
  const int n = i >= 0 ? i : j;
  // The same point is looked up both as a row and as a column, whichever argument it came in,
  // since it may occur in either position.
  const int W = ix.row_of(n), S = ix.col_of(n);
  xyz[0] = xyz[1] = xyz[2] = 0;
  // A point with only a row sits on the left edge at the height of that row. If it also has a
  // column, the next block replaces this with a place on the top edge above the column. Only A[1],
  // A[3], A[4] and A[7] are used, which relies on the axis layout set in PLIV_GDSET_matrix_nido.
  if (W >= 0) xyz[1] = static_cast<float>(A[4] * static_cast<float>((W + 0.5) * sx) + A[7]);
  if (S >= 0) {
    xyz[0] = static_cast<float>(A[1] * static_cast<float>((S + 0.5) * sy) + A[3]);
    xyz[1] = xyz[2] = 0;
  }
  if (!full_cell) return 1;
  // Slot 0 holds the point itself. Two bands of four corners fill slots 1 to 8, which is why xyz
  // needs room for 27 floats; a point found in only one direction gets one band and returns 5.
  int out = 1;
  auto band = [&](float p0, float p1, float q0, float q1) {
    put(out++, p0, q0);
    put(out++, p0, q1);
    put(out++, p1, q1);
    put(out++, p1, q0);
  };
  // Bands run from the middle of one border to the middle of the next. With a step of 11 and a
  // border of 1, row 2 spans p = 22 to 33, the centres of the border pixels on both sides.
  const float hb0 = bw[0] / 2.0f, hb1 = bw[1] / 2.0f;
  if (W >= 0)
    band(W * sx + hb0 - 0.5f, (W + 1) * sx + hb0 - 0.5f, hb1 - 0.5f, pc[1] - 0.5f - hb1);
  if (S >= 0)
    band(hb0 - 0.5f, pc[0] - 0.5f - hb0, S * sy + hb1 - 0.5f, (S + 1) * sy + hb1 - 0.5f);
  return out;
}

bool PLIV_GDSET_MatrixImageBuffer(PLIV_DSET *dset, PLIV_GMatrixGeometry *g, unsigned char **buf) {
  static const char FuncName[] = "PLIV_DrawGraphDO_GMATRIX";
  *buf = nullptr;
  PLIV_GRAPH_AUX *G = graph_record(dset);
  if (G == nullptr) {
    std::fprintf(stderr, "Error %s: NULL or bad pointers.\n", FuncName);
    return false;
  }
  PLIV_OVERLAYS *cp = PLIV_ADO_CurColPlane(dset);
  if (cp == nullptr) {
    PLIV_S_Err("Could not find current col plane!");
    return false;
  }
  if (G->nido == nullptr && PLIV_GDSET_matrix_nido(dset) == nullptr) {
    PLIV_S_Err("Failed to create nido");
    return false;
  }
  NI_group *ngr = G->nido->ngr;
  NI_element *slice = PLIV_FindNgrNamedElement(ngr, "Slice");
  if (slice == nullptr) {
    PLIV_S_Err("Could not find Slice");
    return false;
  }
  PLIV_GMatrix_ReadInts(ngr, "PixPerVal", g->ppv, 3, FuncName);
  PLIV_GMatrix_ReadInts(ngr, "BorWid", g->bw, 3, FuncName);
  g->M0 = static_cast<int>(dset->Aux->matrix_size[0]);
  g->M1 = static_cast<int>(dset->Aux->matrix_size[1]);
  // The sizes come from the object's attributes: check them against the
  // largest image accepted before anything is sized by them.
  const int64_t pi = int64_t(g->ppv[0]) * g->M0 + int64_t(g->bw[0]) * (g->M0 + 1);
  const int64_t pj = int64_t(g->ppv[1]) * g->M1 + int64_t(g->bw[1]) * (g->M1 + 1);
  // Both dimensions are limited before they are narrowed to int. At the limit, 16384 x 16384 x 4
  // is 2^30 bytes, which still fits the int used for nbytes.
  if (g->M0 < 0 || g->M1 < 0 || std::min({g->ppv[0], g->ppv[1], g->bw[0], g->bw[1]}) < 0 || pi < 1 || pj < 1 ||
      pi > PLIV_GMATRIX_MAX_SIDE || pj > PLIV_GMATRIX_MAX_SIDE) {
    PLIV_S_Err("Matrix image of %s would be %lld x %lld pixels; at most %d pixels a side.", PLIV_dset_label_for_messages(dset),
               static_cast<long long>(pi), static_cast<long long>(pj), PLIV_GMATRIX_MAX_SIDE);
    return false;
  }
  g->sx = g->ppv[0] + g->bw[0];
  g->sy = g->ppv[1] + g->bw[1];
  g->Pi = static_cast<int>(pi);
  g->Pj = static_cast<int>(pj);
  g->D = g->ppv[2] + 2 * g->bw[2];
  set_ints(ngr, "PixCount", g->Pi, g->Pj, g->D);
  const int nbytes = g->Pi * g->Pj * 4;
  // An unchanged size keeps the buffer and the pixels painted earlier, so a redraw without new
  // colours can reuse them. The test that follows catches a resize that did not succeed.
  if (slice->vec_len != nbytes) NI_alter_veclen(slice, nbytes);
  if (slice->vec_num < 1 || slice->vec == nullptr || slice->vec[0] == nullptr || slice->vec_len != nbytes) {
    PLIV_S_Err("No bb to be had");
    return false;
  }
  *buf = static_cast<unsigned char *>(slice->vec[0]);
  return true;
}

// Expects g and bb from PLIV_GDSET_MatrixImageBuffer for the same dataset, as pixel offsets are
// computed from g without checking them against the length of bb.
bool PLIV_GDSET_PaintMatrixImage(PLIV_DSET *dset, const PLIV_GMatrixGeometry *g, unsigned char *bb, int RemixID,
                                 const float *colv, size_t n_colv, bool *repainted) {
  static const char FuncName[] = "PLIV_DrawGraphDO_GMATRIX";
  *repainted = false;
  PLIV_GRAPH_AUX *G = graph_record(dset);
  PLIV_OVERLAYS *cp = G != nullptr ? PLIV_ADO_CurColPlane(dset) : nullptr;
  NI_element *slice = G != nullptr && G->nido != nullptr ? PLIV_FindNgrNamedElement(G->nido->ngr, "Slice") : nullptr;
  if (cp == nullptr || slice == nullptr || bb == nullptr) {
    std::fprintf(stderr, "Error %s: NULL or bad pointers.\n", FuncName);
    return false;
  }
  const int nbytes = g->Pi * g->Pj * 4;
  const char *rid = NI_get_attribute(slice, "RemixID");
  // A newly made slice has no RemixID, so its first painting is always requested here. Later ones
  // are requested when the colours were remixed; entries queued elsewhere are served by the loop
  // below as well.
  if (rid == nullptr || std::atoi(rid) != RemixID) {
    if (G->DisplayUpdates != nullptr) PLIV_DrawDO_UL_Add(G->DisplayUpdates, "nido_MapColors", 1);
    char t[32];
    std::snprintf(t, sizeof t, "%d", RemixID);
    NI_set_attribute(slice, "RemixID", t);
  }
  PLIV_GMatrixIndex ix;
  if (dset->Aux->matrix_shape < MAT_FULL || dset->Aux->matrix_shape > MAT_SPARSE) {
    PLIV_S_Err("Congrats");
  } else if (!PLIV_GDSET_MatrixIndex(dset, &ix, FuncName)) {
    return false;
  }
  if (G->DisplayUpdates == nullptr) return true;
  for (DListElmt *el = G->DisplayUpdates->head; el != nullptr;) {
    // The next link is read now because el is handed to PLIV_DrawDO_UL_EmptyList after painting
    // and may no longer be usable.
    DListElmt *next = el->next;
    if (el->data != nullptr && std::strcmp(static_cast<const char *>(el->data), "nido_MapColors") == 0) {
      std::memset(bb, 0, static_cast<size_t>(nbytes));
      // Returning here leaves the entry queued, so a later call with a colour list still repaints
      // even though the new RemixID is already stored.
      if (colv == nullptr) {
        PLIV_S_Err("No colv for %s?\n", PLIV_dset_label_for_messages(dset));
        return false;
      }
      auto grey = [&](int p, int q) {
        // Pixels are stored with q running fastest, Pj to a line, four bytes each. Cells that are
        // not painted keep the zeros from the memset and are fully transparent.
        unsigned char *px = bb + (static_cast<size_t>(p) * g->Pj + q) * 4;
        px[0] = px[1] = px[2] = 128;
        px[3] = 255;
      };
      // The loop includes M0 itself to draw the closing border. Three rows with a step of 11 put
      // lines at p = 0, 11, 22 and 33 in an image 34 pixels high.
      for (int k = 0; k <= g->M0; ++k)
        for (int p = k * g->sx; p < k * g->sx + g->bw[0]; ++p)
          for (int q = 0; q < g->Pj; ++q) grey(p, q);
      for (int k = 0; k <= g->M1; ++k)
        for (int q = k * g->sy; q < k * g->sy + g->bw[1]; ++q)
          for (int p = 0; p < g->Pi; ++p) grey(p, q);
      const int N = dset->dnel ? dset->dnel->vec_len : 0;
      if (cp->ShowMode > 0 && N > 0 && g->ppv[0] > 0 && g->ppv[1] > 0 && G->isColored != nullptr) {
        for (int e = 0; e < N; ++e) {
          int i1 = -1, i2 = -1, xi = -1;
          if (!PLIV_GDSET_EdgeRow_To_Nodes(dset, e, &i1, &i2, &xi)) {
            PLIV_S_Err("Failed for edge %d\n", e);
            continue;
          }
          // Colours and isColored are looked up by this index and not by the row number e, while
          // the cell comes from the edge's two points. Only the cell (first, second) is painted;
          // nothing is mirrored across the diagonal.
          const int x = PLIV_GDSET_EdgeRow_To_Index(dset, e);
          const int r = ix.row_of(i1), c = ix.col_of(i2);
          // Indices come from the dataset's file: keep them inside the
          // matrix and inside the colour vector.
          if (r < 0 || c < 0 || r >= g->M0 || c >= g->M1 || x < 0 || 4 * static_cast<size_t>(x) + 3 >= n_colv)
            continue;
          if (!G->isColored[x]) continue;
          unsigned char rgba[4];
          for (int b = 0; b < 4; ++b) rgba[b] = colour_byte(colv[4 * x + b]);
          // The block starts after the cell's leading border: with 10 + 1 pixels, row 2 fills p =
          // 23 to 32 and leaves the grey lines at 22 and 33 untouched.
          for (int p = r * g->sx + g->bw[0]; p < r * g->sx + g->bw[0] + g->ppv[0]; ++p)
            for (int q = c * g->sy + g->bw[1]; q < c * g->sy + g->bw[1] + g->ppv[1]; ++q)
              std::memcpy(bb + (static_cast<size_t>(p) * g->Pj + q) * 4, rgba, 4);
        }
      }
      *repainted = true;
      // The entry is taken off only after its painting is complete, so the next draw does not
      // repeat the work.
      PLIV_DrawDO_UL_EmptyList(G->DisplayUpdates, el);
    }
    el = next;
  }
  return true;
}

bool PLIV_GDSET_PrepareMatrixImage(PLIV_DSET *dset, int RemixID, const float *colv, size_t n_colv,
                                   PLIV_GMatrixGeometry *g, unsigned char **buf, bool *repainted) {
  *repainted = false;
  // Painting runs only if the buffer step succeeded, since it needs the g and *buf filled there;
  // *repainted is therefore cleared beforehand.
  return PLIV_GDSET_MatrixImageBuffer(dset, g, buf) &&
         PLIV_GDSET_PaintMatrixImage(dset, g, *buf, RemixID, colv, n_colv, repainted);
}
