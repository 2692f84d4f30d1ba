/*
 * Turns surface datasets into graph datasets, whose rows are the cells of a matrix, and attaches
 * and reads the element that describes the matrix's points. PLIV_FloatVec_to_GDSET builds a plain
 * dataset and hands it to PLIV_Dset_to_GDSET, which settles a shape from the row count or the
 * point arrays, writes it as attributes and then has Aux set. PLIV_AddGDsetNodeListElement needs
 * such a graph and appends its columns in a fixed order: index, coordinates, label, group,
 * colours. The four getters share point_column and return pointers into that element, so their
 * results must not be freed.
 */
#include "surface/datasets/graph_datasets.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "runtime/ni_uniq.h"
#include "runtime/permutation_sorts.h"
#include "runtime/sorted_search.h"
#include "runtime/string_arrays.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_dataset_padded_copies.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_types.h"

namespace {

// The whole-number shape tests use exact integer roots: a root in double
// precision rounded to float would take s*s+1 cells for a square of side s
// from 4096 on (a triangle from side 4097 on) and record the wrong shape.
// Largest s with s * s <= n (n >= 0), exact for every 64-bit n we meet.
int64_t isqrt64(int64_t n) {
  if (n <= 0) return 0;
  // Builds the root from its highest bit down, keeping a bit while the square still fits. For n =
  // 36 the bits 4 and 2 stay (16, then 36) and bit 1 is dropped because 49 is too large, which
  // leaves 6.
  int64_t s = 0, bit = int64_t(1) << 31;
  while (bit > 0) {
    const int64_t t = s + bit;
    // 3037000499 is the largest integer whose square fits a signed 64-bit value; testing it first
    // keeps t * t from overflowing while the high bits are tried.
    if (t <= 3037000499LL && t * t <= n) s = t;
    bit >>= 1;
  }
  return s;
}

// Side of a full square of N cells, or -1.
int64_t square_side(int64_t N) {
  const int64_t s = isqrt64(N);
  return s * s == N ? s : -1;
}

// Side n with n (n - 1) / 2 == N (strict triangle; with diag, n (n + 1) / 2
// == N), or -1.
int64_t triangle_side(int64_t N, bool diag) {
  if (N < 0) return -1;
  // N is triangular exactly when 8 N + 1 is a perfect square. That number is odd, so its root is
  // odd too and the halving is exact. N = 10 gives 81 and root 9: side 5 without the diagonal, 4
  // with it. N = 0 gives 1 and 0.
  const int64_t r = isqrt64(8 * N + 1);
  if (r * r != 8 * N + 1) return -1;
  return diag ? (r - 1) / 2 : (r + 1) / 2;
}

const char *group_label(const PLIV_DSET *dset) {
  const char *s = dset && dset->ngr ? NI_get_attribute(dset->ngr, "label") : nullptr;
  return s ? s : "(null)";
}

// The shared work of the four point-column getters.
void *point_column(PLIV_DSET *dset, int *N_vals, NI_element **nelxyzr, const char *label, const char *FuncName,
                   const char *nullmsg, bool quiet_without_list) {
  // *N_vals doubles as the status: it starts at -2 and changes only once a label list has been
  // found, which lets PLIV_GDSET_Index_To_NodeIndex tell a missing column from a missing list.
  if (N_vals == nullptr) {
    PLIV_DSET_ERR("%s", nullmsg);
    return nullptr;
  }
  *N_vals = -2;
  if (nelxyzr) *nelxyzr = nullptr;
  NI_element *nl = PLIV_FindGDsetNodeListElement(dset);
  if (nl == nullptr) {
    if (dset != nullptr && dset->ngr != nullptr && !quiet_without_list)
      PLIV_DSET_ERR("Failed to find Dset %s's NodeListElement\n", group_label(dset));
    return nullptr;
  }
  if (nelxyzr) *nelxyzr = nl;
  const char *labs = NI_get_attribute(nl, "COLMS_LABS");
  if (labs == nullptr) {
    PLIV_DSET_ERR("What can I say?");
    return nullptr;
  }
  // Labels and vectors are matched by position, so a label found beyond the stored columns counts
  // as a missing column.
  const int i = PLIV_NI_find_in_cs_string(labs, ";", label);
  if (i < 0 || i >= nl->vec_num) {
    *N_vals = -1;
    return nullptr;
  }
  *N_vals = nl->vec_len;
  return nl->vec[i];
}

}  // namespace

