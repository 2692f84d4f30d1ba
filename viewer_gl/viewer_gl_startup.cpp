#include "viewer_gl/viewer_gl_startup.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include "surface/upcalls.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/gl_state_track.h"

namespace {

void set_light0_position(const float position[4]) { glLightfv(GL_LIGHT0, GL_POSITION, position); }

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
  PLIV_install_upcalls(u);
  PLIV_ViewerParts parts = *PLIV_viewer_parts();
  parts.set_light0_position = set_light0_position;
  PLIV_set_viewer_parts(&parts);
}
