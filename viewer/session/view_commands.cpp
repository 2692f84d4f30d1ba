/*
 * Carries out the engine's view commands by changing a viewer's camera, light, colour switches or
 * drawing mode, or the shared clipping-plane table. The installer puts one handler per command
 * code into the engine's table. A handler checks what it needs (the viewer, its current view, or
 * that the payload was meant for this command), makes its change and returns PLIV_ENGINE_NEXT, on
 * failure too, so a bad command is dropped and never stops the engine. Some handlers queue further
 * commands instead of doing the work themselves. Drawing goes through the hooks in g_hooks, which
 * do nothing until a window side installs its own.
 */
#include "viewer/session/view_commands.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/upcall_defaults.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/rotations.h"
#include "surface/objects/surface_object.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/view/geometry_view_services.h"
#include "viewer/view/standard_views.h"

namespace {

// Without a window: nothing is drawn, no GL plane to disable.
void no_redisplay(PLIV_SurfaceViewer *) {}
void no_clip_plane(int) {}
constexpr PLIV_ViewCommandHooks kHeadless = {no_redisplay, no_redisplay, no_clip_plane};
// Starts as the headless set, and the installer fills null members from that set, so post() and
// draw_now() call through it without a null test.
PLIV_ViewCommandHooks g_hooks = kHeadless;

// The one place where StdView is range-checked before it indexes GVS. Null stands for a missing
// viewer, a viewer without views, or an index outside 0 .. N_GVS-1; handlers call have_view first
// and then use the result unchecked.
PLIV_GeomViewStruct *current_view(PLIV_SurfaceViewer *sv) {
  return (sv != nullptr && sv->GVS != nullptr && sv->StdView >= 0 && sv->StdView < sv->N_GVS) ? &sv->GVS[sv->StdView]
                                                                                              : nullptr;
}

void send_light(const PLIV_SurfaceViewer *sv) { PLIV_viewer_parts().set_light0_position(sv->light0_position); }

// A viewer counts as visible when it is not shaded and has a top-level widget. sv itself must not
// be null.
bool visible(const PLIV_SurfaceViewer *sv) { return !sv->isShaded && sv->X != nullptr && sv->X->TOPLEVEL != nullptr; }

void post(PLIV_SurfaceViewer *sv) { g_hooks.post_redisplay(sv); }
void draw_now(PLIV_SurfaceViewer *sv) { g_hooks.redisplay_now(sv); }

// Needs the command's viewer and its current view; reports when missing.
bool have_view(PLIV_SurfaceViewer *sv, const char *name) {
  static const char FuncName[] = "PLIV_Engine";
  if (current_view(sv) != nullptr) return true;
  PLIV_S_Err("%s: the command needs a viewer.", name);
  return false;
}

// The destination test in the error-report form (SetLookAt,
// ResetOpenGLState, SetClip); nothing is logged.
bool destined(const EngineData *ED, int dest, const char *name) {
  static const char FuncName[] = "PLIV_Engine";
  // A payload field carries the code of the command it was filled for. A mismatch means the value
  // belongs to some other command and must not be used.
  if (dest == ED->CommandCode) return true;
  PLIV_S_Err("Data not destined correctly for %s (%d).\n", name, ED->CommandCode);
  return false;
}

PLIV_EngineStep set_look_from(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  if (ED->fv3_destination != ED->CommandCode) {
    std::fprintf(stderr, "Error %s:\n Data not destined correctly for %s (%d).\n", "PLIV_Engine", name,
                 ED->CommandCode);
    return PLIV_ENGINE_NEXT;
  }
  if (!have_view(sv, name)) return PLIV_ENGINE_NEXT;
  PLIV_GeomViewStruct *g = current_view(sv);
  // Only the eye point moves; ViewCenter keeps its value, and the look-at call then works from the
  // updated view.
  for (int k = 0; k < 3; ++k) g->ViewFrom[k] = ED->fv3[k];
  PLIV_GL_LookAtView(g);
  return PLIV_ENGINE_NEXT;
}

// Turns the view towards fv3 in ten steps by queueing pairs of commands, a rotation and an
// immediate redraw. ViewFrom and ViewCenter are only read here; the change reaches the view later,
// when the queued SE_SetRotMatrix commands write currentQuat.
PLIV_EngineStep set_look_at(DList *list, DListElmt *el, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  static const char FuncName[] = "PLIV_Engine";
  if (!destined(ED, ED->fv3_destination, name) || !have_view(sv, name)) return PLIV_ENGINE_NEXT;
  PLIV_GeomViewStruct *g = current_view(sv);
  float D[3], T[3];
  for (int k = 0; k < 3; ++k) D[k] = g->ViewFrom[k] - g->ViewCenter[k];
  auto **fm = static_cast<float **>(PLIV_allocate2D(4, 4, sizeof(float)));
  if (fm == nullptr) {
    PLIV_S_Err("Failed to allocate fm.");
    return PLIV_ENGINE_NEXT;
  }
  // T slides along the line between the target and the present eye point, taken relative to the
  // centre. With fv3 (100,0,0), ViewFrom (0,0,300) and the centre at the origin, k = 0 gives
  // (100,0,0) and k = 9 gives (10,0,270). Each pair goes in at the head, so the list ends up with
  // k = 9 first and k = 0 last: the motion starts near the present view and ends at the target.
  for (int k = 0; k < 10; ++k) {
    for (int a = 0; a < 3; ++a)
      T[a] = ED->fv3[a] * static_cast<float>(10 - k) / 10.0f + g->ViewFrom[a] * static_cast<float>(k) / 10.0f -
             g->ViewCenter[a];
    if (!PLIV_FromToRotation(T, D, fm)) {
      PLIV_S_Err("Failed in PLIV_FromToRotation.");
      break;
    }
    EngineData *rot = PLIV_InitializeEngineListData(SE_SetRotMatrix);
    if (rot != nullptr) rot->N_rows = rot->N_cols = 4;
    DListElmt *at = rot != nullptr ? PLIV_RegisterEngineListCommand(list, rot, SEF_fm, fm, ED->Src, ED->Srcp, false,
                                                                    SEI_AtHead, nullptr)
                                   : nullptr;
    EngineData *now = at != nullptr ? PLIV_InitializeEngineListData(SE_RedisplayNow) : nullptr;
    // Placed right behind its own rotation, not at the head, so that each step is drawn after its
    // matrix is applied and before the next one.
    DListElmt *after = now != nullptr ? PLIV_RegisterEngineListCommand(list, now, SEF_Empty, nullptr, ED->Src, ED->Srcp,
                                                                       false, SEI_AfterElement, at)
                                      : nullptr;
    // Only records that did not get into the list are freed here. A rotation already registered
    // stays queued even when its redraw could not be added, and so do the steps of earlier rounds.
    if (after == nullptr) {
      if (at == nullptr && rot != nullptr) PLIV_FreeEngineListData(rot);
      if (now != nullptr) PLIV_FreeEngineListData(now);
      PLIV_S_Err("Failed to register command");
      break;
    }
  }
  (void)el;
  PLIV_free2D(fm, 4);
  return PLIV_ENGINE_NEXT;
}

// Only asks for a redraw; unlike redisplay_now it leaves ResetGLStateVariables alone.
PLIV_EngineStep redisplay(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *name) {
  if (sv == nullptr) return PLIV_ENGINE_NEXT;
  post(sv);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep home(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *name) {
  if (have_view(sv, name)) PLIV_SetGLHome(sv);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep flip_light(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *name) {
  if (sv == nullptr) return PLIV_ENGINE_NEXT;
  // The position is mirrored through the origin and lit_for changes sign with it, so the two stay
  // in step: (0,0,300) becomes (0,0,-300), and a second flip restores both.
  for (int k = 0; k < 3; ++k) sv->light0_position[k] = -sv->light0_position[k];
  sv->lit_for = -sv->lit_for;
  send_light(sv);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep set_light(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  if (sv == nullptr || !PLIV_Engine_Destined(ED, ED->fv3_destination, name)) return PLIV_ENGINE_NEXT;
  for (int k = 0; k < 3; ++k) sv->light0_position[k] = ED->fv3[k];
  send_light(sv);
  return PLIV_ENGINE_NEXT;
}

// Centres the view on a node and puts the eye on its normal, as far away as it was before. fv15
// holds the position in entries 0 to 2 and the normal in 3 to 5. With the eye at (0,0,300), the
// centre at the origin, a node at (10,0,0) and normal (2,0,0), R is 300, P1 is (310,0,0) and P2 is
// (-290,0,0).
PLIV_EngineStep look_at_node(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  if (!PLIV_Engine_Destined(ED, ED->fv15_destination, name) || !have_view(sv, name)) return PLIV_ENGINE_NEXT;
  PLIV_GeomViewStruct *g = current_view(sv);
  const float *pos = ED->fv15, *nrm = ED->fv15 + 3;
  float from[3], centre[3];
  // The old eye and centre are saved first, because the next line overwrites ViewCenter while R
  // must be measured from the old pair.
  for (int k = 0; k < 3; ++k) from[k] = g->ViewFrom[k], centre[k] = g->ViewCenter[k];
  for (int k = 0; k < 3; ++k) g->ViewCenter[k] = pos[k];
  const float L = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
  float P1[3] = {0, 0, 0}, P2[3] = {0, 0, 0};
  if (L != 0.0f) {
    float u[3];
    for (int k = 0; k < 3; ++k) u[k] = L == 1.0f ? nrm[k] : nrm[k] / L;
    const float R =
        std::sqrt((from[0] - centre[0]) * (from[0] - centre[0]) + (from[1] - centre[1]) * (from[1] - centre[1]) +
                  (from[2] - centre[2]) * (from[2] - centre[2]));
    // P1 lies on the side the normal points to and becomes the new eye; P2, on the opposite side,
    // is only printed.
    for (int k = 0; k < 3; ++k) P1[k] = pos[k] + R * u[k], P2[k] = pos[k] - R * u[k];
  }
  std::printf("\nPoints: %f %f %f\n%f %f %f\n", P1[0], P1[1], P1[2], P2[0], P2[1], P2[2]);
  for (int k = 0; k < 3; ++k) g->ViewFrom[k] = P1[k];
  PLIV_GL_LookAtView(g);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep set_rot_matrix(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  if (!PLIV_Engine_Destined(ED, ED->fm_destination, name) || !have_view(sv, name)) return PLIV_ENGINE_NEXT;
  // The size is checked before the conversion, which is handed the bare matrix without its
  // dimensions.
  if (ED->N_rows != 4 || ED->N_cols != 4 || ED->fm == nullptr) {
    std::fprintf(stderr, "Error %s: fm must have 4 cols and 4 rows in SetRotMatrix\n", "PLIV_Engine");
    return PLIV_ENGINE_NEXT;
  }
  // The quaternion goes straight into the current view and no redraw is requested here;
  // set_look_at queues its own after each matrix.
  if (!PLIV_mattoquat(ED->fm, current_view(sv)->currentQuat))
    std::fprintf(stderr, "Error %s: Failed in PLIV_mattoquat\n", "PLIV_Engine");
  return PLIV_ENGINE_NEXT;
}

// Shared by both colour switches. sw points into sv, so callers must test sv before taking the
// address. Any non-zero value counts as on and becomes 0. If the remix flag cannot be set, the
// error is printed but the switch stays flipped.
PLIV_EngineStep toggle_colours(PLIV_SurfaceViewer *sv, unsigned char *sw, const char *what, const char *off) {
  static const char FuncName[] = "PLIV_Engine";
  *sw = *sw ? 0 : 1;
  std::printf("%s: %s Colors %s.\n", FuncName, what, *sw ? "ON" : off);
  if (!PLIV_SetShownLocalRemixFlag(sv))
    std::fprintf(stderr, "Error %s: Failed in PLIV_SetShownLocalRemixFlag.\n", FuncName);
  return PLIV_ENGINE_NEXT;
}
PLIV_EngineStep toggle_foreground(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  return sv != nullptr ? toggle_colours(sv, &sv->ShowForeground, "Foreground", "Off") : PLIV_ENGINE_NEXT;
}
PLIV_EngineStep toggle_background(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  return sv != nullptr ? toggle_colours(sv, &sv->ShowBackground, "Background", "OFF") : PLIV_ENGINE_NEXT;
}

PLIV_EngineStep fov_reset(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  // iState indexes FOV, so a viewer without a current state is left untouched.
  if (sv == nullptr || sv->FOV == nullptr || sv->iState < 0 || sv->iState >= sv->N_VSv) return PLIV_ENGINE_NEXT;
  const float a = PLIV_sv_auto_fov(sv, PLIVg_DOv, PLIVg_N_DOv);
  sv->FOV[sv->iState] = a;
  if (sv->ZoomCompensate != 0.0f) {
    float z = a != 0.0f ? sv->FOV[sv->iState] / a : 1.0f;
    if (z > 1.0f) z = 1.0f;
    if (z < 0.005f) z = 0.005f;
    sv->ZoomCompensate = z;
  }
  return PLIV_ENGINE_NEXT;
}

void all_visible(bool now, const PLIV_SurfaceViewer *skip) {
  static const char FuncName[] = "PLIV_Engine";
  if (PLIVg_SVv == nullptr) return;
  std::vector<int> order(PLIVg_N_SVv);
  // The viewer that last held the pointer is treated last; -1 leaves plain index order.
  const int pointer = PLIVg_CF != nullptr ? PLIVg_CF->PointerLastInViewer : -1;
  if (PLIV_redisplay_order(PLIVg_N_SVv, skip != nullptr ? -1 : pointer, order.data()) != PLIVg_N_SVv)
    PLIV_S_Err("WTH?");
  for (int i : order) {
    PLIV_SurfaceViewer *v = &PLIVg_SVv[i];
    if (v == skip || !visible(v)) continue;
    // Set before the draw, since an immediate redraw happens inside the next call.
    v->ResetGLStateVariables = 1;
    now ? draw_now(v) : post(v);
  }
}

PLIV_EngineStep redisplay_all(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *, const char *) {
  all_visible(false, nullptr);
  return PLIV_ENGINE_NEXT;
}
PLIV_EngineStep redisplay_now_all(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *, const char *) {
  all_visible(true, nullptr);
  return PLIV_ENGINE_NEXT;
}
PLIV_EngineStep redisplay_now_all_other(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  // Index order, the command's viewer left out.
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i) {
    PLIV_SurfaceViewer *v = &PLIVg_SVv[i];
    // Compares addresses within PLIVg_SVv, so a null sv leaves no viewer out.
    if (v == sv || !visible(v)) continue;
    v->ResetGLStateVariables = 1;
    draw_now(v);
  }
  return PLIV_ENGINE_NEXT;
}
PLIV_EngineStep redisplay_now(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  if (sv == nullptr) return PLIV_ENGINE_NEXT;
  sv->ResetGLStateVariables = 1;
  draw_now(sv);
  return PLIV_ENGINE_NEXT;
}

// The viewer to mark comes in the payload's vp, not from the command's own viewer argument, which
// is ignored.
PLIV_EngineStep reset_gl_state(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  if (!destined(ED, ED->vp_destination, name) || ED->vp == nullptr) return PLIV_ENGINE_NEXT;
  static_cast<PLIV_SurfaceViewer *>(ED->vp)->ResetGLStateVariables = 1;
  return PLIV_ENGINE_NEXT;
}

// Queues one SE_Home per visible viewer, naming that viewer as the command's source, rather than
// moving the cameras here. Insertion at the head reverses the order: with viewers 0 and 1 visible,
// the command for 1 stands before the one for 0. A failure for one viewer is printed and the loop
// goes on with the next.
PLIV_EngineStep home_all(DList *list, DListElmt *, EngineData *, PLIV_SurfaceViewer *, const char *) {
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i) {
    if (!visible(&PLIVg_SVv[i])) continue;
    EngineData *h = PLIV_InitializeEngineListData(SE_Home);
    if (h == nullptr || PLIV_RegisterEngineListCommand(list, h, SEF_Empty, nullptr, SES_Pliv, &PLIVg_SVv[i], false,
                                                       SEI_AtHead, nullptr) == nullptr) {
      if (h != nullptr) PLIV_FreeEngineListData(h);
      std::fprintf(stderr, "Error %s: Failed to register command.\n", "PLIV_Engine");
    }
  }
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep set_render_mode(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  if (!PLIV_Engine_Destined(ED, ED->vp_destination, name) || !PLIV_Engine_Destined(ED, ED->i_destination, name) ||
      ED->vp == nullptr)
    return PLIV_ENGINE_NEXT;
  // Here vp is a surface object, not a viewer as in reset_gl_state; the cast relies on the sender
  // having put the right kind of pointer there.
  auto *SO = static_cast<PLIV_SurfaceObject *>(ED->vp);
  // Modes 0 to 3 are stored and the surface shown, 4 hides it, and any other number falls back to
  // mode 0, shown: i = 7 gives PolyMode 0 and Show 1.
  if (ED->i >= 0 && ED->i <= 3) {
    SO->PolyMode = ED->i;
    SO->Show = 1;
  } else if (ED->i == 4) {
    SO->PolyMode = 4;
    SO->Show = 0;
  } else {
    SO->PolyMode = 0;
    SO->Show = 1;
  }
  return PLIV_ENGINE_NEXT;
}

}  // namespace

PLIV_EngineStep PLIV_SetClip_step(DList *list, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  static const char FuncName[] = "PLIV_Engine";
  if (!destined(ED, ED->fv15_destination, name) || !destined(ED, ED->s_destination, name) ||
      !destined(ED, ED->i_destination, name) || PLIVg_CF == nullptr)
    return PLIV_ENGINE_NEXT;
  // Taken before the table changes, because a deletion lowers the count. With three planes in use,
  // deleting plane 1 moves plane 2 down, so GL plane 2 is the one to disable.
  const int before = PLIVg_CF->ClipPlaneCount;
  bool deleted = false;
  // A full table still redraws and shows the table; only "No plane to delete" stops here.
  if (PLIV_SetClipPlane(PLIVg_CF, ED->fv15, ED->s, ED->i, &deleted) == -1) return PLIV_ENGINE_NEXT;
  // After a deletion the table is compacted: the plane that was last is
  // no longer in use.
  if (deleted) g_hooks.disable_clip_plane(before - 1);
  // Queued at the tail, so it stands behind the commands already waiting. If it cannot be queued,
  // the table change remains but the planes are not listed.
  EngineData *r = PLIV_InitializeEngineListData(SE_Redisplay_AllVisible);
  if (r == nullptr || PLIV_RegisterEngineListCommand(list, r, SEF_Empty, nullptr, SES_Ornu, nullptr, false, SEI_AtTail,
                                                     nullptr) == nullptr) {
    if (r != nullptr) PLIV_FreeEngineListData(r);
    PLIV_S_Err("Failed to register command");
    return PLIV_ENGINE_NEXT;
  }
  PLIV_Show_Clip_Planes(PLIVg_CF, nullptr);
  return PLIV_ENGINE_NEXT;
}

void PLIV_view_redisplay_now(PLIV_SurfaceViewer *sv) {
  if (sv != nullptr) draw_now(sv);
}

// For n = 4 and pointer_viewer = 1 the result is 0, 2, 3, 1. An index outside the range, such as
// -1, matches nothing, so the loop alone writes all n entries.
int PLIV_redisplay_order(int n, int pointer_viewer, int *out) {
  int m = 0;
  for (int i = 0; i < n; ++i)
    if (i != pointer_viewer) out[m++] = i;
  if (m < n && pointer_viewer >= 0 && pointer_viewer < n) out[m++] = pointer_viewer;
  return m;
}

int PLIV_SetClipPlane(PLIV_CommonFields *cf, const float eq[4], const char *label, int kind, bool *deleted) {
  static const char FuncName[] = "PLIV_Engine";
  // Cleared before any return, so that the caller can rely on it after a refusal too.
  if (deleted != nullptr) *deleted = false;
  if (cf == nullptr || eq == nullptr) return -1;
  if (label == nullptr) label = "";
  // Labels are kept to 7 characters: a longer one finds its stored form.
  char key[8];
  // Labels that agree in their first seven characters therefore name the same plane when the kind
  // matches: "anterior1" and "anterior2" both become "anterio".
  std::snprintf(key, sizeof key, "%.7s", label);
  int target = -1;
  for (int k = 0; k < cf->ClipPlaneCount && k < PLIV_MAX_CLIP_PLANES; ++k)
    if (std::strcmp(cf->ClipPlaneName[k], key) == 0 && cf->ClipPlaneKind[k] == kind) {
      target = k;
      break;
    }
  // Overrides the search above, so an empty label means plane 0 whatever its name and kind.
  if (label[0] == '\0') target = 0;
  // Exact comparison: a tiny but non-zero coefficient still defines a plane and does not delete
  // one.
  const bool zero = eq[0] == 0.0f && eq[1] == 0.0f && eq[2] == 0.0f && eq[3] == 0.0f;
  if (!zero) {
    if (target < 0) {
      // Reached only for a label and kind not found, so a full table still accepts new equations
      // for its existing planes.
      if (cf->ClipPlaneCount >= PLIV_MAX_CLIP_PLANES) {
        PLIV_S_Err("No room for another clipping plane (%d in use).", cf->ClipPlaneCount);
        return -2;
      }
      target = cf->ClipPlaneCount++;
    }
    // Name and kind are written on replacement as well; this matters for the empty label, which
    // gives plane 0 an empty name and the kind passed in.
    cf->ClipPlaneKind[target] = kind;
    std::memcpy(cf->ClipPlaneName[target], key, sizeof key);
    for (int k = 0; k < 4; ++k) cf->ClipPlaneEq[target][k] = eq[k];
    // Else an empty label on an empty table would write plane 0 with the count left 0, and it would never apply.
    if (target >= cf->ClipPlaneCount) cf->ClipPlaneCount = target + 1;
    return target;
  }
  // The second test catches an empty label on an empty table, where target is 0 but no plane
  // exists.
  if (target < 0 || target >= cf->ClipPlaneCount) {
    PLIV_SL_Warn("No plane to delete");
    return -1;
  }
  // The planes above move down one place, so that none is lost.
  for (int k = target; k + 1 < cf->ClipPlaneCount; ++k) {
    cf->ClipPlaneKind[k] = cf->ClipPlaneKind[k + 1];
    std::memcpy(cf->ClipPlaneName[k], cf->ClipPlaneName[k + 1], sizeof cf->ClipPlaneName[k]);
    for (int a = 0; a < 4; ++a) cf->ClipPlaneEq[k][a] = cf->ClipPlaneEq[k + 1][a];
  }
  // The last slot is now a leftover copy, or the deleted plane itself, and is cleared. With planes
  // A, B, C and target 1, C moves to slot 1, the count drops to 2 and slot 2 is emptied.
  const int last = --cf->ClipPlaneCount;
  cf->ClipPlaneKind[last] = 0;
  cf->ClipPlaneName[last][0] = '\0';
  for (int a = 0; a < 4; ++a) cf->ClipPlaneEq[last][a] = 0.0;
  if (deleted != nullptr) *deleted = true;
  return target;
}

void PLIV_install_view_commands(const PLIV_ViewCommandHooks &hooks) {
  g_hooks = ORNU_with_defaults(hooks, kHeadless);
  // Starts from the table in force and sets only these codes, so handlers installed for other
  // commands are kept.
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  commands.by_code[SE_SetLookAt] = set_look_at;
  commands.by_code[SE_SetLookFrom] = set_look_from;
  commands.by_code[SE_Redisplay] = redisplay;
  commands.by_code[SE_Home] = home;
  commands.by_code[SE_FlipLight0Pos] = flip_light;
  commands.by_code[SE_SetLookAtNode] = look_at_node;
  commands.by_code[SE_SetRotMatrix] = set_rot_matrix;
  commands.by_code[SE_ToggleForeground] = toggle_foreground;
  commands.by_code[SE_ToggleBackground] = toggle_background;
  commands.by_code[SE_FOVreset] = fov_reset;
  commands.by_code[SE_Redisplay_AllVisible] = redisplay_all;
  commands.by_code[SE_RedisplayNow] = redisplay_now;
  commands.by_code[SE_ResetOpenGLState] = reset_gl_state;
  commands.by_code[SE_Home_AllVisible] = home_all;
  commands.by_code[SE_SetRenderMode] = set_render_mode;
  commands.by_code[SE_RedisplayNow_AllVisible] = redisplay_now_all;
  commands.by_code[SE_RedisplayNow_AllOtherVisible] = redisplay_now_all_other;
  commands.by_code[SE_SetLight0Pos] = set_light;
  PLIV_install_engine_handlers(commands);
  // Must follow the install above: it takes the engine's table afresh and adds SE_SetClip to it.
  // Called earlier, its entry would be overwritten by the copy made before it.
  PLIV_install_clip_plane_command();
}
void PLIV_install_clip_plane_command(void) {
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  commands.by_code[SE_SetClip] = PLIV_SetClip_step;
  PLIV_install_engine_handlers(commands);
}
// Refers to the live record, not a copy: a later install changes what an earlier caller sees
// through the reference. Copy it to keep the old hooks.
const PLIV_ViewCommandHooks &PLIV_view_command_hooks(void) { return g_hooks; }
