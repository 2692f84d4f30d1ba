/*
 * Decides whether a dataset holds tracts from the "dset_type" attribute, and remembers a yes in
 * its auxiliary record.
 */
#include "surface/datasets/tract_datasets.h"

#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_types.h"

bool PLIV_isTractDset(PLIV_DSET *dset) {
  static const char FuncName[] = "PLIV_isTractDset";
  if (dset == nullptr || dset->ngr == nullptr) return false;
  // The record must exist before isGraph is written or read below.
  if (dset->Aux == nullptr && !PLIV_Add_Dset_Aux(dset)) {
    PLIV_DSET_ERR("Bad news, this should not fail");
    return false;
  }
  const char *tp = NI_get_attribute(dset->ngr, "dset_type");
  if (tp != nullptr && PLIV_Dset_Type(tp) == PLIV_TRACT_BUCKET) dset->Aux->isGraph = 2;
  return dset->Aux->isGraph == 2;
}
