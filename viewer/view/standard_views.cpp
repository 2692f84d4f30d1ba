/*
 * Chooses the standard view that fits what a viewer shows and sends the viewer back to its home
 * camera. PLIV_SetGLHome asks PLIV_BestStandardView for the view, resets the rotation of that
 * record, then restores the camera of the record in use and passes it on through
 * PLIV_GL_LookAtView. OpenGL is reached only through the shared hook record g_hooks, which starts
 * with routines that do nothing.
 */
#include "viewer/view/standard_views.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/upcall_defaults.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/view/trackball.h"
#include "viewer/view/view_states.h"

namespace {

void no_look_at(const double *, const double *, const double *) {}
void no_projection_mode() {}
void no_viewer_current(const PLIV_SurfaceViewer *) {}
constexpr PLIV_StandardViewHooks kHeadless = {
    .gl_look_at = no_look_at, .gl_projection_mode = no_projection_mode, .gl_viewer_current = no_viewer_current};
PLIV_StandardViewHooks g_hooks = kHeadless;

}  // namespace

void PLIV_install_standard_view_hooks(const PLIV_StandardViewHooks &hooks) {
  // Null members are filled in here, so the calls through g_hooks need no null test.
  g_hooks = ORNU_with_defaults(hooks, kHeadless);
}
const PLIV_StandardViewHooks &PLIV_standard_view_hooks(void) { return g_hooks; }

void PLIV_GL_LookAtView(const PLIV_GeomViewStruct *gv) {
  const double eye[3] = {gv->ViewFrom[0], gv->ViewFrom[1], gv->ViewFrom[2]};
  const double centre[3] = {gv->ViewCenter[0], gv->ViewCenter[1], gv->ViewCenter[2]};
  const double up[3] = {gv->ViewCamUp[0], gv->ViewCamUp[1], gv->ViewCamUp[2]};
  g_hooks.gl_look_at(eye, centre, up);
}

int PLIV_BestStandardView(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = {"PLIV_BestStandardView"};
  if (!sv) {
    std::fprintf(stderr, "Error %s: NULL viewer.\n", FuncName);
    return PLIV_N_STANDARD_VIEWS;
  }
  if (sv->iState < 0) {
    std::fprintf(stderr, "Error %s: sv->iState undefined.\n", FuncName);
    return PLIV_N_STANDARD_VIEWS;
  }
  if (!sv->VSv || sv->iState >= sv->N_VSv) {
    std::fprintf(stderr, "Error %s: sv->iState %d has no view state.\n", FuncName, sv->iState);
    return PLIV_N_STANDARD_VIEWS;
  }
  const PLIV_ViewState &state = sv->VSv[sv->iState];
  // maxdim stays -1 when no member counts, which leads to the error at the end. One surface that
  // is not left turns side to right for the whole scene.
  int maxdim = -1, side = PLIV_LEFT;
  bool sphere = false, matrix_graph = false;
  static const int kinds[] = {SO_type, GRAPH_LINK_type, TRACT_type, VO_type, CDOM_type, MASK_type, -1};
  int n_memb = 0;
  int *membs = PLIV_ViewState_Membs(&state, kinds, &n_memb);
  // A null member list skips the loop and ends in the same error as an empty one.
  for (int k = 0; k < n_memb && membs; ++k) {
    const int i = membs[k];
    if (!dov || i < 0 || i >= N_dov) continue;
    switch (dov[i].ObjectType) {
      case VO_type:
      case TRACT_type:
      case MASK_type:
      case CDOM_type:
        maxdim = 3;
        break;
      case SO_type: {
        const auto *SO = static_cast<const PLIV_SurfaceObject *>(dov[i].OP);
        if (!SO) {
          std::fprintf(stderr, "Error %s: SO is null ???\n.", FuncName);
          std::free(membs);
          return PLIV_N_STANDARD_VIEWS;
        }
        if (SO->EmbedDim > maxdim) maxdim = SO->EmbedDim;
        if (SO->Side != PLIV_LEFT) side = PLIV_RIGHT;
        if (SO->isSphere == 1 || SO->isSphere == 2) sphere = true;
        break;
      }
      case GRAPH_LINK_type:
        if (std::strcmp(PLIV_ADO_variant(dov[i].OP), "GMATRIX") == 0) matrix_graph = true;
        maxdim = 3;
        break;
      default:
        PLR_Err("Should not be here");
        break;
    }
  }
  std::free(membs);
  // One 3-D member outweighs the flat ones: a flat left surface (2) with a volume (3) gives
  // PLIV_3D, and side no longer matters.
  if (maxdim == 3) return (sphere || matrix_graph) ? PLIV_3D_FRONT_VIEW : PLIV_3D;
  // A left and a right flat map together give PLIV_FLAT_VIEW, because side is then right.
  if (maxdim == 2) return side == PLIV_LEFT ? PLIV_FLAT_LEFT_VIEW : PLIV_FLAT_VIEW;
  std::fprintf(stderr, "Error %s: No provision for a maximum embedding dimension of %d.\n", FuncName, maxdim);
  return PLIV_N_STANDARD_VIEWS;
}

bool PLIV_SetGLHome(PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = {"PLIV_SetGLHome"};
  if (!sv) return false;
  if (!sv->GVS || sv->StdView < 0 || sv->StdView >= sv->N_GVS) {
    PLIV_SL_Err("Viewer without a geometry-view record for standard view %d", sv->StdView);
    return false;
  }
  const int best = PLIV_BestStandardView(sv, PLIVg_DOv, PLIVg_N_DOv);
  // After an error best is PLIV_N_STANDARD_VIEWS, which matches no case below: no rotation
  // changes, but the camera still goes home.
  if (best < sv->N_GVS) {
    float axis[3];
    switch (best) {
      case PLIV_FLAT_VIEW:
      case PLIV_3D_FRONT_VIEW:
        PLIV_v3_set(axis, 1.0f, 0.0f, 0.0f);
        // An angle of zero gives the identity rotation whatever the axis.
        PLIV_axis_to_quat(axis, 0.0f, sv->GVS[best].currentQuat);
        break;
      case PLIV_FLAT_LEFT_VIEW:
        PLIV_v3_set(axis, 0.0f, 0.0f, 1.0f);
        // Half a turn about z makes the quaternion about (0, 0, 1, 0), since sin(pi/2) is 1 and
        // cos(pi/2) is 0.
        PLIV_axis_to_quat(axis, 3.1415927f, sv->GVS[best].currentQuat);
        break;
      default:  // a 3-D scene keeps its rotation
        break;
    }
  }
  // This record may differ from the one turned above: StdView is not changed to best, so the
  // translation and camera reset apply to the view in use.
  PLIV_GeomViewStruct *gv = &sv->GVS[sv->StdView];
  gv->translateVec[0] = gv->translateVec[1] = 0.0f;
  // The viewer's own context first: the GL calls below would otherwise set
  // the matrices of whatever drew last (a colour bar, another viewer), and
  // this viewer would keep its old camera.
  PLIV_standard_view_hooks().gl_viewer_current(sv);
  // Comes before the look-at call, which stands for selecting the model-view matrix and so leaves
  // that one current.
  PLIV_standard_view_hooks().gl_projection_mode();
  // Eye and centre are restored before PLIV_GL_LookAtView reads them; ViewCamUp is passed on as it
  // stands.
  PLIV_v3_copy(gv->ViewFromOrig, gv->ViewFrom);
  PLIV_v3_copy(gv->ViewCenterOrig, gv->ViewCenter);
  PLIV_GL_LookAtView(gv);
  return true;
}
