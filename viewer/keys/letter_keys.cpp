// Letter keys D to Z (A, B and C are with the clipping-plane keys; R with
// the snapshots).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "runtime/number_strings.h"
#include "surface/colour/overlay_value_vectors.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/colour/value_colour_mapping.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/log/message_log.h"
#include "surface/log/mode_names.h"
#include "surface/log/printed_reports.h"
#include "surface/mesh/convexity.h"
#include "surface/mesh/curvature.h"
#include "surface/mesh/neighbour_smoothing.h"
#include "surface/objects/surface_metrics.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour_bar/render_modes.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/controllers/menu_mappings.h"
#include "viewer/keys/clip_plane_file.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/keys/dot_transform.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/keys/key_window.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/display_objects_info.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/records/save_list.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_title.h"
#include "viewer/view/geometry_view_services.h"
#include "viewer/view/trackball.h"

namespace {

bool alt_of(const char *key) { return PLIV_KeyHas(key, "alt") || PLIV_KeyHas(key, "apl"); }

// Returns null when the view array is missing or StdView lies outside 0 to N_GVS - 1; with two
// views, 1 is accepted and 2 is not. The momentum code takes null as nothing to move.
PLIV_GeomViewStruct *current_view(PLIV_SurfaceViewer *sv) {
  if (sv->GVS == nullptr || sv->StdView < 0 || sv->StdView >= sv->N_GVS) return nullptr;
  return &sv->GVS[sv->StdView];
}

// The kept prompt dialogs of the letter keys, per viewer.
enum { kJumpIndex, kJumpXYZ, kJumpFocusNode, kJumpFocusFace, kHighlightBox, kLookAt, kRotCenter, kNodeBox, kShift, kPrompts };
// Gives the address of the slot that keeps one dialog between openings. The row is sv's place in
// PLIVg_SVv, so the third viewer uses row 2; with no viewer array, or an index out of range, the
// extra last row is used and shared. The table starts out all null, and kPrompts must stay last in
// the enum because it is the column count.
void **kept_prompt(PLIV_SurfaceViewer *sv, int which) {
  static void *kept[PLIV_MAX_SURF_VIEWERS + 1][kPrompts];
  long i = PLIVg_SVv != nullptr ? sv - PLIVg_SVv : -1;
  if (i < 0 || i >= PLIV_MAX_SURF_VIEWERS) i = PLIV_MAX_SURF_VIEWERS;
  return &kept[i][which];
}

// Hands sv to the answer routine as its data, which is how the answer knows its viewer. The result
// of the prompt is dropped, so a key still returns 1 when no dialog could be made. The record p
// ends with this call; what a dialog needs later has to be taken out of it before.
void prompt(PLIV_SurfaceViewer *sv, const char *label, const char *def, void (*answer)(char *, void *),
            int (*check)(char *, int), int count, void **kept) {
  PLIV_KeyPrompt p = {label, def, answer, sv, check, count, kept, nullptr};
  PLIV_Key_Prompt(sv, p);
}

void logged_if(const char *FuncName, const char *text, int kind, const char *callmode) {
  if (PLIV_KeyIsInteractive(callmode)) PLIV_KeyLog(FuncName, text, kind, MLA_PopUp);
}

// A warning of a key; an interactive call also logs it with a pop-up.
void warned_if(const char *FuncName, int line, const char *text, const char *callmode) {
  PLIV_report_head(MLK_Warning, FuncName, "PLIV_input", line);
  std::fprintf(stderr, "%s\n", text);
  logged_if(FuncName, text, MLK_Warning, callmode);
}

}  // namespace

// Small d always gives 1 once the key check has passed, whether or not a controller opened, while
// capital D passes on the result of PLIV_DotKey_Transform. Control with capital D does nothing and
// counts as handled.
int PLIV_D_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode) {
  static const char FuncName[] = "PLIV_D_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "D", &ks)) return 0;
  const bool ctrl = PLIV_KeyHas(key, "ctrl");
  if (ks == 'd') {
    if (ctrl) {
      if (!PLIV_key_window().open_controller(2)) PLIV_KeyError(FuncName, __LINE__, "Failed to open controller");
    } else if (PLIVg_CF != nullptr && PLIVg_CF->DeveloperMode) {
      // The mode is tested here as well because PLIV_DriverKeyRow finds the 'd' row without
      // looking at its DEV need.
      PLIV_Show_DOv(PLIVg_DOv, PLIVg_N_DOv, stdout);
    }
    return 1;
  }
  if (ks != 'D') {
    PLIV_KeyError(FuncName, __LINE__, "Il ne faut pas ci dessous");
    return 0;
  }
  if (ctrl) return 1;
  return PLIV_DotKey_Transform(sv, callmode);
}

