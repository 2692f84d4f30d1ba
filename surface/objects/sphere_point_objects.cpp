/*
 * Turns numeric text tables into sphere or point records, and makes and releases those records. A
 * reader opens the table, picks the layout by its number of columns, allocates a record with one
 * entry per row, fills in centres or node indices, and then adds the colours, radii and styles the
 * layout has. Optional arrays stay null when their columns are absent, and the record's defaults
 * then apply. While reading, the table and the record sit in owning pointers, so an early return
 * releases both; a finished record is handed to the caller.
 */
#include "surface/objects/sphere_point_objects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "runtime/ni_uniq.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/segment_object_files.h"

namespace {

// Lets the Table pointer release its image through mri_free on every way out of a reader.
struct ImageFree {
  void operator()(MRI_IMAGE *im) const { mri_free(im); }
};
using Table = std::unique_ptr<MRI_IMAGE, ImageFree>;

// Releases a half-filled record when a reader gives up; release() ends this ownership on success.
struct SphereFree {
  void operator()(PLIV_SphereDO *p) const { PLIV_free_SphereDO(p); }
};
using SpherePtr = std::unique_ptr<PLIV_SphereDO, SphereFree>;

char *copy_text(const char *s) {
  if (!s) return nullptr;
  const size_t n = strlen(s) + 1;
  char *c = static_cast<char *>(malloc(n));
  if (c) memcpy(c, s, n);
  return c;
}

// Columns (0-based) of one layout; -1 when absent.
struct Layout {
  // The number of columns alone selects a layout, so it must be unique within one table of
  // layouts.
  int ncols;
  const char *legend;
  // The four colour columns are adjacent, so only the first is kept: 3 means columns 3 to 6.
  int col;  // first of c0 c1 c2 c3
  int rad;  // radius or size
  int st;   // quadric style
};

const Layout kSphereLayouts[] = {
    {3, "ox oy oz", -1, -1, -1},
    {4, "ox oy oz rd", -1, 3, -1},
    {5, "ox oy oz rd st", -1, 3, 4},
    {7, "ox oy oz c0 c1 c2 c3", 3, -1, -1},
    {8, "ox oy oz c0 c1 c2 c3 rd", 3, 7, -1},
    {9, "ox oy oz c0 c1 c2 c3 rd st", 3, 7, 8},
};
const Layout kPointLayouts[] = {
    {3, "ox oy oz", -1, -1, -1},
    {4, "ox oy oz sz", -1, 3, -1},
    {7, "ox oy oz c0 c1 c2 c3", 3, -1, -1},
    {8, "ox oy oz c0 c1 c2 c3 sz", 3, 7, -1},
};
// Kept apart from the free layouts because the same count means different things: five columns are
// "n c0 c1 c2 c3" here but "ox oy oz rd st" for free spheres.
const Layout kNodeSphereLayouts[] = {
    {1, "n", -1, -1, -1},
    {2, "n rd", -1, 1, -1},
    {3, "n rd st", -1, 1, 2},
    {5, "n c0 c1 c2 c3", 1, -1, -1},
    {6, "n c0 c1 c2 c3 rd", 1, 5, -1},
    {7, "n c0 c1 c2 c3 rd st", 1, 5, 6},
};

template <size_t K>
const Layout *find_layout(const Layout (&table)[K], int ncols) {
  // Needs an exact match; six columns in a free sphere file find nothing. The result points into a
  // static table, so it stays valid after the call.
  for (const Layout &L : table)
    if (L.ncols == ncols) return &L;
  return nullptr;
}

// The table, its layout and the notice; null after the report.
template <size_t K>
Table open_table(const char *FuncName, const char *s, const Layout (&layouts)[K], const char *count_error,
                 const char *kind_label, const Layout **found) {
  // The image holds objects along nx and columns along ny. On a failed read *found is left
  // untouched.
  Table im(PLIV_read_object_table(FuncName, s));
  if (!im) return nullptr;
  *found = find_layout(layouts, im->ny);
  if (!*found) {
    PLIV_SLP_Err("%s", count_error);
    return nullptr;
  }
  fprintf(stderr, "%s: %s file %s's format:\n%s\n", FuncName, kind_label, s, (*found)->legend);
  return im;
}

// colv, radv and stv from the layout's columns.
bool fill_optional(const char *FuncName, PLIV_SphereDO *SDO, MRI_IMAGE *im, const Layout &L) {
  // On failure the arrays made so far stay in the record, and the caller's owning pointer frees
  // them with it.
  const int N = im->nx;
  const size_t n = static_cast<size_t>(N);
  if (L.col >= 0) {
    SDO->colv = static_cast<float *>(malloc(4 * n * sizeof(float)));
    if (!SDO->colv) {
      PLIV_SL_Crit("Failed in to allocate for colv.");
      return false;
    }
    // Row 2 of an eight-column sphere file fills colv[8] to colv[11] from columns 3 to 6.
    for (int i = 0; i < N; ++i)
      for (int k = 0; k < 4; ++k) SDO->colv[4 * i + k] = PLIV_object_table_value(im, i, L.col + k);
  }
  if (L.rad >= 0) {
    SDO->radv = static_cast<float *>(malloc(n * sizeof(float)));
    if (!SDO->radv) {
      PLIV_SL_Crit("Failed in to allocate for radv.");
      return false;
    }
    for (int i = 0; i < N; ++i) SDO->radv[i] = PLIV_object_table_value(im, i, L.rad);
  }
  if (L.st >= 0) {
    SDO->stv = static_cast<int *>(malloc(n * sizeof(int)));
    if (!SDO->stv) {
      PLIV_SL_Crit("Failed in to allocate for stv.");
      return false;
    }
    // The file's codes are converted here, so stv holds the same kind of values as DefaultStyle.
    for (int i = 0; i < N; ++i) SDO->stv[i] = PLIV_QuadricStyleFromCode(PLIV_object_table_value(im, i, L.st));
  }
  return true;
}

PLIV_SphereDO *free_read(const char *FuncName, MRI_IMAGE *im, const char *s, const Layout &L) {
  // The null parent makes the allocator provide cxyz rather than NodeID, which the loop below
  // writes to.
  SpherePtr SDO(PLIV_Alloc_SphereDO(im->nx, s, nullptr, SP_type));
  if (!SDO) {
    fprintf(stderr, "Error %s: Failed in PLIV_Allocate_SphereDO.\n", FuncName);
    return nullptr;
  }
  for (int i = 0; i < im->nx; ++i)
    for (int k = 0; k < 3; ++k) SDO->cxyz[3 * i + k] = PLIV_object_table_value(im, i, k);
  if (!fill_optional(FuncName, SDO.get(), im, L)) return nullptr;
  return SDO.release();
}

}  // namespace

