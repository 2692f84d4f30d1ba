/*
 * Answers questions about a dataset's content from its column types, labels and attributes.
 * Storage tests first get a column's type and then the value type it is stored in, through the
 * shared helpers below. Map-kind tests look at column 0 alone. A bare group is tested by wrapping
 * it in a temporary record, so the same helpers serve it.
 */
#include "surface/datasets/dataset_content_tests.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/datasets/column_types.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_types.h"

namespace {

constexpr int kNodeIndexLabel = 3;  // Node_Index_Label
constexpr int kNodeLabel = 9;       // Node_Label dataset type
constexpr int kVFR = 27;
constexpr int kPhase = 28;
constexpr int kGraphBucket = 22;

// The unsigned cast lets one comparison reject both ends: -1 becomes a huge value and fails, 4
// passes, 5 fails.
bool numeric(int vtype) { return static_cast<unsigned>(vtype) <= 4u; }

// A missing dataset or data element counts as no columns, so the loops over columns simply do not
// run.
int ncols(const PLIV_DSET *dset) { return (dset && dset->dnel) ? dset->dnel->vec_num : 0; }

int value_type(const PLIV_DSET *dset, int i) { return PLIV_ColType2TypeCast(PLIV_TypeOfDsetColNumb(dset, i)); }

}  // namespace

int PLIV_is_AllConsistentCastType_dset(PLIV_DSET *dset, int ctp) {
  if (!dset) return 0;
  for (int i = 0; i < ncols(dset); ++i)
    if (value_type(dset, i) != ctp) return 0;
  return 1;
}

int PLIV_is_AllConsistentNumeric_dset(PLIV_DSET *dset, int *vtype) {
  if (!dset) return 0;
  const int n = ncols(dset);
  // Settled before column 0 is queried, since there is none.
  if (n == 0) {
    if (vtype) *vtype = -1;
    return 1;
  }
  const int first = value_type(dset, 0);
  if (!numeric(first)) return 0;
  for (int i = 1; i < n; ++i) {
    const int t = value_type(dset, i);
    if (!numeric(t) || t != first) return 0;
  }
  if (vtype) *vtype = first;
  return 1;
}

// Compares meanings, not storage: an X_coord and a Y_coord column give -1 although both hold
// floats.
int PLIV_GetConsistentColType_dset(PLIV_DSET *dset) {
  const int n = ncols(dset);
  if (n == 0) return -1;
  const int first = PLIV_TypeOfDsetColNumb(dset, 0);
  for (int i = 1; i < n; ++i)
    if (PLIV_TypeOfDsetColNumb(dset, i) != first) return -1;
  return first;
}

int PLIV_is_Label_dset_col(PLIV_DSET *dset, int icol) {
  if (!dset || !dset->ngr || icol < 0) return 0;
  if (PLIV_TypeOfDsetColNumb(dset, icol) != kNodeIndexLabel) return 0;
  if (PLIV_Dset_Type(NI_get_attribute(dset->ngr, "dset_type")) != kNodeLabel) return 0;
  return PLIV_NI_Cmap_of_Dset(dset) != nullptr ? 1 : 0;
}

int PLIV_is_VFR_dset(PLIV_DSET *dset) {
  if (!dset) return 0;
  return PLIV_TypeOfDsetColNumb(dset, 0) == kVFR ? 1 : 0;
}

int PLIV_is_Phase_dset(PLIV_DSET *dset) {
  if (!dset) return 0;
  return PLIV_TypeOfDsetColNumb(dset, 0) == kPhase ? 1 : 0;
}

int PLIV_is_RetinoAngle_dset(PLIV_DSET *dset) {
  if (!dset || ncols(dset) < 1) return 0;
  char *lab = PLIV_DsetColLabelCopy(dset, 0, 0);
  if (!lab) return 0;
  // The first two texts may stand anywhere in the label, the others only at its start. Five
  // characters are compared in the last test, so "Phz_D" is enough to match.
  const bool yes = std::strstr(lab, "Polar Angle") || std::strstr(lab, "Eccentricity") ||
                   std::strncmp(lab, "Phz@", 4) == 0 || std::strncmp(lab, "Phz_Delay", 5) == 0;
  std::free(lab);
  return yes ? 1 : 0;
}

int *PLIV_UniqueValuesInLabelDset(PLIV_DSET *dset, int *N) {
  if (!dset || !N) return nullptr;
  *N = 0;
  if (!PLIV_is_Label_dset(dset, nullptr)) return nullptr;
  // The result of the computation is ignored because the attribute is read again below; if it is
  // still missing, the answer is null with *N at 0.
  if (!PLIV_GetUniqueValsAttr(dset, 0)) (void)PLIV_SetUniqueValsAttr(dset, 0, 0);
  NI_element *uv = PLIV_GetUniqueValsAttr(dset, 0);
  if (!uv || uv->vec_num < 1 || !uv->vec) return nullptr;
  *N = uv->vec_len;
  return static_cast<int *>(uv->vec[0]);
}

int PLIV_is_AllNumeric_ngr(NI_group *ngr) {
  if (!ngr) return 0;
  const char *tp = NI_get_attribute(ngr, "dset_type");
  if (!tp) return 0;
  const std::string t = tp;
  // Element names are built from the dataset type: "Node_Label" leads to "Node_Label_data" and
  // "Node_Label_node_indices", while a graph bucket uses "_edge_indices".
  NI_element *dnel = PLIV_FindNgrDataElement(ngr, "SPARSE_DATA", (t + "_data").c_str());
  if (!dnel) return 0;
  const char *isuf = PLIV_Dset_Type(tp) == kGraphBucket ? "_edge_indices" : "_node_indices";
  NI_element *inel = PLIV_FindNgrDataElement(ngr, "INDEX_LIST", (t + isuf).c_str());
  // A stack record that only borrows the group and its elements, so nothing in it is freed here.
  PLIV_DSET tmp{};
  tmp.ngr = ngr;
  tmp.dnel = dnel;
  tmp.inel = inel;
  for (int i = 0; i < dnel->vec_num; ++i)
    if (!numeric(value_type(&tmp, i))) return 0;
  return 1;
}

int PLIV_is_AllNumeric_nel(NI_element *nel) {
  if (!nel) return 0;
  for (int i = 0; i < nel->vec_num; ++i)
    if (!numeric(PLIV_ColType2TypeCast(PLIV_TypeOfColNumb(nel, i)))) return 0;
  return 1;
}
