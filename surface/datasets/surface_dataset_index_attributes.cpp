/*
 * Maintains the label, type and range attributes of index columns and, for graph datasets, of the
 * node list, and derives matrix facts from them. Each attribute is one string with a
 * semicolon-separated field per column, so an update copies the string, replaces one field and
 * writes it back. Range text made by the scanner is later parsed by the range query, which the
 * matrix setup uses for sparse graphs. The setup stores shape and size in Aux before it queries,
 * because the query reads them when a graph has no index columns.
 */
#include "surface/datasets/surface_dataset_index_attributes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "atlas/atlas_sort.h"
#include "markup/ni_rowtype.h"
#include "runtime/number_strings.h"
#include "runtime/sub_strings.h"
#include "runtime/text_tools.h"
#include "runtime/trace.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/value_types.h"
#include "surface/log/trace_stack.h"

namespace {

// A range field reads minimum, maximum, position of minimum, position of maximum. Positions of -1
// mean that no values were scanned. The second text repeats the field for a graph's three index
// columns.
const char kDefaultRange[] = "0 0 -1 -1";
const char kDefaultRange3[] = "0 0 -1 -1;0 0 -1 -1;0 0 -1 -1";

// Looks at the declared length, not the number of columns, so an index element with rows but no
// stored columns passes.
bool has_index_rows(const PLIV_DSET *dset) {
  return dset != nullptr && dset->inel != nullptr && dset->inel->vec_len > 0;
}

// Sets part p of the element's own attribute `attr`; warns on failure but
// writes back whatever the copy then holds.
void set_attr_part(NI_element *nel, const char *FuncName, const char *attr, int p, const char *text) {
  const char *cur = NI_get_attribute(nel, attr);
  char *copy = cur ? strdup(cur) : nullptr;
  if (!PLIV_Set_Sub_String(&copy, ";", p, text ? text : ""))
    PLIV_DSET_WARN("Failed to set substring for %s at %d\n", attr, p);
  // The attribute keeps its own copy of the text, so the working copy is freed here.
  NI_set_attribute(nel, attr, copy);
  std::free(copy);
}

// Gives the field a column type occupies in the attribute strings. Types 2 and 35 share field 0;
// -1 marks a type without a field, which set_range_part refuses.
int index_position(int ctp) {
  switch (ctp) {
    case 2:
    case 35: return 0;
    case 33: return 1;
    case 34: return 2;
    default: return -1;
  }
}

}  // namespace

// n counts values, while the positions written count array elements, stride included. Integers 5,
// 9, 9, 2 with n 2 and stride 3 are read at elements 0 and 3 and give "2 5 3 0".
bool PLIV_DsetValuesRangeText(const void *col, int tp, int n, int stride, char out[500]) {
  if (stride < 1) stride = 1;
  // This comes before the type switch, so an empty or null column gets the default text and
  // success whatever its type.
  if (n <= 0 || col == nullptr) {
    std::snprintf(out, 500, "%s", kDefaultRange);
    return true;
  }
  // as_int must agree with fmt: the %d formats need int arguments and the %f format needs doubles.
  auto scan = [&](auto value_at, const char *fmt, bool as_int) {
    float vmin = value_at(0), vmax = vmin;
    int lmin = 0, lmax = 0;
    for (long k = stride; k < long(n) * stride; k += stride) {
      const float v = value_at(k);
      // Strict comparisons keep the first position when a value repeats.
      if (v > vmax) {
        vmax = v;
        lmax = int(k);
      } else if (v < vmin) {
        vmin = v;
        lmin = int(k);
      }
    }
    if (as_int)
      std::snprintf(out, 500, fmt, int(vmin), int(vmax), lmin, lmax);
    else
      std::snprintf(out, 500, fmt, double(vmin), double(vmax), lmin, lmax);
  };
  switch (tp) {
    case NI_BYTE: {
      const auto *a = static_cast<const unsigned char *>(col);
      scan([a](long k) { return float(a[k]); }, "%d %d %d %d", true);
      return true;
    }
    case NI_INT: {
      const auto *a = static_cast<const int *>(col);
      scan([a](long k) { return float(a[k]); }, "%d %d %d %d", true);
      return true;
    }
    case NI_FLOAT: {
      const auto *a = static_cast<const float *>(col);
      scan([a](long k) { return a[k]; }, "%f %f %d %d", false);
      return true;
    }
    case NI_COMPLEX: {
      const auto *a = static_cast<const PLIV_complex_t *>(col);
      // Complex values are ranked by magnitude, so 3+4i counts as 5.
      scan([a](long k) { return std::sqrt(a[k].r * a[k].r + a[k].i * a[k].i); }, "%d %d %d %d", true);
      return true;
    }
    // A text column has no range; its empty field still counts as success.
    case NI_STRING: out[0] = '\0'; return true;
    // out is not written for other types, so it must not be read after false.
    default: return false;
  }
}

