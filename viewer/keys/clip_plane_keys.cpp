// The digit keys and the letter keys A, B and C: clipping planes, the
// foreground smoothing prompt, background modulation, culling, blending
// and the colour-file dialog.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/number_strings.h"
#include "surface/colour/overlay_record.h"
#include "surface/log/message_log.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/keys/key_window.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_title.h"

namespace {

// The third argument of PLIV_ClipPlane_Tilt separates these two helpers: 0 only makes p the
// selected plane, 1 switches it on or off.
void select_plane(int p) { PLIV_ClipPlane_Tilt(0, p, 0, 0, 0, 0, 0); }
void toggle_plane(int p) { PLIV_ClipPlane_Tilt(0, p, 1, 0, 0, 0, 0); }

// Clamped to 0..PLIV_N_CLIP_PLANES because the loops below use it to index the fixed per-plane
// arrays of the state; without PLIVg_CF it is 0 and those loops do nothing.
int plane_count() {
  if (PLIVg_CF == nullptr) return 0;
  const int n = PLIVg_CF->ClipPlaneCount;
  return n < 0 ? 0 : (n > PLIV_N_CLIP_PLANES ? PLIV_N_CLIP_PLANES : n);
}

// Needs the ClipPlaneVerbose switch as well as the level: verbose() passes from verbosity 0 up,
// verbose(2) only from 2 up.
bool verbose(int level = 0) {
  return PLIVg_CF != nullptr && PLIVg_CF->ClipPlaneVerbose && PLIVg_CF->ClipPlaneVerbosity >= level;
}

// The viewer that holds a prompt for a key that came without one: the
// first viewer with a window; null when none has one.
PLIV_SurfaceViewer *window_viewer(PLIV_SurfaceViewer *sv) {
  // The viewer that got the key wins if it has a window; the list is searched only when it has
  // none.
  if (sv != nullptr && sv->X != nullptr && sv->X->TOPLEVEL != nullptr) return sv;
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i)
    if (PLIVg_SVv[i].X != nullptr && PLIVg_SVv[i].X->TOPLEVEL != nullptr) return &PLIVg_SVv[i];
  return nullptr;
}

// Leaves plane 0 on and the others off. The toggle flips what planeActive holds, so each entry is
// first set to the opposite of the wanted state: with six planes 0,1,1,1,1,1 becomes 1,0,0,0,0,0.
void reset_planes(PLIV_ClipPlaneState &s) {
  PLIV_ClipPlane_Tilt(0, 0, 0, 1, 0, 0, 0);
  // Read by alt+C in PLIV_C_Key, which then sets ClipPlaneCount back to 1 and clears the flag.
  s.clipPlanesWereReset = 1;
  for (int j = 0; j < plane_count(); ++j) {
    s.planeActive[j] = j > 0 ? 1 : 0;
    toggle_plane(j);
  }
  for (int i = 0; i < 2; ++i) {
    select_plane(0);
    PLIV_ClipPlane_Lighten(0);
  }
  s.lastShownPlane = 0;
}

// Key 7: one press saves which planes are on and turns them all off, the next brings back just
// those. With planes 0 and 2 on out of six, 1,0,1,0,0,0 is saved, and the second press skips the
// zeros. The value PLIV_ClipPlane_Activate returns decides which half runs.
void toggle_all(PLIV_ClipPlaneState &s) {
  // Static because the selection saved by the press that turns planes off is needed by a later
  // press.
  static int savedSelPlane = 0;
  s.clipPlanesActive = static_cast<unsigned char>(PLIV_ClipPlane_Activate());
  if (s.clipPlanesActive) {
    savedSelPlane = s.sel_plane_num;
    for (int j = 0; j < plane_count(); ++j) {
      s.previousPlaneActive[j] = s.planeActive[j];
      // Forced on so that the toggle ends at off for a plane that was already off too; the
      // snapshot above must be taken before this.
      s.planeActive[j] = 1;
      select_plane(j);
      toggle_plane(j);
      PLIV_ClipPlane_ShowSquare(j, 0);
    }
  } else {
    for (int j = 0; j < plane_count(); ++j) {
      if (!s.previousPlaneActive[j]) continue;
      s.planeActive[j] = 0;
      toggle_plane(j);
      select_plane(j);
    }
    // The loop leaves the last restored plane selected, so the plane selected before the planes
    // went off is put back.
    s.sel_plane_num = savedSelPlane;
    select_plane(savedSelPlane);
  }
}

