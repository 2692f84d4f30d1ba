// Colour planes: creation (new or recycled), release, look-ups by name and
// by dataset, and the text description of a set of planes.  The record is
// in overlay_record.h.
//
//   PLIV_OVERLAYS *Sover = PLIV_CreateOverlayPointer("lh.thick.niml.dset", dset, SO->idcode_str, nullptr);
//   ... PLIV_AddNewPlane(SO, Sover, nullptr, 0, 0);
//   PLIV_FreeOverlayPointer(Sover);   // each holder once; the last destroys
//
// Creation picks the plane's colour map from the dataset's kind and the
// environment (PLIV_DsetColorMap, PLIV_VO_ColorMap, PLIV_VFR_DsetColorMap,
// PLIV_RetinoAngle_DsetColorMap, PLIV_Sym_I_Range, PLIV_IxT_LinkMode,
// PLIV_Dset_Font, PLIV_Dset_NodeConnections); a map name from the
// environment must be known to the colour database (PLIV_FindNamedColMap),
// which is built on first need.  A label dataset without its own map is
// given one, entered into the database.
#pragma once

#include "surface/colour/overlay_record.h"

// Releaser of colour planes installed in PLIV_object_upcalls().release.overlay; call
// once before surfaces are freed (idempotent).
void PLIV_install_overlay_releaser(void);

// New plane with its identity (name, label, dataset link, owner, link mode,
// cleared caches) for a dataset of N rows, or null after a message ("Bad
// boy! Name should never be NULL here.", "No nel yet !", row mismatch); on
// failure the dataset's link count is unchanged.
PLIV_OVERLAYS *PLIV_CreateOverlayPointerIdentifiers(int N_Nodes, const char *Name, PLIV_DSET *dset,
                                                    const char *ownerid);
// A plane for the dataset, ready to be coloured: per-datum arrays for every
// row (NodeDef 0..N-1), display defaults, colour map and options by dataset
// kind.  With `Recycle`, that plane's per-datum arrays are made again and
// every setting kept (its dataset must have the same row count).  The caller
// owns the result; null after a message.
PLIV_OVERLAYS *PLIV_CreateOverlayPointer(const char *Name, PLIV_DSET *dset, const char *ownerid,
                                         PLIV_OVERLAYS *Recycle);
// The display settings every new plane starts with (opacity and show mode
// unset, fonts and node connections from the environment, foreground,
// unplaced, dim factor 0.3).  Null does nothing.
void PLIV_OverlayDisplayDefaults(PLIV_OVERLAYS *Sover);
// Frees the per-datum arrays and clusters of a plane for refilling.  True.
bool PLIV_FreeOverlayPointerRecyclables(PLIV_OVERLAYS *Sover);
// Gives back one holder: drops a link while N_links > 0, else destroys the
// plane and its link on the dataset.  True (null: a message).
bool PLIV_FreeOverlayPointer(PLIV_OVERLAYS *Sover);
// Frees every contour outline of the plane.  Null does nothing.
void PLIV_KillOverlayContours(PLIV_OVERLAYS *Sover);

// The object's plane named Name (exact, else the one plane whose name's file
// part equals Name) and its position in *OverInd, or null (index -1).
// `ado` is a displayable object (first field its kind code).
PLIV_OVERLAYS *PLIV_Fetch_OverlayPointer(void *ado, const char *Name, int *OverInd);
PLIV_OVERLAYS *PLIV_Fetch_OverlayPointer_arr(PLIV_OVERLAYS **Overlays, int N_Overlays, const char *Name, int *OverInd);
// The object's one plane showing dset and its position, or null (index -1;
// "Multiple overlays found for dset!" when more than one shows it).
PLIV_OVERLAYS *PLIV_Fetch_OverlayPointerByDset(void *ado, const PLIV_DSET *dset, int *OverInd);
PLIV_OVERLAYS *PLIV_Fetch_OverlayPointerByDset_arr(PLIV_OVERLAYS **Overlays, int N_Overlays, const PLIV_DSET *dset,
                                                   int *OverInd);
// A new text describing the planes (detail < 2: first 5 entries of each);
// the caller frees it.
char *PLIV_ColorOverlayPlane_Info(PLIV_OVERLAYS **Overlays, int N_Overlays, int detail);
