// Accessors of the viewer parts of any displayable object handed around as
// an untyped pointer: its auxiliary record, controller and colour planes,
// per kind, so that callers need not switch on kinds.  Graph links answer
// for the graph dataset they show.  Identity accessors (type, identifier,
// label) are in viewer/objects/abstract_objects.h.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/surface_dataset.h"
#include "viewer/records/auxiliary_records.h"

// The graph dataset behind a GDSET or GRAPH_LINK object, null otherwise
// or when it cannot be found; for a dataset only when it is displayable
// (auxiliary block, graph record and a graph).
PLIV_DSET *PLIV_ADO_GraphDset(void *ado);

// The object's auxiliary record (null when it has none, for null and for
// kinds without one); graph links give their dataset's, silently null when
// it cannot be found.
void *PLIV_ADO_Saux(void *ado);
// PLIV_ADO_Saux when the kind is the one named, else null.
PLIV_SURF_AUX *PLIV_ADO_SSaux(void *ado);
PLIV_VOL_AUX *PLIV_ADO_VSaux(void *ado);
PLIV_TRACT_AUX *PLIV_ADO_TSaux(void *ado);
PLIV_MASK_SAUX *PLIV_ADO_MSaux(void *ado);
PLIV_CIFTI_SAUX *PLIV_ADO_CSaux(void *ado);
PLIV_GRAPH_AUX *PLIV_ADO_GSaux(void *ado);  // GDSET or GRAPH_LINK

// The object's controller, or null ("No graph dset for GLDO???" for a
// link without dataset).
PLIV_X_SurfCont *PLIV_ADO_Cont(void *ado);
// The colour planes and their count (*N -1 first, the count on success),
// or null; a graph dataset's single plane only when set.
PLIV_OVERLAYS **PLIV_ADO_Overlays(void *ado, int *N);
// The number of colour planes (a graph dataset: 1), -1 on failure.
int PLIV_ADO_N_Overlays(void *ado);
// Plane i, null outside 0..count-1; plane 0 or null.
PLIV_OVERLAYS *PLIV_ADO_Overlay(void *ado, int i);
PLIV_OVERLAYS *PLIV_ADO_Overlay0(void *ado);

// The number of data of the object at datum level lev (tracts: 0 points,
// 1 tracts, 2 bundles; CIFTI domains: the sum over their sub-domains; a
// mask: its surface's nodes, 8 per box without surface, 0 for "VURAZO");
// -1 on failure.
int PLIV_ADO_N_Datum_Lev(void *ado, int lev);
int PLIV_ADO_N_Datum(void *ado);
// The largest datum index at level lev; -1 on failure, -2 for a dataset
// without data element.
int PLIV_ADO_Max_Datum_Index_Lev(void *ado, int lev);
int PLIV_ADO_Max_Datum_Index(void *ado);

// The identifier of the object this one belongs to (a surface's local
// domain parent, a node-based object's parent, a dataset itself, a link's
// dataset; own code for axes, planes, volumes, CIFTI domains); null after
// "Not ready for parent of %s" for other kinds.
const char *PLIV_ADO_Parent_idcode(void *ado);
// The local domain parent identifier (surfaces, datasets, graph links).
const char *PLIV_ADO_LDP(void *ado);
// The dataset of a dataset kind or graph link, else null.
PLIV_DSET *PLIV_ADO_Dset(void *ado);
// The label cut to at most length characters ("..." ending), in the next
// of ten result buffers; "" for no label or a length below 5.
const char *PLIV_ADO_CropLabel(void *ado, int length);
// The controller's current colour plane (a graph dataset: its plane).
PLIV_OVERLAYS *PLIV_ADO_CurColPlane(void *ado);
bool PLIV_ADO_isCurColPlane(const PLIV_OVERLAYS *cp, void *ado);
// What the window code tells of the controller windows.
struct PLIV_X_SurfCont;
typedef struct {
  // Whether a controller's window is on the screen.  Headless default:
  // no controller window is.
  bool (*controller_on_screen)(const PLIV_X_SurfCont *cont);
  // The last page number of the shared controller notebook, which bounds
  // the controllers counted for one shared window (PLIV_ADOs_WithSurfCont);
  // negative for no limit.  Headless default: no limit.
  int (*shared_notebook_last_page)(void);
} PLIV_ControllerWindowQueries;
// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_ControllerWindowQueries &PLIV_controller_window_queries(void);
void PLIV_install_controller_window_queries(const PLIV_ControllerWindowQueries &queries);
using PLIV_ControllerWindowQueriesScope = ORNU_UpcallScope<PLIV_ControllerWindowQueries, PLIV_controller_window_queries,
                                                           PLIV_install_controller_window_queries>;

// The controller's panel has a shell; its window is on the screen (through
// controller_on_screen above); its show-one-only flag.
bool PLIV_ADO_Cont_has_Shell(void *ado);
bool PLIV_ADO_Cont_Window(void *ado);
bool PLIV_ADO_Cont_ShowOneOnly(void *ado);
// Whether the controller asks for a remix and redraw when a colour plane
// of its object arrives over a link: so while its window is on the screen
// (PLIV_ADO_Cont_Window), where the new plane has just become current.
bool PLIV_ADO_Cont_RemixFlag(void *ado);
// Adds *plane after the object's planes (at most 49) and takes it over
// (*plane set to null); false, the caller keeping it, on failure.
bool PLIV_ADO_Append_Overlay(void *ado, PLIV_OVERLAYS **plane);
// The selected datum (surfaces: SelectedNode; others: their pick result),
// with the pick's secondary indices and plane values when asked; -1 when
// none.
int PLIV_ADO_SelectedDatum(void *ado, int *ivsel, float *fvsel);
int PLIV_ADO_SelectedSecondary(void *ado);
// Stores datum as the object's selection (volumes: also the voxel indices
// and the selection plane through it; tracts: bundle, tract, point).
int PLIV_ADO_Set_SelectedDatum(void *ado, int datum, const int *ivsel, const float *fvsel);
// True when the pick's primitive is a datum of the object (graph: segments).
bool PLIV_is_ADO_Datum_Primitive(void *ado, const struct PLIV_PICK_RESULT *PR);
// The object a controller shows; that object when it is a surface.
void *PLIV_SurfCont_curADO(const PLIV_X_SurfCont *cont);
PLIV_SurfaceObject *PLIV_SurfCont_curDO(const PLIV_X_SurfCont *cont);
