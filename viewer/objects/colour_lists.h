// Per-viewer colour lists: for each object registered in a viewer, the RGBA
// colour of each of its points (nodes, voxels, tract points, graph edges)
// as that viewer draws it, and the flag that asks for the colours to be
// mixed again before the next drawing.  Records are found by the object's
// identifier code.  Volumes share one record across viewers: every viewer
// after the first of PLIVg_SVv links to the first viewer's record.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/datasets/linked_records.h"
#include "viewer/surface_viewer.h"

#define PLIV_LINKED_COLOR_LIST 6  // LinkedPtrType of a colour list

// One colour list; the first four fields are the shared-record header.
struct PLIV_ColorListStruct {
  int do_type;        // 0
  int LinkedPtrType;  // PLIV_LINKED_COLOR_LIST
  int N_links;        // other viewers holding the record
  char owner_id[PLIV_OWNER_ID_SIZE];
  float *glar_ColorList_private;  // 4 floats per point; null until first use
  int N_glar_floats;              // 4 x the point count
  char *idcode_str;               // owned copy of the object's code
  unsigned char Remix;            // mix the colours again before drawing
  int RemixID;                    // count of mixes
  int StaleForViewer[PLIV_MAX_SURF_VIEWERS];
};

// Point count and identifier of an object of a kind other than surfaces,
// from the module of that kind (a graph link gives its dataset's).  False
// after its own message when the object cannot have a colour list.
typedef bool (*PLIV_ColorListParamsSource)(const void *ado, int *N_points, const char **idcode);
// The sources of the kinds of object, one slot per kind.  Every kind holds
// a source: by default one that reports the object cannot have a colour
// list ("Not ready for type ...") and returns false.  Surfaces are answered
// without a source: their slot always holds the default.
typedef struct {
  PLIV_ColorListParamsSource by_kind[N_DO_TYPES];
} PLIV_ColorListParamsSources;
// The record in force (never a null slot), and its installer (a null slot
// takes the default back).  A module installs its kinds' sources by taking
// a copy of the record in force, setting their slots and installing it; a
// kind has one owner, and a second, different source for it is reported
// (runtime/slot_owners.h).
const PLIV_ColorListParamsSources &PLIV_color_list_params_sources(void);
void PLIV_install_color_list_params_sources(const PLIV_ColorListParamsSources &sources);
// The sources the kinds hold when nothing is installed for them.
const PLIV_ColorListParamsSources &PLIV_default_color_list_params_sources(void);
using PLIV_ColorListParamsSourcesScope =
    ORNU_UpcallScope<PLIV_ColorListParamsSources, PLIV_color_list_params_sources, PLIV_install_color_list_params_sources>;
// The graph dataset that a graph link draws, from the graph module; null
// when it has none.  The headless default: no link has a dataset.
typedef void *(*PLIV_GraphLinkDatasetSource)(const void *gldo);
typedef struct {
  PLIV_GraphLinkDatasetSource graph_link_dataset;
} PLIV_GraphLinkDatasetHooks;
// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_GraphLinkDatasetHooks &PLIV_graph_link_dataset_hooks(void);
void PLIV_install_graph_link_dataset_hooks(const PLIV_GraphLinkDatasetHooks &hooks);
using PLIV_GraphLinkDatasetHooksScope =
    ORNU_UpcallScope<PLIV_GraphLinkDatasetHooks, PLIV_graph_link_dataset_hooks, PLIV_install_graph_link_dataset_hooks>;

// Point count and identifier (belonging to the object) of ado: surfaces
// their N_Node and idcode_str, other kinds through their source.  Outputs
// start at -1 and null; false for null arguments (silently) or a kind
// without a source ("Not ready for type %d (%s)").
bool PLIV_ADO_FillColorList_Params(const void *ado, int *N_points, const char **idcode);
// Adds the colour list of ado (a graph link: of its dataset) to sv: a new
// record (with its grey colours when the viewer is open), or for a volume
// in a viewer after the first of PLIVg_SVv a link to that viewer's record.
// True also when a volume, tract, mask, domain or dataset already has its
// record; false after a message for a surface already there, a full list
// (1000) or no memory, leaving the list as it was.  False for a null sv.
bool PLIV_FillColorList(PLIV_SurfaceViewer *sv, const void *ado);
// Removes the record of the object with code idcode (the last record takes
// its slot), or with idcode null every record.  False after a message when
// the viewer has no list or the code has no record.
bool PLIV_EmptyColorList(PLIV_SurfaceViewer *sv, const char *idcode);
// The record of idcode in sv with its colour vector made; null after a
// message when absent or the vector cannot be made.  Owned by the viewer.
PLIV_ColorListStruct *PLIV_GetColorListStruct(PLIV_SurfaceViewer *sv, const char *idcode);
// Its colour vector (as above), owned by the record.
float *PLIV_GetColorList(PLIV_SurfaceViewer *sv, const char *idcode);
// The record's colour vector, made grey (0.3, 0.3, 0.3, 1) with Remix set
// and RemixID raised when absent; null after a message when the object is
// gone from PLIVg_DOv, its point count changed or memory runs out.
float *PLIV_GetColorListPtr(PLIV_ColorListStruct *cl);
// Every point of the vector to (0.3, 0.3, 0.3, 1); false ("NULL input")
// without record or vector.
bool PLIV_BlankColorListStruct(PLIV_ColorListStruct *cl);
// Releases a record, or only one link to it while others hold it; null
// accepted; true.
bool PLIV_Free_ColorList(PLIV_ColorListStruct *cl);
// Sets Remix on every record of sv (null accepted); true.
bool PLIV_SetShownLocalRemixFlag(PLIV_SurfaceViewer *sv);
// Sets Remix on every record of each of the N viewers; false after a
// message for a null array.
bool PLIV_SetAllRemixFlag(PLIV_SurfaceViewer *SVv, int N);
// Sets Remix, in sv, on the records of the registered objects related at
// level 1 to the object idcode names (a surface, or a graph dataset whose
// related objects are found by PLIV_ADO_idcode).  False after "NULL sv or
// DO_idcode_str. BAD", "Bad id %s" (unknown code), for a related object
// without record (records flagged before stay flagged), a domain object
// or another kind ("Type %d is not welcome here").
bool PLIV_SetLocalRemixFlag(const char *idcode, PLIV_SurfaceViewer *sv);
// The same over each of the N viewers of SVv, per kind of the named
// object: a surface flags related registered surfaces; a volume, tract,
// mask or domain object flags related registered tracts and volumes; a
// graph dataset flags the records of related registered graph links (by
// their dataset's code); a graph link flags nothing (a warning, true).
// False after "NULL SVv or DO_idcode_str. BAD", "Bad id %s", for a related
// object without record, or for another kind.
bool PLIV_SetRemixFlag(const char *idcode, PLIV_SurfaceViewer *SVv, int N);
