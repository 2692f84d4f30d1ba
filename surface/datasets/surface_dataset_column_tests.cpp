// Column tests, conversions, lookups, fills and the NaN/infinity scan of
// surface datasets.
#include "surface/datasets/surface_dataset_column_tests.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "image/mri_image.h"
#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/trace.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_bare_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_dimensions.h"
#include "surface/datasets/surface_dataset_report.h"

namespace {

// Treats a null dataset or a missing data element as having no columns, so loops over the count
// need no further test.
int n_columns(const PLIV_DSET *dset) { return (dset && dset->dnel) ? dset->dnel->vec_num : 0; }

// Accepts the row types that the fill routines below will write; NI_SHORT is not among them,
// although PLIV_DsetCol2Float can read it.
bool fillable_datum(int tp) {
  switch (tp) {
    case NI_BYTE:
    case NI_INT:
    case NI_FLOAT:
    case NI_DOUBLE:
    case NI_COMPLEX:
    case NI_STRING: return true;
    default: return false;
  }
}

// "Yes" when the first n node indices (entries 0, stride, ...) ascend.
const char *sorted_answer(const void *vals, int n, int stride) {
  if (vals == nullptr) return "Unknown";
  const int *v = static_cast<const int *>(vals);
  if (stride < 1) stride = 1;
  // Compares neighbours only, and equal values pass: 1, 4, 4 is "Yes" and 1, 4, 3 is "No". Zero
  // rows or one row also give "Yes".
  for (int k = 0; k + 1 < n; ++k)
    if (v[size_t(k) * size_t(stride)] > v[size_t(k + 1) * size_t(stride)]) return "No";
  return "Yes";
}

// Shared part of the two conversions: a checked column and a zeroed array.
void *conversion_array(const char *FuncName, const PLIV_DSET *dset, int icol, int filled_only, size_t elsize, int &n) {
  if (dset == nullptr) return nullptr;
  const int nc = n_columns(dset);
  // A negative index is refused here and does not mean the last column. A column without storage
  // counts as a bad index too.
  if (icol < 0 || icol >= nc || dset->dnel->vec == nullptr || dset->dnel->vec[icol] == nullptr) {
    PLIV_DSET_ERR("Bad index");
    return nullptr;
  }
  n = filled_only ? dset->dnel->vec_filled : dset->dnel->vec_len;
  if (n < 0) n = 0;
  // Allocates at least one element, so a column of zero rows still returns an array and null is
  // left to mean failure. The caller releases it with free().
  void *v = std::calloc(size_t(n > 0 ? n : 1), elsize);
  if (v == nullptr) PLIV_DSET_CRIT("Failed to allocate for V.");
  return v;
}

}  // namespace

int PLIV_is_AllNumeric_dset(const PLIV_DSET *dset) {
  ENTRY("PLIV_is_AllNumeric_dset");
  if (dset == nullptr) return 0;
  // A dataset without columns never enters the loop and so counts as numeric.
  for (int i = 0; i < n_columns(dset); ++i) {
    const int tp = PLIV_ColType2TypeCast(PLIV_TypeOfDsetColNumb(dset, i));
    // Relies on the numeric row type codes lying together from NI_BYTE to NI_DOUBLE; one column
    // outside that range settles the answer.
    if (tp < NI_BYTE || tp > NI_DOUBLE) return 0;
  }
  return 1;
}

int PLIV_is_AllConsistentColType_dset(const PLIV_DSET *dset, int ctp) {
  ENTRY("PLIV_is_AllConsistentColType_dset");
  if (dset == nullptr) return 0;
  const int nc = n_columns(dset);
  // With no columns there is nothing to contradict `ctp`, so the answer is yes even when a type
  // was asked for.
  if (nc == 0) return 1;
  const int first = PLIV_TypeOfDsetColNumb(dset, 0);
  // A negative `ctp` asks only whether the columns agree with each other; otherwise they must also
  // be of that type.
  if (ctp >= 0 && first != ctp) return 0;
  for (int i = 1; i < nc; ++i) {
    const int t = PLIV_TypeOfDsetColNumb(dset, i);
    if ((ctp >= 0 && t != ctp) || t != first) return 0;
  }
  return 1;
}