namespace {

// Writes the range of `col` into part p of the element's "COLMS_RANGE".
int set_range_part(NI_element *nel, const char *FuncName, int ctp, int p, const void *col, int n, int stride) {
  char text[500];
  const int tp = PLIV_ColType2TypeCast(ctp);
  if (stride < 1) stride = 1;
  if (!PLIV_DsetValuesRangeText(col, tp, n, stride, text)) {
    std::fprintf(stderr, "Error %s: Bad column type.\n", FuncName);
    return 0;
  }
  const char *cur = NI_get_attribute(nel, "COLMS_RANGE");
  char *copy = cur ? strdup(cur) : nullptr;
  // Unlike set_attr_part, a failure here leaves the element's attribute as it was.
  if (p < 0 || !PLIV_Set_Sub_String(&copy, ";", p, text)) {
    std::fprintf(stderr, "Error %s: Failed to set substring to %s\n", FuncName, text);
    std::free(copy);
    return 0;
  }
  NI_set_attribute(nel, "COLMS_RANGE", copy);
  std::free(copy);
  return 1;
}

// The reporting form of has_index_rows. It dumps the element and the call trace only when an index
// element exists but has no rows.
bool check_index_rows(PLIV_DSET *dset, const char *FuncName) {
  if (has_index_rows(dset)) return true;
  PLIV_DSET_ERR("Null input");
  if (dset != nullptr && dset->inel != nullptr) {
    PLIV_ShowNel(dset->inel);
    PLIV_DSET_NOTE("Bad dset->inel, dumping trace for debug:");
    PLIV_print_trace_stack();
  }
  return false;
}

}  // namespace

int PLIV_AddDsetNodeIndexColAttr(PLIV_DSET *dset, const char *label, int ctp) {
  ENTRY("PLIV_AddDsetNodeIndexColAttr");
  static const char FuncName[] = "PLIV_AddDsetNodeIndexColAttr";
  // Type 35 is refused here, although index_position gives it a field.
  if (ctp != 2 && ctp != 33 && ctp != 34) {
    PLIV_DSET_ERR("Don't call me like that");
    return 0;
  }
  if (!has_index_rows(dset)) return 0;
  const int p = index_position(ctp);
  set_attr_part(dset->inel, FuncName, "COLMS_LABS", p, label);
  set_attr_part(dset->inel, FuncName, "COLMS_TYPE", p, PLIV_Col_Type_Name(ctp));
  return 1;
}

int PLIV_AddGDsetNodeXYZColAttr(PLIV_DSET *dset, const char *label, int ctp) {
  ENTRY("PLIV_AddGDsetNodeXYZColAttr");
  static const char FuncName[] = "PLIV_AddGDsetNodeXYZColAttr";
  const int p = PLIV_NodeListColTypePosition(ctp);
  if (p < 0) {
    PLIV_DSET_ERR("Don't call me like that");
    return 0;
  }
  // The attributes go on the node list element, yet the dataset must also have index rows; lacking
  // them gives 0 without a message.
  if (!has_index_rows(dset)) return 0;
  if (!PLIV_isGraphDset(dset)) {
    PLIV_DSET_ERR("Null or bad input");
    return 0;
  }
  NI_element *nl = PLIV_FindGDsetNodeListElement(dset);
  if (nl == nullptr) {
    PLIV_DSET_ERR("No nodelist element");
    return 0;
  }
  set_attr_part(nl, FuncName, "COLMS_LABS", p, label);
  set_attr_part(nl, FuncName, "COLMS_TYPE", p, PLIV_Col_Type_Name(ctp));
  return 1;
}

