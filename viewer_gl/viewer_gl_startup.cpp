#include "viewer_gl/viewer_gl_startup.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include "surface/upcalls.h"
#include "viewer/display_objects.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/crosshair_markers.h"
#include "viewer_gl/gl_state_track.h"
#include "viewer_gl/windows/engine_window_commands.h"
#include "viewer_gl/windows/viewer_window.h"
#include "viewer_gl/windows/window_parts.h"

namespace {

void set_light0_position(const float position[4]) { glLightfv(GL_LIGHT0, GL_POSITION, position); }
void *new_quadric() { return gluNewQuadric(); }
void delete_quadric(void *q) { gluDeleteQuadric(static_cast<GLUquadric *>(q)); }
int draw_mask_mode(const void *sv) { return sv != nullptr ? static_cast<const PLIV_SurfaceViewer *>(sv)->DO_DrawMask : 0; }
void *object_of_entry(int i, int *kind) {
  if (PLIVg_DOv == nullptr || i < 0 || i >= PLIVg_N_DOv) return nullptr;
  if (kind != nullptr) *kind = PLIVg_DOv[i].ObjectType;
  return PLIVg_DOv[i].OP;
}

bool crosshair_of(const void *sv, int *dov_index, int *node) {
  const auto *v = static_cast<const PLIV_SurfaceViewer *>(sv);
  if (v == nullptr || v->Ch == nullptr) return false;
  if (dov_index != nullptr) *dov_index = v->Ch->ObjectIndex;
  if (node != nullptr) *node = v->Ch->DatumIndex;
  return true;
}
PLIV_CrossHair *alloc_crosshair() { return PLIV_Alloc_CrossHair(); }
void free_crosshair(PLIV_CrossHair *Ch) { PLIV_Free_CrossHair(Ch); }

}  // namespace

void PLIV_viewer_gl_startup(void) {
  static bool glut_ready = false;
  if (!glut_ready) {
    // freeglut ends the process on a bitmap-font call made before glutInit.
    int argc = 1;
    char name[] = "ornu";
    char *argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glut_ready = true;
  }
  PLIV_Upcalls u = PLIV_upcalls();
  u.gl_state.is_enabled = PLIV_gl_is_enabled;
  u.gl_state.enable = PLIV_gl_enable;
  u.gl_state.disable = PLIV_gl_disable;
  u.quadric.new_quadric = new_quadric;
  u.quadric.delete_quadric = delete_quadric;
  u.draw_masks.draw_mask_mode = draw_mask_mode;
  u.draw_masks.object_of_entry = object_of_entry;
  u.draw_masks.crosshair = crosshair_of;
  u.alloc_node_marker = PLIV_Alloc_SphereMarker;
  u.alloc_faceset_marker = PLIV_Alloc_FaceSetMarker;
  u.release.node_marker = PLIV_Free_SphereMarker;
  u.release.faceset_marker = PLIV_Free_FaceSetMarker;
  u.workproc_install = PLIV_install_viewer_workproc;
  PLIV_install_upcalls(u);
  PLIV_ViewerParts parts = *PLIV_viewer_parts();
  parts.set_light0_position = set_light0_position;
  parts.alloc_crosshair = alloc_crosshair;
  parts.free_crosshair = free_crosshair;
  parts.set_toggle = PLIV_set_toggle_widget;
  parts.destroy_widget = PLIV_destroy_widget;
  PLIV_set_viewer_parts(&parts);
  PLIV_install_engine_window_commands();
}
