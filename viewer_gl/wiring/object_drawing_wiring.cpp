#include "viewer_gl/wiring/object_drawing_wiring.h"

#include "surface/log/printed_reports.h"
#include "viewer_gl/graphs/axis_drawing.h"
#include "viewer_gl/graphs/markup_drawing.h"
#include "viewer_gl/graphs/surface_attachments.h"
#include "viewer_gl/objects/mask_drawing.h"
#include "viewer_gl/objects/masked_mesh_drawing.h"
#include "viewer_gl/objects/plane_drawing.h"
#include "viewer_gl/objects/segment_drawing.h"
#include "viewer_gl/objects/sphere_point_drawing.h"
#include "viewer_gl/objects/tract_drawing.h"
#include "viewer_gl/render/display_pass.h"
#include "viewer_gl/surfaces/crosshair_markers.h"
#include "viewer_gl/surfaces/mesh_drawing.h"
#include "viewer_gl/windows/state_switching.h"

namespace {

// Volume rendering is not part of this viewer: a volume texture is not
// drawn, which is said once.
bool volume_texture_not_drawn(NI_element *, PLIV_SurfaceObject *, int, const float *, void *, int,
                              PLIV_SurfaceViewer *) {
  static const char FuncName[] = "PLIV_Draw3DTextureNIDOnel";
  static bool told = false;
  // The flag lasts for the life of the program, whichever viewer or object the call is for, so a
  // redraw loop does not repeat the notice.
  if (!told) {
    told = true;
    PLIV_S_Note("Volume textures (3DTex) are not drawn: this viewer has no volume rendering.\n");
  }
  return true;
}

// Nor is a volume object: nothing is drawn, which is said once.
bool volume_not_drawn(PLIV_VolumeObject *, PLIV_SurfaceViewer *) {
  static const char FuncName[] = "PLIV_DrawVolumeDO";
  static bool told = false;
  if (!told) {
    told = true;
    PLIV_S_Note("Volume objects are not drawn: this viewer has no volume rendering.\n");
  }
  // True even though nothing was drawn, so a volume object does not count as a failed drawing.
  return true;
}

}  // namespace

void PLIV_install_object_drawing_wiring(void) {
  // Starting from the current record keeps any member not assigned below. Nothing takes effect
  // until the install call at the end.
  PLIV_ObjectDrawing d = PLIV_object_drawing();
  d.surface = PLIV_DrawMesh;
  d.surface_masked = PLIV_DrawMesh_mask;
  d.surface_attachments = PLIV_DrawSurfaceAttachments;
  d.segments = PLIV_DrawSegmentDO;
  d.nido = PLIV_DrawNIDO;
  d.axis = PLIV_DrawAxis;
  d.spheres = PLIV_DrawSphereDO;
  d.points = PLIV_DrawPointDO;
  d.plane = PLIV_DrawPlaneDO;
  d.mask = PLIV_DrawMaskDO;
  d.tract = PLIV_DrawTractDO;
  d.crosshair = PLIV_DrawCrossHair;
  d.volume = volume_not_drawn;
  d.volume_texture = volume_texture_not_drawn;
  d.new_geometry = PLIV_NewGeometryInViewer;
  d.state_reset = PLIV_OpenGLStateReset;
  PLIV_install_object_drawing(d);
}
