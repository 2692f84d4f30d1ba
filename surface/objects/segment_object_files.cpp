/*
 * Turns numeric text tables into segment objects. The four readers open their tables through one
 * helper, which picks a Layout by column count; that layout then tells the shared fill steps where
 * colours, widths and stipple codes are. Geometry is filled by each reader itself, because free
 * ends, node pairs, vectors and directions are stored differently. The table and the half-built
 * object sit in smart pointers, so a null return releases both, and release() hands a finished
 * object to the caller. The surface variants wrap the two node-based readers and add an upper
 * bound on node indices.
 */
#include "surface/objects/segment_object_files.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "image/files/mri_read_1D.h"
#include "surface/log/report.h"

namespace {

struct ImageFree {
  void operator()(MRI_IMAGE *im) const { mri_free(im); }
};
using Table = std::unique_ptr<MRI_IMAGE, ImageFree>;

struct SegmentFree {
  void operator()(PLIV_SegmentDO *p) const { PLIV_free_SegmentDO(p); }
};
using SegmentPtr = std::unique_ptr<PLIV_SegmentDO, SegmentFree>;

// Positions (0-based) of the fields of one column layout; -1 when absent.
struct Layout {
  int ncols;
  const char *legend;
  int geo0;    // first geometry column: x0 / n0 / vx or n / ox or dx
  int origin;  // direction files: first origin column
  int dir;     // direction files: first direction column; vector files: first vector column
  int mag;     // direction files: length factor
  int node;    // vector files: node column
  int col;     // first of c0 c1 c2 c3
  int th;      // line width
  int stp;     // stipple code
};

// The result points into the table passed in; the tables used here are constants that last for the
// whole run, so readers may keep the pointer.
const Layout *find_layout(const Layout *table, size_t n, int ncols) {
  for (size_t k = 0; k < n; ++k)
    if (table[k].ncols == ncols) return &table[k];
  return nullptr;
}

// Whole-number truncation of a float code, or `other` when the value is not
// one of 0 .. top.
int small_code(float code, int top, int other) {
  // The open interval matches truncation toward zero: with top 5, -0.5 becomes 0 and 5.9 becomes
  // 5, while -1, 6 and NaN give `other`. The test must precede the cast, since converting a float
  // outside the range of int is undefined.
  if (!std::isfinite(code) || code <= -1.0f || code >= static_cast<float>(top + 1)) return other;
  return static_cast<int>(code);
}

// Steps shared by the four readers up to the allocation: the table, the
// layout, the notice.  Null after the report.
Table open_table(const char *FuncName, const char *s, const Layout *layouts, size_t nlayouts, const char *count_error,
                 const char *kind_label, const Layout **found) {
  Table im(PLIV_read_object_table(FuncName, s));
  if (!im) return nullptr;
  *found = find_layout(layouts, nlayouts, im->ny);
  if (!*found) {
    PLIV_SLP_Err("%s", count_error);
    return nullptr;
  }
  // Reaching this point means *found is set, so a reader that gets a table may dereference its
  // layout without a test.
  fprintf(stderr, "%s: %s file %s's format:\n%s\n", FuncName, kind_label, s, (*found)->legend);
  return im;
}

// colv and thickv from the layout's columns.
bool fill_colours_and_widths(const char *FuncName, PLIV_SegmentDO *SDO, MRI_IMAGE *im, const Layout &L) {
  const int N = im->nx;
  // A position of -1 leaves the array null. As the layout was chosen by column count, L.col + 3
  // stays inside the table: with 12 segment columns the colours are in 6 to 9, the width in 10 and
  // the stipple code in 11.
  if (L.col >= 0) {
    SDO->colv = static_cast<float *>(malloc(4 * static_cast<size_t>(N) * sizeof(float)));
    if (!SDO->colv) {
      PLIV_SL_Crit("Failed in to allocate for colv.");
      return false;
    }
    for (int i = 0; i < N; ++i)
      for (int k = 0; k < 4; ++k) SDO->colv[4 * i + k] = PLIV_object_table_value(im, i, L.col + k);
  }
  if (L.th >= 0) {
    SDO->thickv = static_cast<float *>(malloc(static_cast<size_t>(N) * sizeof(float)));
    if (!SDO->thickv) {
      PLIV_SL_Crit("Failed in to allocate for thickv.");
      return false;
    }
    for (int i = 0; i < N; ++i) SDO->thickv[i] = PLIV_object_table_value(im, i, L.th);
  }
  return true;
}

// A layout without a stipple column counts as success and leaves the object untouched; false means
// memory ran out, and the caller then drops the object.
bool fill_stipples(const char *FuncName, PLIV_SegmentDO *SDO, MRI_IMAGE *im, const Layout &L) {
  if (L.stp < 0) return true;
  const int N = im->nx;
  SDO->stipv = static_cast<unsigned short *>(malloc(static_cast<size_t>(N) * sizeof(unsigned short)));
  if (!SDO->stipv) {
    PLIV_SL_Crit("Failed in to allocate for stipv.");
    return false;
  }
  for (int i = 0; i < N; ++i) SDO->stipv[i] = PLIV_StippleFromCode(PLIV_object_table_value(im, i, L.stp));
  SDO->Stipple = 1;
  return true;
}

// The readers pass mode 0 for free end points, 1 for a node with a vector and 2 for a node pair.
// The table's row count becomes the segment count.
PLIV_SegmentDO *allocate(const char *FuncName, MRI_IMAGE *im, const char *s, int oriented, const char *parent, int mode,
                         int kind, int parent_kind) {
  PLIV_SegmentDO *SDO = PLIV_Alloc_SegmentDO(im->nx, s, oriented, parent, mode, kind, parent_kind, nullptr);
  if (!SDO) fprintf(stderr, "Error %s: Failed in PLIV_Allocate_SegmentDO.\n", FuncName);
  return SDO;
}

// Values follow the field order of Layout. The legend is what users see while the code reads by
// position, so the two must be changed together.
const Layout kSegLayouts[] = {
    {6, "x0 y0 z0 x1 y1 z1", 0, -1, -1, -1, -1, -1, -1, -1},
    {7, "x0 y0 z0 x1 y1 z1 th", 0, -1, -1, -1, -1, -1, 6, -1},
    {10, "x0 y0 z0 x1 y1 z1 c0 c1 c2 c3", 0, -1, -1, -1, -1, 6, -1, -1},
    {11, "x0 y0 z0 x1 y1 z1 c0 c1 c2 c3 th", 0, -1, -1, -1, -1, 6, 10, -1},
    {12, "x0 y0 z0 x1 y1 z1 c0 c1 c2 c3 th stp", 0, -1, -1, -1, -1, 6, 10, 11},
};
const Layout kNBSegLayouts[] = {
    {2, "n0 n1", 0, -1, -1, -1, -1, -1, -1, -1},
    {3, "n0 n1 th", 0, -1, -1, -1, -1, -1, 2, -1},
    {6, "n0 n1 c0 c1 c2 c3", 0, -1, -1, -1, -1, 2, -1, -1},
    {7, "n0 n1 c0 c1 c2 c3 th", 0, -1, -1, -1, -1, 2, 6, -1},
    {8, "n0 n1 c0 c1 c2 c3 th st", 0, -1, -1, -1, -1, 2, 6, 7},
};
// With 3 columns there is no node column and the vector starts at column 0; in the longer forms
// column 0 is the node and the vector starts at 1.
const Layout kVecLayouts[] = {
    {3, "vx vy vz", 0, -1, 0, -1, -1, -1, -1, -1},
    {4, "n vx vy vz", 0, -1, 1, -1, 0, -1, -1, -1},
    {5, "n vx vy vz th", 0, -1, 1, -1, 0, -1, 4, -1},
    {8, "n vx vy vz c0 c1 c2 c3", 0, -1, 1, -1, 0, 4, -1, -1},
    {9, "n vx vy vz c0 c1 c2 c3 th", 0, -1, 1, -1, 0, 4, 8, -1},
};
// Unlike in the segment tables, the width comes before the colours here: 9 columns have th at 4
// and colours from 5. A table of 10 columns matches no entry and is refused.
const Layout kDirLayouts[] = {
    {3, "dx dy dz", 0, -1, 0, -1, -1, -1, -1, -1},
    {4, "dx dy dz mag", 0, -1, 0, 3, -1, -1, -1, -1},
    {5, "dx dy dz mag th", 0, -1, 0, 3, -1, -1, 4, -1},
    {6, "ox oy oz dx dy dz", 0, 0, 3, -1, -1, -1, -1, -1},
    {7, "ox oy oz dx dy dz mag", 0, 0, 3, 6, -1, -1, -1, -1},
    {8, "ox oy oz dx dy dz mag th", 0, 0, 3, 6, -1, -1, 7, -1},
    {9, "dx dy dz mag th c0 c1 c2 c3", 0, -1, 0, 3, -1, 5, 4, -1},
    {11, "ox oy oz dx dy dz mag c0 c1 c2 c3", 0, 0, 3, 6, -1, 7, -1, -1},
    {12, "ox oy oz dx dy dz mag th c0 c1 c2 c3", 0, 0, 3, 6, -1, 8, 7, -1},
};

// Takes the length from the array's type, so adding a layout needs no count to be updated; a plain
// pointer would not compile.
template <size_t K>
constexpr size_t count_of(const Layout (&)[K]) {
  return K;
}

}  // namespace