// The literals must stay equal to the MAT_ values, since PLIV_Dset_to_GDSET compares the result
// with them. "lower" and "lower_diag" give -2 here; that function recognises them itself.
int PLIV_matrix_shape_name2code(const char *name) {
  if (name == nullptr) return -2;
  if (std::strcmp(name, "full") == 0) return 1;
  if (std::strcmp(name, "square") == 0) {
    std::fprintf(stderr, "square should be replaced by full\n");
    return 1;
  }
  if (std::strcmp(name, "tri") == 0) return 2;
  if (std::strcmp(name, "tri_diag") == 0) return 3;
  if (std::strcmp(name, "sparse") == 0) return 4;
  if (std::strcmp(name, "festus") == 0) return 0;
  if (std::strcmp(name, "NA") == 0) return -1;
  return -2;
}

const char *PLIV_matrix_shape_code2name(int code) {
  switch (code) {
    case MAT_NA: return "NA";
    case MAT_HEEHAW: return "festus";
    case MAT_FULL: return "full";
    case MAT_TRI: return "tri";
    case MAT_TRI_DIAG: return "tri_diag";
    case MAT_SPARSE: return "sparse";
    default: return "unknown";
  }
}

PLIV_DSET *PLIV_FloatVec_to_GDSET(float **vec, int vec_num, int vec_len, const char *mat_shape, char **labels,
                                  const int *ind, const int *i0, const int *i1) {
  static const char FuncName[] = "PLIV_FloatVec_to_GDSET";
  // A fresh id code: datasets made here must not collide in the dataset list.
  char idcode[64];
  UNIQ_idcode_fill(idcode);
  PLIV_DSET *dset = PLIV_CreateDsetPointer("PLIV_FloatVec_to_GDSET", PLIV_NODE_BUCKET, idcode, nullptr, vec_len);
  if (dset == nullptr) {
    PLIV_DSET_ERR("Failed to create dset");
    return nullptr;
  }
  for (int i = 0; i < vec_num; ++i) {
    char made[32];
    // %3d pads with blanks, so column 7 without a label is called "Mat  7".
    std::snprintf(made, sizeof made, "Mat%3d", i);
    const char *lab = labels && labels[i] ? labels[i] : made;
    if (vec == nullptr || vec[i] == nullptr || !PLIV_AddDsetNelCol(dset, lab, PLIV_NODE_FLOAT, vec[i], nullptr, 1)) {
      PLIV_DSET_ERR("Failed to add column %d %s\n", i, lab);
      PLIV_FreeDset(dset);
      return nullptr;
    }
  }
  if (!PLIV_Dset_to_GDSET(&dset, mat_shape, 0, ind, i0, i1)) {
    PLIV_DSET_ERR("Failed to graphize");
    PLIV_FreeDset(dset);
    return nullptr;
  }
  return dset;
}

