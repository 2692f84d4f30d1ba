// Recolouring a colour plane from its dataset: thresholds, intensity
// mapping through the plane's colour map, brightness modulation, per-datum
// alpha for volume planes, and the explicit-colour planes whose colours are
// columns of their dataset.
//
//   Sover->OptScl->ThreshRange[0] = 2.0;
//   if (!PLIV_ColorizePlane(Sover)) ...   // NodeDef, N_NodeDef, ColVec
//
// Rows are the filled rows of the dataset; row i colours the datum of entry
// i of the node-index column (datum i without one).  A plane whose owner is
// a surface is refused when its dataset has more rows than the surface has
// nodes, or names a node outside the surface.
#pragma once

#include "surface/colour/colour_map_record.h"
#include "surface/colour/overlay_record.h"

// A colour map of the process's colour database by name (the database is
// built on first need), or null; the database owns it.  The table member
// find_colour_map (surface/colour/colour_upcalls.h) starts with this routine.
const PLIV_COLOR_MAP *PLIV_find_colour_map_in_database(const char *name);

// The object that owns the plane (its owner_id), when it is of a kind that
// holds planes (surface, volume, graph dataset, tract, graph link, CIFTI
// domain); null otherwise (a warning for other kinds).
void *PLIV_Overlay_OwnerADO(const PLIV_OVERLAYS *Sover);

// Recomputes the plane's node list and colours from its dataset and options
// and adds 1 to RemixID.  A plane with a coordinate bias (BiasMode 2-5) has
// its old bias removed and the new amounts set (PLIV_SetCoordBias); a plane
// shown with contours (ShowMode 2 or 3) has them rebuilt (plane_contours.h;
// "Error making contours" when a threshold outline due for rebuilding
// cannot be made).  False after a message (missing map, column or
// dataset, bad threshold mode, rows that do not fit the owner surface...).
bool PLIV_Huemark_Interactive(PLIV_OVERLAYS *Sover);

// The clustering step of PLIV_Huemark_Interactive over the N rows of the
// plane's dataset (row g colours datum ind[g], or g without ind): with
// RecomputeClust, the clusters of the rows not yet masked are found on the
// plane's surface (ClustList, ClustOfNode one byte per node, 0 outside
// every cluster), the table printed on standard output, RecomputeClust
// cleared; then every row outside the clusters is masked (all rows when
// there are none).  False only when memory runs out.
bool PLIV_ClusterizePlaneRows(PLIV_OVERLAYS *Sover, int N, const int *ind, unsigned char *isMasked);

// Recolours a plane: explicit-colour planes ("explicit" map name) copy the
// red, green and blue columns of their Node_RGB dataset, times DimFact;
// every other plane goes through PLIV_Huemark_Interactive.  False after a
// message.
bool PLIV_ColorizePlane(PLIV_OVERLAYS *cp);