int *PLIV_DsetCol2Int(const PLIV_DSET *dset, int icol, int filled_only) {
  ENTRY("PLIV_DsetCol2Int");
  static const char FuncName[] = "PLIV_DsetCol2Int";
  int n = 0;
  int *v = static_cast<int *>(conversion_array(FuncName, dset, icol, filled_only, sizeof(int), n));
  if (v == nullptr) return nullptr;
  const void *col = dset->dnel->vec[icol];
  switch (PLIV_ColType2TypeCast(PLIV_TypeOfDsetColNumb(dset, icol))) {
    case NI_INT: std::memcpy(v, col, sizeof(int) * size_t(n)); break;
    case NI_FLOAT: {
      const float *f = static_cast<const float *>(col);
      // The cast drops the fraction towards zero, so 2.9 becomes 2 and -2.9 becomes -2.
      for (int i = 0; i < n; ++i) v[i] = int(f[i]);
      break;
    }
    // Types other than int and float are refused, and the array allocated above has to be freed
    // before returning null.
    default:
      PLIV_DSET_ERR("This type is not supported.\n");
      std::free(v);
      return nullptr;
  }
  return v;
}

float *PLIV_DsetCol2Float(const PLIV_DSET *dset, int icol, int filled_only) {
  ENTRY("PLIV_DsetCol2Float");
  static const char FuncName[] = "PLIV_DsetCol2Float";
  int n = 0;
  float *v = static_cast<float *>(conversion_array(FuncName, dset, icol, filled_only, sizeof(float), n));
  if (v == nullptr) return nullptr;
  float fac = PLIV_GetBrickFactor(dset, icol);
  // A factor of 0 stands for no scaling; used as it is, it would turn each byte and short value
  // into 0.
  if (fac == 0.0f) fac = 1.0f;
  const void *col = dset->dnel->vec[icol];
  switch (PLIV_ColType2TypeCast(PLIV_TypeOfDsetColNumb(dset, icol))) {
    case NI_BYTE:
      // The factor applies to byte and short columns only: a byte of 200 with factor 0.5 gives
      // 100, while the other types are converted without it.
      for (int i = 0; i < n; ++i) v[i] = float(static_cast<const unsigned char *>(col)[i]) * fac;
      break;
    case NI_SHORT:
      for (int i = 0; i < n; ++i) v[i] = float(static_cast<const short *>(col)[i]) * fac;
      break;
    case NI_INT:
      // A float holds whole numbers exactly only up to 2^24, so larger values may be rounded.
      for (int i = 0; i < n; ++i) v[i] = float(static_cast<const int *>(col)[i]);
      break;
    case NI_DOUBLE:
      for (int i = 0; i < n; ++i) v[i] = float(static_cast<const double *>(col)[i]);
      break;
    case NI_FLOAT: std::memcpy(v, col, sizeof(float) * size_t(n)); break;
    case NI_COMPLEX:
      // A complex value is reduced to its magnitude, so 3 + 4i becomes 5 and the phase is lost.
      for (int i = 0; i < n; ++i) v[i] = complex_abs(static_cast<const complex *>(col)[i]);
      break;
    default:
      PLIV_DSET_ERR("This type is not supported.\n");
      std::free(v);
      return nullptr;
  }
  return v;
}

namespace {

// Steps shared by the two lookups, with the column type read by `type_of`.
template <class TypeOf>
int *matching_columns(int nc, int ctp, int *N, TypeOf type_of) {
  // Stays -1 only if the allocation fails, which lets a caller tell that from a count of 0; both
  // return null.
  if (N) *N = -1;
  int *out = static_cast<int *>(std::malloc(sizeof(int) * size_t(nc > 0 ? nc : 1)));
  if (out == nullptr) return nullptr;
  int count = 0;
  for (int i = 0; i < nc; ++i)
    if (type_of(i) == ctp) out[count++] = i;
  if (N) *N = count;
  // An empty result is returned as null, so a caller has an array to free only when something
  // matched.
  if (count == 0) {
    std::free(out);
    return nullptr;
  }
  return out;
}

}  // namespace

int *PLIV_GetDsetColIndex(const PLIV_DSET *dset, int ctp, int *N) {
  ENTRY("PLIV_GetDsetColIndex");
  static const char FuncName[] = "PLIV_GetDsetColIndex";
  // Index columns live in the separate element `inel`, not among the data columns searched here.
  // This return and the next leave *N unset.
  if (PLIV_IsIndexColType(ctp)) {
    PLIV_DSET_ERR("Function cannot be called for column type PLIV_NODE_INDEX");
    return nullptr;
  }
  if (dset == nullptr || dset->dnel == nullptr) {
    PLIV_DSET_ERR("NULL input");
    return nullptr;
  }
  return matching_columns(dset->dnel->vec_num, ctp, N, [&](int i) { return PLIV_TypeOfDsetColNumb(dset, i); });
}

