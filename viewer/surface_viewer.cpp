/*
 * Makes, initialises and releases the surface viewer records, and keeps the small state changes
 * that belong to them. PLIV_Alloc_SurfaceViewer_Struct runs init_viewer on each record, taking
 * built-in values first and then those of environment variables; if a step fails, the vector's
 * free routine releases what was made so far. Whatever needs a window toolkit goes through the
 * table g_parts, whose headless entries make and release nothing. The lookups turn a viewer's
 * address into its index or letter, and PLIV_ViewerTakesGroup is the common end of the routines
 * that set a viewer's group.
 */
#include "viewer/surface_viewer.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "runtime/number_strings.h"
#include "runtime/pliv_env.h"
#include "runtime/upcall_defaults.h"
#include "surface/log/command_lists.h"
#include "surface/log/report.h"
#include "surface/log/plain_report.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/object_display_order.h"
#include "viewer/view/geometry_view_services.h"
#include "viewer/view/trackball.h"

// The viewers PLIV_WhichSVg searches; a viewer's place in this vector is its number.
PLIV_SurfaceViewer *PLIVg_SVv = nullptr;
int PLIVg_N_SVv = 0;

namespace {

// The headless parts: nothing is made, shown or released.
bool no_crosshair(PLIV_CrossHair **made) {
  *made = nullptr;
  // Success with a null crosshair lets init_viewer go on, and the release later skips the null
  // pointer.
  return true;
}
void keep_crosshair(PLIV_CrossHair *) {}
void keep_prompt_dialog(PLIV_PROMPT_DIALOG_STRUCT *) {}
void keep_scrolled_list(PLIV_SCROLL_LIST *) {}
void no_list_window(PLIV_SCROLL_LIST *) {}
void keep_pick_result(PLIV_PICK_RESULT *) {}
void keep_widget(PLIV_Widget) {}
void no_menu_widgets(PLIV_MENU_WIDGET *) {}
void no_toggle(PLIV_Widget, unsigned char, unsigned char) {}
char *no_view_state_info(const PLIV_ViewState *, int) { return nullptr; }
void no_light(const float *) {}
void no_mask_selection(void *, const char *, int) {}

constexpr PLIV_ViewerParts kHeadlessParts = {
    .alloc_crosshair = no_crosshair,
    .free_crosshair = keep_crosshair,
    .free_prompt_dialog = keep_prompt_dialog,
    .free_scrolled_list = keep_scrolled_list,
    .destroy_list_window = no_list_window,
    .free_pick_result = keep_pick_result,
    .destroy_widget = keep_widget,
    .forget_menu_record = no_menu_widgets,
    .set_toggle = no_toggle,
    .view_state_info = no_view_state_info,
    .set_light0_position = no_light,
    .set_mask_selection = no_mask_selection,
};
// A part is released through the table in force at that moment, not the one that made it, so a
// table installed in between must be able to release parts made earlier.
PLIV_ViewerParts g_parts = kHeadlessParts;

// Value of a variable of the allocator: the environment only (the
// allocator's defaults are its own, not those of the settings table).
const char *plain_env(const char *name) { return std::getenv(name); }

// An unset variable also gives false. Settings that are on by default therefore test separately
// whether the variable is set.
bool env_is_yes(const char *name) {
  const char *v = plain_env(name);
  return v != nullptr && strcasecmp(v, "YES") == 0;
}

// strtod of a set variable; false when unset or not a number.
bool env_number(const char *name, double *v) {
  // The target is written even when no number is found, so callers may use it only after a true
  // result. Text after the number is accepted: "12abc" gives 12.
  const char *s = plain_env(name);
  if (s == nullptr) return false;
  char *end = nullptr;
  *v = std::strtod(s, &end);
  return end != s;
}

// Exactly three numbers from a set variable into xyz.
bool env_triple(const char *name, float xyz[3]) {
  const char *s = plain_env(name);
  if (s == nullptr) return false;
  // PLIV_StringToNum gets a writable pointer, and the environment's own text must not be changed.
  std::string copy = s;
  // The numbers go to a local array first, so xyz keeps its default when the variable is
  // malformed.
  float tmp[3] = {0, 0, 0};
  if (PLIV_StringToNum(copy.data(), tmp, 3, 1) != 3) return false;
  std::memcpy(xyz, tmp, sizeof tmp);
  return true;
}

// A colour variable; a syntax error is reported once per run, after which
// the variable is no longer read.
struct ColourVariable {
  const char *name;
  bool failed;
};
// These records last for the whole process and are shared by all viewers, so allocating several
// viewers reports a bad value once.
ColourVariable g_light0_color = {"PLIV_Light0Color", false};
ColourVariable g_ambient = {"PLIV_AmbientLight", false};
ColourVariable g_background = {"PLIV_BackgroundColor", false};

void read_colour(ColourVariable &var, float rgba[4], const float dflt[4]) {
  static const char FuncName[] = {"PLIV_Alloc_SurfaceViewer_Struct"};
  // The fourth component comes from the default and cannot be set: 1, 0, 0 for
  // PLIV_BackgroundColor gives 1, 0, 0, 0, while the same numbers for PLIV_Light0Color give 1, 0,
  // 0, 1.
  std::memcpy(rgba, dflt, 4 * sizeof(float));
  if (var.failed || plain_env(var.name) == nullptr) return;
  float rgb[3];
  if (env_triple(var.name, rgb)) {
    std::memcpy(rgba, rgb, sizeof rgb);
    return;
  }
  PLIV_SL_Err("Syntax error in environment\nvariable %s", var.name);
  // Later calls return early with the default colour.
  var.failed = true;
}

// Needs N_GVS and GVS to be set. Fields not named here keep the zero or default value of a fresh
// PLIV_GeomViewStruct.
void init_views(PLIV_SurfaceViewer *sv) {
  for (int v = 0; v < sv->N_GVS; ++v) {
    PLIV_GeomViewStruct *g = &sv->GVS[v];
    *g = PLIV_GeomViewStruct{};
    g->DimSclFac = PLIV_DimSclFac(nullptr);
    float axis[3] = {1, 0, 0};
    // The left flat view is turned half way round the x axis, the 3D view starts from a fixed
    // oblique rotation of unit length, and the others start unrotated.
    if (v == PLIV_FLAT_LEFT_VIEW) {
      PLIV_axis_to_quat(axis, static_cast<float>(M_PI), g->currentQuat);
    } else if (v == PLIV_3D) {
      const float q[4] = {0.252199f, -0.129341f, -0.016295f, 0.958854f};
      std::memcpy(g->currentQuat, q, sizeof q);
    } else {
      PLIV_axis_to_quat(axis, 0.0f, g->currentQuat);
    }
    if (v == PLIV_FLAT_VIEW || v == PLIV_FLAT_LEFT_VIEW) PLIV_v3_set(g->ViewFrom, 0, 0, 300);
    g->MinIdleDelta = 1;
    g->TranslateGain = 50;
    g->ArrowtranslateDeltaX = g->ArrowtranslateDeltaY = 30;
    PLIV_v3_set(g->ViewCamUp, 0, 1, 0);
  }
}

// Each setting gets its default first; a variable that is unset, not a number or out of range
// leaves that default in place.
void read_numbers(PLIV_SurfaceViewer *sv) {
  double v;
  // The default is 15 degrees in radians. The variable is given in degrees, so 90 is stored as
  // about 1.5708.
  sv->ArrowRotationAngle = 0.2617994f;
  if (env_number("PLIV_ArrowRotAngle", &v) && v > 0 && v < 360) sv->ArrowRotationAngle = static_cast<float>(v * M_PI / 180.0);
  sv->KeyZoomGain = 0.05f;
  // The variable is a percentage: 5 gives 0.05, the same as the default.
  if (env_number("PLIV_KeyZoomGain", &v) && v > 0 && v < 50) sv->KeyZoomGain = static_cast<float>(v / 100.0);
  sv->KeyNodeJump = 1;
  // The fraction is cut off, so 2.7 gives 2, and the bound of 11 allows steps up to 10.
  if (env_number("PLIV_KeyNodeJump", &v) && v >= 1 && v < 11) sv->KeyNodeJump = static_cast<float>(static_cast<int>(v));
  sv->ContThick = 1.0f;
  if (env_number("PLIV_ContourThickness", &v) && v > 0 && v <= 100) sv->ContThick = static_cast<float>(v);
  sv->FOV_original = 30;
  if (env_number("PLIV_FOV_Original", &v)) {
    // Any negative number is stored as -1; numbers from 0 to 1 and from 100 up are ignored, and 30
    // stays.
    if (v > 1 && v < 100) {
      sv->FOV_original = static_cast<float>(v);
    } else if (v < 0) {
      sv->FOV_original = -1;
    }
  }
}

// Everything of one record but its storage; false after a message.
bool init_viewer(PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = {"PLIV_Alloc_SurfaceViewer_Struct"};
  *sv = PLIV_SurfaceViewer{};
  // The record has just been reset, so after a failure at this or a later step the free routine
  // can tell the parts that exist from those not yet made.
  sv->C_filter = PLIV_kernel(1, 1);
  if (sv->C_filter == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to PLIV_malloc SV\n", FuncName);
    return false;
  }
  sv->LoadedTextures[0] = -1;
  sv->N_GVS = PLIV_N_STANDARD_VIEWS;
  // Both view arrays have N_GVS elements, so N_GVS has to be set before them.
  sv->GVS = static_cast<PLIV_GeomViewStruct *>(std::calloc(sv->N_GVS, sizeof(PLIV_GeomViewStruct)));
  sv->GVS_PickSave = static_cast<PLIV_GeomViewStruct *>(std::calloc(sv->N_GVS, sizeof(PLIV_GeomViewStruct)));
  if (sv->GVS == nullptr || sv->GVS_PickSave == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate for N_GVS.\n", FuncName);
    return false;
  }
  sv->StdView = PLIV_3D;
  sv->verbose = 1;
  sv->ZoomCompensate = 1.0f;
  // On unless the variable is set to something other than yes: unset gives 1, "YES" gives 1, "no"
  // gives 0. The next setting works the same way.
  if (plain_env("PLIV_AdjustMouseMotionWithZoom") && !env_is_yes("PLIV_AdjustMouseMotionWithZoom")) sv->ZoomCompensate = 0.0f;
  sv->FreezeZoomXstates = 1;
  if (plain_env("PLIV_FreezeFOVAcrossStates") && !env_is_yes("PLIV_FreezeFOVAcrossStates")) sv->FreezeZoomXstates = 0;
  sv->ortho = env_is_yes("PLIV_ViewOrthographicProjection") ? 1 : 0;
  sv->ShowLabelAtXhair = PLIV_isEnv("PLIV_ShowLabelsAtCrossHair", "YES") ? 1 : 0;
  sv->ShowSelectedNode = sv->ShowSelectedFaceSet = sv->ShowSelectedDatum = 1;
  sv->SelAdoList = static_cast<DList *>(std::calloc(1, sizeof(DList)));
  if (sv->SelAdoList == nullptr) {
    PLIV_SL_Err("Failed to PLIV_malloc SV->SelAdoList");
    return false;
  }
  // The list owns its entries: dlist_destroy passes each one to PLIV_free_PickResultListDatum.
  dlist_init(sv->SelAdoList, PLIV_free_PickResultListDatum);
  sv->Aspect = 1.0f;
  init_views(sv);

  sv->lit_for = 1;
  // A fourth component of 0 makes a GL light directional. The position variables replace the first
  // three numbers, so the lights stay directional, and a malformed position is ignored without a
  // message.
  const float l0[4] = {0, 0, 1, 0}, l1[4] = {1, 1, 1, 0}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 0};
  std::memcpy(sv->light0_position, l0, sizeof l0);
  env_triple("PLIV_Light0Position", sv->light0_position);
  std::memcpy(sv->light1_position, l1, sizeof l1);
  env_triple("PLIV_Light1Position", sv->light1_position);
  read_colour(g_light0_color, sv->light0_color, white);
  read_colour(g_ambient, sv->lmodel_ambient, white);
  read_colour(g_background, sv->clear_color, black);

