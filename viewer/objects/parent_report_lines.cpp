/*
 * Appends report lines that say what an identifier code names, trying loaded surfaces before
 * loaded datasets.
 */
#include "viewer/objects/parent_report_lines.h"

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset_list.h"
#include "viewer/objects/domain_parents.h"

namespace {
// Passing null to %s is undefined in C, so a readable text takes its place.
const char *or_nil(const char *s) { return s != nullptr ? s : "(nil)"; }
}  // namespace

PLIV_STRING *PLIV_append_kind_line(PLIV_STRING *SS, const char *idcode) {
  PLIV_SurfaceObject *SO = nullptr;
  PLIV_DSET *dset = nullptr;
  if (PLIV_is_ID_4_SO(idcode, &SO)) return PLIV_StringAppend_va(SS, "     SO labeled %s \n", or_nil(SO->Label));
  if (PLIV_is_ID_4_DSET(idcode, &dset)) {
    // A dataset without a group element, or without a label on it, prints "(nil)".
    const char *lbl = dset->ngr != nullptr ? NI_get_attribute(dset->ngr, "label") : nullptr;
    return PLIV_StringAppend_va(SS, "     DSET labeled %s \n", or_nil(lbl));
  }
  return PLIV_StringAppend_va(SS, "     %s is neither SO, not DSET.\n", or_nil(idcode));
}

PLIV_STRING *PLIV_append_domain_line(PLIV_STRING *SS, const char *domain) {
  PLIV_SurfaceObject *SO = nullptr;
  // A null or empty code is not looked up; null prints as an empty text here, not as "(nil)".
  if (domain != nullptr && domain[0] != '\0' && PLIV_is_ID_4_SO(domain, &SO))
    return PLIV_StringAppend_va(SS, "  parent_domain: %s, labeled %s\n", domain, or_nil(SO->Label));
  return PLIV_StringAppend_va(SS, "  parent_domain: %s, Not found!\n", domain != nullptr ? domain : "");
}