int *PLIV_GetColIndex(NI_element *nel, int ctp, int *N) {
  ENTRY("PLIV_GetColIndex");
  static const char FuncName[] = "PLIV_GetColIndex";
  // Given on each call, because the quiet switch is not consulted here.
  PLIV_DSET_WARN("Obsolete, use new version.");
  if (nel == nullptr) {
    PLIV_DSET_ERR("NULL nel");
    return nullptr;
  }
  return matching_columns(nel->vec_num, ctp, N, [&](int i) { return PLIV_TypeOfColNumb(nel, i); });
}

int PLIV_FillDsetNelCol(PLIV_DSET *dset, const char *label, int ctp, const void *vals, const float *col_attr,
                        int stride) {
  ENTRY("PLIV_FillDsetNelCol");
  static const char FuncName[] = "PLIV_FillDsetNelCol";
  // Must come before the column search, which refuses index types.
  if (PLIV_IsIndexColType(ctp)) return PLIV_FillDsetNelNodeIndexCol(dset, label, ctp, vals, col_attr, stride);
  int n = 0;
  int *cols = PLIV_GetDsetColIndex(dset, ctp, &n);
  // The type has to identify the column by itself, so no match and several matches both end here
  // with -1, while a bad type gives 0. Freeing a null array is harmless.
  if (cols == nullptr || n != 1) {
    PLIV_DSET_ERR("Found more than one column.\n");
    std::free(cols);
    return -1;
  }
  const int icol = cols[0];
  std::free(cols);
  const int tp = PLIV_ColType2TypeCast(ctp);
  if (!fillable_datum(tp)) {
    std::fprintf(stderr, "Error %s: Bad column type.\n", FuncName);
    return 0;
  }
  NI_fill_column_stride(dset->dnel, tp, vals, icol, stride);
  // The range is taken from the stored column, which is packed, hence stride 1 whatever stride the
  // caller's values had.
  PLIV_AddGenDsetColAttr(dset, ctp, dset->dnel->vec[icol], 1, icol, 0);
  PLIV_AddDsetColAttr(dset, label, ctp, col_attr, icol, 0);
  return 1;
}

int PLIV_FillDsetNelNodeIndexCol(PLIV_DSET *dset, const char *label, int ctp, const void *vals, const float *col_attr,
                                 int stride) {
  ENTRY("PLIV_FillDsetNelNodeIndexCol");
  static const char FuncName[] = "PLIV_FillDsetNelNodeIndexCol";
  if (dset == nullptr || dset->inel == nullptr) {
    PLIV_DSET_ERR("NULL input");
    return 0;
  }
  if (!PLIV_IsIndexColType(ctp)) {
    PLIV_DSET_ERR("Not for you!");
    return 0;
  }
  const int tp = PLIV_ColType2TypeCast(ctp);
  if (!fillable_datum(tp)) {
    std::fprintf(stderr, "Error %s: Bad column type.\n", FuncName);
    return 0;
  }
  // Each index type has its own column: filling an end point never touches
  // the node or edge indices.
  const int icol = ctp == PLIV_NODE_INDEX ? 0 : (ctp == PLIV_EDGE_P1_INDEX ? 1 : 2);
  NI_element *inel = dset->inel;
  // A node-only `inel` has just column 0, so filling an edge end point needs the extra columns to
  // exist already.
  if (icol >= inel->vec_num || inel->vec == nullptr || inel->vec[icol] == nullptr) {
    PLIV_DSET_ERR("No index column for type %d", ctp);
    return 0;
  }
  NI_fill_column_stride(inel, tp, vals, icol, stride);
  // Order, range and label are recorded for node indices only; filling an edge index column
  // changes its values and nothing else.
  if (ctp == PLIV_NODE_INDEX) {
    // Without values the order cannot be judged, and the range and label are left as they were.
    if (vals == nullptr) {
      NI_set_attribute(inel, "sorted_node_def", "Unknown");
    } else {
      const int F = dset->dnel ? dset->dnel->vec_filled : 0;
      // The order is read from the caller's values with the caller's stride, while the range call
      // below reads the stored column with stride 1.
      NI_set_attribute(inel, "sorted_node_def", sorted_answer(vals, F, stride));
      PLIV_AddGenDsetColAttr(dset, ctp, inel->vec[0], 1, -1, 0);
      PLIV_AddDsetColAttr(dset, label, ctp, col_attr, -1, 0);
    }
  }
  return 1;
}

