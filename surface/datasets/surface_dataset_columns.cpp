/*
 * Keeps what is known about each data column (type, label, statistic and range) as
 * semicolon-separated texts, one text per property, each in an attribute element of the dataset's
 * group. Entry k of a text belongs to column k, so the texts must stay in step with the columns.
 * Adding attributes creates missing elements and then replaces or inserts an entry, while the
 * readers cut an entry out by column number. Index types, and node-list types in a graph dataset,
 * are handed to separate routines. Ranges come from the stored values, so data must be in place
 * before its range is added or updated.
 */
#include "surface/datasets/surface_dataset_columns.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_stat.h"
#include "runtime/ni_lists.h"
#include "runtime/number_strings.h"
#include "runtime/string_arrays.h"
#include "runtime/sub_strings.h"
#include "runtime/trace.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/value_types.h"

namespace {

// A range text holds the minimum, the maximum, the row of the minimum and the row of the maximum.
// Rows of -1 say that there was no value to look at.
const char kNoRange[] = "0 0 -1 -1";

// Applies the column index rule to `ncol` columns; -1 after the message.
int column_index(const char *FuncName, int icol, int ncol, const char *nocols) {
  // This test comes first because a negative index on an empty element would otherwise return -1
  // without a message.
  if (ncol <= 0) {
    PLIV_DSET_ERR("%s", nocols);
    return -1;
  }
  // With 4 columns, -1 and 3 both give 3, and 4 is refused.
  if (icol < 0) return ncol - 1;
  if (icol >= ncol) {
    PLIV_DSET_ERR("col_index >= nel->vec_num!");
    return -1;
  }
  return icol;
}

// The attribute element `name` of the dataset, made (one row, one empty
// String column) and appended to the group when missing.
NI_element *attr_element(PLIV_DSET *dset, const char *name) {
  // Whether found or made here, the element belongs to the group, so callers must not free it.
  NI_element *nel = PLIV_FindNgrAttributeElement(dset->ngr, name);
  if (nel != nullptr) return nel;
  nel = NI_new_data_element("ORNU_atr", 1);
  NI_set_attribute(nel, "atr_name", name);
  NI_add_column_stride(nel, NI_STRING, nullptr, 1);
  NI_add_to_group(dset->ngr, nel);
  return nel;
}

// Returns new text in every case, hence the copy of "none", so that the caller can free it without
// asking which branch was taken. For the correlation type attrs must hold three values; when it is
// null the column is recorded as "none".
char *stat_text(int ctp, const float *attrs) {
  if (ctp == PLIV_NODE_XCORR && attrs != nullptr) return NI_stat_encode(2, attrs[0], attrs[1], attrs[2]);
  if (ctp == PLIV_NODE_ZSCORE) return NI_stat_encode(5, 0.0f, 0.0f, 0.0f);
  return strdup("none");
}

}  // namespace

