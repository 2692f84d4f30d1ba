// The viewer's auxiliary record of each displayable object (its Saux,
// released through its FreeSaux): the object's draw update list, its
// controller, its last pick, its colour planes and per-datum colouring
// flags, and a few display settings per kind: SSaux of a surface
// (PLIV_SURF_AUX), VSaux of a volume, TSaux of a tract network, MSaux of a
// mask, CSaux of a CIFTI domain and GSaux of a graph dataset.  The mask record is the
// surface library's PLIV_MASK_SAUX and the CIFTI record PLIV_CIFTI_SAUX of
// viewer/objects/cifti_objects.h; the pick slot is named PR (PRc: a volume's cut
// plane pick).
//
//   PLIV_AddTractSaux(TDO);   // creates or refreshes TDO->Saux
//   ... PLIV_ADO_TSaux(TDO)->PR ...
//   PLIV_free_TractDO(TDO);   // releases it through TDO->FreeSaux
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/log/lists.h"
#include "surface/objects/markup_objects.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_objects.h"
#include "viewer/objects/cifti_objects.h"
#include "viewer/objects/object_controller.h"

struct PLIV_PICK_RESULT;

#define PLIV_AUX_MAX_OVERLAYS 50

typedef struct {
  struct PLIV_PICK_RESULT *PR;
} PLIV_SURF_AUX;

typedef struct {
  DList *DisplayUpdates;
  PLIV_X_SurfCont *DOCont;
  struct PLIV_PICK_RESULT *PR;
  PLIV_OVERLAYS **Overlays;  // PLIV_AUX_MAX_OVERLAYS slots
  int N_Overlays;
  unsigned char *isColored;
  int N_isColored;     // bytes isColored holds: it grows with the element count
  int TractMask;       // 1 at creation
  float MaskGray;      // 20 at creation
  float *tract_lengths;  // per-tract length cache of the tract drawing
  int N_tract_lengths;   // tracts the cache was computed for
  void *buffer2, *buffer3;
} PLIV_TRACT_AUX;

typedef struct {
  DList *DisplayUpdates;
  PLIV_X_SurfCont *DOCont;
  struct PLIV_PICK_RESULT *PR;
  struct PLIV_PICK_RESULT *PRc;  // cut-plane pick
  PLIV_OVERLAYS **Overlays;
  int N_Overlays;
  unsigned char *isColored;
  DList *slcl, *vrslcl;  // slice records (freed with PLIV_Free_SliceListDatum)
  char *State;           // "ANY_ANATOMICAL" at creation
  int ShowAxSlc, ShowSaSlc, ShowCoSlc, ShowVrSlc;
  int VrSelect;
  int SlicesAtCrosshair;
  int TransMode;  // 0: the viewer's default
} PLIV_VOL_AUX;

typedef struct {
  DList *DisplayUpdates;
  PLIV_SegmentDO *SDO;       // owned: the graph in 3-D
  PLIV_NIDO *nido;           // owned: the matrix image
  PLIV_SurfaceObject *FrameSO;  // owned: the frame of the matrix image
  PLIV_OVERLAYS *Overlay;    // the single colour plane
  PLIV_X_SurfCont *DOCont;
  struct PLIV_PICK_RESULT *PR;
  unsigned char *isColored;
  void *net;                 // borrowed markup group of the linked tracts
  void *own_net;             // owned: the network group read from a linked file (net points to it)
  struct PLIV_NgrTagTable *thd;  // bundle tags, null until filled
  unsigned char ShowBundles, ShowUncon, NodeSelectionOff;
  unsigned char ShowAllConnections;  // all edges while a point is selected; cleared by a new graph pick
  // The centre and range caches, allocated on first use: [0] G3D centre (3
  // floats), [1] G3D range (6), [2] GMATRIX centre, [3] GMATRIX range.
  void *buffers[4];
} PLIV_GRAPH_AUX;

// The bundle tags of a graph record: tag id -> index of a part of the
// markup group (a hash table).
struct PLIV_NgrTagTable;

// Create the record of the object or refresh an existing one (the
// controller is always kept).  True; false after "NULL input" for null.
bool PLIV_AddSurfSaux(PLIV_SurfaceObject *SO);
bool PLIV_AddTractSaux(PLIV_TractDO *TDO);
bool PLIV_AddVolSaux(PLIV_VolumeObject *VO);
bool PLIV_AddCIFTIAuxRecord(PLIV_CIFTI_DO *CO);
// The graph record of a graph dataset (other datasets: true, nothing
// made), with the bundles its edges stand for (PLIV_GDSET_SetBundles; a
// graph whose linked network cannot be read keeps none).  False after
// "NULL input" for null or a dataset without Aux.
bool PLIV_AddDsetSaux(PLIV_DSET *dset);

// The release routines installed as FreeSaux; null is ignored.
void PLIV_Free_SSaux(void *Saux);
void PLIV_Free_TSaux(void *Saux);
void PLIV_Free_VSaux(void *Saux);
void PLIV_Free_GSaux(void *Saux);

// Frees the graph record's matrix object (null afterwards).  The drawing
// code first lets go of what it made for the object (the matrix texture)
// through the hook installed here; the headless routine has nothing to let
// go of.
void PLIV_ReleaseGraphMatrix(PLIV_GRAPH_AUX *G);
typedef struct {
  void (*release)(PLIV_NIDO *nido);
} PLIV_GraphMatrixReleaseHooks;
// Installs a copy of hooks (a null member: the headless routine).
void PLIV_install_graph_matrix_release_hooks(const PLIV_GraphMatrixReleaseHooks &hooks);
const PLIV_GraphMatrixReleaseHooks &PLIV_graph_matrix_release_hooks(void);  // the record in force
using PLIV_GraphMatrixReleaseHooksScope =
    ORNU_UpcallScope<PLIV_GraphMatrixReleaseHooks, PLIV_graph_matrix_release_hooks,
                     PLIV_install_graph_matrix_release_hooks>;
void PLIV_Free_CSaux(void *Saux);
void PLIV_Free_SliceListDatum(void *data);

// Adds (or replaces) tag id -> ngri in *thd, made when null; false when
// memory runs out.
bool PLIV_AddNgrHashDatum(struct PLIV_NgrTagTable **thd, int id, int ngri);
// Frees the table; always true (also for null).
bool PLIV_DestroyNgrHashDatum(struct PLIV_NgrTagTable *thd);
// The "tracts" part of the group (the record's net, else the dataset's own
// group) for tag1, else tag2 (when not negative); null when neither is a
// known tag or for null input or a negative tag1.
void *PLIV_GSeg_pick(PLIV_DSET *dset, PLIV_GRAPH_AUX *GSaux, int tag1, int tag2);