unsigned short PLIV_StippleFromCode(float code) {
  static const unsigned short patterns[6] = {0xFFFF, 0x0101, 0xAAAA, 0x0C0F, 0x00FF, 0x1C47};
  // Code 2.7 selects 0xAAAA, and 6 or NaN falls back to index 1. The limit 5 must follow the size
  // of patterns, or the index could leave the array.
  const int k = small_code(code, 5, 1);
  return patterns[k];
}

int PLIV_QuadricStyleFromCode(float code) {
  switch (small_code(code, 2, 2)) {
    case 0: return PLIV_GLU_POINT;
    case 1: return PLIV_GLU_LINE;
    default: return PLIV_GLU_FILL;
  }
}

// An empty table is freed here, so the caller owns something only when the result is non-null, and
// may then count on at least one row and one column.
MRI_IMAGE *PLIV_read_object_table(const char *routine, const char *s) {
  const char *FuncName = routine;
  if (!s) {
    PLIV_SLP_Err("NULL s");
    return nullptr;
  }
  MRI_IMAGE *im = mri_read_1D(s);
  if (!im) {
    PLIV_SLP_Err("Failed to read 1D file");
    return nullptr;
  }
  if (im->nx <= 0 || im->ny <= 0) {
    PLIV_SLP_Err("Empty file");
    mri_free(im);
    return nullptr;
  }
  return im;
}