int PLIV_F_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  static const char FuncName[] = "PLIV_F_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "F", &ks)) return 0;
  // Ctrl+f tilts only in clipping-plane mode. Outside it the test falls through and Ctrl+f toggles
  // the foreground like a plain f.
  if (ks == 'f' && PLIV_KeyHas(key, "ctrl") && PLIV_clip_planes()->clippingPlaneMode) {
    PLIV_ClipPlane_Tilt(1, -1, 0, 0, 0, 0, 0);
    return 1;
  }
  if (ks != 'f' && ks != 'F') return 1;
  PLIV_KeyCommands cmds(FuncName, sv);
  cmds.at_head(ks == 'f' ? SE_ToggleForeground : SE_FlipLight0Pos);
  cmds.at_head(SE_Redisplay);
  cmds.run("Error PLIV_input: PLIV_Engine call failed.\n");
  return 1;
}

// The checks run in order from focus to plane, selected node and values per node, and only then is
// the key looked at. A missing object or dataset gives 0, while a missing selection or a single
// value per node is only a warning and gives 1.
int PLIV_G_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode) {
  static const char FuncName[] = "PLIV_G_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "G", &ks)) return 0;
  void *ado = PLIV_SV_Focus_ADO(sv);
  if (ado == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "No surface in focus.\nCannot graph.");
    logged_if(FuncName, "No surface in focus.\nCannot graph.", MLK_Error, callmode);
    return 0;
  }
  PLIV_OVERLAYS *plane = PLIV_ADO_Cont(ado) != nullptr ? PLIV_ADO_CurColPlane(ado) : nullptr;
  if (plane == nullptr || plane->dset_link == nullptr || plane->dset_link->dnel == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Nothing to graph");
    PLIV_KeyLog(FuncName, "Nothing to graph", MLK_Error, MLA_Log);
    return 0;
  }
  const int datum = PLIV_ADO_SelectedDatum(ado, nullptr, nullptr);
  if (datum < 0) {
    warned_if(FuncName, __LINE__, "No selected node.\nNothing to graph.", callmode);
    return 1;
  }
  if (plane->dset_link->dnel->vec_num <= 1) {
    warned_if(FuncName, __LINE__, "One or no value per node.\nNothing to graph.", callmode);
    return 1;
  }
  if (ks != 'g' && ks != 'G') {
    PLIV_KeyError(FuncName, __LINE__, "Il ne faut pas etre ici");
    return 0;
  }
  // Comes after the checks, so Ctrl+g draws nothing yet still reports a missing focus or
  // selection.
  if (PLIV_KeyHas(key, "ctrl")) return 1;
  PLIV_OverlayGraphAtNode(plane, ado, datum);
  return 1;
}

int PLIV_H_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  static const char FuncName[] = "PLIV_H_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "H", &ks)) return 0;
  if (ks == 'h') {
    if (PLIV_KeyHas(key, "ctrl")) {
      PLIV_KeyCommands cmds(FuncName, sv, false);
      cmds.at_head(SE_Help);
      cmds.run();
    } else if (PLIVg_CF != nullptr && PLIVg_CF->DeveloperMode) {
      PLIV_KeyNotice(FuncName, __LINE__, "Please use ctrl+h for help.\nh alone will be reassigned\nin future versions.",
                     true);
    }
  } else if (ks == 'H') {
    prompt(sv, "Enter XYZ of box's center\nfollowed by it's size (6 values)", "", PLIV_HighlightBox,
           PLIV_CleanNumString, 6, kept_prompt(sv, kHighlightBox));
  }
  return 1;
}

