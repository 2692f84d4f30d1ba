// Identity and attribute carrying of derived surface-dataset copies.
#include "surface/datasets/surface_dataset_copy_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/ni_uniq.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_lookups.h"
#include "surface/datasets/surface_dataset_types.h"

PLIV_DSET *PLIV_NewDerivedDset(const PLIV_DSET *src, const char *suffix, int rows) {
  if (src == nullptr || src->ngr == nullptr) return nullptr;
  const char *fn = NI_get_attribute(src->ngr, "filename");
  std::string name = std::string(fn ? fn : "") + (suffix ? suffix : "");
  const char *dtype = NI_get_attribute(src->ngr, "dset_type");
  const int tp = dtype ? PLIV_Dset_Type(dtype) : PLIV_NO_DSET_TYPE;
  char idcode[64] = {0};
  UNIQ_idcode_fill(idcode);
  return PLIV_CreateDsetPointer(name.c_str(), tp, idcode, NI_get_attribute(src->ngr, "domain_parent_idcode"), rows);
}

namespace {

// The first sub-group of ngr named `name`, or null.
NI_group *subgroup_named(const NI_group *ngr, const char *name) {
  for (int i = 0; i < ngr->part_num; ++i)
    if (ngr->part_typ[i] == NI_GROUP_TYPE) {
      NI_group *g = static_cast<NI_group *>(ngr->part[i]);
      if (g->name && std::string(g->name) == name) return g;
    }
  return nullptr;
}

}  // namespace

bool PLIV_CopyDsetWideAttrsForCopy(const PLIV_DSET *src, PLIV_DSET *dst) {
  if (src == nullptr || src->ngr == nullptr || dst == nullptr || dst->ngr == nullptr) return false;
  if (src->dnel && dst->dnel)
    if (const char *tr = NI_get_attribute(src->dnel, "ni_timestep")) NI_set_attribute(dst->dnel, "ni_timestep", tr);
  if (NI_group *lt = subgroup_named(src->ngr, "ORNU_labeltable")) {
    if (NI_group *old = subgroup_named(dst->ngr, "ORNU_labeltable")) {
      NI_remove_from_group(dst->ngr, old);
      NI_free_element(old);
    }
    NI_group *cp = NI_duplicate_group(lt, 1);
    if (cp == nullptr) return false;
    NI_add_to_group(dst->ngr, cp);
  }
  return true;
}

bool PLIV_CopyDsetColAttrsForCopy(const PLIV_DSET *src, int scol, PLIV_DSET *dst, int dcol) {
  if (src == nullptr || dst == nullptr || src->dnel == nullptr || dst->dnel == nullptr) return false;
  if (scol < 0 || scol >= src->dnel->vec_num || dcol < 0 || dcol >= dst->dnel->vec_num) return false;
  bool ok = true;
  if (PLIV_FindDsetAttributeElement(src, "COLMS_STATSYM") != nullptr) {
    char *sym = PLIV_GetDsetColStringAttr(src, scol, "COLMS_STATSYM");
    NI_element *to = PLIV_FindDsetAttributeElement(dst, "COLMS_STATSYM");
    if (sym != nullptr) ok = to != nullptr && PLIV_AddColAtt_CompString(to, dcol, sym, ";", false);
    std::free(sym);
  }
  char sname[64], dname[64];
  std::snprintf(sname, sizeof sname, "FDRCURVE_%06d", scol);
  std::snprintf(dname, sizeof dname, "FDRCURVE_%06d", dcol);
  if (NI_element *fdr = PLIV_FindDsetAttributeElement(src, sname)) {
    if (NI_element *old = PLIV_FindDsetAttributeElement(dst, dname)) {
      NI_remove_from_group(dst->ngr, old);
      NI_free_element(old);
    }
    NI_element *cp = NI_duplicate_element(fdr, 1);
    if (cp == nullptr) return false;
    NI_set_attribute(cp, "atr_name", dname);
    NI_add_to_group(dst->ngr, cp);
  }
  return ok;
}

int *PLIV_DsetNodeIndexValues(const PLIV_DSET *dset) { return const_cast<int *>(PLIV_NodeIndexColumn(dset, nullptr)); }
