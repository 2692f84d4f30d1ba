// Keys acting on the viewer as a whole: view states, home, hemispheres,
// clipping-plane steps and closing.
#include <cstdio>
#include <cstring>

#include "surface/log/message_log.h"
#include "surface/objects/standard_axes.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/keys/key_window.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/domain_parents.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/setup/state_choice.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/setup/viewer_title.h"
#include "viewer/view/geometry_view_services.h"
#include "viewer/view/standard_views.h"
#include "viewer/view/trackball.h"
#include "viewer/view/view_states.h"

namespace {

// Goes through the replaceable window functions rather than calling the switch directly, and
// always passes the viewer's current group. Both the stepping keys and the space key change state
// through here.
bool switch_state(PLIV_SurfaceViewer *sv, int istate) {
  return PLIV_key_window().switch_state(sv, istate, sv->CurGroupName);
}

// Shared by comma (step -1) and period (step 1). It switches state by state until one has
// something selectable or the round is complete, then redraws once. It returns 0 for a bad key, an
// unknown current state or another viewer in momentum; with fewer than two states there is nothing
// to do and it returns 1.
int step_states(PLIV_SurfaceViewer *sv, const char *key, const char *FuncName, const char *expected, int step) {
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, expected, &ks)) return 0;
  if (sv->N_VSv < 2) return 1;
  // Two marks of the starting point: cur, looked up by name, is compared with the next state
  // before a switch, and start with iState after one.
  const int start = sv->iState;
  const int cur = PLIV_WhichState(sv->State, sv, sv->CurGroupName);
  if (cur < 0) {
    PLIV_KeyError(FuncName, __LINE__, "Current State not found.\nShould not happen here.");
    PLIV_KeyLog(FuncName, "Current State not found.\nShould not happen here.", MLK_Error, MLA_Log);
    return 0;
  }
  if (PLIVg_N_SVv > 1) {
    const int other = PLIV_WhichViewerInMomentum(PLIVg_SVv, PLIVg_N_SVv, sv);
    if (other >= 0) {
      char text[160];
      std::snprintf(text, sizeof text,
                    step < 0 ? "You cannot switch states while other viewers\n(like viewer %c) in momentum mode.\n"
                             : "You cannot switch states while other viewers\n(like viewer %c) are in momentum mode.\n",
                    'A' + other);
      PLIV_KeyLog(FuncName, text, MLK_Error, MLA_PopUp);
      return 0;
    }
  }
  // Bounded by the number of states: from a hidden current state the
  // stepping never comes back to it.
  for (int pass = 0; pass < sv->N_VSv; ++pass) {
    const int next = step < 0 ? PLIV_PrevState(sv) : PLIV_NextState(sv);
    // Back where the stepping began, so it ends without switching to the current state again.
    if (next == cur) break;
    if (next < 0) {
      std::fprintf(stderr, "Error %s: Failed in %s.\n", FuncName, step < 0 ? "PLIV_PrevState" : "PLIV_NextState");
      break;
    }
    // Printed before the switch, while sv->State still names the state being left.
    std::fprintf(stderr, "%s: Switching from %s to %s viewing state.\n", FuncName, sv->State ? sv->State : "",
                 sv->VSv[next].Name ? sv->VSv[next].Name : "");
    if (!switch_state(sv, next)) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_SwitchState.\n", FuncName);
      break;
    }
    // Only forward steps reset the orientation. Standard view 0 gets no rotation and view 1 half a
    // turn about z; views 2 and 4 keep the orientation they have.
    if (step > 0 && sv->GVS != nullptr) {
      const int v = PLIV_BestStandardView(sv, PLIVg_DOv, PLIVg_N_DOv);
      if (v >= 0 && v < sv->N_GVS && v != 2 && v != 4) {
        float axis[3] = {1, 0, 0};
        float angle = 0;
        if (v == 1) {
          axis[0] = 0;
          axis[2] = 1;
          angle = 3.1415927f;
        }
        PLIV_axis_to_quat(axis, angle, sv->GVS[v].currentQuat);
      }
    }
    // A state with nothing to select is passed over, though it has already been switched to, so
    // the next pass continues from there.
    if (PLIV_Selectable_ADOs(sv, PLIVg_DOv, PLIVg_N_DOv, nullptr) != 0 || sv->iState == start) break;
  }
  // Reached after a failed step or switch as well, so the viewer is redrawn in whichever state it
  // ended up.
  PLIV_KeyCommands cmds(FuncName, sv);
  cmds.at_head(SE_Redisplay);
  cmds.run();
  PLIV_UpdateViewerTitle(sv);
  return 1;
}