// Prefers the stored type name to the rowtype list of the data element, because only the name
// tells meanings apart: Z_score and Area are both plain floats in "ni_type". Unlike most routines
// here it refuses a negative index.
int PLIV_TypeOfDsetColNumb(const PLIV_DSET *dset, int n) {
  ENTRY("PLIV_TypeOfDsetColNumb");
  static const char FuncName[] = "PLIV_TypeOfDsetColNumb";
  if (dset == nullptr || dset->dnel == nullptr) {
    PLIV_DSET_ERR("NULL NI element");
    return -1;
  }
  if (n < 0 || n >= dset->dnel->vec_num) {
    PLIV_DSET_ERR("Bad index");
    return -1;
  }
  if (const NI_element *ct = PLIV_FindDsetAttributeElement(dset, "COLMS_TYPE")) {
    const char *cs = (ct->vec_num > 0 && ct->vec_type[0] == NI_STRING) ? static_cast<char **>(ct->vec[0])[0] : nullptr;
    if (cs != nullptr) {
      char *part = PLIV_Get_Sub_String(cs, ";", n);
      // When no entry can be cut out for this column, control falls through to the rowtype list
      // instead of failing.
      if (part != nullptr) {
        const int code = PLIV_Col_Type(part);
        std::free(part);
        return code;
      }
    }
  }
  const char *tl = NI_get_attribute(dset->dnel, "ni_type");
  NI_int_array *types = tl ? NI_decode_type_list(tl) : nullptr;
  if (types == nullptr || n >= types->num) {
    NI_delete_int_array(types);
    PLIV_DSET_ERR("Failed to determine type");
    return -1;
  }
  // The datum is copied out so that the list can be freed before the switch returns.
  const int datum = types->ar[n];
  NI_delete_int_array(types);
  // Only generic types can come from this path, since a datum says how values are stored and not
  // what they mean.
  switch (datum) {
    case NI_BYTE: return PLIV_NODE_BYTE;
    case NI_SHORT: return PLIV_NODE_SHORT;
    case NI_INT: return PLIV_NODE_INT;
    case NI_FLOAT: return PLIV_NODE_FLOAT;
    case NI_COMPLEX: return PLIV_NODE_COMPLEX;
    default: PLIV_DSET_ERR("ORNU column type not supported at the moment.\n"); return -1;
  }
}

// Records label, type and statistic of a column that is already in the data element; the index is
// checked against its column count, so the column has to be added first. The range is not touched
// here: PLIV_AddGenDsetColAttr does that.
int PLIV_AddDsetColAttr(PLIV_DSET *dset, const char *label, int ctp, const float *attrs, int icol, int insert) {
  ENTRY("PLIV_AddDsetColAttr");
  static const char FuncName[] = "PLIV_AddDsetColAttr";
  if (PLIV_IsIndexColType(ctp)) return PLIV_AddDsetNodeIndexColAttr(dset, label, ctp);
  // Types such as X_coord belong to the node list only in a graph dataset. In any other dataset
  // they describe an ordinary data column and continue below.
  if (dset != nullptr && PLIV_NodeListColTypePosition(ctp) >= 0 && PLIV_isGraphDset(dset))
    return PLIV_AddGDsetNodeXYZColAttr(dset, label, ctp);
  if (dset == nullptr || dset->dnel == nullptr) return 0;
  icol = column_index(FuncName, icol, dset->dnel->vec_num, "No columns in data set's data element!");
  if (icol < 0) return 0;
  NI_element *labs = attr_element(dset, "COLMS_LABS");
  // A new column without a label gets the label that reading it would give
  // (the dataset's "label", "filename", "dset_type" or "bone"), so that the
  // parts stay one per column.
  std::string fallback;
  if ((label == nullptr || label[0] == '\0') && labs != nullptr) {
    const char *cs = labs->vec_num > 0 && labs->vec_len > 0 ? static_cast<char **>(labs->vec[0])[0] : nullptr;
    // With two labels stored, column 2 has none yet (2 <= 2) and gets the fallback. Column 1
    // already has one, so unless this is an insert its null or empty label is passed on unchanged.
    if (insert != 0 || cs == nullptr || PLIV_NI_get_num_strings(cs, ";") <= icol) {
      const char *g = nullptr;
      for (const char *a : {"label", "filename", "dset_type"})
        if (dset->ngr && (g = NI_get_attribute(dset->ngr, a)) != nullptr) break;
      fallback = g ? g : "bone";
      // The label now points into the fallback string, which is why that string is declared
      // outside this block: it must live until the label has been stored.
      label = fallback.c_str();
    }
  }
  // The three texts get the same column and the same insert flag. Inserting into one and replacing
  // in another would shift its entries against the columns.
  PLIV_AddColAtt_CompString(labs, icol, label, ";", insert != 0);
  PLIV_AddColAtt_CompString(attr_element(dset, "COLMS_TYPE"), icol, PLIV_Col_Type_Name(ctp), ";", insert != 0);
  char *st = stat_text(ctp, attrs);
  PLIV_AddColAtt_CompString(attr_element(dset, "COLMS_STATSYM"), icol, st, ";", insert != 0);
  std::free(st);
  return 1;
}

