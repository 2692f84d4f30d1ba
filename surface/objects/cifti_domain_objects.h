// Domain objects (kind CDOM, 29) of datasets defined on several domains at
// once: the object owns only the identifier codes of its sub-domains, each
// an ordinary registered surface or volume object.
//
//   PLIV_CIFTI_DO *CO = PLIV_CreateCIFTIObject("DO_mydset");
//   ... the builder appends sub-domain codes ...
//   float *box = PLIV_CIFTI_DO_XYZ_Range(CO, nullptr);
//   PLIV_FreeCIFTIObject(CO);
#pragma once

// The domain object; the first three fields are the common header.
typedef struct {
  int do_type;        // CDOM (29)
  char *idcode_str;   // owned: hash code of the label
  char *Label;        // owned
  int N_subdoms;      // entries of subdoms_id
  char **subdoms_id;  // owned codes of the sub-domain objects (not owned themselves)
  void *Saux;         // viewer's auxiliary record, owned
  void (*FreeSaux)(void *Saux);
} PLIV_CIFTI_DO;

// What the viewer provides; null members: none.
typedef struct {
  bool (*add_saux)(PLIV_CIFTI_DO *CO);  // gives CO its Saux and FreeSaux
  // The registered object of that identifier code (its record begins with
  // the kind code), or null.
  void *(*find_object)(const char *idcode);
} PLIV_CIFTIHooks;

// A new empty domain object labelled Label (or "NoLabel"), identifier the
// hash code of the label; "Failed to add CIFTI Saux" when the installed
// auxiliary-record maker fails (the object is still made).  Null after
// "Failed to allocate".  Freed with PLIV_FreeCIFTIObject.
PLIV_CIFTI_DO *PLIV_CreateCIFTIObject(const char *Label);
// Releases the object, its auxiliary record and codes (the sub-domain
// objects stay registered).  Null is ignored.  Returns null.
PLIV_CIFTI_DO *PLIV_FreeCIFTIObject(PLIV_CIFTI_DO *CO);
// Appends a copy of a sub-domain code; false when memory runs out or for
// null arguments.
bool PLIV_CIFTI_DO_AddSubdom(PLIV_CIFTI_DO *CO, const char *idcode);
// The object of sub-domain i through the installed lookup; null for an
// index outside 0..N_subdoms-1, a code no longer registered or no lookup.
void *PLIV_CIFTI_subdom_ado(const PLIV_CIFTI_DO *CO, int i);
// Union of the extents (min x, max x, min y, max y, min z, max z) of the
// surface and volume sub-domains; another kind warns "Not ready for %d in
// CIFTI" and merges -20..20; a sub-domain no longer registered is skipped.
// -20..20 on each axis for null or without sub-domains.  A null mM selects
// the next of ten rotating buffers.
float *PLIV_CIFTI_DO_XYZ_Range(const PLIV_CIFTI_DO *CO, float *mM);
