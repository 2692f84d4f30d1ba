/*
 * Counts the extra holders of a shared record in the header at its start; both routines cast the
 * untyped pointer to that header, so a record with another layout would have unrelated memory read
 * and changed.
 */
#include "surface/datasets/linked_records.h"

#include "surface/datasets/surface_dataset_report.h"

void *PLIV_LinkToPointer(void *record) {
  static const char FuncName[] = "PLIV_LinkToPointer";
  if (record == nullptr) {
    PLIV_DSET_ERR("NULL pointer");
    return nullptr;
  }
  static_cast<PLIV_LinkedPtr *>(record)->N_links += 1;
  return record;
}

void *PLIV_UnlinkFromPointer(void *record) {
  static const char FuncName[] = "PLIV_UnlinkFromPointer";
  if (record == nullptr) {
    PLIV_DSET_ERR("NULL pointer");
    return nullptr;
  }
  auto *head = static_cast<PLIV_LinkedPtr *>(record);
  if (head->N_links > 0) {
    head->N_links -= 1;
  } else if (head->N_links == 0) {
    PLIV_DSET_ERR("N_links ==0\nThis should not happen here.");
  }
  return nullptr;
}