// Each branch only picks the answer routine, label, check, count and dialog slot; the end of the
// routine then either answers at once from value or opens the prompt. An interactive call gets the
// prompt even when a value is given.
int PLIV_J_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode, const char *value) {
  static const char FuncName[] = "PLIV_J_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "J", &ks)) return 0;
  if (PLIV_SV_Focus_ADO(sv) == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "No object in focus.\nCannot Jump.");
    logged_if(FuncName, "No object in focus.\nCannot Jump.", MLK_Error, callmode);
    return 0;
  }
  const bool ctrl = PLIV_KeyHas(key, "ctrl");
  void (*answer)(char *, void *) = nullptr;
  const char *label = nullptr;
  int (*check)(char *, int) = PLIV_CleanNumString;
  // Starting values that the branches override only where they differ: the face jump keeps the
  // plain check and one number, the XYZ jump raises the count to 3.
  int count = 1, which = 0;
  if (ks == 'j' && ctrl) {
    answer = PLIV_JumpXYZ, label = "Enter XYZ to send the cross hair to:", count = 3, which = kJumpXYZ;
  } else if (ks == 'j' && alt_of(key)) {
    answer = PLIV_JumpFocusNode, check = PLIV_CleanNumStringSide, which = kJumpFocusNode;
    label =
        "Enter index of focus node\nPrepend/append L/R for hemiisphere selection\nCross hair's XYZ will not be "
        "affected:";
  } else if (ks == 'j') {
    answer = PLIV_JumpIndex, check = PLIV_CleanNumStringSide, which = kJumpIndex;
    label = "Enter index of node to send the cross hair to:\n(prepend/append L/R for specifying hemisphere):";
  } else if (ks == 'J') {
    answer = PLIV_JumpFocusFace,
    label = "Enter index of FaceSet\nto highlight (this viewer only):", which = kJumpFocusFace;
  } else {
    PLIV_KeyError(FuncName, __LINE__, "Il ne faut pas etre ici");
    return 0;
  }
  if (value != nullptr && !PLIV_KeyIsInteractive(callmode)) {
    // The answer routine takes writable text, so it gets a copy of its own and value stays as it
    // was. The copy ends with this block, so the answer must be finished with it on return.
    std::string copy(value);
    answer(copy.data(), sv);
  } else {
    prompt(sv, label, "", answer, check, count, kept_prompt(sv, which));
  }
  return 1;
}

int PLIV_L_Key(PLIV_SurfaceViewer *sv, const char *key, const char *, const char *value) {
  static const char FuncName[] = "PLIV_L_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "L", &ks)) return 0;
  // A value is reported as unsupported but does not end the call: the key goes on as if none had
  // been given. A long value is cut to fit the 256 bytes.
  if (value != nullptr) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "strgval (%s) not implemented for L_Key yet. \nComplain to author if you want it.\n", value);
    PLIV_report_head(MLK_Warning, FuncName, "PLIV_input", __LINE__);
    std::fprintf(stderr, "%s\n", text);
  }
  const bool ctrl = PLIV_KeyHas(key, "ctrl");
  const bool alt = alt_of(key);
  if ((ks == 'L' || ks == 'l') && ctrl) {
    // Small l multiplies each factor by 0.8 and L divides by it, with a wrap at both ends of 0.1
    // to 1.0. From 1.0, L gives 1.25 and wraps to 0.1; from 0.1, l gives 0.08 and wraps to 1.0.
    // The loop variable is a reference, so the viewer's own factors change.
    for (float &f : sv->LightDimFactors) {
      double v = ks == 'L' ? f / 0.8 : f * 0.8;
      if (ks == 'L' && v > 1.0) v = 0.1;
      if (ks == 'l' && v < 0.1) v = 1.0;
      f = static_cast<float>(v);
    }
    std::fprintf(stderr, "%s:  light dim factor now %.3f\n", FuncName, sv->LightDimFactors[0]);
    PLIV_key_window().gl_lights(sv);
    PLIV_KeyCommands cmds(FuncName, sv);
    cmds.at_head(SE_Redisplay);
    cmds.run("Error PLIV_input: PLIV_Engine call failed.\n");
    return 1;
  }
  if (ks == 'L') {
    // The null slot means a fresh dialog each time, unlike the look-at prompt below, which is
    // kept. Alt+L does nothing and gives 1.
    if (!alt) prompt(sv, "X,Y,Z coordinates of light0:", "", PLIV_SetLight0, PLIV_CleanNumString, 3, nullptr);
    return 1;
  }
  if (ks == 'l' && alt) {
    // Starts at the origin because the cross-hair routine's answer is not looked at: the headless
    // one leaves xyz untouched, and the view then looks at 0,0,0.
    float xyz[3] = {0, 0, 0};
    PLIV_key_window().crosshair_xyz(sv, xyz);
    PLIV_KeyCommands cmds(FuncName, sv);
    cmds.on_failure("Failed to register command");
    if (cmds.at_head(SE_SetLookAt, SEF_fv3, xyz) == nullptr) return 0;
    cmds.run();
    return 1;
  }
  if (ks == 'l') {
    prompt(sv, "X,Y,Z coordinates to look at:", "0,0,0", PLIV_LookAtCoordinates, PLIV_CleanNumString, 3,
           kept_prompt(sv, kLookAt));
    return 1;
  }
  PLIV_KeyError(FuncName, __LINE__, "Il ne faut pas etre ici");
  return 0;
}