bool PLIV_Dset_to_GDSET(PLIV_DSET **dsetp, const char *mat_shape, int stack, const int *ind, const int *i0,
                        const int *i1) {
  static const char FuncName[] = "PLIV_Dset_to_GDSET";
  if (dsetp == nullptr || *dsetp == nullptr || (*dsetp)->ngr == nullptr || (*dsetp)->dnel == nullptr) return false;
  PLIV_DSET *dset = *dsetp;
  if (!PLIV_isGraphDset(dset)) {
    // Stacking turns a table with as many columns as rows into one column that can pass as a full
    // matrix: 4 columns of 4 rows become 16 cells.
    if (stack && dset->dnel->vec_num == dset->dnel->vec_len) {
      PLIV_DSET *st = PLIV_VcatDset(dset, nullptr, nullptr, 0, 0);
      if (st == nullptr) {
        PLIV_DSET_ERR("Failed to stack the columns of the dataset");
        return false;
      }
      // The copy exists before the original is freed, so a failed stacking leaves the caller's
      // dataset intact. From here on only *dsetp is valid, even if a later step fails, and other
      // pointers to the old record are dead.
      PLIV_FreeDset(dset);
      *dsetp = dset = st;
    }
    const char *tname = PLIV_Dset_Type_Name(PLIV_GRAPH_BUCKET);
    NI_set_attribute(dset->ngr, "dset_type", tname);
    NI_set_attribute(dset->dnel, "data_type", (std::string(tname) + "_data").c_str());
    if (!PLIV_Reset_NodeIndex_Element(dset, nullptr)) {
      PLIV_DSET_ERR("Failed to reset the edge index element");
      return false;
    }
    const int64_t N = dset->dnel->vec_len;
    const int named = PLIV_matrix_shape_name2code(mat_shape);
    const bool lower = mat_shape && std::strcmp(mat_shape, "lower") == 0;
    const bool lower_diag = mat_shape && std::strcmp(mat_shape, "lower_diag") == 0;
    // Detection by row count applies only when both point arrays are absent. With just one of them
    // and no shape name that settles the matter, no branch fits and the call fails.
    const bool no_points = i0 == nullptr && i1 == nullptr;
    int shape = MAT_UNKNOWN;
    int64_t size[2] = {0, 0};
    if (named == MAT_FULL) {
      const int64_t s = N > 0 ? square_side(N) : -1;
      if (s < 0) {
        PLIV_DSET_ERR("Can't get full square matrix from %d values\n", int(N));
        return false;
      }
      shape = MAT_FULL;
      size[0] = size[1] = s;
    } else if (named == MAT_TRI || named == MAT_TRI_DIAG || lower || lower_diag) {
      // The named triangle is kept, not detected: detection never gives "tri_diag",
      // so a stored 4 x 4 "tri_diag" matrix (10 values) would come back as a 5 x 5 "tri".
      const bool diag = named == MAT_TRI_DIAG || lower_diag;
      // A side below 1 covers both a count that is not triangular (-1) and an empty diagonal
      // triangle (0). 6 rows give 4 points as "tri" but 3 as "tri_diag".
      const int64_t s = triangle_side(N, diag);
      if (s < 1) {
        PLIV_DSET_ERR("Can't get %s triangular matrix from %d values\n", diag ? "diagonal and lower" : "lower", int(N));
        return false;
      }
      shape = diag ? MAT_TRI_DIAG : MAT_TRI;
      size[0] = size[1] = s;
    } else if (named == MAT_SPARSE) {
      if (i0 == nullptr || i1 == nullptr) {
        PLIV_DSET_ERR("Must provide i0 and i1 for spare matrices");
        return false;
      }
      shape = MAT_SPARSE;
    } else if (no_points && triangle_side(N, false) >= 1) {
      // Triangles are tried before squares, which decides the counts that are both: 36 rows become
      // a "tri" over 9 points, not a 6 x 6 "full". A caller who wants the square must name it.
      shape = MAT_TRI;
      size[0] = size[1] = triangle_side(N, false);
    } else if (no_points && N > 0 && square_side(N) > 0) {
      shape = MAT_FULL;
      size[0] = size[1] = square_side(N);
    } else if (i0 != nullptr && i1 != nullptr) {
      shape = MAT_SPARSE;
    } else {
      PLIV_DSET_ERR("Don't know how to graphize this set");
      return false;
    }
    if (shape == MAT_SPARSE) {
      // Declared outside the null test because ind may point into it until the edge list has been
      // added.
      std::vector<int> made;
      if (ind == nullptr) {
        made.resize(size_t(N > 0 ? N : 0));
        for (size_t r = 0; r < made.size(); ++r) made[r] = int(r);
        ind = made.data();
      }
      if (!PLIV_AddDsetIndexCol(dset, ind, i0, i1)) {
        PLIV_DSET_ERR("Failed to add edge list");
        return false;
      }
      if (!PLIV_SetUniqueIndicesAttr(dset, 1)) {
        PLIV_DSET_ERR("Failed to set unique index attributes");
        return false;
      }
      NI_element *u1 = PLIV_GetUniqueIndicesAttr(dset, 1), *u2 = PLIV_GetUniqueIndicesAttr(dset, 2);
      if (u1 == nullptr || u2 == nullptr) {
        PLIV_DSET_ERR("Failed to get unique indices");
        return false;
      }
      // A sparse size does not follow from N: it is the lengths of the two unique-index lists, so
      // the two sides may differ.
      size[0] = u1->vec_len;
      size[1] = u2->vec_len;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, " %d %d", int(size[0]), int(size[1]));
    NI_set_attribute(dset->dnel, "matrix_size", buf);
    NI_set_attribute(dset->dnel, "matrix_shape", PLIV_matrix_shape_code2name(shape));
  }
  // Both paths meet here, the freshly shaped dataset and the one that already was a graph. The
  // edge mappings read the shape from Aux and not from the attributes, so they depend on this
  // step.
  if (!PLIV_GDSET_Set_Aux_matrix_shape(dset)) {
    PLIV_DSET_ERR("Failed to set matrix shape");
    return false;
  }
  return true;
}