void hemisphere_notice(const char *FuncName, bool left, bool shown, const char *callmode) {
  // One flag for both keys and all viewers, kept until the program ends.
  static bool notice_given = false;
  const char *suffix = "";
  if (left) {
    if (!shown || !notice_given) suffix = "\nFurther notices for '[' or ']' keys will be echoed in the shell";
  } else if (!notice_given) {
    suffix = "\nFurther notices for '[' or ']' key will be in the shell";
  }
  char text[256];
  std::snprintf(text, sizeof text,
                left ? (shown ? "Showing Left side%s" : "Hiding Left side%s")
                     : (shown ? "Showing Right side%s" : "Hiding right side%s"),
                suffix);
  // A popup needs both an interactive press and an unused flag. The flag is set on any first
  // press, so a scripted one uses up the popup and later interactive presses go to the shell.
  PLIV_KeyNotice(FuncName, __LINE__, text, PLIV_KeyIsInteractive(callmode) && !notice_given);
  notice_given = true;
}

int hemisphere_key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode, bool left) {
  const char *FuncName = left ? "PLIV_bracketleft_Key" : "PLIV_bracketright_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, left ? "[" : "]", &ks)) return 0;
  // A reference, so the toggle below changes the viewer's own field for whichever side the key
  // names.
  unsigned char &flag = left ? sv->ShowLeft : sv->ShowRight;
  flag = !flag;
  PLIV_SV_WorldAxisStandard(sv, PLIVg_DOv, PLIVg_N_DOv);
  PLIV_UpdateViewerTitle(sv);
  PLIV_Key_PostRedisplay(sv);
  // Called after the toggle, as the wording depends on the new value of the flag.
  hemisphere_notice(FuncName, left, flag != 0, callmode);
  return 1;
}

// Slash and Home differ only in the key text they accept and the name they report. The three
// commands are queued and run as one batch.
int home_key(PLIV_SurfaceViewer *sv, const char *key, const char *FuncName, const char *expected) {
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, expected, &ks)) return 0;
  PLIV_KeyCommands cmds(FuncName, sv);
  cmds.at_head(SE_Home);
  cmds.at_head(SE_FOVreset);
  cmds.at_head(SE_Redisplay);
  cmds.run();
  return 1;
}

// The plus, minus and equal keys: a new scroll and tilt step.
int step_key(PLIV_SurfaceViewer *sv, const char *key, const char *FuncName, const char *expected, int how) {
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, expected, &ks)) return 0;
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  // Outside clipping-plane mode the key is accepted but has no effect, so it returns 1 and not the
  // 0 of an error.
  if (!s.clippingPlaneMode) return 1;
  if (how > 0) {
    // Tested before doubling, so the last step can pass the limit: 524288 becomes 1048576 and
    // stays there. Only scroll_inc is tested, and tilt_inc is doubled along with it.
    if (s.scroll_inc >= 999999) return 1;
    s.scroll_inc *= 2;
    s.tilt_inc *= 2;
  } else if (how < 0) {
    s.scroll_inc /= 2;
    s.tilt_inc /= 2;
  } else {
    s.scroll_inc = s.tilt_inc = 1.0f;
  }
  // The viewer holds its own copy of the scroll step, which has to follow each change.
  sv->ClipPlaneInc = s.scroll_inc;
  PLIV_UpdateViewerTitle(sv);
  return 1;
}

}  // namespace

