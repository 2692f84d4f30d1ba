/*
 * Keeps facts about a dataset's values with the dataset itself. The time step is a text attribute
 * of the data element, while lists of distinct values are separate "ORNU_atr" elements in the
 * dataset's group. Setters and getters build the element name with the same helper, which is how a
 * getter finds what a setter stored. Replacing a list removes the old element first, so pointers
 * obtained from a getter do not outlive a replacement.
 */
#include "surface/datasets/surface_dataset_series_attributes.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "atlas/atlas_sort.h"
#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/trace.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_report.h"

namespace {

// The column number is padded to six digits: base "UNIQUE_VALS" and column 3 give
// "UNIQUE_VALS_000003".
std::string attr_name(const char *base, int icol) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s_%06d", base, icol);
  return buf;
}

// Removes and frees the named attribute element when present; true when
// it was there.
bool drop_attr(PLIV_DSET *dset, const std::string &name) {
  NI_element *old = PLIV_FindDsetAttributeElement(dset, name.c_str());
  if (old == nullptr) return false;
  // Unlinked before it is freed, or the group would keep a pointer to released memory.
  NI_remove_from_group(dset->ngr, old);
  NI_free_element(old);
  return true;
}

// Does not look for an element of the same name, so callers drop the old one first. They also
// release `vals` afterwards, so the element has to hold its own copy.
void add_int_attr(PLIV_DSET *dset, const std::string &name, const int *vals, int n) {
  NI_element *nel = NI_new_data_element("ORNU_atr", n);
  NI_set_attribute(nel, "atr_name", name.c_str());
  NI_add_column(nel, NI_INT, vals);
  NI_add_to_group(dset->ngr, nel);
}

}  // namespace

bool PLIV_is_TimeSeries_dset(const PLIV_DSET *dset, double *TR) {
  ENTRY("PLIV_is_TimeSeries_dset");
  static const char FuncName[] = "PLIV_is_TimeSeries_dset";
  // Set before the tests, so that a caller sees -1 after each early false return.
  if (TR != nullptr) *TR = -1.0;
  if (dset == nullptr || dset->dnel == nullptr || !PLIV_is_AllNumeric_dset(dset)) return false;
  const char *s = NI_get_attribute(dset->dnel, "ni_timestep");
  if (s == nullptr) return false;
  double v = std::strtod(s, nullptr);
  // The second limit is nested in the first: 2000 gives both warnings and becomes 2.0, 200 gives
  // only the first and stays 200, and 2.0 passes unchanged.
  if (v > 100.0) {
    PLIV_DSET_WARN("ni_timestep may be incorrectly specified in msec.\nTime units should be in sec.");
    if (v > 360.0) {
      PLIV_DSET_WARN("TR > 360, reduced it by a factor of 1000.\n\n");
      v *= 0.001;
    }
  }
  // A negative stored step still reaches the caller here, although the result is then false.
  if (TR != nullptr) *TR = v;
  return v >= 0.0;
}

bool PLIV_SetDsetTR(PLIV_DSET *dset, double TR) {
  ENTRY("PLIV_SetDsetTR");
  if (dset == nullptr || TR < 0.0 || dset->dnel == nullptr || !PLIV_is_AllNumeric_dset(dset)) return false;
  char buf[64];
  // The step is stored in seconds as given, with six decimals: 0.72 becomes "0.720000". No scaling
  // happens here, so a step of 2000 is stored as such and reduced only when
  // PLIV_is_TimeSeries_dset reads it.
  std::snprintf(buf, sizeof buf, "%f", TR);
  NI_set_attribute(dset->dnel, "ni_timestep", buf);
  return true;
}

