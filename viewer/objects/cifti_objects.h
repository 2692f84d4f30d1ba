// Displayable objects of multi-domain (CIFTI) datasets: loading such a
// dataset makes (or reuses) a CIFTI object whose sub-domains are the
// surfaces named by the dataset's domains, each registered in PLIVg_DOv and
// given a colour plane of its domain's part of the data.  Lookups between a
// CIFTI object, its sub-domains and the datasets.
//
//   PLIV_DSET *dset = nullptr;
//   if (!PLIV_LoadCIFTIDO("both.zarl.dset", nullptr, &dset, 1, 1, 1, 1, nullptr)) ...;
//   int i = -1;
//   PLIV_CIFTI_DO *CO = PLIV_find_CIFTI_subdom_container(SO->idcode_str, &i, nullptr, 0);
//
// The CIFTI object, its sub-domain objects and the datasets belong to
// PLIVg_DOv and the common dataset list once registered.
#pragma once

#include "surface/colour/overlay_record.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/objects/cifti_domain_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_controller.h"

// The viewer's auxiliary record of a CIFTI object (its Saux).
#define PLIV_CIFTI_MAX_OVERLAYS 50
typedef struct {
  DList *DisplayUpdates;      // draw update list (viewer/records/update_lists.h)
  PLIV_X_SurfCont *DOCont;    // controller, or null
  struct PLIV_PICK_RESULT *PR;  // last pick
  PLIV_OVERLAYS **Overlays;   // PLIV_CIFTI_MAX_OVERLAYS slots, planes held by the object
  int N_Overlays;
  unsigned char *isColored;   // per datum, made by the colour mixing
  void *buffers[2];           // owned, for the drawing code
} PLIV_CIFTI_SAUX;

// Gives CO a new auxiliary record (an earlier one is released first).
// False after "NULL input" or when memory runs out.
bool PLIV_AddCIFTISaux(PLIV_CIFTI_DO *CO);

// Loads the markup dataset fname as a CIFTI dataset with its domains and
// planes (see the file comment).  `unused` is not read.  dsetp (or null):
// a handle holding a dataset gets the new content in place; an empty one
// receives the dataset (afterwards the listed record).  match: reuse a
// registered CIFTI object that covers every domain.  SetupOverlay 0: no
// planes; > 0 foreground, < 0 background planes.  remix: refresh the
// controllers (nothing to do headless).  MakeCurrent: each new plane
// becomes its sub-domain controller's current plane.  *OverlayOut (when
// given) receives the last plane.  False after a message; what was listed
// or registered before the failure stays.
bool PLIV_LoadCIFTIDO(const char *fname, void *unused, PLIV_DSET **dsetp, int match, int SetupOverlay, int remix,
                      int MakeCurrent, PLIV_OVERLAYS **OverlayOut);

// A new CIFTI object registered in PLIVg_DOv (kind CDOM, world
// coordinates) whose sub-domains are the domains' sources loaded, prepared
// and registered.  Only surface domains are supported, and a source must be
// an existing local file.  Null after "Not for this you don't" (not
// multi-domain), "Junk in the house" (no domains), "Null source", "Failed to
// load %s", "Not ready for domain %d (%s) with CIFTI" or a failed
// registration; the object is then released (sub-domains registered
// before the failure stay).
PLIV_CIFTI_DO *PLIV_CIFTI_DO_from_dset(PLIV_DSET *dset);

// The first CIFTI object of dov (null: PLIVg_DOv and its count) that has a
// sub-domain for every domain of dset (same kind, side for surfaces, data
// count); null when none.  A dataset without domains matches the first
// CIFTI object.
PLIV_CIFTI_DO *PLIV_CIFTI_find_matching_domain(PLIV_DSET *dset, PLIV_DO *dov, int N_dov);

// CO's identifier code when one of its registered sub-domains has kind
// tp, side (surfaces only) and N_Data data points, *ind (when given) its
// index; null (*ind -1) otherwise.
const char *PLIV_CIFTI_find_sub_domain(PLIV_CIFTI_DO *CO, int tp, int side, int N_Data, int *ind);

// The CIFTI object of dov (null: PLIVg_DOv) listing the sub-domain code
// idcode (exact text), *ind (when given) the sub-domain's index in it;
// null (*ind -1) when none.  Objects of other kinds are passed over.
PLIV_CIFTI_DO *PLIV_find_CIFTI_subdom_container(const char *idcode, int *ind, PLIV_DO *dov, int N_dov);

// The sum of the data counts (nodes of surfaces, voxels of volumes) of
// sub-domains 0..n-1; a sub-domain that cannot be found counts -1.  -1
// for a null object.
int PLIV_CIFTI_N_Datum(PLIV_CIFTI_DO *CO, int n);

// Installs the CIFTI object hooks: sub-domain lookup in PLIVg_DOv, the
// auxiliary-record maker, the planes of CIFTI objects, and the surface-list
// loader's CDOM objects (other kinds go to the loader installed before).
// Idempotent.
void PLIV_install_cifti_object_hooks(void);
