// The drawing pass of one viewer: clears the picture, sets the projection
// of the current view state, mixes the colour lists, and draws the objects
// registered in the viewer, screen-fixed ones first and then the world
// ones under the viewer's rotation and translation, each kind in the
// viewer's rendering order.
//
// The pass draws each object through the routine of its kind in the
// object drawing record, which the start-up fills with the drawings of the
// parts above (PLIV_install_object_drawing_wiring); until then a kind draws
// nothing.
#pragma once

#include "markup/ni_element.h"
#include "runtime/upcall_scope.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/plane_objects.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/sphere_point_objects.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

// The drawing of each kind of object in sv, true when drawn (the pass
// reports a false one), and the view set-up before a pass: the fit of new
// objects and the GL state reset.  A member left null draws nothing and
// succeeds.
typedef struct {
  void (*surface)(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv);
  void (*surface_masked)(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv);  // through the draw patches
  // What is bound to a surface (markup, segments, spheres, contours), which
  // the mesh drawing draws with the surface.
  void (*surface_attachments)(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv);
  bool (*segments)(PLIV_SegmentDO *SDO, PLIV_SurfaceViewer *sv);
  bool (*nido)(PLIV_NIDO *nido, PLIV_SurfaceViewer *sv);
  bool (*axis)(PLIV_Axis *Ax, PLIV_SurfaceViewer *sv);
  bool (*spheres)(PLIV_SphereDO *SDO, PLIV_SurfaceViewer *sv);
  bool (*points)(PLIV_SphereDO *SDO, PLIV_SurfaceViewer *sv);
  bool (*plane)(PLIV_PlaneDO *PDO, PLIV_SurfaceViewer *sv);
  bool (*mask)(PLIV_MaskDO *mdo, PLIV_SurfaceViewer *sv);
  bool (*tract)(PLIV_TractDO *TDO, PLIV_SurfaceViewer *sv);
  bool (*crosshair)(PLIV_SurfaceViewer *sv);
  bool (*volume)(PLIV_VolumeObject *VO, PLIV_SurfaceViewer *sv);  // by volume rendering
  // A markup object's volume-texture element ("3DTex"), drawn by volume
  // rendering; arguments as the other markup element drawings take them.
  bool (*volume_texture)(NI_element *nel, PLIV_SurfaceObject *SO, int coord_type, const float *default_color,
                         void *default_font, int default_node, PLIV_SurfaceViewer *sv);
  bool (*new_geometry)(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv);
  bool (*state_reset)(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv);
} PLIV_ObjectDrawing;
// Installs a copy of drawing; its null members draw nothing.
void PLIV_install_object_drawing(const PLIV_ObjectDrawing &drawing);
const PLIV_ObjectDrawing &PLIV_object_drawing(void);  // the record in force, every member set
using PLIV_ObjectDrawingScope = ORNU_UpcallScope<PLIV_ObjectDrawing, PLIV_object_drawing, PLIV_install_object_drawing>;

// Draws sv into the current context (nothing when sv has no current view
// state; an error for a closed viewer or a failed colour mix).  The
// buffers are not presented here.
void PLIV_display_one(PLIV_SurfaceViewer *sv, PLIV_DO *dov);

// sv's registered objects in drawing order: screen-fixed ones, kinds not in
// the rendering order first, then the kinds of the rendering order in that
// order (each kind once, however often it is named); then the world ones
// the same way.  *N gets the count (-1 on failure).  The caller frees the
// result; null after "NULL or no DOs in input" for a viewer without
// objects.
PLIV_DO_Ref *PLIV_SV_SortedRegistDO(const PLIV_SurfaceViewer *sv, int *N, const PLIV_DO *dov);

// Culling by the first letter of action: 'a' apply or 'r' restore the
// viewer's culling mode (BF_Cull: 0 none, 1 back, 2 front); 'b' back, 'f'
// front, 'h' or 'o' none, without changing the mode.
void PLIV_CullOption(PLIV_SurfaceViewer *sv, const char *action);
// GL_CLIP_PLANE0 + i for i in 0..5; the first plane after an error otherwise.
int PLIV_index_to_clip_plane(int i);
// Loads and enables the common fields' clipping planes of one type (1
// screen-fixed, 2 object-bound) in the current modelview frame.  The
// screen pass (type 1) also disables the GL planes past the plane count,
// so that a deleted plane stops clipping.
void PLIV_ApplyClipPlanes(int type);
