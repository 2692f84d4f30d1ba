/*
 * Reads single cells out of a dataset's columns (vec[column][row] of its data element) and hands
 * them out as a double, as new text, or as an array of one node's values. Two local converters,
 * one for numbers and one for text, switch on the value type behind the column type; they index
 * without checks, so the public getters test pointers, column and row first. The node-based
 * getters turn the node into a row and then go through the row-based numeric getter. The convexity
 * search stands apart: it walks a list and returns a pointer to or into a listed dataset, not a
 * copy.
 */
#include "surface/datasets/surface_dataset_values.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/mri_image.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_lookups.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/value_types.h"

namespace {

// Copies both parts into the struct that complex_abs takes; 3 + 4i gives 5.
double complex_magnitude(const PLIV_complex_t &c) {
  complex z;
  z.r = c.r;
  z.i = c.i;
  return double(complex_abs(z));
}

// Value of column `col` (value type vtp) at `row` as a number; false for a
// type without a numeric form.
bool number_at(const void *col, int vtp, int row, bool with_short, double *out) {
  // The casts trust vtp to describe the storage of col, and row is not checked here. A false
  // return leaves *out untouched.
  switch (vtp) {
    case PLIV_byte: *out = double(static_cast<const uint8_t *>(col)[row]); return true;
    case PLIV_short:
      // The dataset getters pass true and the single-element getters false, which is the only
      // difference in what the two families accept.
      if (!with_short) return false;
      *out = double(static_cast<const int16_t *>(col)[row]);
      return true;
    case PLIV_int: *out = double(static_cast<const int *>(col)[row]); return true;
    case PLIV_float: *out = double(static_cast<const float *>(col)[row]); return true;
    case PLIV_double: *out = static_cast<const double *>(col)[row]; return true;
    case PLIV_complex: *out = complex_magnitude(static_cast<const PLIV_complex_t *>(col)[row]); return true;
    // PLIV_string ends here too, which is how the numeric getters come to refuse text columns.
    default: return false;
  }
}

// Uses malloc because the text goes to callers who release it with free. The extra byte holds the
// terminator; null means the allocation failed and must be tested by the caller.
char *new_text(const std::string &s) {
  char *t = static_cast<char *>(std::malloc(s.size() + 1));
  if (t) std::memcpy(t, s.c_str(), s.size() + 1);
  return t;
}

// With the one-value format "%f" the extra argument b is ignored, so one helper serves both real
// and complex values.
std::string printed(const char *fmt, double a, double b = 0.0) {
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, fmt, a, b);
  // snprintf returns the length the full text needs, so a count below 512 means nothing was cut. A
  // longer text is printed again into a string of exactly that length, plus one place for the
  // terminator that resize then drops.
  if (n < int(sizeof buf)) return buf;
  std::string s(size_t(n) + 1, '\0');
  std::snprintf(s.data(), s.size(), fmt, a, b);
  s.resize(size_t(n));
  return s;
}

// Text of column `col` (value type vtp) at `row` and its number; false for
// an unsupported type.
bool text_at(const void *col, int vtp, int row, bool with_short, std::string *txt, double *num) {
  char buf[64];
  switch (vtp) {
    case PLIV_byte:
    case PLIV_int: {
      // Going through double loses nothing, since a double holds each 32-bit int exactly. The flag
      // false does not matter here because vtp is byte or int.
      double v = 0;
      number_at(col, vtp, row, false, &v);
      std::snprintf(buf, sizeof buf, "%d", int(v));
      *txt = buf;
      *num = v;
      return true;
    }
    case PLIV_short: {
      if (!with_short) return false;
      int v = static_cast<const int16_t *>(col)[row];
      std::snprintf(buf, sizeof buf, "%d", v);
      *txt = buf;
      *num = v;
      return true;
    }
    case PLIV_float:
    case PLIV_double: {
      // The text has six decimals while the number keeps its full precision: 0.0000001 gives the
      // text "0.000000" but the number 1e-7.
      double v = 0;
      number_at(col, vtp, row, false, &v);
      *txt = printed("%f", v);
      *num = v;
      return true;
    }
    case PLIV_complex: {
      const PLIV_complex_t c = static_cast<const PLIV_complex_t *>(col)[row];
      *txt = printed("%f i%f", double(c.r), double(c.i));
      *num = complex_magnitude(c);
      return true;
    }
    // The column is an array of char pointers; a null entry reads as empty text instead of
    // failing.
    case PLIV_string: {
      const char *s = static_cast<char *const *>(col)[row];
      *txt = s ? s : "";
      *num = 0.0;
      return true;
    }
    default: return false;
  }
}