// Plain m toggles momentum, Ctrl+m asks for a shift of the surfaces, and M does nothing unless
// both Control and Alt are held, when it warns and gives 0.
int PLIV_M_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode) {
  static const char FuncName[] = "PLIV_M_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "M", &ks)) return 0;
  const bool ctrl = PLIV_KeyHas(key, "ctrl");
  if (ks == 'm' && !ctrl) {
    PLIV_GeomViewStruct *g = current_view(sv);
    if (g == nullptr) return 1;
    g->ApplyMomentum = !g->ApplyMomentum;
    PLIV_UpdateViewerTitle(sv);
    // Rates left from an earlier drag are cleared when momentum comes on, so PLIV_MomentumStep
    // finds nothing above the threshold and the view stays still until new ones are set.
    if (g->ApplyMomentum) g->spinDeltaX = g->spinDeltaY = g->translateDeltaX = g->translateDeltaY = 0;
    PLIV_key_window().momentum(sv, g->ApplyMomentum);
    return 1;
  }
  if (ks == 'm') {
    // The three numbers come from a prompt: the viewer never blocks on its
    // standard input.
    prompt(sv, "Enter shift in mm [RAI] to apply to all mappable surfaces.", "0,0,0", PLIV_ShiftAllSurfaces,
           PLIV_CleanNumString, 3, kept_prompt(sv, kShift));
    return 1;
  }
  if (ks == 'M') {
    if (ctrl && alt_of(key)) {
      const char *text = "Sorry, memory tracing\nwas not enabled at compile.\ntime. You are out of luck\nif using SUN.";
      PLIV_report_head(MLK_Warning, FuncName, "PLIV_input", __LINE__);
      std::fprintf(stderr, "%s\n", text);
      logged_if(FuncName, text, MLK_Warning, callmode);
      return 0;
    }
    return 1;
  }
  PLIV_KeyError(FuncName, __LINE__, "Il ne faut pas etre ici");
  return 0;
}

// Moves the current view by one step and tells whether it changed; false also for a null viewer or
// one with no valid view. The deltas are used but not reduced, so steps repeat at the same rate
// until other code changes them.
bool PLIV_MomentumStep(PLIV_SurfaceViewer *sv) {
  PLIV_GeomViewStruct *g = sv != nullptr ? current_view(sv) : nullptr;
  if (g == nullptr) return false;
  // Compared with squared deltas, which drops their sign: with a limit of 1, deltas of 1.5 and
  // -1.5 both give 2.25 and move, while 1 gives 1 and does not.
  const float idle = static_cast<float>(g->MinIdleDelta);
  bool moved = false;
  if (g->spinDeltaX * g->spinDeltaX > idle || g->spinDeltaY * g->spinDeltaY > idle) {
    PLIV_add_quats(g->deltaQuat, g->currentQuat, g->currentQuat);
    moved = true;
  }
  if (g->translateDeltaX * g->translateDeltaX > idle || g->translateDeltaY * g->translateDeltaY > idle) {
    // Both parts are added once either passes the limit, so with a limit of 1 and deltas 3 and 0.5
    // the 0.5 counts too.
    g->translateVec[0] += g->translateDeltaX;
    g->translateVec[1] += g->translateDeltaY;
    moved = true;
  }
  return moved;
}

int PLIV_N_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  static const char FuncName[] = "PLIV_N_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "N", &ks)) return 0;
  if (ks == 'N') return 1;
  if (ks != 'n') {
    PLIV_KeyError(FuncName, __LINE__, "Il ne faut pas etre ici");
    return 0;
  }
  if (PLIV_KeyHas(key, "ctrl")) {
    if (!PLIV_key_window().new_viewer()) {
      PLIV_KeyError(FuncName, __LINE__, "Failed in PLIV_X_SurfaceViewer_Create.");
      return 0;
    }
    return 1;
  }
  // The box is asked for in a prompt: the viewer never waits on its
  // standard input.
  prompt(sv, "Enter XYZ of center followed by size of Box:", "", PLIV_NearestNodeToBox, PLIV_CleanNumString, 6,
         kept_prompt(sv, kNodeBox));
  return 1;
}