// Reads one whole number of smoothing iterations for the prompts of "*"
// and 8; false (after the bell or the refusal) when the text does not
// hold one number of 0 or more.
bool smoothing_count(const char *FuncName, char *text, PLIV_SurfaceViewer *sv, int *n) {
  float v = 0;
  if (PLIV_StringToNum(text, &v, 1, 1) != 1) {
    PLIV_Key_Bell(sv);
    return false;
  }
  // The cast drops a fraction before the sign is tested: 2.9 counts as 2. The caller's *n is
  // written only on success.
  const int k = static_cast<int>(v);
  if (k < 0) {
    PLIV_KeyError(FuncName, __LINE__, "Only positive integer\nvalues are valid.\n");
    PLIV_KeyLog(FuncName, "Only positive integer\nvalues are valid.\n", MLK_Error, MLA_PopUp);
    return false;
  }
  *n = k;
  return true;
}

// The smoothing counts live in the shared PLIVg_CF->X, so every viewer is flagged for remixing,
// not just sv, before the redisplay is queued.
void remix_and_redisplay_all(const char *FuncName, PLIV_SurfaceViewer *sv) {
  PLIV_SetAllRemixFlag(PLIVg_SVv, PLIVg_N_SVv);
  PLIV_KeyCommands cmds(FuncName, sv);
  cmds.at_head(SE_Redisplay_AllVisible);
  cmds.run();
}

// sv serves twice: it holds the prompt, and it is the data pointer that the answer function casts
// back to a viewer.
PLIV_KeyPromptResult smoothing_prompt(PLIV_SurfaceViewer *sv, const char *label, int current,
                                      void (*answer)(char *, void *), void **kept) {
  char def[32];
  std::snprintf(def, sizeof def, "%d", current);
  PLIV_KeyPrompt p = {label, def, answer, sv, PLIV_CleanNumString, 1, kept, nullptr};
  return PLIV_Key_Prompt(sv, p);
}

}  // namespace