  sv->WindWidth = sv->WindHeight = 350;
  sv->DrawAreaHeightOffset = sv->DrawAreaWidthOffset = -1;
  read_numbers(sv);

  // Both arrays have a fixed capacity of PLIV_MAX_REGISTERED_DO pointers or references, and code
  // that registers objects must stay within it.
  sv->RegistDO = static_cast<PLIV_DO_Ref *>(std::calloc(PLIV_MAX_REGISTERED_DO, sizeof(PLIV_DO_Ref)));
  sv->ColList = static_cast<PLIV_ColorListStruct **>(std::calloc(PLIV_MAX_REGISTERED_DO, sizeof(PLIV_ColorListStruct *)));
  if (sv->RegistDO == nullptr || sv->ColList == nullptr) {
    PLR_Err("Failed to PLIV_malloc SV->RegistDO");
    return false;
  }
  sv->WAx = PLIV_Alloc_Axis("Viewer World Axis", 2);
  if (sv->WAx == nullptr) {
    std::fprintf(stderr, "Error %s: Error Allocating axis\n", FuncName);
    return false;
  }
  sv->WAx->Style = 1;
  if (!PLIV_viewer_parts().alloc_crosshair(&sv->Ch)) {
    PLR_Err("Failed in PLIV_Alloc_CrossHair");
    return false;
  }
  sv->ShowCrossHair = 1;