int PLIV_O_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  static const char FuncName[] = "PLIV_O_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "O", &ks)) return 0;
  const int step = PLIVg_CF != nullptr ? PLIVg_CF->TransparencyStep : 4;
  const bool ctrl = PLIV_KeyHas(key, "ctrl");
  const bool alt = alt_of(key);
  // Alt is looked at before Control, so a key with both asks for the centre of rotation.
  if (ks == 'o' && alt) {
    prompt(sv, "Center of Rotation X,Y,Z:", "0,0,0", PLIV_SetRotCenter, nullptr, 0, kept_prompt(sv, kRotCenter));
    return 1;
  }
  if (ks == 'O' && alt) return 1;
  if (ks != 'o' && ks != 'O') {
    PLIV_KeyError(FuncName, __LINE__, "Il ne faut pas etre ici");
    return 0;
  }
  if (ctrl) {
    // The object in focus steps its own transparency from the viewer's;
    // the viewer's mode is left alone.
    if (void *ado = PLIV_SV_Focus_ADO(sv)) PLIV_Set_ADO_TransMode(ado, sv->TransMode, ks == 'o' ? -step : step, 1);
    PLIV_Key_PostRedisplay(sv);
    return 1;
  }
  if (ks == 'o') {
    // Zero is stepped over: with a step of 4, 12 becomes 16 % 16 = 0 and is then set to 1, after
    // which the walk is 5, 9, 13 and 1 again.
    sv->TransMode = (sv->TransMode + step) % 16;
    if (sv->TransMode == 0) sv->TransMode = 1;
  } else {
    // The mask keeps a negative result in range where % would not: 1 - 4 is -3, and -3 & 15 is 13.
    // A result of 0 becomes 17, so 4 goes to 17 and the next press gives 13.
    sv->TransMode = (sv->TransMode - step) & 15;
    if (sv->TransMode == 0) sv->TransMode = 17;
  }
  PLIV_Key_PostRedisplay(sv);
  return 1;
}

int PLIV_P_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode) {
  static const char FuncName[] = "PLIV_P_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "P", &ks)) return 0;
  const bool ctrl = PLIV_KeyHas(key, "ctrl");
  const bool alt = alt_of(key);
  const auto render_mode = PLIV_key_window().gl_render_mode;
  if (ks == 'p') {
    if (alt) {
      sv->DO_DrawMask = (sv->DO_DrawMask + 1) % 6;
      char text[96];
      std::snprintf(text, sizeof text, "DO DrawMask now set to: %s", PLIV_DO_DrawMask_Code2Name(sv->DO_DrawMask));
      PLIV_KeyNotice(FuncName, __LINE__, text, PLIV_KeyIsInteractive(callmode));
    } else if (ctrl) {
      if (void *ado = PLIV_SV_Focus_ADO(sv)) PLIV_Set_ADO_RenderMode(ado, sv->PolyMode, -1, 1);
    } else {
      // Runs 1, 2, 3, 4 and back to 1, since (4 + 1) % 5 = 0 is replaced. Mode 4 is not sent to
      // the GL routine, which knows fill, line and points only.
      sv->PolyMode = (sv->PolyMode + 1) % 5;
      if (sv->PolyMode == 0) sv->PolyMode = 1;
      if (sv->PolyMode < 4) render_mode(sv->PolyMode);
      // The focus surface's controller shows the new mode.
      if (void *ado = PLIV_SV_Focus_ADO(sv); ado != nullptr && PLIV_ADO_type(ado) == SO_type)
        if (PLIV_X_SurfCont *cont = PLIV_ADO_Cont(ado); cont != nullptr && cont->ModeMenus[PLIV_CONT_MODE_RENDER])
          PLIV_CB_SetMenu(cont->ModeMenus[PLIV_CONT_MODE_RENDER], PLIV_RenderMode2RenderModeMenuItem(sv->PolyMode + 1));
    }
    PLIV_Key_PostRedisplay(sv);
    return 1;
  }
  if (ks == 'P') {
    if (ctrl || alt) return 1;
    sv->PolyMode = 1;
    // Holds positions in PLIVg_DOv, not surfaces. Only the surfaces registered with this viewer
    // are reset.
    int ids[PLIV_MAX_REGISTERED_DO];
    const int n = PLIV_RegisteredSOs(sv, PLIVg_DOv, ids);
    for (int i = 0; i < n; ++i) {
      auto *so = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[ids[i]].OP);
      so->PolyMode = 0;
      so->Show = 1;
    }
    render_mode(1);
    PLIV_Key_PostRedisplay(sv);
    PLIV_KeyNotice(FuncName, __LINE__, "All surfaces displayed as solids", true);
    return 1;
  }
  PLIV_KeyError(FuncName, __LINE__, "Il ne faut pas etre ici");
  return 0;
}