float PLIV_object_table_value(MRI_IMAGE *im, int i, int c) {
  // Values are stored column after column: in a table of 10 rows, row 2 of column 3 sits at 2 + 10
  // * 3 = 32. The caller must keep i and c inside the table; size_t keeps the product from
  // overflowing int.
  return mri_float_ptr(im)[static_cast<size_t>(i) + static_cast<size_t>(im->nx) * static_cast<size_t>(c)];
}

// A node index that is not finite or lies beyond int has no int value: refused, never converted.
bool PLIV_object_table_nodes_ok(const char *routine, MRI_IMAGE *im, int c, const char *s, int *nodes) {
  const char *FuncName = routine;
  for (int i = 0; i < im->nx; ++i) {
    const float v = PLIV_object_table_value(im, i, c);
    // INT_MAX becomes 2147483648 as a float, so the strict comparison admits values up to
    // 2147483520, which fit an int. A value of -0.5 passes and is stored as 0.
    if (!(std::isfinite(v) && v > -1.0f && v < static_cast<float>(INT_MAX))) {
      PLIV_SLP_Err("Bad node index %g in row %d, column %d of %s.", v, i + 1, c + 1, s);
      return false;
    }
    // Rows ahead of a bad one are already written by the time false is returned, so the contents
    // of nodes count only after true.
    if (nodes) nodes[i] = static_cast<int>(v);
  }
  return true;
}

PLIV_SegmentDO *PLIV_ReadSegDO(const char *s, int oriented, const char *parent_SO_id) {
  static const char FuncName[] = {"PLIV_ReadSegDO"};
  const Layout *L = nullptr;
  Table im = open_table(FuncName, s, kSegLayouts, count_of(kSegLayouts), "File must have\n6,7,10, 11, 12 columns.",
                        oriented ? "Oriented segment" : "Segment", &L);
  if (!im) return nullptr;
  SegmentPtr SDO(allocate(FuncName, im.get(), s, oriented, parent_SO_id, 0, oriented ? OLS_type : LS_type,
                          parent_SO_id ? SO_type : NOT_SET_type));
  if (!SDO) return nullptr;
  const int N = im->nx;
  // The start is in columns 0 to 2 and the end in 3 to 5 in every segment layout, so the layout
  // need not be consulted.
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < 3; ++k) {
      SDO->n0[3 * i + k] = PLIV_object_table_value(im.get(), i, k);
      SDO->n1[3 * i + k] = PLIV_object_table_value(im.get(), i, 3 + k);
    }
  if (!fill_colours_and_widths(FuncName, SDO.get(), im.get(), *L)) return nullptr;
  if (!fill_stipples(FuncName, SDO.get(), im.get(), *L)) return nullptr;
  // When all rows agree, one common pattern replaces the array. Three rows of code 2 give
  // StipPattern 0xAAAA and Stipple 1; three rows of code 0 give 0xFFFF, a solid line, hence
  // Stipple 0. A single row always collapses. Differing rows keep stipv and the Stipple of 1 set
  // by fill_stipples.
  if (SDO->stipv) {
    bool same = true;
    for (int i = 1; i < N && same; ++i) same = SDO->stipv[i] == SDO->stipv[0];
    if (same) {
      SDO->StipPattern = SDO->stipv[0];
      SDO->Stipple = SDO->StipPattern == 0xFFFF ? 0 : 1;
      free(SDO->stipv);
      SDO->stipv = nullptr;
    }
  }
  return SDO.release();
}