  sv->X = static_cast<PLIV_X *>(std::calloc(1, sizeof(PLIV_X)));
  if (sv->X == nullptr) {
    PLR_Err("Failed to PLIV_malloc SV->X");
    return false;
  }
  sv->X->DOUBLEBUFFER = 1;
  sv->X->ViewCont = PLIV_CreateViewContStruct();
  sv->X->WIDTH = sv->X->HEIGHT = 300;
  // The number is the count of widget slots; set_toggle ignores a slot outside it.
  sv->X->ToolsMenu = PLIV_Alloc_MenuWidget(2);
  sv->X->FileMenu = PLIV_Alloc_MenuWidget(7);
  sv->X->ViewMenu = PLIV_Alloc_MenuWidget(8);
  sv->X->HelpMenu = PLIV_Alloc_MenuWidget(12);
  // One test covers all five parts, since those that were made hang on sv->X and are released with
  // it.
  if (!sv->X->ViewCont || !sv->X->ToolsMenu || !sv->X->FileMenu || !sv->X->ViewMenu || !sv->X->HelpMenu) {
    PLR_Err("Failed to PLIV_malloc SV->X");
    return false;
  }

  // Zero is a valid index, so -1 has to stand for no focus object, state or group.
  sv->Focus_DO_ID = -1;
  sv->iState = -1;
  sv->LastNonMapStateID = -1;
  sv->iCurGroup = -1;
  // The result is not tested: without PLIVg_CF the viewer is still made, with iCurGroup -1 and no
  // group name, which the title shows as xx.
  PLIV_AdoptGroup(sv, nullptr);  // the group "ANY"

