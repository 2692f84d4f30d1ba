/*
 * Picks entries by index: the state functions walk a viewer's VSv array, the surface function
 * walks an object vector, and the steps to a next or previous entry wrap modulo the array's
 * length. Next and previous share step_state, which starts from the state PLIV_WhichState finds
 * for sv->State and CurGroupName, not from sv->iState. The overlay function stands apart: it
 * changes next, linking planes of prec into it.
 */
#include "viewer/setup/state_choice.h"

#include <cstdio>
#include <cstring>

#include "surface/colour/coordinate_bias.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/linked_records.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "viewer/common_fields.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/surface_relations.h"
#include "viewer/records/display_coordinates.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/view/view_states.h"

namespace {

// The first 9 characters decide, so "TheShadowX" is shut out too; a state without a name is not
// usable either.
bool usable(const PLIV_ViewState &vs) { return vs.Name != nullptr && std::strncmp(vs.Name, "TheShadow", 9) != 0; }

// A viewer without a group name still matches states of group "ANY"; a state without a group
// matches nothing.
bool of_group(const PLIV_ViewState &vs, const char *group) {
  return vs.Group != nullptr &&
         (std::strcmp(vs.Group, "ANY") == 0 || (group != nullptr && std::strcmp(vs.Group, group) == 0));
}

int step_state(const PLIV_SurfaceViewer *sv, int dir) {
  const int c = PLIV_WhichState(sv->State, sv, sv->CurGroupName);
  if (c < 0) return -1;
  for (int k = 1; k < sv->N_VSv; ++k) {
    // A negative remainder stays negative in C++, so N_VSv is added before the second one: with c
    // 0, dir -1, k 1 and 4 states, -1 % 4 is -1 and i becomes 3.
    const int i = ((c + dir * k) % sv->N_VSv + sv->N_VSv) % sv->N_VSv;
    if (usable(sv->VSv[i]) && of_group(sv->VSv[i], sv->CurGroupName)) return i;
  }
  // The loop stops short of coming back to c, so c is returned here without being tested by usable
  // or of_group.
  return c;
}

void log_error(const char *routine, const char *text) {
  PLIV_report_printed(MLK_Error, routine, __FILE__, __LINE__, "%s", text);
  if (PLIVg_CF != nullptr) PLIV_RegisterMessage(PLIVg_CF->MessageList, text, routine, 3, 1);
}

}  // namespace

int PLIV_FirstGoodAnatCorrState(const PLIV_SurfaceViewer *sv) {
  for (int i = 0; sv != nullptr && i < sv->N_VSv; ++i)
    if (usable(sv->VSv[i]) && sv->VSv[i].AnatCorrect) return i;
  return -1;
}

int PLIV_NextState(const PLIV_SurfaceViewer *sv) {
  const int r = sv != nullptr ? step_state(sv, 1) : -1;
  if (r < 0) PLIV_report_printed(MLK_Error, "PLIV_NextState", __FILE__, __LINE__, "PLIV_WhichState failed.");
  return r;
}

int PLIV_PrevState(const PLIV_SurfaceViewer *sv) {
  const int r = sv != nullptr ? step_state(sv, -1) : -1;
  if (r < 0) std::fprintf(stderr, "Error %s: PLIV_WhichState failed.\n", "PLIV_PrevState");
  return r;
}

int PLIV_NextSO(const PLIV_DO *dov, int N_dov, const char *idcode, const PLIV_SurfaceObject *SOnxt) {
  static const char FuncName[] = "PLIV_NextSO";
  if (SOnxt != nullptr) {
    std::fprintf(stderr, "Error %s: SOnxt should be null when you call this function.\n", FuncName);
    return -1;
  }
  if (dov == nullptr || N_dov <= 0) {
    std::fprintf(stderr, "Error %s: dov contains no elements.\n", FuncName);
    return -1;
  }
  const int c = PLIV_findSO_inDOv(idcode, dov, N_dov);
  if (c < 0) {
    std::fprintf(stderr, "Error %s: idcode not found in dov.\n", FuncName);
    return -1;
  }
  // At k == N_dov the index is c again, which lets a lone surface be its own successor.
  for (int k = 1; k <= N_dov; ++k) {
    const int i = (c + k) % N_dov;
    if (PLIV_isSO(dov[i])) return i;
  }
  return -1;
}

bool PLIV_GetOverlaysFromParent(PLIV_SurfaceObject *next, PLIV_SurfaceObject *prec) {
  static const char FuncName[] = "PLIV_GetOverlaysFromParent";
  if (next == nullptr || prec == nullptr) {
    log_error(FuncName, "Null input");
    return false;
  }
  if (!PLIV_isRelated_SO(prec, next, 1)) {
    log_error(FuncName, "Surfaces are not level 1 related");
    return false;
  }
  for (int j = 0; j < prec->N_Overlays; ++j) {
    PLIV_OVERLAYS *plane = prec->Overlays[j];
    if (plane == nullptr) continue;
    int at = -1;
    // Planes are matched by name, so a second call with the same surfaces links nothing twice.
    if (PLIV_Fetch_OverlayPointer(next, plane->Name, &at) != nullptr) continue;
    if (next->N_Overlays >= PLIV_MAX_OVERLAYS) {
      log_error(FuncName, "No room for another overlay plane");
      // Planes linked in earlier turns stay in next when the room runs out.
      return false;
    }
    next->Overlays[next->N_Overlays++] = static_cast<PLIV_OVERLAYS *>(PLIV_LinkToPointer(plane));
    if (plane->OptScl != nullptr && plane->OptScl->BiasVect != nullptr) {
      PLIV_AddVisX_CoordBias(next, plane, plane->OptScl->BiasMode, plane->OptScl->BiasVect);
      // A failed transform only warns: the plane stays linked and the result is still true.
      if (!PLIV_ApplyVisXform(next, "VisX", 1, 1)) PLIV_S_Warn("Failed to apply VisX transform");
    }
  }
  return true;
}