int PLIV_FillNelCol(NI_element *nel, const char *label, int ctp, const void *vals, const float *ignored, int stride) {
  ENTRY("PLIV_FillNelCol");
  static const char FuncName[] = "PLIV_FillNelCol";
  (void)ignored;
  if (!PLIV_dset_quiet()) PLIV_DSET_WARN("Obsolete, use new version.");
  int n = 0;
  // This lookup also rejects a null element by returning null, so `nel` can be used freely after
  // the check below.
  int *cols = PLIV_GetColIndex(nel, ctp, &n);
  if (cols == nullptr || n != 1) {
    PLIV_DSET_ERR("Found more than one column.\n");
    std::free(cols);
    return -1;
  }
  const int icol = cols[0];
  std::free(cols);
  const int tp = PLIV_ColType2TypeCast(ctp);
  if (!fillable_datum(tp)) {
    std::fprintf(stderr, "Error %s: Bad column type.\n", FuncName);
    return 0;
  }
  NI_fill_column_stride(nel, tp, vals, icol, stride);
  // Only the filled rows are judged, as rows beyond them carry no node yet.
  if (ctp == PLIV_NODE_INDEX) NI_set_attribute(nel, "sorted_node_def", sorted_answer(vals, nel->vec_filled, stride));
  PLIV_AddGenColAttr(nel, ctp, nel->vec[icol], 1, icol);
  PLIV_AddColAttr(nel, label, ctp, nullptr, icol);
  // Turns the switch off even if one of the two setters returned before doing so.
  PLIV_set_dset_quiet(0);
  return 1;
}

int PLIV_FloatScanDset(PLIV_DSET *dset, int scan_nan, int scan_inf, int zero_bad, int fix_range) {
  ENTRY("PLIV_FloatScanDset");
  static const char FuncName[] = "PLIV_FloatScanDset";
  if (dset == nullptr) {
    PLIV_DSET_ERR("Null input");
    return 0;
  }
  if (!scan_nan && !scan_inf) {
    PLIV_DSET_ERR("Nothing to do");
    return 0;
  }
  // A range is recomputed from the stored values, so the bad ones have to be zeroed first or they
  // would enter it again.
  if (fix_range) zero_bad = 1;
  // Only the requested kinds count. For 1, NaN, infinity with `scan_nan` alone, one value is
  // reported and the infinity stays in place.
  auto bad = [&](double x) { return (scan_nan && std::isnan(x)) || (scan_inf && std::isinf(x)); };
  int total = 0;
  bool noted = false;
  const int F = dset->dnel ? dset->dnel->vec_filled : 0;
  for (int i = 0; i < n_columns(dset); ++i) {
    NI_rowtype *rt = NI_rowtype_by_code(PLIV_ColType2TypeCast(PLIV_TypeOfDsetColNumb(dset, i)));
    // Values are read below as fixed-size numbers, so columns of text or of an unknown type are
    // passed over and add nothing to the total.
    if (rt == nullptr || ROWTYPE_is_varsize(rt)) {
      PLIV_DSET_WARN("Could not recognize rowtype, or rowtype is of variable size. Column will be skipped.");
      continue;
    }
    void *col = dset->dnel->vec[i];
    int nbad = 0;
    if (col != nullptr) {
      // Integer columns match none of the three branches and keep a count of 0, since they cannot
      // hold NaN or infinity.
      if (rt->code == NI_FLOAT) {
        float *v = static_cast<float *>(col);
        for (int r = 0; r < F; ++r)
          if (bad(v[r])) {
            ++nbad;
            if (zero_bad) v[r] = 0.0f;
          }
      } else if (rt->code == NI_DOUBLE) {
        double *v = static_cast<double *>(col);
        for (int r = 0; r < F; ++r)
          if (bad(v[r])) {
            ++nbad;
            if (zero_bad) v[r] = 0.0;
          }
      } else if (rt->code == NI_COMPLEX) {
        complex *v = static_cast<complex *>(col);
        for (int r = 0; r < F; ++r)
          if (bad(v[r].r) || bad(v[r].i)) {
            ++nbad;
            if (zero_bad) v[r].r = v[r].i = 0.0f;
          }
      }
    }
    // Untouched columns keep their stored range; only those where something was zeroed are
    // recomputed.
    if (fix_range && nbad > 0) {
      if (!noted) PLIV_DSET_NOTE("Recomputing range for column with inf or nans\nMessage muted for other columns");
      noted = true;
      PLIV_UpdateDsetColRange(dset, i);
    }
    total += nbad;
  }
  // The total covers all scanned columns. It is 0 both when nothing was found and when the input
  // was refused, so only the message tells the two apart.
  return total;
}