// For an ordinary data column, col only says whether there are values: the range is read from the
// data element itself, and stride is not used. The index and node-list routines are the ones that
// receive both.
int PLIV_AddGenDsetColAttr(PLIV_DSET *dset, int ctp, const void *col, int stride, int icol, int insert) {
  ENTRY("PLIV_AddGenDsetColAttr");
  static const char FuncName[] = "PLIV_AddGenDsetColAttr";
  if (PLIV_IsIndexColType(ctp)) return PLIV_AddGenDsetNodeIndexColAttr(dset, ctp, col, stride);
  if (dset != nullptr && PLIV_NodeListColTypePosition(ctp) >= 0 && PLIV_isGraphDset(dset))
    return PLIV_AddGenGDsetNodeXYZColAttr(dset, ctp, col, stride);
  if (dset == nullptr || dset->dnel == nullptr) {
    PLIV_DSET_ERR("Null input");
    return 0;
  }
  icol = column_index(FuncName, icol, dset->dnel->vec_num, "No columns in data set!");
  if (icol < 0) return 0;
  // The element has to be made before the range is computed, because
  // PLIV_CreateDsetColRangeCompString refuses a dataset without it.
  NI_element *nel = attr_element(dset, "COLMS_RANGE");
  char *text = col ? PLIV_CreateDsetColRangeCompString(dset, icol, ctp) : strdup(kNoRange);
  if (text == nullptr) {
    PLIV_DSET_ERR("Failed to calculate range");
    return 0;
  }
  PLIV_AddColAtt_CompString(nel, icol, text, ";", insert != 0);
  std::free(text);
  return 1;
}

// Scans the filled rows for the smallest and largest value and returns them with their rows as new
// text, which the caller frees. The type can be passed in for a column whose type is not recorded
// yet; a ctp below 1 is looked up instead.
char *PLIV_CreateDsetColRangeCompString(PLIV_DSET *dset, int icol, int ctp) {
  ENTRY("PLIV_CreateDsetColRangeCompString");
  static const char FuncName[] = "PLIV_CreateDsetColRangeCompString";
  if (dset == nullptr || dset->dnel == nullptr) {
    PLIV_DSET_ERR("Null input");
    return nullptr;
  }
  const NI_element *dnel = dset->dnel;
  icol = column_index(FuncName, icol, dnel->vec_num, "No columns in data set!");
  if (icol < 0) return nullptr;
  if (ctp < 1) ctp = PLIV_TypeOfDsetColNumb(dset, icol);
  if (ctp == -1) {
    PLIV_DSET_ERR("ctp not set and cannot be obtained.\nYou must specify column type if dset\nnot fully formed yet");
    return nullptr;
  }
  // The element is only tested for presence; its old content plays no part in the result.
  if (PLIV_FindDsetAttributeElement(dset, "COLMS_RANGE") == nullptr) {
    PLIV_DSET_ERR("Failed to find column range attribute");
    return nullptr;
  }
  const int tp = PLIV_ColType2TypeCast(ctp);
  if (tp != NI_BYTE && tp != NI_INT && tp != NI_FLOAT && tp != NI_DOUBLE && tp != NI_COMPLEX && tp != NI_STRING) {
    std::fprintf(stderr, "Error %s: Bad column type.\n", FuncName);
    return nullptr;
  }
  // The stored column must be of the datum its type says.
  if (dnel->vec_type[icol] != tp) {
    // The reader below casts the column by tp, so a mismatch would read values with the wrong size
    // or meaning.
    PLIV_DSET_ERR("Column %d is stored as datum %d, not as type %s says", icol, dnel->vec_type[icol],
                  PLIV_Col_Type_Name(ctp));
    return nullptr;
  }
  int n = dnel->vec_filled;
  // A filled count above the column length would run past the end of the data.
  if (n > dnel->vec_len) n = dnel->vec_len;
  // String and empty columns still get a text, so that their place in the range attribute is
  // filled.
  if (tp == NI_STRING || n <= 0) return strdup(kNoRange);
  const void *col = dnel->vec[icol];
  // Every datum is compared as double, which holds each int exactly. Complex values count by
  // magnitude, so 3+4i gives 5.
  auto value = [&](int r) -> double {
    switch (tp) {
      case NI_BYTE: return static_cast<const unsigned char *>(col)[r];
      case NI_INT: return static_cast<const int *>(col)[r];
      case NI_FLOAT: return static_cast<const float *>(col)[r];
      case NI_DOUBLE: return static_cast<const double *>(col)[r];
      default: {
        const PLIV_complex_t c = static_cast<const PLIV_complex_t *>(col)[r];
        return std::sqrt(double(c.r) * c.r + double(c.i) * c.i);
      }
    }
  };
  // Row 0 starts as both ends, and the strict comparisons keep the first row among equals: the
  // ints 3, 7, 7, 1 give "1 7 3 1".
  double vmin = value(0), vmax = vmin;
  int lmin = 0, lmax = 0;
  for (int r = 1; r < n; ++r) {
    const double v = value(r);
    if (v > vmax) {
      vmax = v;
      lmax = r;
    } else if (v < vmin) {
      vmin = v;
      lmin = r;
    }
  }
  char buf[500];
  if (tp == NI_BYTE || tp == NI_INT)
    std::snprintf(buf, sizeof buf, "%d %d %d %d", int(vmin), int(vmax), lmin, lmax);
  else
    std::snprintf(buf, sizeof buf, "%f %f %d %d", vmin, vmax, lmin, lmax);
  return strdup(buf);
}