  sv->PolyMode = 1;
  sv->TransMode = 1;
  sv->ShowForeground = sv->ShowBackground = 1;
  sv->CenterOnPatch = env_is_yes("PLIV_CenterOnPatch") ? 1 : 0;
  sv->Back_Modfact = 3.0f;
  sv->LinkVolumeViewerCrossHair = 1;
  sv->ResetGLStateVariables = 1;
  sv->ShowLeft = sv->ShowRight = 1;
  sv->PickPix[0] = sv->PickPix[1] = -1;

  sv->N_otseq = PLIV_SetObjectDisplayOrder("DEFAULT", sv->otseq);
  if (const char *order = plain_env("PLIV_ObjectDisplayOrder")) {
    sv->N_otseq = PLIV_SetObjectDisplayOrder(order, sv->otseq);
    // A negative count means the order could not be read; the default is then set again, because
    // the call has replaced the count.
    if (sv->N_otseq < 0) {
      PLR_Warn("Failed to parse %s, reverting to default order", order);
      sv->N_otseq = PLIV_SetObjectDisplayOrder("DEFAULT", sv->otseq);
    }
  }
  sv->PryAx = 3;
  for (float &f : sv->LightDimFactors) f = 1.0f;
  return true;
}

}  // namespace

// Null entries are filled from kHeadlessParts, so the calls through the table need no test.
void PLIV_install_viewer_parts(const PLIV_ViewerParts &parts) { g_parts = ORNU_with_defaults(parts, kHeadlessParts); }
const PLIV_ViewerParts &PLIV_viewer_parts(void) { return g_parts; }

