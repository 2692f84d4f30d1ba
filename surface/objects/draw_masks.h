// Which node-based objects (spheres, points, segments on the nodes of a
// surface) a viewer draws: all of them, those around the node under its
// crosshair, that node alone, or none, by the viewer's draw-mask mode
// (PLIV_DO_DRAW_MASK of surface/log/mode_names.h).
//
// The viewer record and the displayable-object vector belong to the viewer
// library, which installs PLIV_object_upcalls().draw_masks at start-up; without a mode
// hook every viewer is in mode 0 (all nodes), without the crosshair hooks
// no crosshair is ever on a surface.
//
//   unsigned char *mask = nullptr; int node = -1;
//   int n = PLIV_ProcessDODrawMask(sv, SO, &mask, &node);
//   ... free(mask);
#pragma once

#include "surface/objects/surface_object.h"

// What the viewer tells about itself and its object vector.
typedef struct {
  // The viewer's draw-mask mode.
  int (*draw_mask_mode)(const void *sv);
  // The crosshair's object-vector index and node; false when the viewer
  // has no crosshair record.
  bool (*crosshair)(const void *sv, int *dov_index, int *node);
  // The object of entry dov_index and its kind; null when the index is
  // outside the vector.
  void *(*object_of_entry)(int dov_index, int *kind);
} PLIV_DrawMaskHooks;

// The number of SO's nodes that viewer sv draws node objects on, -1 on
// error.  *mask must hold null; it receives a new mask of N_Node bytes
// (1 = draw, caller frees) in the neighbour-layer modes.  *node is set to -1
// and holds the crosshair node in mode 4 (and when a neighbourhood cannot
// be made).  Mode 0 gives N_Node; every other mode gives 0 when the
// crosshair is not on this surface; mode 5 gives 0.  Errors: a null
// argument, a mask that is not null ("Must send me a null mask pointer"), a
// crosshair node outside the surface, an unknown mode ("Bad draw mask
// mode").
int PLIV_ProcessDODrawMask(const void *sv, PLIV_SurfaceObject *SO, unsigned char **mask, int *node);
