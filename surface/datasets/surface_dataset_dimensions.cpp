/*
 * Reads grid sizes, scale factors, the index-to-coordinate matrix and storage kinds from a surface
 * dataset without changing it. The attribute readers go through one gate, typed_attr, which
 * accepts an element only when its first column is present and of the expected datum; the casts
 * that follow rest on that check. Pointers handed out lead into the attribute's own storage or,
 * for dimensions, into a small ring of arrays shared by all callers.
 */
#include "surface/datasets/surface_dataset_dimensions.h"

#include "markup/ni_rowtype.h"
#include "runtime/trace.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"

namespace {

// The index moves before use: call 1 fills slot 1, call 10 fills slot 0 and call 11 overwrites
// slot 1.
int dim_slots[10][5];
int dim_slot = 0;

// An attribute column of another datum counts as absent: its bytes read as
// int or float would give wrong values (and a byte or short column would be
// read past its end).
const NI_element *typed_attr(const PLIV_DSET *dset, const char *name, int datum) {
  if (dset == nullptr) return nullptr;
  const NI_element *nel = PLIV_FindDsetAttributeElement(dset, name);
  if (nel == nullptr || nel->vec_num < 1 || nel->vec_type[0] != datum || nel->vec[0] == nullptr) return nullptr;
  return nel;
}

bool column_ok(const PLIV_DSET *dset, int icol) {
  return dset != nullptr && dset->dnel != nullptr && icol >= 0 && icol < dset->dnel->vec_num;
}

}  // namespace

int PLIV_GetBrickType(const PLIV_DSET *dset, int icol) {
  ENTRY("PLIV_GetBrickType");
  if (!column_ok(dset, icol)) return 0;
  // 0 stands both for a byte column and for a refused index, so a caller who must tell them apart
  // checks the index first.
  switch (PLIV_ColType2TypeCast(PLIV_TypeOfDsetColNumb(dset, icol))) {
    case NI_BYTE: return 0;
    case NI_SHORT: return 1;
    case NI_FLOAT: return 3;
    case NI_DOUBLE: return 4;
    case NI_COMPLEX: return 5;
    default: return -1;
  }
}

float *PLIV_GetDatasetFactors(const PLIV_DSET *dset) {
  ENTRY("PLIV_GetDatasetFactors");
  const NI_element *nel = typed_attr(dset, "BRICK_FLOAT_FACS", NI_FLOAT);
  return nel ? static_cast<float *>(nel->vec[0]) : nullptr;
}

float PLIV_GetBrickFactor(const PLIV_DSET *dset, int icol) {
  ENTRY("PLIV_GetBrickFactor");
  if (!column_ok(dset, icol)) return 0.0f;
  const NI_element *nel = typed_attr(dset, "BRICK_FLOAT_FACS", NI_FLOAT);
  // The attribute may hold fewer factors than there are data columns, so the index is also held to
  // the attribute's own length.
  if (nel == nullptr || icol >= nel->vec_len) return 0.0f;
  return static_cast<const float *>(nel->vec[0])[icol];
}

const int *PLIV_GetDatasetDimensions(const PLIV_DSET *dset) {
  ENTRY("PLIV_GetDatasetDimensions");
  dim_slot = (dim_slot + 1) % 10;
  int *slot = dim_slots[dim_slot];
  for (int i = 0; i < 5; ++i) slot[i] = 0;
  if (dset == nullptr) {
    slot[0] = -1;
    return slot;
  }
  if (const NI_element *nel = typed_attr(dset, "DATASET_DIMENSIONS", NI_INT)) {
    const int *v = static_cast<const int *>(nel->vec[0]);
    // With five or more values the slot already taken stays unused.
    if (nel->vec_len >= 5) return v;
    for (int i = 0; i < nel->vec_len; ++i) slot[i] = v[i];  // a short attribute, padded
    return slot;
  }
  slot[0] = dset->dnel ? dset->dnel->vec_len : -1;
  return slot;
}

bool PLIV_Dset_Has_2nd_Dim(const PLIV_DSET *dset) {
  ENTRY("PLIV_Dset_Has_2nd_Dim");
  // Without the attribute the second size is 0, so the answer is false.
  return dset != nullptr && PLIV_GetDatasetDimensions(dset)[1] > 1;
}

const float *PLIV_GetDatasetI2X(const PLIV_DSET *dset, float I2X[4][4]) {
  ENTRY("PLIV_GetDatasetI2X");
  const NI_element *nel = typed_attr(dset, "IJK_TO_DICOM_REAL", NI_FLOAT);
  // The length is checked before the first write, so a refused call leaves I2X as it was.
  if (nel == nullptr || nel->vec_len < 12) return nullptr;
  const float *v = static_cast<const float *>(nel->vec[0]);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) I2X[r][c] = v[r * 4 + c];
  I2X[3][0] = I2X[3][1] = I2X[3][2] = 0.0f;
  I2X[3][3] = 1.0f;
  return v;
}