int PLIV_S_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  static const char FuncName[] = "PLIV_S_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "S", &ks)) return 0;
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  const bool ctrl = PLIV_KeyHas(key, "ctrl");
  const bool alt = alt_of(key);
  // Clipping-plane mode takes s and S before any modifier is looked at, so Alt+s and Ctrl+Alt+s
  // end here as well. The two cases use the same step with opposite signs.
  if (s.clippingPlaneMode && (ks == 's' || ks == 'S')) {
    PLIV_ClipPlane_Tilt(0, -1, 0, 0, 0, 0, ks == 's' ? s.scroll_inc : -s.scroll_inc);
    return 1;
  }
  // Both modifiers have to be tested before Alt alone, or the next branch would take this key.
  if (ks == 's' && alt && ctrl) {
    PLIV_KeyCommands cmds(FuncName, sv);
    if (cmds.at_head(SE_LoadSegDO, SEF_ip, sv->X != nullptr ? sv->X->TOPLEVEL : nullptr) != nullptr) cmds.run();
  } else if (ks == 's' && alt) {
    if (PLIVg_CF != nullptr) {
      PLIVg_CF->SwapButtons_1_3 = !PLIVg_CF->SwapButtons_1_3;
      std::printf(PLIVg_CF->SwapButtons_1_3 ? "%s: Buttons 1 and 3 are swapped.\n"
                                            : "%s: Default functions for buttons 1 and 3.\n",
                  FuncName);
    }
  } else if (ks == 'S' && PLIVg_CF != nullptr && PLIVg_CF->DeveloperMode) {
    int n = 0;
    // The index list is released below with free, so this routine owns it; the loop prints the
    // surfaces from the last to the first.
    int *idx = PLIV_GetDO_Type(PLIVg_DOv, PLIVg_N_DOv, SO_type, &n);
    for (int i = n - 1; i >= 0; --i)
      PLIV_Print_Surface_Object(static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[idx[i]].OP), stdout);
    std::free(idx);
  }
  return 1;
}

// Each case only chooses a command code, and one command is queued at the end. If it can't be
// queued nothing is run, but the key still returns 1.
int PLIV_T_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode) {
  static const char FuncName[] = "PLIV_T_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "T", &ks)) return 0;
  int code = 0;
  if (ks == 't' && PLIV_KeyHas(key, "ctrl")) {
    PLIV_KeyNotice(FuncName, __LINE__, "Forcing a resend of Surfaces to Ornu...", PLIV_KeyIsInteractive(callmode));
    code = SE_SetForceOrnuSurf;
  } else if (ks == 't') {
    code = SE_ToggleConnected;
  } else if (ks == 'T') {
    code = SE_StartListening;
  } else {
    PLIV_KeyError(FuncName, __LINE__, "Il ne faut pas ci dessous");
    return 0;
  }
  PLIV_KeyCommands cmds(FuncName, sv);
  if (cmds.at_tail(code) != nullptr) cmds.run();
  return 1;
}

int PLIV_U_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  static const char FuncName[] = "PLIV_U_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "U", &ks)) return 0;
  if (ks != 'u' && ks != 'U') {
    PLIV_KeyError(FuncName, __LINE__, "Il ne faut pas etre ici non plus");
    return 0;
  }
  if (ks == 'u' && PLIV_KeyHas(key, "ctrl") && !PLIV_KeyHas(key, "alt") && !PLIV_KeyHas(key, "apl"))
    PLIV_key_window().open_controller(1);
  return 1;
}

int PLIV_W_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  static const char FuncName[] = "PLIV_W_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "W", &ks)) return 0;
  if (ks == 'W' && PLIV_KeyHas(key, "ctrl")) {
    DList *list = PLIVg_CF != nullptr ? PLIVg_CF->SaveList : nullptr;
    if (list == nullptr || list->size == 0) {
      PLIV_KeyNotice(FuncName, __LINE__, "Nothing in SaveList", false);
      return 1;
    }
    // Empties the list from its head. Every element is removed, saved or not, so the size falls on
    // each turn and the loop ends; a failed save is reported but not tried again.
    while (list->size > 0) {
      DListElmt *el = list->head;
      auto *e = static_cast<PLIV_SaveListElement *>(el->data);
      if (e != nullptr && e->id != nullptr && !PLIV_SaveSaveListElement(e)) {
        PLIV_report_head(MLK_Warning, FuncName, "PLIV_input", __LINE__);
        std::fprintf(stderr, "Failed to save %s %s\n", e->id, e->prefix ? e->prefix : "");
      }
      void *data = nullptr;
      // The element's data comes back through data and is released next, so e must not be used
      // after that, which is why the failure is printed first.
      dlist_remove(list, el, &data);
      PLIV_FreeSaveListElement(data);
    }
    return 1;
  }
  if (ks == 'W') {
    PLIV_SurfaceObject *so = PLIV_SV_Focus_SO(sv);
    if (so == nullptr) return 1;
    PLIV_KeyCommands cmds(FuncName, sv);
    DListElmt *el = cmds.at_tail(SE_SaveSOFileSelection, SEF_vp, so);
    if (el != nullptr && sv->X != nullptr) cmds.add(el, SEF_ip, sv->X->TOPLEVEL);
    cmds.run();
    return 1;
  }
  if (ks == 'w') {
    if (!PLIV_clip_planes()->clippingPlaneMode) return 1;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
      std::perror("Error getting current working directory");
      return 0;
    }
    // Static so that the default text handed to the prompt outlives this call; the next w press
    // replaces it.
    static std::string def;
    def = PLIV_ClipPlane_DefaultName(cwd);
    // A new dialog each time, released when it closes: the viewer keeps no
    // record of it, so a kept one would be lost.
    const PLIV_KeyPrompt p = {"Please select output filename:\n(default is shown)):",
                              def.c_str(),
                              PLIV_ClipPlane_Write,
                              sv,
                              nullptr,
                              0,
                              nullptr,
                              sv->X != nullptr ? sv->X->Title : nullptr};
    PLIV_Key_Prompt(sv, p);
    return 1;
  }
  PLIV_KeyError(FuncName, __LINE__, "Il ne faut pas ci dessous");
  return 0;
}