int PLIV_WhichSV(const PLIV_SurfaceViewer *sv, const PLIV_SurfaceViewer *SVv, int N_SVv) {
  static const char FuncName[] = "PLIV_WhichSV";
  if (sv == nullptr || SVv == nullptr) {
    std::fprintf(stderr, "Error %s: NULL SVv or sv.\n", FuncName);
    return -1;
  }
  // Addresses are compared, not contents, so a copy of a viewer is not found. Not finding it gives
  // -1 without a message, unlike a null argument.
  for (int i = 0; i < N_SVv; ++i)
    if (&SVv[i] == sv) return i;
  return -1;
}

int PLIV_WhichSVg(const PLIV_SurfaceViewer *sv) { return PLIV_WhichSV(sv, PLIVg_SVv, PLIVg_N_SVv); }

char PLIV_WhichSVc(const PLIV_SurfaceViewer *sv, const PLIV_SurfaceViewer *SVv, int N_SVv) {
  const int i = PLIV_WhichSV(sv, SVv, N_SVv);
  // Index 0 gives A and index 2 gives C; a viewer that is not found gives the null character,
  // which ends a text.
  return i < 0 ? 0 : static_cast<char>('A' + i);
}

PLIV_SurfaceViewer *PLIV_Alloc_SurfaceViewer_Struct(int N) {
  static const char FuncName[] = {"PLIV_Alloc_SurfaceViewer_Struct"};
  // At least one record is allocated, because calloc for 0 elements may return null and look like
  // a failure. With N of 0 or less, that record stays zeroed and init_viewer is not run on it.
  auto *SVv = static_cast<PLIV_SurfaceViewer *>(std::calloc(N > 0 ? N : 1, sizeof(PLIV_SurfaceViewer)));
  if (SVv == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to PLIV_malloc SV\n", FuncName);
    return nullptr;
  }
  for (int i = 0; i < N; ++i) {
    if (!init_viewer(&SVv[i])) {
      // Release what was made, this record's parts included.
      PLIV_Free_SurfaceViewer_Struct_Vect(SVv, i + 1);
      return nullptr;
    }
  }
  return SVv;
}