PLIV_SphereDO *PLIV_Alloc_SphereDO(int N, const char *Label, const char *parent_idcode, int kind) {
  static const char FuncName[] = {"PLIV_Alloc_SphereDO"};
  auto *SDO = static_cast<PLIV_SphereDO *>(calloc(1, sizeof(PLIV_SphereDO)));
  if (!SDO) {
    fprintf(stderr, "PLIV_Alloc_SphereDO Error: Failed to allocate SDO\n");
    return nullptr;
  }
  SDO->do_type = kind;
  if (N > 0) {
    // The parent identifier alone decides between node indices and coordinates; kind is stored
    // without being compared with it.
    if (parent_idcode) {
      SDO->NodeBased = 1;
      SDO->Parent_idcode_str = copy_text(parent_idcode);
      SDO->NodeID = static_cast<int *>(calloc(static_cast<size_t>(N), sizeof(int)));
      if (!SDO->NodeID) {
        fprintf(stderr, "Error %s: Failed to allocate for SDO->NodeID\n", FuncName);
        PLIV_free_SphereDO(SDO);
        return nullptr;
      }
    } else {
      SDO->cxyz = static_cast<float *>(calloc(3 * static_cast<size_t>(N), sizeof(float)));
      if (!SDO->cxyz) {
        fprintf(stderr, "Error %s: Failed to allocate for SDO->cxyz\n", FuncName);
        PLIV_free_SphereDO(SDO);
        return nullptr;
      }
    }
    // Set only after the array exists, so a record with a positive N_n has NodeID or cxyz to
    // match.
    SDO->N_n = N;
  }
  // Uses the parent argument, not the stored field, so the parent enters the hashed text even when
  // N is 0 or less and the record keeps no parent.
  std::string idtext = Label ? Label : "NULL_";
  if (parent_idcode) {
    idtext += "_";
    idtext += parent_idcode;
  } else {
    idtext += "NULL";
  }
  SDO->idcode_str = UNIQ_hashcode(idtext.c_str());
  SDO->Label = copy_text(Label);
  // May be null, since no quadric is made until the hook is installed.
  SDO->quadric = PLIV_new_quadric();
  SDO->LineWidth = 4.0f;
  SDO->DefaultRad = 2.0f;
  for (float &c : SDO->DefaultCol) c = 1.0f;
  SDO->Slices = 10;
  SDO->Stacks = 10;
  SDO->DefaultStyle = PLIV_GLU_FILL;
  return SDO;
}

// Works on partly built records too: the allocator zero-fills the record, so arrays not yet made
// are null.
void PLIV_free_SphereDO(PLIV_SphereDO *SDO) {
  if (!SDO) return;
  free(SDO->Parent_idcode_str);
  free(SDO->NodeID);
  free(SDO->cxyz);
  free(SDO->idcode_str);
  free(SDO->Label);
  PLIV_delete_quadric(SDO->quadric);
  free(SDO->radv);
  free(SDO->colv);
  free(SDO->stv);
  free(SDO);
}