NI_element *PLIV_AddGDsetNodeListElement(PLIV_DSET *dset, int *I, const float *X, const float *Y, const float *Z,
                                         char **names, const int *cgroups, const float *cols, int N_Alloc) {
  static const char FuncName[] = "PLIV_AddGDsetNodeListElement";
  if (dset == nullptr || dset->ngr == nullptr) {
    PLIV_DSET_ERR("NUll input ");
    return nullptr;
  }
  if (cgroups && cols == nullptr) {
    PLIV_DSET_ERR("If you specify node grouping, you must also send the colors");
    return nullptr;
  }
  if (!PLIV_isGraphDset(dset)) {
    PLIV_DSET_ERR("Non graph dset");
    return nullptr;
  }
  if (dset->Aux->matrix_shape == MAT_HEEHAW && !PLIV_GDSET_Set_Aux_matrix_shape(dset)) {
    PLIV_DSET_ERR("Failed to set matrix shape");
    return nullptr;
  }
  NI_element *nl = PLIV_FindGDsetNodeListElement(dset);
  if (nl == nullptr) {
    if (N_Alloc < 0) {
      PLIV_DSET_ERR("Bad row count %d", N_Alloc);
      return nullptr;
    }
    nl = NI_new_data_element("NODE_COORDS", N_Alloc);
    const char *tp = NI_get_attribute(dset->ngr, "dset_type");
    NI_set_attribute(nl, "data_type", (std::string(tp ? tp : "") + "_node_coordinates").c_str());
    NI_add_to_group(dset->ngr, nl);
  }
  // Columns are placed by position, so only an element without columns may be filled. A second
  // call on a filled list gets that list back unchanged, after the message.
  if (nl->vec_num != 0) {
    PLIV_DSET_ERR("Attempting to add I out of order");
    return nl;
  }
  const int R = nl->vec_len;
  // The caller's arrays are read for R entries, so an existing element with another row count is
  // refused before they could be read past their ends.
  if (R != N_Alloc) {
    PLIV_DSET_ERR("The node list has %d rows, not the %d given", R, N_Alloc);
    return nl;
  }

  // The caller's indices are sorted in place, ascending; every per-point
  // array follows the permutation the sort applied.
  std::vector<int> own;
  if (I == nullptr) {
    own.resize(size_t(R > 0 ? R : 0));
    for (int r = 0; r < R; ++r) own[size_t(r)] = r;
  }
  int *const idx = I ? I : own.data();
  int *perm = nullptr;
  // Only a real descent triggers the sort; equal neighbours do not. For an ascending list perm
  // stays null and the caller's arrays are used directly, without copies.
  for (int r = 1; r < R && I; ++r)
    if (I[r] < I[r - 1]) {
      perm = z_idqsort_asc(I, R);
      break;
    }
  // Output row r takes input row perm[r]. Sorting I = {7, 2, 5} gives perm = {1, 2, 0}, so the
  // first output row is the old second one. Width 3 moves a whole triplet per point.
  auto moved = [&](const float *v, int width) -> std::vector<float> {
    std::vector<float> out(size_t(R) * size_t(width));
    for (int r = 0; r < R; ++r)
      for (int k = 0; k < width; ++k) out[size_t(r) * width + k] = v[size_t(perm[r]) * width + k];
    return out;
  };
  std::vector<float> xs, ys, zs, cs;
  std::vector<int> gs;
  std::vector<char *> ns;
  if (perm) {
    // X without Y and Z holds triplets, so three values move per point. Each pointer is then
    // redirected to its sorted copy, whose vector lives until the function returns and so outlasts
    // the adds below.
    if (X) xs = moved(X, (Y == nullptr && Z == nullptr) ? 3 : 1), X = xs.data();
    if (Y) ys = moved(Y, 1), Y = ys.data();
    if (Z) zs = moved(Z, 1), Z = zs.data();
    if (cols && cgroups) cs = moved(cols, 3), cols = cs.data();
    if (cgroups) {
      gs.resize(size_t(R));
      for (int r = 0; r < R; ++r) gs[size_t(r)] = cgroups[perm[r]];
      cgroups = gs.data();
    }
    if (names) {
      ns.resize(size_t(R));
      for (int r = 0; r < R; ++r) ns[size_t(r)] = names[perm[r]];
      names = ns.data();
    }
  }
  std::free(perm);

  if (!PLIV_AddDsetNelCol(dset, "Gnode Index", PLIV_GNODE_INDEX, idx, nullptr, 1)) {
    PLIV_DSET_ERR("Failed to add column");
    return nl;
  }
  struct Coord {
    const char *label;
    int ctp;
    const float *v;
    int stride;
  } coords[3];
  // The triplets are split without copying: the three columns start at offsets 0, 1 and 2 and step
  // by 3, so the Y of point 2 is X[7].
  if (X && Y == nullptr && Z == nullptr) {
    coords[0] = {"Gnode X", PLIV_NODE_X, X, 3};
    coords[1] = {"Gnode Y", PLIV_NODE_Y, X + 1, 3};
    coords[2] = {"Gnode Z", PLIV_NODE_Z, X + 2, 3};
  } else {
    coords[0] = {"Gnode X", PLIV_NODE_X, X, 1};
    coords[1] = {"Gnode Y", PLIV_NODE_Y, Y, 1};
    coords[2] = {"Gnode Z", PLIV_NODE_Z, Z, 1};
  }
  static const char *const order_msg[3] = {"Attempting to add X out of order", "Attempting to add Y out of order",
                                           "Attempting to add Z out of order"};
  for (int k = 0; k < 3; ++k) {
    if (coords[k].v == nullptr) continue;
    // With the index in column 0, X, Y and Z belong in columns 1 to 3. Null arrays are skipped, so
    // Y without X finds one column where two are needed and stops here, while passing no
    // coordinates at all is accepted.
    if (nl->vec_num != k + 1) {
      PLIV_DSET_ERR("%s", order_msg[k]);
      return nl;
    }
    if (!PLIV_AddDsetNelCol(dset, coords[k].label, coords[k].ctp, coords[k].v, nullptr, coords[k].stride)) {
      PLIV_DSET_ERR("Failed to add column");
      return nl;
    }
  }

  std::vector<std::string> texts;
  std::vector<char *> made_names;
  // Default labels are made from the sorted idx, so label and index agree in every row. texts gets
  // its full size before pointers into it are taken, because a later resize could move the strings
  // and leave made_names dangling.
  if (names == nullptr) {
    const char *labs = NI_get_attribute(nl, "COLMS_LABS");
    if (labs && PLIV_NI_find_in_cs_string(labs, ";", "Gnode Index") >= 0) {
      texts.resize(size_t(R));
      made_names.resize(size_t(R));
      for (int r = 0; r < R; ++r) {
        texts[size_t(r)] = std::to_string(idx[r]);
        made_names[size_t(r)] = texts[size_t(r)].data();
      }
      names = made_names.data();
    }
  }
  if (!PLIV_AddDsetNelCol(dset, "Gnode Label", PLIV_NODE_SLABEL, names, nullptr, 1)) {
    PLIV_DSET_ERR("Failed to add names column");
    return nl;
  }
  // Colours are stored only along with groups; cols without cgroups is ignored.
  if (cgroups) {
    if (!PLIV_AddDsetNelCol(dset, "Gnode Group", PLIV_GNODE_IGROUP, cgroups, nullptr, 1) ||
        !PLIV_AddDsetNelCol(dset, "Gnode R", PLIV_NODE_R, cols, nullptr, 3) ||
        !PLIV_AddDsetNelCol(dset, "Gnode G", PLIV_NODE_G, cols + 1, nullptr, 3) ||
        !PLIV_AddDsetNelCol(dset, "Gnode B", PLIV_NODE_B, cols + 2, nullptr, 3)) {
      PLIV_DSET_ERR("Failed to add group column");
      return nl;
    }
  }
  return nl;
}