// Toggles between a surface's own state and that of its domain parent. From state 3, with the
// parent in state 0, the first press stores 3 and switches to 0; the next finds the parent in
// focus and goes back to 3.
int PLIV_space_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  static const char FuncName[] = "PLIV_space_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "SPACE", &ks)) return 0;
  const int cur = PLIV_WhichState(sv->State, sv, sv->CurGroupName);
  PLIV_SurfaceObject *so = PLIV_SV_Focus_SO(sv);
  if (so == nullptr) return 1;
  int target = -1;
  if (PLIV_isLocalDomainParent(so)) {
    // Negative means that no state has been left by this key yet, so there is nowhere to return
    // to.
    if (sv->LastNonMapStateID < 0) {
      std::fprintf(stderr, "Warning %s: Nothing defined to toggle with yet.\n", FuncName);
      return 1;
    }
    target = sv->LastNonMapStateID;
  } else if (so->LocalDomainParentID != nullptr) {
    const int ip = PLIV_findSO_inDOv(so->LocalDomainParentID, PLIVg_DOv, PLIVg_N_DOv);
    const auto *parent = ip >= 0 ? static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[ip].OP) : nullptr;
    // The parent is looked up by id among the displayed objects, then its state by name within the
    // viewer's group. Failure of either leaves target at -1.
    target = parent != nullptr ? PLIV_WhichState(parent->State, sv, sv->CurGroupName) : -1;
    if (target < 0) {
      std::fprintf(stderr, "%s: Failed in PLIV_findSO_inDOv This should not happen.\n", FuncName);
      return 1;
    }
    // Stored only once the target is known, so a failed lookup keeps the state remembered earlier.
    sv->LastNonMapStateID = cur;
  } else {
    std::fprintf(stderr, "Warning PLIV_space_Key: No default parent for surface object!\n");
    PLIV_Key_PostRedisplay(sv);
    return 1;
  }
  if (switch_state(sv, target))
    PLIV_Key_PostRedisplay(sv);
  else
    std::fprintf(stderr, "Error %s: Failed in PLIV_SwitchState.\n", FuncName);
  return 1;
}

int PLIV_comma_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  return step_states(sv, key, "PLIV_comma_Key", "COMMA", -1);
}

int PLIV_period_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  return step_states(sv, key, "PLIV_period_Key", "PERIOD", 1);
}

int PLIV_slash_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  return home_key(sv, key, "PLIV_slash_Key", "/");
}

int PLIV_home_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  return home_key(sv, key, "PLIV_home_Key", "home");
}

int PLIV_bracketleft_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode) {
  return hemisphere_key(sv, key, callmode, true);
}

int PLIV_bracketright_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode) {
  return hemisphere_key(sv, key, callmode, false);
}

int PLIV_plus_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  return step_key(sv, key, "PLIV_plus_Key", "+", 1);
}

int PLIV_minus_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  return step_key(sv, key, "PLIV_minus_Key", "-", -1);
}

int PLIV_equal_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  return step_key(sv, key, "PLIV_equal_Key", "=", 0);
}

int PLIV_escape_key(PLIV_SurfaceViewer *sv, const char *key, const char *, PLIV_Widget w, void *client_data,
                    void *call_data) {
  static const char FuncName[] = "PLIV_escape_key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "escape", &ks)) return 0;
  // Without settings to consult it asks, so a viewer closes unasked only when WarnClose is present
  // and 0.
  const bool warn = PLIVg_CF == nullptr || PLIVg_CF->X == nullptr || PLIVg_CF->X->WarnClose;
  const auto &win = PLIV_key_window();
  const bool all = PLIV_KeyHas(key, "shift");
  // The shift state is announced only while the viewer traces its calls: a
  // plain Escape is the ordinary way to close a viewer, and "No shift key"
  // on every close reads as a fault (the question below says which).
  if (PLIVg_CF != nullptr && PLIVg_CF->InOut_Notify)
    std::fprintf(stderr, all ? "Shift key in %s\n" : "No shift key in %s\n", FuncName);
  if (warn) {
    const int yes = win.ask_yes_no(sv, all ? "Close All Viewers?" : "Close This Viewer?");
    // Any answer other than 1 leaves everything open. The key still counts as handled, so it
    // returns 1.
    if (yes != 1) return 1;
  }
  if (all)
    win.quit();
  else
    win.close_viewer(sv, w, client_data, call_data);
  return 1;
}