// Releases what the record holds but not the record itself, which belongs to the vector. Pointers
// are set to null as they are released, so no stale address remains in the record.
bool PLIV_Free_SurfaceViewer_Struct(PLIV_SurfaceViewer *SV) {
  static const char FuncName[] = {"PLIV_Free_SurfaceViewer_Struct"};
  if (SV == nullptr) {
    PLIV_SL_Err("NULL viewer");
    return false;
  }
  PLIV_Free_Axis(SV->WAx);
  SV->WAx = nullptr;
  PLIV_kernel_free(SV->C_filter);
  SV->C_filter = nullptr;
  if (SV->Ch) g_parts.free_crosshair(SV->Ch);
  SV->Ch = nullptr;
  if (SV->SelAdoList) {
    dlist_destroy(SV->SelAdoList);
    std::free(SV->SelAdoList);
    SV->SelAdoList = nullptr;
  }
  std::free(SV->LastSelectedDatum);
  SV->LastSelectedDatum = nullptr;
  std::free(SV->LastSelIdcode);
  SV->LastSelIdcode = nullptr;
  if (SV->X) {
    std::free(SV->X->Title);
    // The loop variable is a reference, so the null is stored in the record's own array.
    for (auto &p : SV->X->Prompt) {
      if (p) g_parts.free_prompt_dialog(p);
      p = nullptr;
    }
    if (SV->X->ViewCont) SV->X->ViewCont = PLIV_FreeViewContStruct(SV->X->ViewCont);
    // The menu records are the viewer's too (made with it).
    SV->X->FileMenu = PLIV_Free_MenuWidget(SV->X->FileMenu);
    SV->X->ToolsMenu = PLIV_Free_MenuWidget(SV->X->ToolsMenu);
    SV->X->ViewMenu = PLIV_Free_MenuWidget(SV->X->ViewMenu);
    SV->X->HelpMenu = PLIV_Free_MenuWidget(SV->X->HelpMenu);
    std::free(SV->X);
    SV->X = nullptr;
  }
  std::free(SV->RegistDO);
  SV->RegistDO = nullptr;
  if (SV->VSv) {
    // Each state's names, member list and history go before the array that holds the states.
    for (int i = 0; i < SV->N_VSv; ++i) PLIV_Free_ViewState(&SV->VSv[i]);
    std::free(SV->VSv);
    SV->VSv = nullptr;
    SV->N_VSv = 0;
  }
  std::free(SV->PickRenderBuffer);
  SV->PickRenderBuffer = nullptr;
  std::free(SV->MouseMode_ado_idcode_str);
  SV->MouseMode_ado_idcode_str = nullptr;
  std::free(SV->CurGroupName);
  SV->CurGroupName = nullptr;
  std::free(SV->GVS);
  SV->GVS = nullptr;
  std::free(SV->GVS_PickSave);
  SV->GVS_PickSave = nullptr;
  // State points at the Name of a view state, as the headless switch sets it, so it is cleared and
  // not freed.
  SV->State = nullptr;
  if (SV->ColList) {
    // The lists are emptied while ColList still exists. The loop relies on PLIV_EmptyColorList
    // lowering N_ColList, and the break keeps a failing call from repeating without end.
    while (SV->N_ColList > 0) {
      if (!PLIV_EmptyColorList(SV, nullptr)) {
        PLR_Err("Failed in PLIV_EmptyColorList.");
        break;
      }
    }
    std::free(SV->ColList);
    SV->ColList = nullptr;
    SV->N_ColList = 0;
  }
  if (SV->BS) SV->BS = PLIV_EmptyDestroyList(SV->BS);
  if (SV->pick_colid_list) SV->pick_colid_list = PLIV_EmptyDestroyList(SV->pick_colid_list);
  std::free(SV->FOV);
  SV->FOV = nullptr;
  std::free(SV->FOV_PickSave);
  SV->FOV_PickSave = nullptr;
  std::free(SV->auto_FOV_val);
  SV->auto_FOV_val = nullptr;
  return true;
}

bool PLIV_Free_SurfaceViewer_Struct_Vect(PLIV_SurfaceViewer *SVv, int N) {
  // No vector counts as success here, while a null viewer is an error in the single-record
  // routine.
  if (SVv == nullptr) return true;
  for (int i = 0; i < N; ++i) PLIV_Free_SurfaceViewer_Struct(&SVv[i]);
  std::free(SVv);
  return true;
}

