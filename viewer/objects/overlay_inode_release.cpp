/*
 * Drops one link of a shared inode and, once none remain, frees the colour plane and then the
 * inode.
 */
#include "viewer/objects/overlay_inode_release.h"

#include <cstdlib>

#include "runtime/trace.h"
#include "surface/colour/overlay_planes.h"

bool PLIV_ReleaseOverlay(PLIV_OVERLAYS *Overlays, PLIV_Inode *Overlays_Inode) {
  ENTRY("PLIV_ReleaseOverlay");
  if (Overlays_Inode != nullptr && PLIV_ReleaseLink(Overlays_Inode) == 0) {
    PLIV_FreeOverlayPointer(Overlays);
    std::free(Overlays_Inode);
  }
  RETURN(true);
}
