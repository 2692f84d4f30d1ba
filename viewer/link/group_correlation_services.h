// The viewer's services to the group-correlation link (the surface
// library's PLIV_GAVCOR_setup_func and PLIV_GAVCOR_process_dataset): the
// hemisphere surfaces of a set among the displayable objects, the output
// datasets with their colour planes in the common dataset list, and the
// colouring of a filled result.  PLIV_install_group_correlation_hooks hands
// them to the surface library (called by the viewer start-up).
#pragma once

#include "markup/ni_element.h"
#include "surface/colour/overlay_record.h"
#include "surface/link/group_correlation_link.h"
#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"

// Finds the local domain parents of the set among PLIVg_DOv: SO[0] with
// nnode_domain[0] nodes (on the left side when there are two domains, any
// side otherwise) and, with two domains, SO[1] with nnode_domain[1] nodes
// on the right.  True when every domain has its surface; false after
// "Could not find domain parent for a (RH) domain of %d nodes".  Several
// candidates are an error (logged) and the first is taken.
bool PLIV_GAVCOR_Surfaces(const PLIV_GAVSET *set, PLIV_SurfaceObject *SO[2]);

// Finds or creates the output datasets of the set in DsetList.  With
// target_name and both set->sdset_ID set, or with target_name null, the
// datasets of sdset_ID and their planes are looked up (reuse).  Otherwise
// (setup required) one Node_Bucket dataset per surface, named by the base
// name ("<target>.Left" / ".Right" with two domains, else "<target>") and
// the surface's identifier code, holds a node-index column and
// target_nvals zero-filled data columns (Generic_Float at even positions,
// Z_score at odd ones, labelled from "target_labels" then by default); it
// is listed in DsetList, its identifier stored in sdset_ID, and a colour
// plane named by the base name is added to the surface.  dset[] and
// over[] (each may be null) receive the datasets and planes, which the
// list and the surfaces own.  False after a message; what was created
// before a failure stays.  A setup without "target_nvals" releases the set
// record (PLIV_GAVCOR_free_set) after the first dataset is listed.
bool PLIV_GAVCOR_Dsets(PLIV_SurfaceObject *SO[2], PLIV_GAVSET *set, const char *target_name, DList *DsetList,
                       PLIV_DSET *dset[2], PLIV_OVERLAYS *over[2], NI_element *setup);

// Installs the group_correlation upcalls (find_surfaces, datasets, show,
// is_related); repeated calls are harmless.
void PLIV_install_group_correlation_hooks(void);

// Whether a newly selected node goes to the group-correlation program now:
// its set-up exists and is ready (PLIV_GAVCOR_ready), its link (7) is
// connected and click callbacks are not held back.
bool PLIV_GAVCOR_TakesNodes(void);