// Takes two steps: the column's type first, such as Generic_Short, then the storage type behind
// it, PLIV_short, which the converters switch on.
int dset_value_type(const PLIV_DSET *dset, int icol) {
  return PLIV_ColType2TypeCast(PLIV_TypeOfDsetColNumb(dset, icol));
}

}  // namespace

double PLIV_GetDsetValInCol2(const PLIV_DSET *dset, int icol, int ival) {
  static const char FuncName[] = "PLIV_GetDsetValInCol2";
  if (dset == nullptr || dset->dnel == nullptr) {
    PLIV_DSET_ERR("NULL input");
    return 0.0;
  }
  const NI_element *nel = dset->dnel;
  if (icol < 0 || icol >= nel->vec_num) {
    PLIV_DSET_ERR("Bad column index");
    return 0.0;
  }
  if (ival < 0) {
    PLIV_DSET_ERR("ival < 0");
    return 0.0;
  }
  if (ival >= nel->vec_len) {
    PLIV_DSET_ERR("ival too large");
    return 0.0;
  }
  // A column without data is reported like an unsupported type, and is tested first so that
  // number_at never indexes a null pointer.
  double v = 0.0;
  // Short columns are read too: the dataset writer takes them as numeric.
  if (nel->vec[icol] == nullptr || !number_at(nel->vec[icol], dset_value_type(dset, icol), ival, true, &v)) {
    PLIV_DSET_ERR("This type is not supported.\n");
    return 0.0;
  }
  return v;
}

char *PLIV_GetDsetValInCol(const PLIV_DSET *dset, int icol, int ival, double *dval) {
  static const char FuncName[] = "PLIV_GetDsetValInCol";
  if (dset == nullptr || dset->dnel == nullptr || dval == nullptr) {
    PLIV_DSET_ERR("NULL input");
    return nullptr;
  }
  const NI_element *nel = dset->dnel;
  if (icol < 0 || icol >= nel->vec_num) {
    PLIV_DSET_ERR("Bad index");
    return nullptr;
  }
  if (ival < 0 || ival >= nel->vec_len) {
    PLIV_DSET_ERR("ival too large");
    return nullptr;
  }
  // Both results stay in locals until the text has been allocated, so no failing path changes
  // *dval.
  std::string txt;
  double num = 0.0;
  if (nel->vec[icol] == nullptr || !text_at(nel->vec[icol], dset_value_type(dset, icol), ival, true, &txt, &num)) {
    PLIV_DSET_ERR("This type is not supported yet.\n");
    return nullptr;
  }
  char *out = new_text(txt);
  if (out == nullptr) {
    PLIV_DSET_CRIT("Failed to allocate");
    return nullptr;
  }
  *dval = num;
  return out;
}

// A result of 0 can mean a stored 0, a failure or a node without a row. The column is checked only
// after the row is found, so a bad column goes unreported for a node without one.
double PLIV_GetDsetValInCol_at_node(const PLIV_DSET *dset, int icol, int node, int Max_Node_Index) {
  int row = PLIV_GetNodeRow_FromNodeIndex_eng(dset, node, Max_Node_Index);
  if (row < 0) return 0.0;
  return PLIV_GetDsetValInCol2(dset, icol, row);
}

