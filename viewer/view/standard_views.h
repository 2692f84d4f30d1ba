// The standard views of a viewer and its home view.  A viewer keeps one
// geometry-view record per standard view and draws with the one selected
// by StdView: flat maps face on (a left-hemisphere flat map turned half a
// turn), 3-D scenes with their free rotation, and scenes with spheres or
// graph links drawn as matrices reset to face the viewer.
//
// No window exists here: the OpenGL calls of the home view go through a
// hook that the window code installs.
#pragma once

#include "runtime/upcall_scope.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_variants.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/geometry_view.h"

// Called in place of glMatrixMode(GL_MODELVIEW), glLoadIdentity() and
// gluLookAt(eye, centre, up) when a viewer goes home or its camera moves.
typedef void (*PLIV_GL_LookAt_hook)(const double eye[3], const double centre[3], const double up[3]);
// What the window code does for the standard views.  Headless: the camera
// is not sent to GL.
typedef struct {
  PLIV_GL_LookAt_hook gl_look_at;
  // Called in place of glMatrixMode(GL_PROJECTION) when a viewer goes home.
  void (*gl_projection_mode)(void);
  // Makes the viewer's own GL context current before the two calls above.
  void (*gl_viewer_current)(const PLIV_SurfaceViewer *sv);
} PLIV_StandardViewHooks;
// Installs the hooks (copied); a null hook puts back
// the headless one.
void PLIV_install_standard_view_hooks(const PLIV_StandardViewHooks &hooks);
const PLIV_StandardViewHooks &PLIV_standard_view_hooks(void);  // the record in force
using PLIV_StandardViewHooksScope =
    ORNU_UpcallScope<PLIV_StandardViewHooks, PLIV_standard_view_hooks, PLIV_install_standard_view_hooks>;
// Sends the camera of gv (view from, centre and up) to GL through the hook.
void PLIV_GL_LookAtView(const PLIV_GeomViewStruct *gv);

// The standard view that suits the members of the viewer's current view
// state in dov (N_dov entries): PLIV_3D_FRONT_VIEW for 3-D scenes with a
// sphere surface or a graph link drawn as "GMATRIX", PLIV_3D for other
// scenes with volumes, tracts, masks, domains, graph links or 3-D
// surfaces, PLIV_FLAT_LEFT_VIEW when every member is a flat left surface,
// PLIV_FLAT_VIEW for other flat scenes.  PLIV_N_STANDARD_VIEWS after an
// error: no viewer, no current state, a member surface missing or a state
// without such members.  Members outside the vector are skipped.
int PLIV_BestStandardView(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov);

// Puts the viewer in its home view: the best standard view over PLIVg_DOv
// gets its home rotation (identity, or half a turn about z for a left flat
// map; a 3-D scene keeps its rotation), and the view in use (StdView) loses
// its screen translation, takes its home eye and centre and reloads the
// look-at transform, in the viewer's own GL context (made current first).
// False for a null viewer or one whose StdView is not one of its N_GVS
// records.
bool PLIV_SetGLHome(PLIV_SurfaceViewer *sv);