// Returns 0 for a key it does not take or a prompt that could not be created, and 1 otherwise,
// even when the digit has no effect in the current mode. PLIV_C_Key also calls it with "0" to set
// up the planes.
int PLIV_Numeral_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  static const char FuncName[] = "PLIV_Numeral_Key";
  const unsigned long ks = PLIV_KeyPress(key, nullptr);
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  const bool ctrl = PLIV_KeyHas(key, "ctrl");
  if (s.clippingPlaneMode && verbose()) {
    if (ks == '8' || ks == '9')
      std::fprintf(stderr, "WARNING: No clipping plane %d\n", static_cast<int>(ks - '0'));
    else if (ks == '7')
      std::fprintf(stderr, "### Toggle all active clipping planes on/off\n");
    else if (ks == '0')
      std::fprintf(stderr, "### Reset clipping planes\n");
    else
      std::fprintf(stderr, "### %s clipping plane %d\n", ctrl ? "Select" : "Toggle", static_cast<int>(ks) - 48);
  }
  if (ks < '0' || ks > '8') {
    PLIV_KeyError(FuncName, __LINE__, "Il ne faut pas ci dessous");
    return 0;
  }
  // Key 8 belongs to foreground smoothing and works only outside clipping plane mode; the digits
  // after this block work only inside it.
  if (ks == '8') {
    if (s.clippingPlaneMode || PLIVg_CF == nullptr || PLIVg_CF->X == nullptr) return 1;
    PLIV_SurfaceViewer *holder = window_viewer(sv);
    if (holder == nullptr) return 1;
    // Without a shell to parent the prompt nothing happens.
    if (smoothing_prompt(holder, "Foreground smoothing iterations", PLIVg_CF->X->NumForeSmoothing,
                         PLIV_SetNumForeSmoothing, &PLIVg_CF->X->ForeSmoothingPrompt) != PLIV_KEY_PROMPT_NO_RECORD)
      return 1;
    PLIV_KeyError(FuncName, __LINE__, "Failure to create prompt dialog structure");
    return 0;
  }
  if (!s.clippingPlaneMode) return 1;
  if (ks == '0') {
    reset_planes(s);
    return 1;
  }
  if (ks == '7') {
    if (!ctrl) toggle_all(s);
    return 1;
  }
  // Only 1 to 6 get this far, giving plane indices 0 to 5.
  const int p = static_cast<int>(ks - '1');
  bool select = true;
  if (!ctrl) {
    toggle_plane(p);
    // Keeps the snapshot of key 7 in step, so a plane switched singly while all are off is treated
    // according to its new state when they come back.
    s.previousPlaneActive[p] = s.planeActive[p];
    // A plane just switched off is not selected; with ctrl the plane is selected whether it is on
    // or off.
    select = s.planeActive[p] != 0;
  }
  if (select) {
    select_plane(p);
    PLIV_ClipPlane_Lighten(p);
    PLIV_ClipPlane_Darken(p);
  }
  s.clipPlanesActive = static_cast<unsigned char>(PLIV_ClipPlane_Activate());
  // Shift+C reselects this plane, so it changes only when p is on and otherwise keeps its earlier
  // value.
  if (s.planeActive[p]) s.lastShownPlane = p;
  return 1;
}

// Answer function of the key 8 prompt; data is the viewer given to smoothing_prompt. Refused text
// leaves the stored count as it was and triggers no redraw.
void PLIV_SetNumForeSmoothing(char *text, void *data) {
  static const char FuncName[] = "PLIV_SetNumForeSmoothing";
  auto *sv = static_cast<PLIV_SurfaceViewer *>(data);
  int n = 0;
  if (text == nullptr || PLIVg_CF == nullptr || PLIVg_CF->X == nullptr) return;
  if (!smoothing_count(FuncName, text, sv, &n)) return;
  PLIVg_CF->X->NumForeSmoothing = n;
  remix_and_redisplay_all(FuncName, sv);
}

void PLIV_SetNumFinalSmoothing(char *text, void *data) {
  static const char FuncName[] = "PLIV_SetNumFinalSmoothing";
  auto *sv = static_cast<PLIV_SurfaceViewer *>(data);
  int n = 0;
  if (text == nullptr || PLIVg_CF == nullptr || PLIVg_CF->X == nullptr) return;
  if (!smoothing_count(FuncName, text, sv, &n)) return;
  PLIVg_CF->X->NumFinalSmoothing = n;
  remix_and_redisplay_all(FuncName, sv);
}

// Unlike key 8, the prompt goes to sv itself and its result is ignored, so a dialog that could not
// be created still returns 1.
int PLIV_asterisk_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  unsigned long ks = 0;
  if (!PLIV_KeyCheck("PLIV_asterisk_Key", sv, key, "*", &ks)) return 0;
  if (PLIVg_CF == nullptr || PLIVg_CF->X == nullptr) return 1;
  (void)smoothing_prompt(sv, "Final color smoothing iterations", PLIVg_CF->X->NumFinalSmoothing,
                         PLIV_SetNumFinalSmoothing, &PLIVg_CF->X->FinalSmoothingPrompt);
  return 1;
}