int PLIV_Z_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  static const char FuncName[] = "PLIV_Z_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "Z", &ks)) return 0;
  if (ks != 'z' && ks != 'Z') {
    PLIV_KeyError(FuncName, __LINE__, "Il ne faut pas etre la");
    return 0;
  }
  // The field of view is kept per state, so without the array or a current state there is nothing
  // to zoom and the key gives 1.
  if (sv->FOV == nullptr || sv->iState < 0) return 1;
  float &f = sv->FOV[sv->iState];
  // A gain of magnitude 1 or more would make the field of view infinite or
  // negative: it is taken as 0.99 of its sign (one that is no number as none).
  const float g = std::isnan(sv->KeyZoomGain) ? 0.0f : std::clamp(sv->KeyZoomGain, -0.99f, 0.99f);
  PLIV_SurfaceViewer *first = PLIVg_SVv != nullptr && PLIVg_N_SVv > 0 ? &PLIVg_SVv[0] : nullptr;
  if (ks == 'z') {
    // With a positive gain z widens the view and Z narrows it: at 0.1, 30 becomes 30 / 0.9 = 33.3,
    // or 30 / 1.1 = 27.3. One press of each does not lead back exactly, since 33.3 / 1.1 = 30.3.
    f = f / (1 - g);
    const float limit = sv->ortho ? 89.5f : 179.0f;
    if (f > limit) {
      f = limit;
      PLIV_Key_Bell(first);
    }
  } else {
    f = f / (1 + g);
    if (static_cast<double>(f) < 0.001) {
      f = 0.001f;
      PLIV_Key_Bell(first);
    }
  }
  // Zero means switched off and stays so. Otherwise it becomes the ratio of the new field of view
  // to the automatic one, held between 0.005 and 1: 15 against 30 gives 0.5, and 60 against 30
  // gives 2, cut to 1. The lower limit keeps it from reaching 0, which would switch it off.
  if (sv->ZoomCompensate != 0) {
    const float autofov = PLIV_sv_auto_fov(sv, PLIVg_DOv, PLIVg_N_DOv);
    // Without an automatic field of view (nothing to show) the compensation is full.
    float z = autofov > 0 ? f / autofov : 1.0f;
    if (z > 1) z = 1;
    if (z < 0.005f) z = 0.005f;
    sv->ZoomCompensate = z;
  }
  PLIV_Key_PostRedisplay(sv);
  return 1;
}

