// Centre, extent and information text of any displayable object (any record
// that begins with the common header: kind code, identifier code, label),
// handed to the routine of its kind.  Surfaces, volume, tract, mask and
// domain objects and the dataset kinds are answered here (a tract's centre
// and range are computed once and kept in the object); kinds whose routines
// live above this library (graph links, and the information texts of
// volume, tract and mask objects) are answered through
// PLIV_upcalls().kind_queries, which the viewer fills.
//
//   float *c = PLIV_ADO_Center(ado, nullptr);   // one of ten result buffers
//   char *txt = PLIV_ADO_Info(ado, dset_list, 1); ... free(txt);
#pragma once

#include "surface/datasets/object_type_names.h"
#include "surface/mesh/lists.h"

// Routines of one kind installed from above; null members: not available.
// center and range fill the caller's buffer and return it.
typedef struct {
  float *(*center)(const void *ado, float *cen);
  float *(*range)(const void *ado, float *mM);
  char *(*info)(const void *ado, int detail);  // new text, the caller frees it
} PLIV_ADO_KindQueries;

// The centre of ado into cen (3 floats) or the next of ten rotating
// buffers: (0, 0, 0) for null (silently), for a kind without a routine
// (after "Not ready to return center for type %s"), and for a domain object
// whose sub-domains give nothing.  A domain object's centre is the mean of
// the centres of its surface and volume sub-domains (the others are
// reported and not counted).
float *PLIV_ADO_Center(const void *ado, float *cen);
// The range (min x, max x, min y, max y, min z, max z) of ado into mM or the
// next of ten rotating buffers; the empty range (minima 1e24, maxima -1e24)
// for null (silently) or, after an error naming it, an unsupported kind.
float *PLIV_ADO_Range(const void *ado, float *mM);
// A new text describing ado (the caller frees it): the surface report, the
// dataset report at detail for the dataset kinds (20, 21, 22), the installed
// routine for other kinds; "NULL input to PLIV_ADO_Info\n" for null, "Not
// ready to give info for %s\n" with the kind name otherwise.  dset_list is
// accepted for the surface report's sake and may be null.  Null only when
// memory runs out.
char *PLIV_ADO_Info(const void *ado, DList *dset_list, int detail);