// A negative index means all columns here, not the last one. The first column that fails ends the
// loop with 0, and the columns before it keep their new ranges. With no columns, a negative index
// succeeds without doing anything.
int PLIV_UpdateDsetColRange(PLIV_DSET *dset, int icol) {
  ENTRY("PLIV_UpdateDsetColRange");
  static const char FuncName[] = "PLIV_UpdateDsetColRange";
  if (dset == nullptr || dset->dnel == nullptr || icol >= dset->dnel->vec_num) return 0;
  const int first = icol < 0 ? 0 : icol, last = icol < 0 ? dset->dnel->vec_num - 1 : icol;
  for (int k = first; k <= last; ++k) {
    char *text = PLIV_CreateDsetColRangeCompString(dset, k, PLIV_TypeOfDsetColNumb(dset, k));
    if (text == nullptr) {
      PLIV_DSET_ERR("Failed to calculate range");
      return 0;
    }
    PLIV_AddColAtt_CompString(PLIV_FindNgrAttributeElement(dset->ngr, "COLMS_RANGE"), k, text, ";", false);
    std::free(text);
  }
  return 1;
}

// As in PLIV_UpdateDsetColRange, a negative index means all columns, which then all get the same
// label.
int PLIV_UpdateDsetColLabel(PLIV_DSET *dset, int icol, const char *label) {
  ENTRY("PLIV_UpdateDsetColLabel");
  if (dset == nullptr || dset->dnel == nullptr || label == nullptr || icol >= dset->dnel->vec_num) return 0;
  NI_element *nel = attr_element(dset, "COLMS_LABS");
  const int first = icol < 0 ? 0 : icol, last = icol < 0 ? dset->dnel->vec_num - 1 : icol;
  for (int k = first; k <= last; ++k) PLIV_AddColAtt_CompString(nel, k, label, ";", false);
  return 1;
}

