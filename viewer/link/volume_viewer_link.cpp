/*
 * Answers whether any shown object can be linked to the volume viewer, and resets the sent marks
 * on surfaces when that link closes. The first is a scan that stops at the first match; the second
 * walks the global object vector and writes to it.
 */
#include "viewer/link/volume_viewer_link.h"

#include <cstring>

#include "surface/objects/mask_objects.h"
#include "surface/objects/surface_object.h"
#include "viewer/view/standard_views.h"

bool PLIV_CanTalkToOrnu(const PLIV_DO *dov, int N_dov) {
  if (!dov) return false;
  for (int i = 0; i < N_dov; ++i) {
    const void *op = dov[i].OP;
    // An entry without an object is skipped, not treated as the end of the list.
    if (!op) continue;
    switch (dov[i].ObjectType) {
      case SO_type: {
        const auto *SO = static_cast<const PLIV_SurfaceObject *>(op);
        // Both parents are required; a surface with only one does not end the scan, so a later
        // object can still match.
        if (SO->LocalDomainParentID && SO->VolPar) return true;
        break;
      }
      case VO_type:
      case TRACT_type:
      case MASK_type:
      case CDOM_type:
        return true;
      case GRAPH_LINK_type:
        if (std::strcmp(PLIV_ADO_variant(op), "G3D") == 0) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

void PLIV_forget_link_sends(int k) {
  // The sent marks describe link 0 only, so closing another link must leave them alone.
  if (k != 0) return;
  for (int i = 0; i < PLIVg_N_DOv; ++i) {
    if (PLIVg_DOv[i].ObjectType == SO_type) static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[i].OP)->SentToOrnu = 0;
    // A mask's surface is its own, not in the vector: it is sent again too.
    if (PLIVg_DOv[i].ObjectType == MASK_type) {
      PLIV_SurfaceObject *MS = static_cast<PLIV_MaskDO *>(PLIVg_DOv[i].OP)->SO;
      if (MS != nullptr) MS->SentToOrnu = 0;
    }
  }
}