void *PLIV_GetDsetAllNodeValsInCols2(const PLIV_DSET *dset, const int *cols, int N_cols, int node, int Max_Node_Index,
                                     int *N_vals, int otype) {
  static const char FuncName[] = "PLIV_GetDsetAllNodeValsInCols2";
  // Set before any check, so each failure that has a count to write leaves it at -1.
  if (N_vals) *N_vals = -1;
  if (dset == nullptr || dset->dnel == nullptr || N_vals == nullptr) {
    PLIV_DSET_ERR("NULL input");
    return nullptr;
  }
  // The row comes before the checks of otype and the list, so a node without a row returns
  // silently even when those are bad.
  const int row = PLIV_GetNodeRow_FromNodeIndex_eng(dset, node, Max_Node_Index);
  if (row < 0) return nullptr;
  if (otype != PLIV_int && otype != PLIV_float && otype != PLIV_double) {
    PLIV_DSET_ERR("Bad otype");
    return nullptr;
  }
  const int vec_num = dset->dnel->vec_num;
  int n = vec_num;
  if (cols != nullptr) {
    if (N_cols < 1) {
      PLIV_DSET_ERR("no columns selected");
      return nullptr;
    }
    // Limits the length of the list, not its entries: {2, 2} on a dataset of three columns passes
    // and gives the same value twice.
    if (N_cols > vec_num) {
      PLIV_DSET_ERR("More columns than in dset");
      return nullptr;
    }
    n = N_cols;
  }
  const size_t size = otype == PLIV_int ? sizeof(int) : otype == PLIV_float ? sizeof(float) : sizeof(double);
  // Asks for at least one element, so that a dataset without columns gives a non-null array and a
  // count of 0 rather than what looks like a failed allocation.
  void *out = std::calloc(size_t(n > 0 ? n : 1), size);
  if (out == nullptr) {
    PLIV_DSET_CRIT("Failed to allocate");
    return nullptr;
  }
  for (int k = 0; k < n; ++k) {
    const int c = cols ? cols[k] : k;
    // Entries outside the columns are caught here and give 0 without a message. A text column
    // still goes through the getter, which reports it and gives 0.
    const double v = (c >= 0 && c < vec_num) ? PLIV_GetDsetValInCol2(dset, c, row) : 0.0;
    // The int form drops the fraction: 2.9 becomes 2 and -2.9 becomes -2.
    if (otype == PLIV_int)
      static_cast<int *>(out)[k] = int(v);
    else if (otype == PLIV_float)
      static_cast<float *>(out)[k] = float(v);
    else
      static_cast<double *>(out)[k] = v;
  }
  *N_vals = n;
  return out;
}

double PLIV_GetValInCol2(NI_element *nel, int icol, int ival) {
  static const char FuncName[] = "PLIV_GetValInCol2";
  PLIV_DSET_WARN("Obsolete, check caller");
  if (nel == nullptr) {
    PLIV_DSET_ERR("NULL input");
    return 0.0;
  }
  if (icol < 0 || icol >= nel->vec_num) {
    PLIV_DSET_ERR("Bad index");
    return 0.0;
  }
  if (ival < 0 || ival >= nel->vec_len) {
    PLIV_DSET_ERR("ival too large");
    return 0.0;
  }
  double v = 0.0;
  // The type comes from the element itself, as there is no dataset to ask; the false below refuses
  // short columns.
  const int vtp = PLIV_ColType2TypeCast(PLIV_TypeOfColNumb(nel, icol));
  if (nel->vec[icol] == nullptr || !number_at(nel->vec[icol], vtp, ival, false, &v)) {
    PLIV_DSET_ERR("This type is not supported.\n");
    return 0.0;
  }
  return v;
}

