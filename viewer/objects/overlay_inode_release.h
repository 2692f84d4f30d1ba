// Release of a colour plane shared through an inode: each holder gives its
// link back, and the holder that gives back the last one frees the plane
// and the inode.
#pragma once

#include "surface/colour/overlay_record.h"
#include "viewer/objects/inode_links.h"

// Gives back one link of the inode IN.  When that was the last link
// (PLIV_ReleaseLink answers 0) the plane is given back with
// PLIV_FreeOverlayPointer and the inode is freed; otherwise nothing is
// freed.  Either argument may be null.  True.
bool PLIV_ReleaseOverlay(PLIV_OVERLAYS *Overlays, PLIV_Inode *Overlays_Inode);
