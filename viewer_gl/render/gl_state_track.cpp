/*
 * Sets polygon rendering modes, keeps a list of GL state changes that can be undone, and derives a
 * plane parallel to the screen from the current matrices. A tracking list lives from 'n' to 'r' or
 * 'k' in PLIV_GLStateTrack: in between, 's' and 'f' add an element the first time a state is
 * named, and only 'r' reverts the states before the list is freed. PLIV_apply_render_mode changes
 * GL directly and records nothing in such a list.
 */
#include "viewer_gl/render/gl_state_track.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "surface/log/printed_reports.h"
#include "surface/objects/gl_state_tracking.h"
#include "viewer/view/geometry_view.h"

void PLIV_apply_render_mode(int mode, const char *caller) {
  switch (mode) {
    case PLIV_RM_FILL:
      // The offset pushes filled faces slightly back in depth, so that lines or points drawn at
      // the same place are not hidden by them in patches. The line and point modes switch it off
      // again.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.0f, 1.0f);
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      break;
    case PLIV_RM_LINE:
      glDisable(GL_POLYGON_OFFSET_FILL);
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      break;
    case PLIV_RM_POINTS:
      glDisable(GL_POLYGON_OFFSET_FILL);
      glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
      break;
    case PLIV_RM_VIEWER:
    case PLIV_RM_HIDE: break;
    default: std::fprintf(stderr, "Error %s: Wrong Rendering Mode.\n", caller); break;
  }
}

namespace {

// The pointer carries the number itself, not an address, and must not be dereferenced.
void *as_value(int value) { return reinterpret_cast<void *>(static_cast<intptr_t>(value)); }

}  // namespace

int PLIV_gl_is_enabled(int code) { return glIsEnabled(static_cast<GLenum>(code)) ? 1 : 0; }
void PLIV_gl_enable(int code) { glEnable(static_cast<GLenum>(code)); }
void PLIV_gl_disable(int code) { glDisable(static_cast<GLenum>(code)); }

// Only the first letter of action counts. state and value are used by 's' and 'f' alone, and
// caller is stored with a new element as its source.
bool PLIV_GLStateTrack(const char *action, DList **stu, const char *caller, const char *state, int value) {
  static const char FuncName[] = "PLIV_GLStateTrack";
  if (action == nullptr || stu == nullptr) {
    PLIV_S_Err("Bad action, or bad stu");
    return false;
  }
  switch (action[0]) {
    case 'n': {
      if (*stu != nullptr) {
        PLIV_S_Err("When calling with new, need to have *stu = NULL");
        return false;
      }
      *stu = static_cast<DList *>(std::calloc(1, sizeof(DList)));
      if (*stu == nullptr) return false;
      dlist_init(*stu, PLIV_free_simple);
      return true;
    }
    case 's':
    case 'f': {
      PLIV_StateTrackEl *el = *stu != nullptr ? PLIV_FindStateTrackEl(state, *stu) : nullptr;
      if (el != nullptr) {
        // A state already in the list is updated in place: 'f' saves anew, while 's' only applies
        // the value. A state named for the first time takes the "save" path further down for both
        // letters.
        if (action[0] == 'f' ? !PLIV_SetTrackElVal(el, as_value(value), "save")
                             : !PLIV_SetTrackElVal(el, as_value(value), "apply")) {
          PLIV_S_Err("Failed updating state val");
          return false;
        }
        return true;
      }
      el = PLIV_NewStateTrackEl(state, caller);
      if (el == nullptr || !PLIV_SetTrackElVal(el, as_value(value), "save")) {
        PLIV_S_Err("Failed setting state val");
        std::free(el);
        return false;
      }
      // Without a list the value has still been through "save", but no element is kept, so a later
      // 'r' cannot revert it.
      if (*stu == nullptr)
        std::free(el);
      else
        dlist_ins_next(*stu, (*stu)->tail, el);
      return true;
    }
    case 'r':
    case 'k': {
      if (*stu == nullptr) {
        std::fprintf(stderr, "NULL tracking list, cannot revert\n");
        return false;
      }
      // New elements go in at the tail, so states are reverted in the order they were first set.
      // 'k' skips this step and leaves GL as it is.
      if (action[0] == 'r')
        for (DListElmt *e = (*stu)->head; e != nullptr; e = e->next)
          PLIV_SetTrackElVal(static_cast<PLIV_StateTrackEl *>(e->data), nullptr, "revert");
      dlist_destroy(*stu);
      std::free(*stu);
      *stu = nullptr;
      return true;
    }
    case 'd': {
      if (*stu == nullptr) {
        std::fprintf(stderr, "NULL tracking list\n");
        return false;
      }
      std::fprintf(stderr, "%d element in tracking list\n", (*stu)->size);
      for (DListElmt *e = (*stu)->head; e != nullptr; e = e->next) {
        const auto *el = static_cast<const PLIV_StateTrackEl *>(e->data);
        std::fprintf(stderr, "%s now %s, initial %s, by %s\n", el->name, el->val, el->init_val, el->source);
      }
      return true;
    }
    default:
      PLIV_S_Err("Had nothing to do");
      return false;
  }
}

// The normal is the direction in which depth grows at the window centre, so it points away from
// the eye; it has unit length unless both unprojected points coincide.
bool PLIV_ScreenPlane_WorldSpace(PLIV_SurfaceViewer *sv, const float *point, float plane[4]) {
  if (sv == nullptr || plane == nullptr) return false;
  GLdouble mv[16], pr[16];
  GLint vp[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetIntegerv(GL_VIEWPORT, vp);
  if (sv->ortho || sv->GVS == nullptr || sv->FOV == nullptr || sv->iState < 0) {
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
  } else {
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // Stands in an orthographic projection for the perspective one, since its depth is linear.
    // With FOV 45 and ViewFrom[2] 300, h is 150, and an Aspect of 4/3 makes w 200. The caller's
    // projection matrix and matrix mode are restored below.
    const double h = std::tan(sv->FOV[sv->iState] * M_PI / 180.0) * 0.5 * sv->GVS[sv->StdView].ViewFrom[2];
    const double w = sv->Aspect * h;
    glLoadIdentity();
    glOrtho(-w, w, -h, h, 1.0, 900.0);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(mode));
  }
  double p0[3], p1[3];
  gluUnProject(vp[2] / 2, vp[3] / 2, -0.5, mv, pr, vp, &p0[0], &p0[1], &p0[2]);
  gluUnProject(vp[2] / 2, vp[3] / 2, 0.5, mv, pr, vp, &p1[0], &p1[1], &p1[2]);
  double d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (len > 0)
    for (double &c : d) c /= len;
  for (int k = 0; k < 3; ++k) plane[k] = static_cast<float>(d[k]);
  // Chosen so that the plane equation is zero at point: normal (0, 0, -1) and point (0, 0, 5) give
  // 5, and -5 + 5 = 0. A null point puts the plane through the origin.
  plane[3] = point != nullptr ? -static_cast<float>(d[0] * point[0] + d[1] * point[1] + d[2] * point[2]) : 0.0f;
  return true;
}