PLIV_SegmentDO *PLIV_ReadNBSegDO(const char *s, int oriented, const char *parent_SO_id) {
  static const char FuncName[] = {"PLIV_ReadNBSegDO"};
  if (!s) {
    PLIV_SLP_Err("NULL s");
    return nullptr;
  }
  if (!parent_SO_id) {
    PLIV_SLP_Err("NULL parent_SO_id");
    return nullptr;
  }
  const Layout *L = nullptr;
  Table im =
      open_table(FuncName, s, kNBSegLayouts, count_of(kNBSegLayouts), "File must have\n2, 3, 6, 7, or 8 columns.",
                 oriented ? "Oriented Node-Based segment" : "Node-Based Segment", &L);
  if (!im) return nullptr;
  // This pass only checks, so a bad index is refused before an object is allocated; the same calls
  // after the allocation store the two columns.
  if (!PLIV_object_table_nodes_ok(FuncName, im.get(), 0, s, nullptr) ||
      !PLIV_object_table_nodes_ok(FuncName, im.get(), 1, s, nullptr))
    return nullptr;
  SegmentPtr SDO(
      allocate(FuncName, im.get(), s, oriented, parent_SO_id, 2, oriented ? NBOLS_type : NBLS_type, SO_type));
  if (!SDO) return nullptr;
  if (!PLIV_object_table_nodes_ok(FuncName, im.get(), 0, s, SDO->NodeID) ||
      !PLIV_object_table_nodes_ok(FuncName, im.get(), 1, s, SDO->NodeID1))
    return nullptr;
  if (!fill_colours_and_widths(FuncName, SDO.get(), im.get(), *L)) return nullptr;
  if (!fill_stipples(FuncName, SDO.get(), im.get(), *L)) return nullptr;
  return SDO.release();
}

PLIV_SegmentDO *PLIV_ReadNBVecDO(const char *s, int oriented, const char *parent_SO_id) {
  static const char FuncName[] = {"PLIV_ReadNBVecDO"};
  if (!s) {
    PLIV_SLP_Err("NULL s");
    return nullptr;
  }
  if (!parent_SO_id) {
    PLIV_SLP_Err("NULL parent_SO_id");
    return nullptr;
  }
  const Layout *L = nullptr;
  Table im = open_table(FuncName, s, kVecLayouts, count_of(kVecLayouts), "File must have\n3,4,5,8 or 9 columns.",
                        oriented ? "Oriented Node-Based Vectors" : "Bottomless Node-Based Vector ", &L);
  if (!im) return nullptr;
  if (L->node >= 0 && !PLIV_object_table_nodes_ok(FuncName, im.get(), L->node, s, nullptr)) return nullptr;
  SegmentPtr SDO(allocate(FuncName, im.get(), s, oriented, parent_SO_id, 1, oriented ? ONBV_type : NBV_type, SO_type));
  if (!SDO) return nullptr;
  const int N = im->nx;
  if (L->node >= 0) {
    if (!PLIV_object_table_nodes_ok(FuncName, im.get(), L->node, s, SDO->NodeID)) return nullptr;
  } else {
    // The row number serves as the node: the third row starts at node 2.
    for (int i = 0; i < N; ++i) SDO->NodeID[i] = i;
  }
  // n1 takes the vector components as read, not an end point; no node position is looked up here.
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < 3; ++k) SDO->n1[3 * i + k] = PLIV_object_table_value(im.get(), i, L->dir + k);
  if (!fill_colours_and_widths(FuncName, SDO.get(), im.get(), *L)) return nullptr;
  return SDO.release();
}

