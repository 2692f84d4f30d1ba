// Identity of a surface dataset, kept as attributes of its markup group:
// "self_idcode" (older "idcode"), "domain_parent_idcode" and "filename".
// These routines work on the group itself; the dataset-record forms
// (PLIV_sdset_id, PLIV_NewDsetID2, ...) pass the record's group.
// Returned texts belong to the group: callers neither free them nor keep
// them past a change of the attribute.
#pragma once

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"

// The group's "self_idcode", else its "idcode"; null for a null group or
// when neither is set.  Prints nothing.
const char *PLIV_ngr_id(const NI_group *ngr);
// The group's "domain_parent_idcode": null when absent; "~" for a null
// group (a dataset without a group).  Prints nothing.
const char *PLIV_ngr_idmdom(const NI_group *ngr);
// The group's "filename", or "" when the group or the attribute is
// missing (never null).
const char *PLIV_ngr_filename(const NI_group *ngr);

// The id code made from a text: the same text always gives the same code
// (prefix, '_', 22 characters).  A new text the caller frees; null for a
// null text.
char *PLIV_IDcode_of_text(const char *text);

// Sets the group's "self_idcode" to the id code of `text`, or of the
// group's "filename" when text is null (two groups with the same file name
// therefore share their id); with neither, a fresh id (PLIV_NewNgrID).
// 1, or 0 for a null group.
int PLIV_NewNgrID2(NI_group *ngr, const char *text);
// Gives the group a fresh unique "self_idcode"; 1, or 0 for a null group.
int PLIV_NewNgrID(NI_group *ngr);

// ---- The same for a dataset record -------------------------------------
// Texts returned below belong to the dataset's group (never freed by the
// caller).  None prints a message.

// The dataset's "self_idcode", else its "idcode"; null for a null dataset,
// one without a group, or one with neither attribute.
const char *PLIV_sdset_id(const PLIV_DSET *dset);
// The dataset's "domain_parent_idcode": null for a null dataset or when the
// attribute is absent; "~" for a dataset without a group.
const char *PLIV_sdset_idmdom(const PLIV_DSET *dset);
// The dataset's "filename", or "" when the dataset, its group or the
// attribute is missing (never null).
const char *PLIV_sdset_filename(const PLIV_DSET *dset);

// Sets the dataset's "self_idcode" to the id code made from `text` (the
// same text always gives the same code); without a text from the dataset's
// "filename"; with neither, a fresh code.  1, or 0 for a null dataset or
// one without a group.
int PLIV_NewDsetID2(PLIV_DSET *dset, const char *text);
// Gives the dataset a fresh unique "self_idcode" (different on every
// call).  1, or 0 for a null dataset or one without a group.
int PLIV_NewDsetID(PLIV_DSET *dset);