int PLIV_AddGenDsetNodeIndexColAttr(PLIV_DSET *dset, int ctp, const void *col, int stride) {
  ENTRY("PLIV_AddGenDsetNodeIndexColAttr");
  static const char FuncName[] = "PLIV_AddGenDsetNodeIndexColAttr";
  if (!check_index_rows(dset, FuncName)) return 0;
  // A null column resets the whole attribute, not just the field of ctp, so earlier ranges of the
  // other columns are lost.
  if (col == nullptr) {
    if (PLIV_isCIFTIDset(dset)) {
      PLIV_DSET_ERR("This needs to be done per domain also, so we're not there yet. ");
      return 0;
    }
    NI_set_attribute(dset->inel, "COLMS_RANGE", PLIV_isGraphDset(dset) ? kDefaultRange3 : kDefaultRange);
    return 1;
  }
  // Rows filled in the data element set the count, held to the index length: 500 filled rows over
  // an index of 400 scan 400. A count of 0 yields the default range.
  int n = dset->dnel ? dset->dnel->vec_filled : dset->inel->vec_filled;
  if (n > dset->inel->vec_len || n < 0) n = dset->inel->vec_len;
  return set_range_part(dset->inel, FuncName, ctp, index_position(ctp), col, n, stride);
}

int PLIV_AddGenGDsetNodeXYZColAttr(PLIV_DSET *dset, int ctp, const void *col, int stride) {
  ENTRY("PLIV_AddGenGDsetNodeXYZColAttr");
  static const char FuncName[] = "PLIV_AddGenGDsetNodeXYZColAttr";
  if (!check_index_rows(dset, FuncName)) return 0;
  if (!PLIV_isGraphDset(dset)) {
    PLIV_DSET_ERR("Null or bad input");
    return 0;
  }
  if (dset->Aux->matrix_shape == 0) PLIV_GDSET_Set_Aux_matrix_shape(dset);
  NI_element *nl = PLIV_FindGDsetNodeListElement(dset);
  if (nl == nullptr) {
    PLIV_DSET_ERR("No nodelist element");
    return 0;
  }
  if (col == nullptr) {
    NI_set_attribute(nl, "COLMS_RANGE", kDefaultRange3);
    return 1;
  }
  // N_seg_nodes comes from the matrix setup, which therefore has to run before this line. A count
  // of 0 or less gives the default range.
  int64_t n = dset->Aux ? dset->Aux->N_seg_nodes : -1;
  if (n > nl->vec_len) n = nl->vec_len;
  return set_range_part(nl, FuncName, ctp, PLIV_NodeListColTypePosition(ctp), col, int(n), stride);
}

NI_element *PLIV_FindGDsetNodeListElement(const PLIV_DSET *dset) {
  ENTRY("PLIV_FindGDsetNodeListElement");
  static const char FuncName[] = "PLIV_FindGDsetNodeListElement";
  if (dset == nullptr || dset->ngr == nullptr) {
    PLIV_DSET_ERR("NUll input ");
    return nullptr;
  }
  const char *tp = NI_get_attribute(dset->ngr, "dset_type");
  // A group without a dset_type attribute is searched for plain "_node_coordinates".
  const std::string dt = std::string(tp ? tp : "") + "_node_coordinates";
  return PLIV_FindNgrDataElement(dset->ngr, "NODE_COORDS", dt.c_str());
}

int PLIV_GetDsetNodeIndexColRange(PLIV_DSET *dset, double range[2], int loc[2], int addmissing) {
  ENTRY("PLIV_GetDsetNodeIndexColRange");
  return PLIV_GetDsetNodeIndexColRange_eng(dset, range, loc, addmissing, 0);
}