PLIV_SegmentDO *PLIV_ReadDirDO(const char *s, int oriented, const char *parent_SO_id) {
  static const char FuncName[] = {"PLIV_ReadDirDO"};
  const Layout *L = nullptr;
  Table im = open_table(FuncName, s, kDirLayouts, count_of(kDirLayouts),
                        "File must have\n3, 4, 5, 6, 7, 8, 9, 11 or 12 columns.",
                        oriented ? "Oriented direction" : "Direction", &L);
  if (!im) return nullptr;
  SegmentPtr SDO(allocate(FuncName, im.get(), s, oriented, parent_SO_id, 0, oriented ? OLS_type : LS_type,
                          parent_SO_id ? SO_type : NOT_SET_type));
  if (!SDO) return nullptr;
  // Set ahead of the width handling, so 1.0 remains when the file has no th column or its rows
  // differ.
  SDO->LineWidth = 1.0f;
  const int N = im->nx;
  for (int i = 0; i < N; ++i) {
    // The 7-column row "1 2 3 0 0 1 5" gives n0 = 1 2 3 and n1 = 1 2 8. The 3-column row "0 0 2"
    // has factor 1 and runs from 0 0 0 to 0 0 2.
    const float mag = L->mag >= 0 ? PLIV_object_table_value(im.get(), i, L->mag) : 1.0f;
    for (int k = 0; k < 3; ++k) {
      const float o = L->origin >= 0 ? PLIV_object_table_value(im.get(), i, L->origin + k) : 0.0f;
      SDO->n0[3 * i + k] = o;
      SDO->n1[3 * i + k] = o + mag * PLIV_object_table_value(im.get(), i, L->dir + k);
    }
  }
  if (!fill_colours_and_widths(FuncName, SDO.get(), im.get(), *L)) return nullptr;
  // Colours from the file take precedence. Otherwise they come from the direction before scaling,
  // so direction 0 -1 0 with mag 5 still gives 0 1 0 and a fourth value of 1.
  if (!SDO->colv) {
    SDO->colv = static_cast<float *>(malloc(4 * static_cast<size_t>(N) * sizeof(float)));
    if (!SDO->colv) {
      PLIV_SL_Crit("Failed in to allocate for colv.");
      return nullptr;
    }
    for (int i = 0; i < N; ++i) {
      for (int k = 0; k < 3; ++k) SDO->colv[4 * i + k] = std::fabs(PLIV_object_table_value(im.get(), i, L->dir + k));
      SDO->colv[4 * i + 3] = 1.0f;
    }
  }
  // Equal widths collapse into LineWidth: two rows of 3 set it to 3 and drop thickv, while rows of
  // 3 and 4 keep the array.
  if (SDO->thickv) {
    bool same = true;
    for (int i = 1; i < N && same; ++i) same = SDO->thickv[i] == SDO->thickv[0];
    if (same) {
      SDO->LineWidth = SDO->thickv[0];
      free(SDO->thickv);
      SDO->thickv = nullptr;
    }
  }
  return SDO.release();
}

namespace {

// Takes ownership of SDO, which is either returned or freed. SO is read only when SDO is non-null,
// so a failed read passes straight through.
PLIV_SegmentDO *checked_on_surface(PLIV_SegmentDO *SDO, const PLIV_SurfaceObject *SO, const char *s) {
  if (SDO && !PLIV_SDO_nodes_in_range(SDO, SO->N_Node, s)) {
    PLIV_free_SegmentDO(SDO);
    return nullptr;
  }
  return SDO;
}

}  // namespace

// A null SO turns into a null parent identifier, which the reader refuses; checked_on_surface then
// receives a null SDO and does not touch SO.
PLIV_SegmentDO *PLIV_ReadNBSegDO_on_surface(const char *s, int oriented, const PLIV_SurfaceObject *SO) {
  return checked_on_surface(PLIV_ReadNBSegDO(s, oriented, SO ? SO->idcode_str : nullptr), SO, s);
}

// The range test also covers row-numbered vectors: a 3-column file with more rows than the surface
// has nodes is refused.
PLIV_SegmentDO *PLIV_ReadNBVecDO_on_surface(const char *s, int oriented, const PLIV_SurfaceObject *SO) {
  return checked_on_surface(PLIV_ReadNBVecDO(s, oriented, SO ? SO->idcode_str : nullptr), SO, s);
}