PLIV_SphereDO *PLIV_ReadSphDO(const char *s) {
  static const char FuncName[] = {"PLIV_ReadSphDO"};
  const Layout *L = nullptr;
  Table im = open_table(FuncName, s, kSphereLayouts, "File must have\n3,4,5,7,8 or 9 columns.", "Sphere", &L);
  if (!im) return nullptr;
  return free_read(FuncName, im.get(), s, *L);
}

// Reads like a free sphere file, then folds uniform colours and sizes into the defaults, so a null
// colv or radv means one value for the whole set.
PLIV_SphereDO *PLIV_ReadPntDO(const char *s) {
  static const char FuncName[] = {"PLIV_ReadPntDO"};
  const Layout *L = nullptr;
  Table im = open_table(FuncName, s, kPointLayouts, "File must have\n3,4,7 or 8  columns.", "Point", &L);
  if (!im) return nullptr;
  SpherePtr SDO(free_read(FuncName, im.get(), s, *L));
  if (!SDO) return nullptr;
  const int N = SDO->N_n;
  for (float &c : SDO->DefaultCol) c = 1.0f;
  if (SDO->colv) {
    bool same = true;
    // Compares each row exactly with row 0, without a tolerance, so a single point always counts
    // as uniform.
    for (int i = 1; i < N && same; ++i)
      for (int k = 0; k < 4; ++k) same = same && SDO->colv[4 * i + k] == SDO->colv[k];
    if (same) {
      memcpy(SDO->DefaultCol, SDO->colv, sizeof SDO->DefaultCol);
      free(SDO->colv);
      // Nulling matters twice: it makes DefaultCol apply, and it keeps PLIV_free_SphereDO from
      // freeing the array again.
      SDO->colv = nullptr;
    }
  }
  // Points start from size 1 instead of the allocator's 2. Sizes 3 3 3 then give DefaultRad 3 and
  // no radv, while 3 3 4 keep radv and leave DefaultRad at 1.
  SDO->DefaultRad = 1.0f;
  if (SDO->radv) {
    bool same = true;
    for (int i = 1; i < N && same; ++i) same = SDO->radv[i] == SDO->radv[0];
    if (same) {
      SDO->DefaultRad = SDO->radv[0];
      free(SDO->radv);
      SDO->radv = nullptr;
    }
  }
  return SDO.release();
}

PLIV_SphereDO *PLIV_ReadNBSphDO(const char *s, const char *parent_SO_id) {
  static const char FuncName[] = {"PLIV_ReadNBSphDO"};
  if (!s) {
    PLIV_SLP_Err("NULL s");
    return nullptr;
  }
  // Refused here because the allocator would otherwise make a free record with cxyz and leave
  // NodeID null.
  if (!parent_SO_id) {
    PLIV_SLP_Err("NULL parent_SO_id");
    return nullptr;
  }
  const Layout *L = nullptr;
  Table im = open_table(FuncName, s, kNodeSphereLayouts, "Node-Based Sphere File must have\n1,2,3,5,6 or 7 columns.",
                        "Node-Based Sphere", &L);
  if (!im) return nullptr;
  // The first pass has no destination and turns away a bad table before a record is made; the
  // second, below, passes NodeID to be filled.
  if (!PLIV_object_table_nodes_ok(FuncName, im.get(), 0, s, nullptr)) return nullptr;
  SpherePtr SDO(PLIV_Alloc_SphereDO(im->nx, s, parent_SO_id, NBSP_type));
  if (!SDO) {
    PLIV_S_Err("Failed in PLIV_Allocate_SphereDO.\n");
    return nullptr;
  }
  if (!PLIV_object_table_nodes_ok(FuncName, im.get(), 0, s, SDO->NodeID)) return nullptr;
  if (!fill_optional(FuncName, SDO.get(), im.get(), *L)) return nullptr;
  return SDO.release();
}

PLIV_SphereDO *PLIV_ReadNBSphDO_on_surface(const char *s, const PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_ReadNBSphDO_on_surface"};
  // A null surface becomes a null parent identifier, which PLIV_ReadNBSphDO refuses, so SO is
  // known to be non-null once a record comes back.
  PLIV_SphereDO *SDO = PLIV_ReadNBSphDO(s, SO ? SO->idcode_str : nullptr);
  if (!SDO) return nullptr;
  for (int i = 0; i < SDO->N_n; ++i) {
    // Only the upper limit is tested, as the reader has already refused negative indices. With 100
    // nodes, 99 passes and 100 discards the whole record.
    if (SDO->NodeID[i] >= SO->N_Node) {
      PLIV_SLP_Err("Node index %d of sphere %d in %s is outside the %d nodes of the surface", SDO->NodeID[i], i, s,
                   SO->N_Node);
      PLIV_free_SphereDO(SDO);
      return nullptr;
    }
  }
  return SDO;
}