bool PLIV_SetUniqueValsAttr(PLIV_DSET *dset, int icol, int replace) {
  ENTRY("PLIV_SetUniqueValsAttr");
  static const char FuncName[] = "PLIV_SetUniqueValsAttr";
  if (dset == nullptr || dset->ngr == nullptr) return false;
  const std::string name = attr_name("UNIQUE_VALS", icol);
  if (PLIV_FindDsetAttributeElement(dset, name.c_str()) != nullptr) {
    // An attribute that is kept ends the call before `icol` is compared with the columns.
    if (!replace) return true;
    drop_attr(dset, name);
  }
  if (dset->dnel == nullptr || icol < 0 || icol >= dset->dnel->vec_num) {
    PLIV_DSET_ERR("Bad column index %d", icol);
    return false;
  }
  const int ctp = PLIV_TypeOfDsetColNumb(dset, icol);
  // The column type says what the values mean; its cast gives the storage type, which must match
  // the pointer type used to read `col` below.
  const int tp = PLIV_ColType2TypeCast(ctp);
  void *col = dset->dnel->vec[icol];
  const int n = dset->dnel->vec_len;
  int N = 0;
  std::vector<int> vals;
  // Tells a failed call (null) apart from a valid list, so success does not depend on N being
  // above 0.
  bool made = false;
  if (tp == NI_INT) {
    int *u = UniqueInt(static_cast<int *>(col), n, &N, 0);
    // Int, short and byte lists all pass through `vals`, which widens them to int because the
    // attribute column is NI_INT.
    if (u) vals.assign(u, u + N), made = true;
    std::free(u);
  } else if (tp == NI_SHORT) {
    short *u = UniqueShort(static_cast<short *>(col), n, &N, 0);
    if (u) vals.assign(u, u + N), made = true;
    std::free(u);
  } else if (tp == NI_BYTE) {
    unsigned char *u = UniqueByte(static_cast<unsigned char *>(col), n, &N, 0);
    // The unsigned type keeps values in 0..255 although the order is that of signed bytes: 5 and
    // 200 are stored as 200, 5.
    if (u) vals.assign(u, u + N), made = true;
    std::free(u);
  } else {
    PLIV_DSET_ERR("Bad column type %d for unique values", ctp);
    return false;
  }
  if (!made) {
    PLIV_DSET_ERR("Failed to get unique values");
    return false;
  }
  add_int_attr(dset, name, vals.data(), N);
  return true;
}

NI_element *PLIV_GetUniqueValsAttr(const PLIV_DSET *dset, int icol) {
  ENTRY("PLIV_GetUniqueValsAttr");
  if (dset == nullptr || dset->ngr == nullptr) return nullptr;
  return PLIV_FindDsetAttributeElement(dset, attr_name("UNIQUE_VALS", icol).c_str());
}

bool PLIV_SetUniqueIndicesAttr(PLIV_DSET *dset, int replace) {
  ENTRY("PLIV_SetUniqueIndicesAttr");
  static const char FuncName[] = "PLIV_SetUniqueIndicesAttr";
  if (dset == nullptr || dset->ngr == nullptr || dset->inel == nullptr) return false;
  for (int i = 0; i < dset->inel->vec_num; ++i) {
    const std::string name = attr_name("UNIQUE_INDICES", i);
    if (PLIV_FindDsetAttributeElement(dset, name.c_str()) != nullptr) {
      // Later columns are not looked at: if column 0 already has its list, columns 1 and 2 of a
      // graph dataset are left as they are.
      if (!replace) return true;
      drop_attr(dset, name);
    }
    int N = 0;
    int *u = dset->inel->vec_type[i] == NI_INT
                 ? UniqueInt(static_cast<int *>(dset->inel->vec[i]), dset->inel->vec_len, &N, 0)
                 : nullptr;
    // A column that is not int ends here too, as `u` was left null. Lists made for earlier columns
    // stay in the group.
    if (u == nullptr) {
      PLIV_DSET_ERR("Failed to get unique values");
      return false;
    }
    add_int_attr(dset, name, u, N);
    std::free(u);
  }
  return true;
}

NI_element *PLIV_GetUniqueIndicesAttr(const PLIV_DSET *dset, int icol) {
  ENTRY("PLIV_GetUniqueIndicesAttr");
  if (dset == nullptr || dset->ngr == nullptr) return nullptr;
  return PLIV_FindDsetAttributeElement(dset, attr_name("UNIQUE_INDICES", icol).c_str());
}

int *PLIV_GetUniqueIndicesVec(const PLIV_DSET *dset, int icol) {
  ENTRY("PLIV_GetUniqueIndicesVec");
  NI_element *nel = PLIV_GetUniqueIndicesAttr(dset, icol);
  if (nel == nullptr || nel->vec_num < 1) return nullptr;
  // Owned by the attribute element: do not free it, and fetch it again after
  // PLIV_SetUniqueIndicesAttr has replaced the lists.
  return static_cast<int *>(nel->vec[0]);
}

NI_element *PLIV_GetAtlasLabelTable(const PLIV_DSET *dset) {
  ENTRY("PLIV_GetAtlasLabelTable");
  return PLIV_FindDsetAttributeElement(dset, "ATLAS_LABEL_TABLE");
}

NI_element *PLIV_GetValueLabelTable(const PLIV_DSET *dset) {
  ENTRY("PLIV_GetValueLabelTable");
  return PLIV_FindDsetAttributeElement(dset, "VALUE_LABEL_DTABLE");
}