// For a graph, selector picks the field: 0 for the edge index, 1 and 2 for the two end-point
// columns. Other datasets accept only 0. The outputs are reset first, so after a failure range is
// 0 0 and loc is -1 -1.
int PLIV_GetDsetNodeIndexColRange_eng(PLIV_DSET *dset, double range[2], int loc[2], int addmissing, int selector) {
  ENTRY("PLIV_GetDsetNodeIndexColRange_eng");
  static const char FuncName[] = "PLIV_GetDsetNodeIndexColRange_eng";
  range[0] = range[1] = 0.0;
  loc[0] = loc[1] = -1;
  if (dset == nullptr || dset->inel == nullptr) {
    PLIV_DSET_ERR("Null input");
    return 0;
  }
  if (PLIV_isCIFTIDset(dset)) {
    PLIV_DSET_ERR("Cannot answer this question without adding domain asan extra parameter");
    return 0;
  }
  const bool graph = PLIV_isGraphDset(dset);
  if (selector != 0) {
    if (!graph) {
      PLIV_DSET_ERR("Should not ask for %d unless with graph dset", selector);
      return 0;
    }
    if (selector > 2 || selector < 0) {
      PLIV_DSET_ERR("What is %d for?", selector);
      return 0;
    }
  }
  // With no stored index columns the indices of shapes 1 to 3 are implied, so value and position
  // coincide. With 16 data rows and 4 nodes, selector 0 gives 0 to 15 and selectors 1 and 2 give 0
  // to 3. Nothing is read from COLMS_RANGE.
  if (graph && dset->inel->vec_num == 0) {
    const int shape = dset->Aux ? dset->Aux->matrix_shape : 0;
    if (shape >= 1 && shape <= 3) {
      int64_t e;
      if (selector == 0)
        e = dset->dnel ? int64_t(dset->dnel->vec_len) - 1 : -2;
      else
        e = dset->Aux ? dset->Aux->matrix_size[0] - 1 : -2;
      loc[0] = 0;
      loc[1] = int(e);
      range[0] = 0;
      range[1] = double(e);
      return 1;
    }
    if (shape == 4)
      PLIV_DSET_ERR("Sparse matrix and no inel?");
    else
      PLIV_DSET_ERR("Should not happen here");
    return 0;
  }
  const char *rs = NI_get_attribute(dset->inel, "COLMS_RANGE");
  if (rs == nullptr) {
    if (!addmissing) {
      PLIV_DSET_ERR("No range field.");
      return 0;
    }
    NI_element *inel = dset->inel;
    // The end-point fields must be written before field 0. When the element does not hold three
    // columns these calls pass null and reset the whole attribute, which would wipe a field 0
    // written earlier.
    if (graph) {
      const bool three = inel->vec_num == 3;
      if (!PLIV_AddGenDsetNodeIndexColAttr(dset, 33, three ? inel->vec[1] : nullptr, 1))
        PLIV_DSET_ERR("Could not add range field for P1.");
      if (!PLIV_AddGenDsetNodeIndexColAttr(dset, 34, three ? inel->vec[2] : nullptr, 1))
        PLIV_DSET_ERR("Could not add range field for P2.");
    }
    if (!PLIV_AddGenDsetNodeIndexColAttr(dset, 2, inel->vec_num > 0 ? inel->vec[0] : nullptr, 1))
      PLIV_DSET_ERR("Could not add range field.");
    rs = NI_get_attribute(dset->inel, "COLMS_RANGE");
    if (rs == nullptr) {
      PLIV_DSET_ERR("No range field.");
      return 0;
    }
  }
  // Outside graphs the attribute is a single field and is used whole.
  char *part = graph ? PLIV_Get_Sub_String(rs, ";", selector) : strdup(rs);
  double nums[4] = {0, 0, 0, 0};
  const int got = part ? PLIV_StringToNum(part, nums, 4, 2) : 0;
  std::free(part);
  if (got != 4) {
    PLIV_DSET_ERR("Failed to read 4 nums from range.");
    return 0;
  }
  range[0] = nums[0];
  range[1] = nums[1];
  loc[0] = int(nums[2]);
  loc[1] = int(nums[3]);
  return 1;
}

