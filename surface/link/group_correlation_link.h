// The surface side of the link with the group-correlation program: its
// set-up element ("Gavelon_setup") fills the set record, its result
// elements ("Gavelon_dataset") fill one output dataset per hemisphere
// surface, and a selected node goes back as a "SETREF_ijk" element.
//
// Everything that needs the viewer (finding the surfaces in the
// displayable objects, creating or finding the output datasets and their
// colour planes, showing and saving results) goes through the hooks the
// viewer installs (the group_correlation upcalls of
// surface/stats/stats_upcalls.h, which install them here); until then the
// set-up and the result steps fail after their message and nothing else
// happens.
//
// Peer input is checked before use: the grid and the vector length are at
// most PLIV_GAVCOR_MAX_GRID points, and every result row must land on a row
// of its dataset.
#pragma once

#include <cstdio>

#include "markup/ni_element.h"
#include "markup/ni_stream.h"
#include "surface/datasets/group_correlation_setup.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/objects/surface_object.h"

// The set record, one per process (PLIV_GAVCOR_set): the set-up record of
// the group-correlation set-up routines, under the link's name.
typedef TELVOR_setup PLIV_GAVSET;

// The viewer's services.  find_surfaces fills SO[0] (left or only domain,
// nnode_domain[0] nodes) and SO[1] (right, when nnode_domain[1]); datasets
// finds or creates the output datasets of the set (target name null:
// reuse) and stores them in dset[0..1]; show makes the filled datasets
// visible and saves them under the seed text.  Each returns false after
// its own message.
typedef struct {
  bool (*find_surfaces)(const PLIV_GAVSET *set, PLIV_SurfaceObject *SO[2]);
  bool (*datasets)(PLIV_SurfaceObject *SO[2], PLIV_GAVSET *set, const char *target_name, PLIV_DSET *dset[2],
                   NI_element *setup);
  bool (*show)(PLIV_SurfaceObject *SO[2], PLIV_DSET *dset[2], const char *seed_text);
  bool (*is_related)(const PLIV_SurfaceObject *a, const PLIV_SurfaceObject *b);
} PLIV_GAVCOR_HOOKS;

// The hooks in force; a reference stays valid for the whole run, its
// members change when hooks are installed.
const PLIV_GAVCOR_HOOKS &PLIV_GAVCOR_hooks(void);
// Installs a copy of hooks, with the default in each null member.
void PLIV_install_GAVCOR_hooks(const PLIV_GAVCOR_HOOKS &hooks);
// The hooks of a run without a viewer: no surfaces and no datasets are
// found (false, the caller reports), nothing is shown (true), and a
// surface is related to itself only.
bool PLIV_GAVCOR_NoSurfaces(const PLIV_GAVSET *set, PLIV_SurfaceObject *SO[2]);
bool PLIV_GAVCOR_NoDatasets(PLIV_SurfaceObject *SO[2], PLIV_GAVSET *set, const char *target_name, PLIV_DSET *dset[2],
                            NI_element *setup);
bool PLIV_GAVCOR_NothingShown(PLIV_SurfaceObject *SO[2], PLIV_DSET *dset[2], const char *seed_text);
bool PLIV_GAVCOR_SameSurface(const PLIV_SurfaceObject *a, const PLIV_SurfaceObject *b);

// The process's set record (null before the first set-up).
PLIV_GAVSET *PLIV_GAVCOR_set(void);
// Releases the set record; the pointer becomes null.
void PLIV_GAVCOR_free_set(void);
// Whether a set record exists and its set-up step completed (ready), so
// that set references can be sent.
bool PLIV_GAVCOR_ready(void);

// The link's name of PLIV_init_TELSET_setup (the geometry dataset is not
// kept): true when set is filled.
bool PLIV_init_GAVSET_setup(PLIV_GAVSET *set, NI_stream ns, const NI_element *nel);

// The set-up step: true at once when the set is ready; otherwise the set
// is (re)filled, its surfaces and datasets found or made through the
// hooks, and marked ready.  False after a message ("Failed to find
// surfaces for gavset", "Failed to find/create dsets for gavset").
bool PLIV_GAVCOR_setup_func(NI_stream ns, NI_element *nel);

// The link's name of PLIV_PopulateDsetsFromTELVORnel: true when copied.
bool PLIV_PopulateDsetsFromGAVCORnel(const NI_element *nel, const PLIV_GAVSET *set, PLIV_DSET *dset[2]);

// The result step: checks the element (at least 2 and an even number of
// float columns) and the set, fills the datasets and shows them.  False
// after a message.
bool PLIV_GAVCOR_process_dataset(NI_element *nel);

// Sends the set reference of node on SO ("SETREF_ijk").  0 when sent or
// nothing was to be done (negative node, node outside the set's points),
// -1 on failure (no set, a dead stream, an unrelated surface, a failed
// write).  A dead stream or a failed write also marks link 7 not connected
// and the set not ready, so no more set references go out until the next
// set-up.
int PLIV_ORNU_gavcor_setref(PLIV_SurfaceObject *SO, int node);

// The report text of the set (new, caller frees); detail is not used.
char *PLIV_GAVSET_Info(const PLIV_GAVSET *set, int detail);
// Prints the report and a line end to out (standard output when null).
void PLIV_Show_GAVSET(const PLIV_GAVSET *set, FILE *out);