int PLIV_A_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  static const char FuncName[] = "PLIV_A_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "a", &ks)) return 0;
  if (ks != 'a') return 1;
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  if (s.clippingPlaneMode) {
    // Must come before the flip: makeAxisObject zeroes axisShowMeshAxis when it builds the object,
    // which would undo a flip made earlier.
    PLIV_ClipPlane_Axis(sv);
    s.axisShowMeshAxis = !s.axisShowMeshAxis;
    if (s.clipAxisObject != nullptr) s.clipAxisObject->ShowMeshAxis = s.axisShowMeshAxis;
    PLIV_Key_PostRedisplay(nullptr);
    return 1;
  }
  // Any nonzero factor counts as on and is not remembered: a factor of 5 goes to 0, and the next
  // press gives 3.
  if (sv->Back_Modfact == 0) {
    sv->Back_Modfact = 3.0f;
    std::printf("%s: Modulation by background intensity ON.\n", FuncName);
  } else {
    sv->Back_Modfact = 0;
    std::printf("%s: Modulation by background intensity OFF.\n", FuncName);
  }
  if (verbose(2)) std::fprintf(stderr, "### PLIV_A_Key: sv->N_ColList = %d\n", sv->N_ColList);
  PLIV_SetShownLocalRemixFlag(sv);
  PLIV_Key_PostRedisplay(sv);
  return 1;
}

int PLIV_B_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode) {
  static const char FuncName[] = "PLIV_B_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "b", &ks)) return 0;
  const bool interactive = PLIV_KeyIsInteractive(callmode);
  if (ks == 'b') {
    PLIV_KeyCommands cmds(FuncName, sv);
    cmds.at_head(SE_ToggleBackground);
    cmds.at_head(SE_Redisplay);
    cmds.run("Error PLIV_input: PLIV_Engine call failed.\n");
  } else if (PLIV_KeyHas(key, "ctrl")) {
    // Outside developer mode ctrl+B is accepted but changes nothing.
    if (PLIVg_CF == nullptr || !PLIVg_CF->DeveloperMode) return 1;
    sv->Blend_Mode = (sv->Blend_Mode + 1) % 3;
    PLIV_key_window().gl_blend(sv->Blend_Mode);
    const char *text = sv->Blend_Mode == 0   ? "Blending  disabled."
                       : sv->Blend_Mode == 1 ? (interactive ? "Blending mode1." : "Blending  mode1.")
                                             : (interactive ? "Blending mode2." : "Blending  mode2.");
    PLIV_KeyNotice(FuncName, __LINE__, text, interactive);
    PLIV_Key_PostRedisplay(sv);
  } else {
    // Cycles 0, 1, 2 and back to 0, so three presses restore the starting state.
    sv->BF_Cull = static_cast<unsigned char>((sv->BF_Cull + 1) % 3);
    PLIV_key_window().cull(sv, interactive ? "Apply" : "Restore");
    PLIV_Key_PostRedisplay(sv);
  }
  return 1;
}