int PLIV_GDSET_Set_Aux_matrix_shape(PLIV_DSET *dset) {
  ENTRY("PLIV_GDSET_Set_Aux_matrix_shape");
  static const char FuncName[] = "PLIV_GDSET_Set_Aux_matrix_shape";
  if (dset == nullptr || dset->dnel == nullptr) {
    PLIV_DSET_ERR("No data bro.");
    return 0;
  }
  if (dset->Aux == nullptr) {
    PLIV_DSET_ERR("I expect this to be allocated for already for a graph dset");
    return 0;
  }
  if (!PLIV_isGraphDset(dset)) {
    PLIV_DSET_ERR("I expect this function to be run on graph dsets only");
    return 0;
  }
  PLIV_DSET_AUX *aux = dset->Aux;
  aux->matrix_shape = PLIV_matrix_shape_name2code(NI_get_attribute(dset->dnel, "matrix_shape"));
  // Cleared first, so a size that cannot be read stays 0 and does not keep an old value.
  aux->matrix_size[0] = aux->matrix_size[1] = 0;
  const char *ms = NI_get_attribute(dset->dnel, "matrix_size");
  if (ms == nullptr) {
    PLIV_DSET_ERR("Missing essential attribute 'matrix_size'");
    return 0;
  }
  int nread = 0;
  int *sz = static_cast<int *>(PLIV_strtol_vec(ms, 2, &nread, PLIV_int, nullptr));
  if (nread < 2) PLIV_DSET_WARN("Fewer values in field\nProceeding...");
  for (int i = 0; i < nread && i < 2 && sz; ++i) aux->matrix_size[i] = sz[i];
  std::free(sz);
  // Held in 64 bits because the products below outgrow int: 50000 nodes squared make 2500000000.
  const int64_t s = aux->matrix_size[0];
  aux->matrix_2M = 2 * s;
  switch (aux->matrix_shape) {
    case 1:
    case 2:
    case 3:
      aux->matrix_max_index = aux->matrix_shape == 1   ? s * s - 1
                              : aux->matrix_shape == 2 ? s * (s - 1) / 2
                                                       : s * (s + 1) / 2;
      aux->range_edge_index[0] = 0;
      aux->range_edge_index[1] = aux->matrix_max_index;
      // For these shapes every node from 0 to s-1 is taken as an end point, so no column is
      // scanned.
      aux->range_node_index[0] = 0;
      aux->range_node_index[1] = s - 1;
      aux->N_seg_nodes = s;
      break;
    case 4: {
      NI_element *inel = dset->inel;
      if (inel == nullptr) {
        PLIV_DSET_ERR("Don't have inel, badly shaped dataset");
        return 0;
      }
      aux->matrix_max_index = inel->vec_len;
      double r[2];
      int loc[2];
      // The query is told not to add a missing range, so a sparse graph needs its COLMS_RANGE
      // written before this setup. On failure the ranges affected are marked -2 and the node
      // counts are left unset.
      if (!PLIV_GetDsetNodeIndexColRange_eng(dset, r, loc, 0, 0)) {
        aux->range_edge_index[0] = aux->range_edge_index[1] = -2;
        return 0;
      }
      aux->range_edge_index[0] = int64_t(r[0]);
      aux->range_edge_index[1] = int64_t(r[1]);
      double r1[2], r2[2];
      if (!PLIV_GetDsetNodeIndexColRange_eng(dset, r1, loc, 0, 1) ||
          !PLIV_GetDsetNodeIndexColRange_eng(dset, r2, loc, 0, 2)) {
        aux->range_node_index[0] = aux->range_node_index[1] = -2;
        return 0;
      }
      // The node range spans both end-point columns: 3 to 40 and 0 to 25 combine to 0 to 40.
      aux->range_node_index[0] = int64_t(r1[0] < r2[0] ? r1[0] : r2[0]);
      aux->range_node_index[1] = int64_t(r1[1] > r2[1] ? r1[1] : r2[1]);
      // Distinct end points over both end-point columns (0 when the index
      // element does not hold them).
      aux->N_seg_nodes = 0;
      if (inel->vec_num >= 3 && inel->vec_type[1] == NI_INT && inel->vec_type[2] == NI_INT && inel->vec_len > 0) {
        // The shorter of the two elements bounds the scan, so neither end-point column is read
        // past its rows.
        const int n = dset->dnel->vec_len < inel->vec_len ? dset->dnel->vec_len : inel->vec_len;
        int n1 = 0, n12 = 0;
        // Repeats are dropped in two passes. End points 1, 1, 2 and 2, 3, 3 first reduce to 1, 2;
        // joined with the second column they make 1, 2, 2, 3, 3, which holds 3 distinct nodes.
        int *u1 = UniqueInt(static_cast<int *>(inel->vec[1]), n, &n1, 0);
        std::vector<int> both(u1 ? u1 : static_cast<int *>(nullptr), u1 ? u1 + n1 : nullptr);
        std::free(u1);
        const int *p2 = static_cast<const int *>(inel->vec[2]);
        both.insert(both.end(), p2, p2 + n);
        int *u12 = both.empty() ? nullptr : UniqueInt(both.data(), int(both.size()), &n12, 0);
        std::free(u12);
        aux->N_seg_nodes = n12;
      }
      break;
    }
    // Any other shape code succeeds with only shape, size and matrix_2M set; index ranges and node
    // counts keep their former values.
    default: return 1;
  }
  int pts = -1;
  // The point column supplies the node count when there is one; otherwise N_seg_nodes stands in,
  // so it must be set by now.
  aux->N_all_nodes = PLIV_GDSET_GetPointIndexColumn(dset, &pts, nullptr) != nullptr ? pts : aux->N_seg_nodes;
  return 1;
}