// Reads the stored range text and does not look at the data, so the answer is as fresh as the last
// range update. Both output arrays are needed: they are written without a null test, and only on
// success.
int PLIV_GetDsetColRange(PLIV_DSET *dset, int icol, double range[2], int loc[2]) {
  ENTRY("PLIV_GetDsetColRange");
  static const char FuncName[] = "PLIV_GetDsetColRange";
  if (dset == nullptr || dset->dnel == nullptr) {
    PLIV_DSET_ERR("Null input");
    return 0;
  }
  icol = column_index(FuncName, icol, dset->dnel->vec_num, "No columns in data set!");
  if (icol < 0) return 0;
  if (PLIV_FindDsetAttributeElement(dset, "COLMS_RANGE") == nullptr) {
    PLIV_DSET_ERR("Failed to find column range attribute");
    return 0;
  }
  char *part = PLIV_GetNgrColStringAttr(dset->ngr, icol, "COLMS_RANGE");
  if (part == nullptr) {
    PLIV_DSET_ERR("No range field.");
    return 0;
  }
  double nums[4] = {0, 0, 0, 0};
  const int got = PLIV_StringToNum(part, nums, 4, 2);
  std::free(part);
  // The text of an empty column also has four numbers and passes, with -1 for both rows. A caller
  // must check loc before using it as a row index.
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

int PLIV_GetDsetColStatAttr(PLIV_DSET *dset, int icol, int *statcode, float par[3]) {
  ENTRY("PLIV_GetDsetColStatAttr");
  static const char FuncName[] = "PLIV_GetDsetColStatAttr";
  // The outputs are set before any test, so that after a failure they hold -1 and not the caller's
  // old values.
  if (statcode) *statcode = -1;
  if (par) par[0] = par[1] = par[2] = -1.0f;
  if (dset == nullptr || dset->dnel == nullptr) {
    PLIV_DSET_ERR("Null input");
    return 0;
  }
  icol = column_index(FuncName, icol, dset->dnel->vec_num, "No columns in data set!");
  if (icol < 0) return 0;
  // A dataset without this attribute returns 0 with no message, unlike the other failures here.
  if (PLIV_FindDsetAttributeElement(dset, "COLMS_STATSYM") == nullptr) return 0;
  char *part = PLIV_GetNgrColStringAttr(dset->ngr, icol, "COLMS_STATSYM");
  if (part == nullptr) {
    PLIV_DSET_ERR("No stat field.");
    return 0;
  }
  // The text is decoded into locals because either output pointer may be null.
  int code = 0;
  float p[3] = {0, 0, 0};
  NI_stat_decode(part, &code, &p[0], &p[1], &p[2]);
  std::free(part);
  if (statcode) *statcode = code;
  if (par) std::memcpy(par, p, sizeof p);
  return 1;
}

// Cuts the entry of one column out of a joined text and returns it as new text that the caller
// frees. A group has no column count to resolve a negative index against, so callers turn "last
// column" into a real index first.
char *PLIV_GetNgrColStringAttr(const NI_group *ngr, int icol, const char *attrname) {
  ENTRY("PLIV_GetNgrColStringAttr");
  static const char FuncName[] = "PLIV_GetNgrColStringAttr";
  if (ngr == nullptr) {
    PLIV_DSET_ERR("Null input");
    return nullptr;
  }
  if (icol < 0) {
    PLIV_DSET_ERR("Bad Col Index");
    return nullptr;
  }
  const NI_element *nel = PLIV_FindNgrAttributeElement(ngr, attrname);
  if (nel == nullptr) {
    PLIV_DSET_ERR("Failed to find  attribute");
    return nullptr;
  }
  // An element without a String column gives null with no message here; PLIV_GetDsetColRange and
  // PLIV_GetDsetColStatAttr then print their own.
  if (nel->vec_num < 1 || nel->vec_type[0] != NI_STRING) return nullptr;
  const char *cs = static_cast<char **>(nel->vec[0])[0];
  return cs ? PLIV_Get_Sub_String(cs, ";", icol) : nullptr;
}