// Maps the convexity of the surface in focus to colours, in developer mode only. Once the key
// check has passed the routine gives 1 on each path, failures included, and the smart pointers
// release the work arrays on an early return. The widget arguments go unused; they are there for
// the widget form of the tables.
int PLIV_parenleft_Key(PLIV_SurfaceViewer *sv, const char *key, const char *, PLIV_Widget, void *, void *) {
  static const char FuncName[] = "PLIV_parenleft_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "(", &ks)) return 0;
  if (PLIVg_CF == nullptr || !PLIVg_CF->DeveloperMode) return 1;
  std::printf("%s: Calculating convexity ...\n", FuncName);
  PLIV_SurfaceObject *so = PLIV_SV_Focus_SO(sv);
  if (so == nullptr) return 1;
  if (PLIV_GetCx(so->idcode_str, PLIVg_CF->DsetList, 0) != nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Cx must be null prior to new assignment");
    return 1;
  }
  std::unique_ptr<float, decltype(&std::free)> cx(
      PLIV_Convexity(so->NodeList, so->N_Node, so->NodeNormList, so->FN, nullptr), std::free);
  if (!cx) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_Convexity\n", FuncName);
    return 1;
  }
  {
    // The first pass gets a null target and returns a new array; the second reads that array and
    // writes back into cx, so cx ends up smoothed twice and the middle array is released with the
    // block.
    std::unique_ptr<float, decltype(&std::free)> once(
        PLIV_SmoothAttr_Neighb(cx.get(), so->N_Node, nullptr, so->FN, 1, nullptr, 0), std::free);
    if (!once) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_SmoothAttr_Neighb\n", FuncName);
      return 1;
    }
    PLIV_SmoothAttr_Neighb(once.get(), so->N_Node, cx.get(), so->FN, 1, nullptr, 0);
  }
  std::printf("%s: Use PLIV_Huemark to colorize Conv.txt and display it on surface.\n", FuncName);
  // A colouring that cannot be made is reported; the session goes on.
  const PLIV_COLOR_MAP *cmap = PLIV_FindNamedColMap("ngray20");
  if (cmap == nullptr) {
    std::fprintf(stderr, "Error %s: Could not get standard colormap.\n", FuncName);
    return 1;
  }
  std::unique_ptr<PLIV_HUEMARK_OPT, decltype(&PLIV_FreeHuemarkOpt)> opt(PLIV_HuemarkOptInit(), PLIV_FreeHuemarkOpt);
  if (!opt) {
    PLIV_KeyError(FuncName, __LINE__, "Could not get scaling option structure.");
    return 1;
  }
  // The colour range runs between the 5th and 95th percentile, so a few extreme nodes do not
  // stretch it.
  float perc[2] = {5, 95}, range[2] = {0, 0};
  int irange[2] = {0, 0};
  std::unique_ptr<float, decltype(&std::free)> sorted(
      PLIV_PercRange(cx.get(), nullptr, so->N_Node, perc, range, irange), std::free);
  if (!sorted) return 1;
  opt->ApplyClip = true;
  opt->IntRange[0] = range[0];
  opt->IntRange[1] = range[1];
  opt->BrightFact = 0.4f;
  std::unique_ptr<PLIV_COLOR_SCALED_VECT, decltype(&PLIV_Free_ColorScaledVect)> scaled(
      PLIV_Create_ColorScaledVect(so->N_Node, 0), PLIV_Free_ColorScaledVect);
  if (!scaled) {
    std::fprintf(stderr, "Error %s: Could not allocate for SV.\n", FuncName);
    return 1;
  }
  if (!PLIV_Huemark(cx.get(), so->N_Node, sorted.get()[0], sorted.get()[so->N_Node - 1], cmap, opt.get(),
                    scaled.get())) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_Huemark.\n", FuncName);
    return 1;
  }
  float *colours = PLIV_GetColorList(sv, so->idcode_str);
  if (colours == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "NULL glar_ColorList. BAD.");
    return 1;
  }
  // Source colours have three numbers per node and the viewer's have four, so node 2 goes from
  // entries 6 to 8 into 8 to 10, and its fourth entry, 11, keeps its value.
  for (int i = 0; i < so->N_Node; ++i)
    for (int c = 0; c < 3; ++c) colours[4 * i + c] = scaled->cV[3 * i + c];
  std::printf("%s: Convexity mapping done ...\n", FuncName);
  PLIV_Key_PostRedisplay(sv);
  return 1;
}

// Works out the curvature of the surface in focus and stores it there, in developer mode only; as
// with the convexity key, failures past the key check are printed and still give 1.
int PLIV_at_Key(PLIV_SurfaceViewer *sv, const char *key, const char *) {
  static const char FuncName[] = "PLIV_at_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "@", &ks)) return 0;
  if (PLIVg_CF == nullptr || !PLIVg_CF->DeveloperMode) return 1;
  std::printf("%s: Calculating surface curvature ...\n", FuncName);
  PLIV_SurfaceObject *so = PLIV_SV_Focus_SO(sv);
  if (so == nullptr) return 1;
  // The curvature call needs the triangle areas; they are worked out only when the surface has
  // none and stay with it for later presses.
  if (so->PolyArea == nullptr) {
    std::printf("%s: Computing required mesh area.\n", FuncName);
    if (!PLIV_Mensoral(so, "PolyArea", nullptr)) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_Mensoral.\n", FuncName);
      return 1;
    }
  }
  // Curvs_c.txt is written under the overwrite rule of the curvature code.
  PLIV_SURFACE_CURVATURE *sc = PLIV_Surface_Curvature(so->NodeList, so->N_Node, so->NodeNormList, so->PolyArea,
                                                      so->N_FaceSet, so->FN, so->EL, "Curvs_c.txt", 1);
  if (sc == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_Surface_Curvature\n", FuncName);
    return 1;
  }
  // The old result is released only now that the new one exists, so a failed run leaves so->SC as
  // it was. The surface takes over sc.
  PLIV_Free_SURFACE_CURVATURE(so->SC);
  so->SC = sc;
  return 1;
}