// This getter stays silent when a graph has no node list, whereas the other three report it.
int *PLIV_GDSET_GetPointIndexColumn(PLIV_DSET *dset, int *N_vals, NI_element **nelxyzr) {
  static const char FuncName[] = "PLIV_GDSET_GetPointIndexColumn";
  return static_cast<int *>(point_column(dset, N_vals, nelxyzr, "Gnode Index", FuncName,
                                         "You cheap date! I need N_vals to be not null", true));
}

char **PLIV_GDSET_GetPointNamesColumn(PLIV_DSET *dset, int *N_vals, NI_element **nelxyzr) {
  static const char FuncName[] = "PLIV_GDSET_GetPointNamesColumn";
  return static_cast<char **>(point_column(dset, N_vals, nelxyzr, "Gnode Label", FuncName,
                                           "You cheap skate! I need N_vals to be not null", false));
}

int *PLIV_GDSET_GetPointGroupColumn(PLIV_DSET *dset, int *N_vals, NI_element **nelxyzr) {
  static const char FuncName[] = "PLIV_GDSET_GetPointGroupColumn";
  return static_cast<int *>(point_column(dset, N_vals, nelxyzr, "Gnode Group", FuncName,
                                         "You cheap skate! I need N_vals to be not null", false));
}

// The column is cast to float without a look at its stored type, so label must name a float column
// such as "Gnode X" or "Gnode R", not "Gnode Index" or "Gnode Label".
float *PLIV_GDSET_GetPointColumn_f(PLIV_DSET *dset, int *N_vals, NI_element **nelxyzr, const char *label) {
  static const char FuncName[] = "PLIV_GDSET_GetPointColumn_f";
  return static_cast<float *>(point_column(dset, N_vals, nelxyzr, label ? label : "", FuncName,
                                           "You cheap skate! I need N_vals to be not null", false));
}
