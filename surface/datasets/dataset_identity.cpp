/*
 * Reads and assigns the identity attributes of a dataset's group. The record forms check the
 * record and pass its group on. New ids are either hashed from a text, and so repeatable, or
 * freshly generated, and both kinds are stored under "self_idcode".
 */
#include "surface/datasets/dataset_identity.h"

#include <cstdlib>

#include "runtime/ni_uniq.h"

const char *PLIV_ngr_id(const NI_group *ngr) {
  if (ngr == nullptr) return nullptr;
  // Only a missing attribute falls through to "idcode". Since new ids are written to
  // "self_idcode", they hide an older "idcode".
  if (const char *id = NI_get_attribute(ngr, "self_idcode")) return id;
  return NI_get_attribute(ngr, "idcode");
}

const char *PLIV_ngr_idmdom(const NI_group *ngr) {
  if (ngr == nullptr) return "~";
  return NI_get_attribute(ngr, "domain_parent_idcode");
}

const char *PLIV_ngr_filename(const NI_group *ngr) {
  if (ngr == nullptr) return "";
  const char *fn = NI_get_attribute(ngr, "filename");
  return fn ? fn : "";
}

char *PLIV_IDcode_of_text(const char *text) {
  if (text == nullptr) return nullptr;
  return UNIQ_hashcode(text);
}

int PLIV_NewNgrID2(NI_group *ngr, const char *text) {
  if (ngr == nullptr) return 0;
  // Sources are tried in order: given text, file name, fresh id. An empty text still counts as
  // given.
  if (text == nullptr) text = NI_get_attribute(ngr, "filename");
  if (text == nullptr) return PLIV_NewNgrID(ngr);
  char *code = PLIV_IDcode_of_text(text);
  // On failure the group keeps the id it had.
  if (code == nullptr) return 0;
  NI_set_attribute(ngr, "self_idcode", code);
  std::free(code);
  return 1;
}

int PLIV_NewNgrID(NI_group *ngr) {
  if (ngr == nullptr) return 0;
  char code[50] = {0};
  UNIQ_idcode_fill(code);
  NI_set_attribute(ngr, "self_idcode", code);
  return 1;
}

const char *PLIV_sdset_id(const PLIV_DSET *dset) { return dset ? PLIV_ngr_id(dset->ngr) : nullptr; }

const char *PLIV_sdset_idmdom(const PLIV_DSET *dset) { return dset ? PLIV_ngr_idmdom(dset->ngr) : nullptr; }

const char *PLIV_sdset_filename(const PLIV_DSET *dset) { return dset ? PLIV_ngr_filename(dset->ngr) : ""; }

int PLIV_NewDsetID2(PLIV_DSET *dset, const char *text) {
  if (dset == nullptr || dset->ngr == nullptr) return 0;
  return PLIV_NewNgrID2(dset->ngr, text);
}

int PLIV_NewDsetID(PLIV_DSET *dset) {
  if (dset == nullptr || dset->ngr == nullptr) return 0;
  return PLIV_NewNgrID(dset->ngr);
}