int PLIV_C_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode) {
  static const char FuncName[] = "PLIV_C_Key";
  // Shared by all viewers: the planes are reset only on the first ctrl+C, and later ones keep the
  // arrangement the user left.
  static bool clipInitDone = false;
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "c", &ks)) return 0;
  // Taken before any mode change, since lightening or darkening a square moves the viewer's focus
  // to it; the map name restored at the end must go to this object.
  PLIV_SurfaceObject *so = PLIV_SV_Focus_SO(sv);
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  const bool ctrl = PLIV_KeyHas(key, "ctrl");
  const bool alt = PLIV_KeyHas(key, "alt") || PLIV_KeyHas(key, "apl");
  if (ks == 'c') {
    if (so == nullptr) return 1;
    // A failed registration is reported under the key handlers' error header.
    PLIV_KeyCommands cmds(FuncName, sv);
    cmds.on_failure(nullptr);
    DListElmt *el = cmds.at_head(SE_OpenColFileSelection, SEF_vp, so);
    if (el == nullptr) PLIV_KeyError(FuncName, __LINE__, "Failed to register command.");
    if (el != nullptr && sv->X != nullptr && !cmds.add(el, SEF_ip, sv->X->TOPLEVEL))
      PLIV_KeyError(FuncName, __LINE__, "Failed to register command.");
    cmds.run();
    return 1;
  }
  // Tested before plain ctrl, so ctrl+alt+C lands here and does not switch the mode.
  if (alt) {
    if (!s.clippingPlaneMode) return 1;
    if (s.clipPlanesWereReset && PLIVg_CF != nullptr) {
      PLIVg_CF->ClipPlaneCount = 1;
      s.clipPlanesWereReset = 0;
    }
    if (ctrl && PLIVg_CF != nullptr) {
      // Relabel and re-apply the planes; the label slot written is always
      // one of the six.
      for (int i = 0; i < PLIV_N_CLIP_PLANES; ++i) {
        // The count is read again on each pass. A count of 1 gives slot 1 with label "2"; a count
        // of 6 is cut to slot 5 with label "6".
        const int n = std::min(plane_count(), PLIV_N_CLIP_PLANES - 1);
        std::snprintf(PLIVg_CF->ClipPlaneName[n], sizeof PLIVg_CF->ClipPlaneName[n], "%d", n + 1);
        select_plane(n);
      }
    }
    s.clipPlanesActive = static_cast<unsigned char>(PLIV_ClipPlane_Activate());
    return 1;
  }
  if (ctrl) {
    // Focusing a square can switch the focus object's current colour plane to the grey map, so the
    // last overlay's map name is copied first and put back below. If there is no name to copy, the
    // key returns 0 before the mode changes.
    char *kept_cmap = nullptr;
    if (so != nullptr && so->N_Overlays > 0 && so->Overlays != nullptr) {
      PLIV_OVERLAYS *last = so->Overlays[so->N_Overlays - 1];
      kept_cmap = last != nullptr && last->cmapname != nullptr ? strdup(last->cmapname) : nullptr;
      if (kept_cmap == nullptr) return 0;
    }
    if (verbose(2)) std::fprintf(stderr, "### PLIV_C_Key: toggleClippingPlaneMode\n");
    PLIV_ClipPlane_Mode(sv, &s.lastShownPlane);
    if (verbose(2)) std::fprintf(stderr, "### axisObject = %p\n", static_cast<void *>(s.clipAxisObject));
    if (s.clipAxisObject == nullptr) PLIV_ClipPlane_Axis(sv);
    // Has to follow the mode switch, because PLIV_Numeral_Key ignores 0 outside clipping plane
    // mode.
    if (!clipInitDone) {
      clipInitDone = true;
      if (PLIV_Numeral_Key(sv, "0", callmode) == 0)
        PLIV_KeyError(FuncName, __LINE__, "Failed to initialize clipping plane.");
    }
    // Calls this function again for its last branch, which flips squaresShown; the test on
    // squaresShown ensures that the flip can only turn the squares on.
    if (s.clippingPlaneMode && !s.squaresShown && PLIV_C_Key(sv, "Shift+C", callmode) == 0)
      PLIV_KeyError(FuncName, __LINE__, "Failed in key func.");
    sv->ClipPlaneInc = s.scroll_inc;
    PLIV_UpdateViewerTitle(sv);
    if (kept_cmap != nullptr) {
      PLIV_OVERLAYS *last = so->Overlays[so->N_Overlays - 1];
      std::free(last->cmapname);
      // The overlay takes over the copy, so it is not freed here.
      last->cmapname = kept_cmap;
    }
    return 1;
  }
  if (!s.clippingPlaneMode) return 1;
  s.squaresShown = !s.squaresShown;
  if (verbose()) std::fprintf(stderr, "### Clipping plane squares %s\n", s.squaresShown ? "on" : "off");
  // Hiding covers every plane, but showing covers only active ones, so a plane that is off does
  // not regain its square.
  for (int j = 0; j < plane_count(); ++j) {
    if (!s.squaresShown) {
      PLIV_ClipPlane_ShowSquare(j, 0);
    } else if (s.planeActive[j]) {
      PLIV_ClipPlane_ShowSquare(j, 1);
      select_plane(j);
    }
  }
  // The loop may have moved the selection to the last active plane; this returns it to the one
  // last shown.
  select_plane(s.lastShownPlane);
  PLIV_Key_PostRedisplay(nullptr);
  return 1;
}
