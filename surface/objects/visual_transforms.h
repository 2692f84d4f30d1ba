// Visual transforms of a surface and the measures that follow its
// coordinates.  A surface carries two transform records: VisX0, applied in
// place to its coordinates, and VisX, applied to a private copy that is
// swapped in only while the surface is drawn.  Each holds an ordered chain
// of elementary transforms.
#pragma once

#include "surface/log/lists.h"

struct PLIV_SurfaceObject;

// Kinds of elementary transform.
enum PLIV_VisXdatumType { ID = 0, SHIFT = 1, AFFINE = 2, DISP = 3 };

// One elementary transform of a chain.
typedef struct {
  int XformType;       // a PLIV_VisXdatumType
  double Xform[4][4];  // AFFINE: the matrix on (x, y, z, 1); SHIFT: its last column
  float *dxyz;         // DISP: three offsets per node (owned, may be null)
  char label[64];      // "unlabeled" when made without one
} PLIV_VisXdatum;

// A chain of transforms and its applied copy.
typedef struct {
  DList *Xchain;         // PLIV_VisXdatum elements, freed by PLIV_FreeVisXdatum
  int Applied;           // 1 while the chain is applied
  float *XformedCoords;  // VisX only: the transformed copy (owned; null when not applied)
} PLIV_VisXform;

// A new all-zero datum (identity) with the label given (at most 63
// characters kept), "unlabeled" for null.  Freed with PLIV_FreeVisXdatum.
PLIV_VisXdatum *PLIV_NewVisXdatum(const char *label);
// Frees a datum and its offsets; null is ignored.
void PLIV_FreeVisXdatum(void *datum);
// Frees the applied copy, clears Applied, destroys the old chain and gives
// the record a new empty one.  Always true (false for a null record).
bool PLIV_EmptyVisXform(PLIV_VisXform *VisX);
// "Identity", "Translation", "Affine", "Displacement", else
// "Transform Type Unknown".
const char *PLIV_VisX_TypeName(int type);

// Centre, per-axis extremes and the farthest and nearest nodes from the
// centre of a surface, from its coordinates.  False for a null surface.
bool PLIV_SetSODims(PLIV_SurfaceObject *SO);

// The first element, from the head, whose datum has exactly this label;
// null when there is none or the chain is empty.  Null label or chain: an
// error "NULL label or NULL list" and null.  The element belongs to the
// chain.
DListElmt *PLIV_Fetch_VisX_Element(const char *label, DList *dl);

// The datum labelled `label` in the chain.  With add 0 only looks (null
// when missing).  With add 1 or -1 a missing datum is made
// (PLIV_NewVisXdatum, an identity for the caller to fill) and linked after
// (1) or before (-1) the element labelled ref_label, or at the end (1) or
// start (-1) of the chain when ref_label is null or not in the chain.  An
// existing datum is returned as it is, whatever add is.  The datum belongs
// to the chain.  Null after an error for a null label or chain, and for
// any other add ("Bad add=%d"; nothing is made or linked).
PLIV_VisXdatum *PLIV_Fetch_VisX_Datum(const char *label, DList *dl, int add, const char *ref_label);
