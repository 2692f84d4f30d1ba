// Centre, extent and information text of any displayable object (any record
// that begins with the common header: kind code, identifier code, label),
// handed to the record of its kind (object_kind_queries.h), which the
// module owning the kind fills at start-up.
//
//   float *c = PLIV_ADO_Center(ado, nullptr);   // one of ten result buffers
//   char *txt = PLIV_ADO_Info(ado, dset_list, 1); ... free(txt);
#pragma once

#include "surface/datasets/object_kind_queries.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/lists.h"

// The centre of ado into cen (3 floats) or the next of ten rotating
// buffers: (0, 0, 0) for null (silently), for a kind without a routine
// (after "Not ready to return center for type %s").
float *PLIV_ADO_Center(const void *ado, float *cen);
// The range (min x, max x, min y, max y, min z, max z) of ado into mM or the
// next of ten rotating buffers; the empty range (minima 1e24, maxima -1e24)
// for null (silently) or, after an error naming it, an unsupported kind.
float *PLIV_ADO_Range(const void *ado, float *mM);
// A new text describing ado (the caller frees it) from its kind's routine;
// "NULL input to PLIV_ADO_Info\n" for null, "Not ready to give info for
// %s\n" with the kind name for a kind without one.  dset_list is
// accepted for the surface report's sake and may be null.  Null only when
// memory runs out.
char *PLIV_ADO_Info(const void *ado, DList *dset_list, int detail);