// Frees the contents and leaves the structure, which is an element of the viewer's VSv array.
bool PLIV_Free_ViewState(PLIV_ViewState *vs) {
  if (vs == nullptr) return true;
  std::free(vs->Name);
  vs->Name = nullptr;
  std::free(vs->Group);
  vs->Group = nullptr;
  std::free(vs->MembDO);
  vs->MembDO = nullptr;
  vs->N_MembDO = 0;
  if (vs->Hist) PLIV_Free_ViewState_Hist(vs->Hist);
  vs->Hist = nullptr;
  return true;
}

PLIV_ViewState_Hist *PLIV_Alloc_ViewState_Hist(void) {
  static const char FuncName[] = {"PLIV_Alloc_ViewState_Hist"};
  auto *vsh = static_cast<PLIV_ViewState_Hist *>(std::calloc(1, sizeof(PLIV_ViewState_Hist)));
  if (vsh == nullptr) std::fprintf(stderr, "Error %s: Could not allocate for vsh.\n", FuncName);
  return vsh;
}

bool PLIV_Free_ViewState_Hist(PLIV_ViewState_Hist *vsh) {
  std::free(vsh);
  return true;
}

PLIV_X_ViewCont *PLIV_CreateViewContStruct(void) {
  return static_cast<PLIV_X_ViewCont *>(std::calloc(1, sizeof(PLIV_X_ViewCont)));
}

PLIV_X_ViewCont *PLIV_FreeViewContStruct(PLIV_X_ViewCont *ViewCont) {
  static const char FuncName[] = {"PLIV_FreeViewContStruct"};
  if (ViewCont == nullptr) return nullptr;
  // The shell is not destroyed here, just reported; the two list records are released with the
  // structure.
  if (ViewCont->TopLevelShell) PLIV_SL_Warn("ViewCont->TopLevelShell is not being freed");
  for (PLIV_SCROLL_LIST *lst : {ViewCont->SwitchGrouplst, ViewCont->SwitchStatelst}) {
    if (lst) g_parts.free_scrolled_list(lst);
  }
  std::free(ViewCont);
  // Returning null lets the caller clear its pointer in the same statement.
  return nullptr;
}

PLIV_MENU_WIDGET *PLIV_Alloc_MenuWidget(int N) {
  static const char FuncName[] = {"PLIV_Alloc_MenuWidget"};
  // A negative count would turn into a huge unsigned size in calloc. Zero is allowed and gives a
  // record with a null slot array and N_mw 0.
  if (N < 0) {
    PLIV_SL_Err("Bad number of slots %d", N);
    return nullptr;
  }
  auto *mw = static_cast<PLIV_MENU_WIDGET *>(std::calloc(1, sizeof(PLIV_MENU_WIDGET)));
  if (mw == nullptr) return nullptr;
  if (N > 0) {
    mw->mw = static_cast<PLIV_Widget *>(std::calloc(N, sizeof(PLIV_Widget)));
    if (mw->mw == nullptr) {
      std::free(mw);
      return nullptr;
    }
    mw->N_mw = N;
  }
  return mw;
}

PLIV_MENU_WIDGET *PLIV_Free_MenuWidget(PLIV_MENU_WIDGET *mw) {
  if (mw == nullptr) return nullptr;
  const PLIV_ViewerParts &parts = g_parts;
  // The hook gets the record first, while its widgets and list are still in place.
  parts.forget_menu_record(mw);
  // The chooser's window calls back with the list record: the window goes
  // before the record.
  if (mw->lw) parts.destroy_list_window(static_cast<PLIV_SCROLL_LIST *>(mw->lw));
  if (mw->mw) {
    // Slot 0 alone is passed to destroy_widget; the other slots are dropped with the array.
    if (mw->N_mw > 0 && mw->mw[0]) parts.destroy_widget(mw->mw[0]);
    std::free(mw->mw);
  }
  if (mw->lw) parts.free_scrolled_list(static_cast<PLIV_SCROLL_LIST *>(mw->lw));
  std::free(mw->af);
  std::free(mw);
  return nullptr;
}

