/*
 * Reads orientation letters and false-discovery-rate curves from the attribute elements of a
 * dataset. Both functions check the element's type and length before using its values, and fall
 * back to "XXX" or 0.
 */
#include "surface/datasets/volume_dataset_headers.h"

#include <cstdio>
#include <cstring>

#include "image/floatvec.h"
#include "markup/ni_rowtype.h"
#include "numeric/floatvec.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/log/report.h"

const char *PLIV_Dset_orcode(PLIV_DSET *dset) {
  static const char FuncName[] = {"PLIV_Dset_orcode"};
  static char ocs[10][4];
  static int icall = 0;
  char *oc = ocs[icall];
  icall = (icall + 1) % 10;
  std::strcpy(oc, "XXX");
  if (!dset) return oc;
  NI_element *nel = PLIV_FindDsetAttributeElement(dset, "ORIENT_SPECIFIC");
  if (!nel) {
    PLIV_SL_Err("No ORIENT SPECIFIC");
    return oc;
  }
  if (nel->vec_num < 1 || nel->vec_len < 3 || !nel->vec[0] || nel->vec_type[0] != NI_INT) return oc;
  static const char letters[] = "RLPAISG";
  const int *v = static_cast<const int *>(nel->vec[0]);
  // All three codes are checked before a letter is written, so the result is either whole or
  // "XXX". Codes 0, 3, 4 give "RAI".
  for (int i = 0; i < 3; ++i)
    if (v[i] < 0 || v[i] > 6) return oc;
  for (int i = 0; i < 3; ++i) oc[i] = letters[v[i]];
  return oc;
}

float PLIV_fdrcurve_zval(PLIV_DSET *dset, int icol, float thresh) {
  if (!dset || !dset->dnel || !dset->ngr || icol < 0 || icol >= dset->dnel->vec_num) return 0.0f;
  char name[64];
  std::snprintf(name, sizeof name, "FDRCURVE_%06d", icol);
  NI_element *nel = PLIV_FindNgrAttributeElement(dset->ngr, name);
  if (!nel || nel->vec_num < 1 || !nel->vec[0] || nel->vec_type[0] != NI_FLOAT) return 0.0f;
  // The first two values are origin and step, so a vector of 102 values holds 100 samples.
  const int nv = nel->vec_len - 2;
  if (nv < 1) return 0.0f;  // a curve without samples gives nothing to read
  const float *v = static_cast<const float *>(nel->vec[0]);
  floatvec *fv = MAKE_floatvec(nv);
  if (!fv) return 0.0f;
  float z = 0.0f;
  if (fv->values) {
    fv->x0 = v[0];
    fv->dx = v[1];
    // The samples are copied because free_floatvec releases the curve, while the attribute keeps
    // its own values.
    std::memcpy(fv->values, v + 2, static_cast<size_t>(nv) * sizeof(float));
    z = interp_floatvec(fv, thresh);
  }
  free_floatvec(fv);
  return z;
}
