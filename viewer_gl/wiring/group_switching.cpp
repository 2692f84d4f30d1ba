/*
 * Switches a viewer to another group of surfaces by finding a surface of that group, taking its
 * state and moving the viewer to it. Requests that need no switch succeed early, and an unknown
 * group or state is reported before the viewer is touched. After the switch, short engine command
 * lists reset and redraw the open viewers, and the title is updated last.
 */
#include "viewer_gl/wiring/group_switching.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "surface/log/engine_command_codes.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/surface_relations.h"
#include "viewer/setup/viewer_title.h"
#include "viewer/view/view_states.h"
#include "viewer_gl/windows/state_switching.h"

namespace {

// Queues the commands (in order) for sv and runs the engine.
void run_for(const char *caller, PLIV_SurfaceViewer *sv, std::initializer_list<int> codes) {
  DList *list = PLIV_CreateList();
  if (list == nullptr) return;
  for (int code : codes) {
    EngineData *ED = PLIV_InitializeEngineListData(code);
    // Registration that fails leaves the command's data with this function, so it is freed here;
    // the loop then carries on with the remaining codes. A null ED takes the same path with
    // nothing to free.
    if (ED == nullptr ||
        PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, sv, false, SEI_AtTail, nullptr) ==
            nullptr) {
      std::fprintf(stderr, "Error %s: Failed to register command.\n", caller);
      if (ED != nullptr) PLIV_FreeEngineListData(ED);
    }
  }
  if (!PLIV_Engine(&list)) PLIV_report_printed(MLK_Error, caller, __FILE__, __LINE__, "PLIV_Engine call failed.");
}

bool known_group(const char *group) {
  // The list pointer and the common fields are tested on each pass, so a missing list simply means
  // that no group is known.
  for (int i = 0; PLIVg_CF != nullptr && PLIVg_CF->GroupList != nullptr && i < PLIVg_CF->N_Group; ++i)
    if (PLIVg_CF->GroupList[i] != nullptr && std::strcmp(PLIVg_CF->GroupList[i], group) == 0) return true;
  return false;
}

}  // namespace

bool PLIV_SwitchGroups(PLIV_SurfaceViewer *sv, const char *group) {
  static const char FuncName[] = {"PLIV_SwitchGroups"};
  if (group == nullptr) {
    PLIV_SL_Err("NULL group");
    return false;
  }
  if (sv == nullptr) return false;
  if (sv->CurGroupName != nullptr && std::strcmp(sv->CurGroupName, group) == 0) return true;
  // With a single group there is nothing to switch to, so this succeeds before the name is looked
  // up.
  if (PLIVg_CF != nullptr && PLIVg_CF->N_Group == 1) return true;
  if (!known_group(group)) {
    PLIV_SL_Err("No such group");
    return false;
  }
  const PLIV_SurfaceObject *candidate = nullptr;
  // The search ends at the first surface belonging to the group. Its State then names the state to
  // enter, so the order of the object array decides which state is chosen when a group has
  // several.
  for (int i = 0; PLIVg_DOv != nullptr && i < PLIVg_N_DOv && candidate == nullptr; ++i)
    if (PLIVg_DOv[i].ObjectType == SO_type && PLIV_isSO_G(PLIVg_DOv[i], group))
      candidate = static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
  if (candidate == nullptr) {
    PLIV_SL_Err("No candidate surface");
    return false;
  }
  const int state = PLIV_WhichState(candidate->State, sv, group);
  if (state < 0) {
    PLIV_SL_Err("Bad! State not found.");
    return false;
  }
  if (!PLIV_SwitchState(PLIVg_DOv, PLIVg_N_DOv, sv, state, group)) {
    PLIV_SL_Err("Failed to switch states");
    return false;
  }
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i) {
    PLIV_SurfaceViewer *v = &PLIVg_SVv[i];
    // Shaded viewers and those without a shell are passed over. For the others the home command is
    // queued ahead of the redraw, so the picture drawn already has the reset view.
    if (!v->isShaded && v->X != nullptr && v->X->TOPLEVEL != nullptr) run_for(FuncName, v, {SE_Home, SE_RedisplayNow});
  }
  run_for(FuncName, sv, {SE_Redisplay_AllVisible});
  PLIV_UpdateViewerTitle(sv);
  return true;
}