// Destructor of the SelAdoList entries. It frees the datum as well as its parts, so an entry must
// come from the heap and be owned by the list alone.
void PLIV_free_PickResultListDatum(void *ddata) {
  auto *d = static_cast<PLIV_SEL_ADO_DATUM *>(ddata);
  if (d == nullptr) return;
  std::free(d->ado_idcode_str);
  d->ado_idcode_str = nullptr;
  std::free(d->primitive);
  d->primitive = nullptr;
  if (d->PR) g_parts.free_pick_result(d->PR);
  std::free(d);
}

namespace {

bool set_toggle(PLIV_SurfaceViewer *sv, int *field, int slot, int val, int notify) {
  // This test must come before the write, because the callers pass a null field when sv is null.
  if (sv == nullptr || sv->X == nullptr) return false;
  *field = val;
  PLIV_MENU_WIDGET *menu = sv->X->ViewMenu;
  // The value is kept even when the menu or its button does not exist yet; the button is then left
  // alone.
  if (menu && menu->mw && slot < menu->N_mw && menu->mw[slot])
    g_parts.set_toggle(menu->mw[slot], static_cast<unsigned char>(val), static_cast<unsigned char>(notify));
  return true;
}

}  // namespace

int PLIV_SV_ShowSelectedNode_Get(const PLIV_SurfaceViewer *sv) { return sv ? sv->ShowSelectedNode : 0; }
bool PLIV_SV_ShowSelectedNode_Set(PLIV_SurfaceViewer *sv, int val, int notify) {
  // The conditional avoids reaching into a null viewer; set_toggle then returns false.
  return set_toggle(sv, sv ? &sv->ShowSelectedNode : nullptr, PLIV_VIEW_MENU_SELECTED_NODE, val, notify);
}
int PLIV_SV_ShowSelectedFaceSet_Get(const PLIV_SurfaceViewer *sv) { return sv ? sv->ShowSelectedFaceSet : 0; }
bool PLIV_SV_ShowSelectedFaceSet_Set(PLIV_SurfaceViewer *sv, int val, int notify) {
  return set_toggle(sv, sv ? &sv->ShowSelectedFaceSet : nullptr, PLIV_VIEW_MENU_SELECTED_FACESET, val, notify);
}

bool PLIV_ViewerTakesGroup(PLIV_SurfaceViewer *sv, const char *name, bool copy_from_list, const char *FuncName) {
  // The index is written before it is checked, so an unknown group leaves iCurGroup at -1 while
  // CurGroupName keeps its earlier text.
  sv->iCurGroup = PLIVg_CF != nullptr ? PLIV_WhichGroup(PLIVg_CF, name) : -1;
  if (sv->iCurGroup < 0) {
    PLIV_SL_Err("Bad, unexpected error.\nGroup was not found");
    return false;
  }
  // Copying from the list is needed when name may be null, as for the group ANY, since the index
  // then leads to a real text.
  const char *src = copy_from_list ? PLIVg_CF->GroupList[sv->iCurGroup] : name;
  // The copy is made before the old name is freed, so name may be the viewer's own CurGroupName,
  // and a failed copy leaves the old name in place.
  char *copy = ::strdup(src);
  if (copy == nullptr) return false;
  std::free(sv->CurGroupName);
  sv->CurGroupName = copy;
  return true;
}

bool PLIV_AdoptGroup(PLIV_SurfaceViewer *sv, const char *gname) {
  static const char FuncName[] = {"PLIV_AdoptGroup"};
  if (sv == nullptr) return false;
  // A null gname is allowed because the stored text is taken from PLIVg_CF->GroupList, not from
  // gname.
  return PLIV_ViewerTakesGroup(sv, gname, true, FuncName);
}
