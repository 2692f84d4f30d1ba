/*
 * Asks the installed viewer hooks for the draw mode and, unless that is all nodes, for the
 * crosshair, then answers with a node count plus a mask, a single node or neither.
 */
#include "surface/objects/draw_masks.h"

#include <cstdlib>

#include "surface/log/mode_names.h"
#include "surface/log/report.h"
#include "surface/objects/object_upcalls.h"
#include "surface/objects/neighbour_offsets.h"

int PLIV_ProcessDODrawMask(const void *sv, PLIV_SurfaceObject *SO, unsigned char **mask, int *node) {
  static const char FuncName[] = {"PLIV_ProcessDODrawMask"};
  if (!sv || !SO || !mask || !node) return -1;
  if (*mask) {
    PLIV_SL_Err("Must send me a null mask pointer");
    return -1;
  }
  *node = -1;
  const PLIV_DrawMaskHooks &h = PLIV_object_upcalls().draw_masks;
  const int mode = h.draw_mask_mode(sv);
  if (mode == SW_DrawMask_All) return SO->N_Node;

  int dov_index = -1, cross = -1, kind = -1;
  if (!h.crosshair(sv, &dov_index, &cross) || dov_index < 0) return 0;
  void *op = h.object_of_entry(dov_index, &kind);
  // The entry must be SO itself, so a crosshair on a different surface gives 0.
  if (!op || kind != 1 || op != SO) return 0;
  if (cross < 0 || cross >= SO->N_Node) {
    PLIV_SL_Err("Bad crosshair node %d on %s. This should not happen.\n", cross, SO->Label ? SO->Label : "(null)");
    return -1;
  }
  switch (mode) {
    case SW_DrawMask_Node3:
    case SW_DrawMask_Node2:
    case SW_DrawMask_Node1: {
      int N_mask = 0;
      // 4 - mode is the number of layers: mode 1 asks for 3, mode 3 for 1.
      unsigned char *m = PLIV_NodeNeighborMask(SO, cross, 4 - mode, &N_mask);
      if (!m) {
        PLIV_SL_Warn("Failed to get neighborhood for node %d\nProceeding...\n", cross);
        *node = cross;
        return 1;
      }
      // The crosshair node is marked here and is the + 1 of the returned count.
      m[cross] = 1;
      *mask = m;
      return N_mask + 1;
    }
    case SW_DrawMask_Node: *node = cross; return 1;
    case SW_DrawMask_Nothing: return 0;
    default: PLIV_SL_Err("Bad draw mask mode"); return -1;
  }
}