char *PLIV_GetValInCol(NI_element *nel, int icol, int ival, double *dval) {
  static const char FuncName[] = "PLIV_GetValInCol";
  PLIV_DSET_WARN("Obsolete, check caller");
  if (nel == nullptr || dval == nullptr) {
    PLIV_DSET_ERR("NULL input");
    return nullptr;
  }
  if (icol < 0 || icol >= nel->vec_num) {
    PLIV_DSET_ERR("Bad index");
    return nullptr;
  }
  if (ival < 0 || ival >= nel->vec_len) {
    PLIV_DSET_ERR("ival too large");
    return nullptr;
  }
  std::string txt;
  double num = 0.0;
  const int vtp = PLIV_ColType2TypeCast(PLIV_TypeOfColNumb(nel, icol));
  if (nel->vec[icol] == nullptr || !text_at(nel->vec[icol], vtp, ival, false, &txt, &num)) {
    PLIV_DSET_ERR("This type is not supported yet.\n");
    return nullptr;
  }
  char *out = new_text(txt);
  if (out == nullptr) {
    PLIV_DSET_CRIT("Failed to allocate");
    return nullptr;
  }
  *dval = num;
  return out;
}

float *PLIV_Col2Float(NI_element *, int, int) {
  static const char FuncName[] = "PLIV_Col2Float";
  PLIV_DSET_ERR("Obsolete, check caller");
  return nullptr;
}

// The walk goes on after the first match only to count the others for the warning. A first match
// without exactly one convexity column ends the search with null; later datasets are not tried in
// its place.
void *PLIV_GetCx(const char *SO_idcode, DList *DsetList, int ReturnDsetPointer) {
  static const char FuncName[] = "PLIV_GetCx";
  if (SO_idcode == nullptr || DsetList == nullptr || DsetList->size == 0) return nullptr;
  const char *cx_type = PLIV_Dset_Type_Name(PLIV_NODE_CONVEXITY);
  float *Cx = nullptr;
  PLIV_DSET *first = nullptr;
  int matches = 0;
  for (DListElmt *el = DsetList->head; el != nullptr; el = el->next) {
    PLIV_DSET *dset = static_cast<PLIV_DSET *>(el->data);
    if (dset == nullptr || dset->dnel == nullptr || dset->ngr == nullptr) continue;
    const char *tp = NI_get_attribute(dset->ngr, "dset_type");
    if (tp == nullptr || std::strcmp(tp, cx_type) != 0) continue;
    const char *geom = NI_get_attribute(dset->ngr, "geometry_parent_idcode");
    if (geom == nullptr || std::strcmp(geom, SO_idcode) != 0) continue;
    // Tested before counting, so a dataset without a domain neither becomes the result nor sets
    // off the warning.
    if (PLIV_ngr_idmdom(dset->ngr) == nullptr) continue;
    if (++matches > 1) continue;
    // The convexity column of the first match, which must be unique.
    int count = 0;
    int *cols = PLIV_GetDsetColIndex(dset, PLIV_NODE_CX, &count);
    if (cols == nullptr || count == 0) {
      std::free(cols);
      PLIV_DSET_ERR("PLIV_NODE_CX not found.");
      return nullptr;
    }
    if (count > 1) {
      std::free(cols);
      PLIV_DSET_ERR("more than 1 PLIV_NODE_CX found.");
      return nullptr;
    }
    // Points into the dataset's own column, so it is valid only as long as that dataset is; the
    // index list is no longer needed.
    Cx = static_cast<float *>(dset->dnel->vec[cols[0]]);
    std::free(cols);
    first = dset;
  }
  if (matches > 1) PLIV_DSET_WARN("More than one convexity dataset found.\nReturning first one encountered.");
  // The flag picks only which pointer goes out. The column was looked up in both cases, and both
  // pointers are null when nothing matched.
  return ReturnDsetPointer ? static_cast<void *>(first) : static_cast<void *>(Cx);
}
