#include "viewer/input/pointer_dispatch.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/upcall_defaults.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/mask_object_parameters.h"
#include "surface/objects/mask_objects.h"
#include "viewer/colour_bar/column_switching.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/table_field.h"
#include "viewer/engine/engine.h"
#include "viewer/input/apply_pick.h"
#include "viewer/input/brush_strokes.h"
#include "viewer/input/command_list.h"
#include "viewer/input/input_events.h"
#include "viewer/input/line_surface_intersection.h"
#include "viewer/input/object_index.h"
#include "viewer/input/object_picks.h"
#include "viewer/input/printed_errors.h"
#include "viewer/input/volume_picks.h"
#include "viewer/masks/mask_list.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/pick_result.h"
#include "viewer/records/pick_result_lists.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/view/geometry_view_services.h"
#include "viewer/view/standard_views.h"
#include "viewer/view/trackball.h"

namespace {

constexpr char FuncName[] = "PLIV_input";

bool no_selection_line(PLIV_SurfaceViewer *, int, int) { return false; }
void no_redraw(PLIV_SurfaceViewer *) {}
int no_zoom(PLIV_SurfaceViewer *, const char *) { return 0; }
bool no_prying(PLIV_SurfaceViewer *, const float *) { return false; }
bool no_viewer_step(PLIV_SurfaceViewer *) { return false; }
bool no_projection(PLIV_SurfaceViewer *, int, const float *, float *) { return false; }
bool no_clip_scroll(float) { return false; }
bool clip_mode_off(float *) { return false; }
bool no_mask_page(void) { return false; }
void no_controller_refresh(void *) {}

constexpr PLIV_PointerInputHooks kHeadlessPointer = {
    no_selection_line, no_redraw,      no_redraw,      no_zoom,       no_prying,
    no_viewer_step,    no_viewer_step, no_viewer_step, no_projection, no_redraw,
    no_clip_scroll,    clip_mode_off,  no_redraw,      no_mask_page,  no_controller_refresh};
PLIV_PointerInputHooks g_pointer = kHeadlessPointer;

const PLIV_PointerInputHooks &hooks() { return g_pointer; }

// Press and motion memory, shared by all viewers.
struct PointerState {
  int press_button = 0;
  int release_button = 0;
  uint64_t last_press_time = 0;
  bool double_click = false;
  uint64_t last_motion_time = 0;
  int last_motion_x = 0;
};
PointerState g_state;

PLIV_GeomViewStruct &view(PLIV_SurfaceViewer *sv) { return sv->GVS[sv->StdView]; }

bool matrix_state(const PLIV_SurfaceViewer *sv) { return sv->State && std::strncmp(sv->State, "GMATRIX", 7) == 0; }

int swap13(int b) { return PLIV_SwapButtons13() ? (b == 1 ? 3 : b == 3 ? 1 : b) : b; }
int swap12(const PLIV_SurfaceViewer *sv, int b) { return matrix_state(sv) ? (b == 1 ? 2 : b == 2 ? 1 : b) : b; }

bool held(unsigned state, unsigned mask) { return (state & mask) != 0; }
bool shift(unsigned s) { return held(s, PLIV_ShiftMask); }
bool control(unsigned s) { return held(s, PLIV_ControlMask); }
int alt_flag(unsigned s) { return PLIV_StateHasAlt(s) ? 1 : 0; }

void post(PLIV_SurfaceViewer *sv) { hooks().post_redisplay(sv); }
void redraw_now(PLIV_SurfaceViewer *sv) { hooks().redisplay_now(sv); }
void set_hold_click(unsigned char v) {
  if (PLIVg_CF) PLIVg_CF->SuspendClickCallbacks = v;
}
// Control without Shift yokes the intensity column to the picked node.
void set_yoke(unsigned s) {
  if (PLIVg_CF) PLIVg_CF->YokeIntToNode = control(s) && !shift(s) ? 1 : 0;
}
void finish(PLIV_SurfaceViewer *sv) {
  sv->ResetGLStateVariables = 1;
  redraw_now(sv);
  set_hold_click(0);
}
bool draw_roi_mode() { return PLIVg_CF && PLIVg_CF->ROI_DrawMode; }

// True (after the message, logged and not printed) when another viewer
// turns by momentum.
bool momentum_blocks() {
  int open = 0;
  for (int i = 0; PLIVg_SVv && i < PLIVg_N_SVv; ++i) open += PLIVg_SVv[i].Open != 0;
  if (open < 2) return false;
  const int k = PLIV_WhichViewerInMomentum(PLIVg_SVv, PLIVg_N_SVv, nullptr);
  if (k < 0) return false;
  char text[128];
  std::snprintf(text, sizeof text, "You cannot select or draw while viewers\n(like viewer %c) are in momentum mode.\n",
                'A' + k);
  PLIV_RegisterMessage(PLIV_message_log(), text, FuncName, MLK_Error, MLA_PopUp);
  return true;
}

bool selection_line(PLIV_SurfaceViewer *sv, int x, int y) {
  if (hooks().selection_line(sv, x, y)) return true;
  std::fprintf(stderr, "Error %s: Failed in PLIV_GetSelectionLine.\n", FuncName);
  return false;
}

bool clear_selections(PLIV_SurfaceViewer *sv) {
  if (PLIV_Add_To_PickResult_List(sv, nullptr, "TERSUM", nullptr)) return true;
  PLIV_INPUT_PRINT_ERR("Failed to clear selections");
  return false;
}

// The view-state copy of a press to the other locked viewers.
void copy_spin_start(PLIV_SurfaceViewer *sv) {
  const int i = PLIVg_SVv ? PLIV_WhichSV(sv, PLIVg_SVv, PLIVg_N_SVv) : -1;
  if (i < 0 || !PLIVg_CF || !PLIVg_CF->ViewPointLocked[i]) return;
  for (int j = 0; j < PLIVg_N_SVv; ++j) {
    PLIV_SurfaceViewer *o = &PLIVg_SVv[j];
    if (j == i || !o->Open || !PLIVg_CF->ViewPointLocked[j]) continue;
    PLIV_GeomViewStruct &g = view(o), &me = view(sv);
    g.spinBeginX = me.spinBeginX;
    g.spinBeginY = me.spinBeginY;
    g.spinDeltaX = g.spinDeltaY = 0.0f;
  }
}

void rotation_start(PLIV_SurfaceViewer *sv, const PLIV_InputEvent *e) {
  PLIV_GeomViewStruct &g = view(sv);
  if (held(e->state, PLIV_Button2Mask)) {
    g.zoomBegin = static_cast<float>(e->y);
    g.zoomDelta = 0.0f;
    return;
  }
  g.spinBeginX = static_cast<float>(e->x);
  g.spinBeginY = static_cast<float>(e->y);
  g.spinDeltaX = g.spinDeltaY = 0.0f;
  copy_spin_start(sv);
  if (!g_state.double_click) return;
  if (control(e->state)) {
    hooks().reset_prying(sv);
    return;
  }
  float xaxis[3] = {1.0f, 0.0f, 0.0f};
  switch (sv->StdView) {
    case 0:
    case 3:
      PLIV_axis_to_quat(xaxis, 0.0f, g.currentQuat);
      break;
    case 1:
      PLIV_axis_to_quat(xaxis, 3.1415927f, g.currentQuat);
      break;
    default: {
      const float q[4] = {0.252199f, -0.129341f, -0.016295f, 0.958854f};
      std::memcpy(g.currentQuat, q, sizeof q);
      break;
    }
  }
  post(sv);
}

void translation_start(PLIV_SurfaceViewer *sv, const PLIV_InputEvent *e) {
  PLIV_GeomViewStruct &g = view(sv);
  if (shift(e->state)) {
    g.zoomBegin = static_cast<float>(e->y);
    g.zoomDelta = 0.0f;
    return;
  }
  g.translateBeginX = static_cast<float>(e->x);
  g.translateBeginY = static_cast<float>(e->y);
  g.translateDeltaX = g.translateDeltaY = 0.0f;
}

void resize_held_mask(PLIV_SurfaceViewer *sv, int button) {
  const int im = PLIV_input_object_index(sv->MouseMode_ado_idcode_str, MASK_type);
  void *m = im >= 0 ? PLIVg_DOv[im].OP : nullptr;
  if (m == nullptr || PLIV_ADO_type(m) != MASK_type) return;
  auto *mdo = static_cast<PLIV_MaskDO *>(m);
  if (mdo->hdim == nullptr || mdo->init_hdim == nullptr) return;
  float hd[3];
  for (int k = 0; k < 3; ++k) {
    const double step = 0.2 * static_cast<double>(mdo->init_hdim[k]);
    hd[k] = static_cast<float>(button == 5 ? mdo->hdim[k] + step : mdo->hdim[k] - step);
  }
  if (button == 4 && (hd[0] < 0 || hd[1] < 0 || hd[2] < 0)) {
    hooks().bell(sv);
    return;
  }
  PLIV_MDO_New_Params(mdo, nullptr, hd, nullptr, nullptr, nullptr, -1.0f, -1.0f, 18);
  // The mask's row of its controller's table (the one mask controller
  // while masks have none of their own) shows the new size.
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(mdo);
  if (c == nullptr && PLIVg_CF != nullptr && PLIVg_CF->X != nullptr) c = PLIVg_CF->X->AllMaskCont;
  if (c != nullptr) {
    const int row = PLIV_ObjectID_Row(PLIV_SurfCont_Table(c, "MaskTable"), PLIV_ADO_idcode(mdo));
    if (row >= 0) PLIV_InitMasksTable_row(c, mdo, row);
  }
  if (PLIVg_CF && PLIVg_CF->X) ++PLIVg_CF->X->MaskChangeCount;
  finish(sv);
}

// Control with the wheel on a graph shown as a matrix steps its intensity
// to the next (button 4) or the previous (5) sub-brick.
void step_matrix_sub_brick(PLIV_SurfaceViewer *sv, int button) {
  void *ado = PLIV_SV_Focus_ADO(sv);
  if (ado == nullptr || PLIV_ADO_type(ado) != GRAPH_LINK_type) return;
  const char *variant = PLIV_ADO_variant(ado);
  if (variant == nullptr || std::strcmp(variant, "GMATRIX") != 0) return;
  PLIV_SwitchColPlaneIntensity(ado, PLIV_ADO_CurColPlane(ado), button == 4 ? PLIV_NEXT_COLUMN : PLIV_PREVIOUS_COLUMN,
                               1);
}

void wheel(PLIV_SurfaceViewer *sv, const PLIV_InputEvent *e, int button) {
  float inc = 0.0f;
  if ((button == 4 || button == 5) && PLIV_StateHasAlt(e->state) && hooks().clip_plane_mode(&inc) && PLIVg_CF &&
      PLIVg_CF->ClipPlaneCount > 0) {
    hooks().clip_plane_scroll(button == 4 ? -inc : inc);
    return;
  }
  if (button == 6 || button == 7 || ((button == 4 || button == 5) && shift(e->state))) {
    // Only the redisplay: the slice step needs PLIV_dset_gui_slice_from_tex_slice_d of volume rendering, not built.
    post(sv);
    return;
  }
  if (control(e->state)) {
    if (sv->MouseMode == 2)
      resize_held_mask(sv, button);
    else if (button == 4 || button == 5)
      step_matrix_sub_brick(sv, button);
    return;
  }
  if (button != 4 && button != 5) return;
  if (hooks().zoom_key(sv, button == 4 ? "z" : "Z") == 0) PLIV_INPUT_PRINT_ERR("Failed in key func.");
}

// A double click beside a graph whose selected point shows only its own
// connections shows all of them again.  True when it did.
bool show_all_connections(PLIV_SurfaceViewer *sv) {
  void *ado = PLIV_SV_Focus_ADO(sv);
  if (ado == nullptr || PLIV_ADO_type(ado) != GRAPH_LINK_type) return false;
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(ado);
  if (G == nullptr || G->PR == nullptr || G->PR->datum != -1 || G->PR->iAltSel[0] == -1 || G->ShowAllConnections)
    return false;
  G->ShowAllConnections = 1;
  PLIV_pick_buffer_hooks().flush_pick_buffer(ado);
  return true;
}

void toggle_mask_mode(PLIV_SurfaceViewer *sv, void *mask) {
  const bool on = mask != nullptr && sv->MouseMode != 2;
  PLIV_S_Note("%s", on ? "Turning on mask manip mode" : "Turning off mask manip mode");
  if (!PLIV_SetMouseMode(sv, 2, on ? PLIV_ADO_idcode(mask) : nullptr)) PLIV_S_Warn("Mask manip mode could not be set");
  finish(sv);
}

void selection_press(PLIV_SurfaceViewer *sv, const PLIV_InputEvent *e) {
  if (!clear_selections(sv)) return;
  const unsigned s = e->state;
  set_hold_click(shift(s) && control(s) ? 0 : 1);
  const bool draws = draw_roi_mode() && PLIV_SV_Focus_SO(sv) != nullptr && !shift(s);
  set_yoke(s);
  if (!selection_line(sv, e->x, e->y)) return;
  bool surface_hit = false;
  if (g_state.double_click && !draws) {
    if (momentum_blocks()) return;
    void *mask = nullptr;
    const int r = PLIV_ComputeLineMaskIntersect(sv, PLIVg_DOv, 0, &mask);
    if (r < 0) {
      PLIV_INPUT_PRINT_ERR("Failed in PLIV_ComputeLineMaskIntersect.");
    } else if (r > 0 || sv->MouseMode == 2) {
      toggle_mask_mode(sv, r > 0 ? mask : nullptr);
      return;
    } else if (show_all_connections(sv)) {
      finish(sv);
      return;
    }
  } else if (!(g_state.double_click && draws)) {
    if (momentum_blocks()) return;
    const int r = PLIV_ComputeLineDOsIntersect(sv, PLIVg_DOv, 0, nullptr);
    const unsigned any = PLIV_ShiftMask | PLIV_ControlMask | PLIV_Mod1Mask;
    if ((s & any) == PLIV_ShiftMask && !draw_roi_mode()) hooks().show_pick_buffer(sv);
    if (r < 0) PLIV_INPUT_PRINT_ERR("Failed in PLIV_ComputeLineDOsIntersect.");
    if (PLIV_ComputeLineVOslicesIntersect(sv, PLIVg_DOv, 0, nullptr) < 0)
      std::fprintf(stderr, "Error %s: Failed in PLIV_MarkLineVOslicesIntersect.\n", FuncName);
    if (PLIV_ComputeLineVOvrIntersect(sv, PLIVg_DOv, 0, nullptr) < 0)
      std::fprintf(stderr, "Error %s: Failed in PLIV_MarkLineVOvrIntersect.\n", FuncName);
    if (PLIV_RegisteredSOs(sv, PLIVg_DOv, nullptr) != 0) {
      const int rs = PLIV_ComputeLineSurfaceIntersect(sv, PLIVg_DOv, 0, nullptr);
      if (rs < 0) PLIV_INPUT_PRINT_ERR("Failed in PLIV_ComputeLineSurfaceIntersect.");
      surface_hit = rs > 0;
    }
  }
  if (draws && (surface_hit || g_state.double_click)) {
    if (!PLIV_CreateBrushStroke(sv)) {
      PLIV_RegisterMessage(PLIV_message_log(), "Failed to create BrushStroke.", FuncName, MLK_Error, MLA_PopUp);
      return;
    }
    PLIV_AddToBrushStroke(sv, e->x, e->y, sv->Pick0, sv->Pick1, 1);
  }
  // Only an object in focus without its auxiliary record stops here: with
  // none in focus yet, the pick is what gives the viewer its focus.
  if (void *focus = PLIV_SV_Focus_ADO(sv); focus != nullptr && PLIV_ADO_Saux(focus) == nullptr) {
    PLIV_INPUT_PRINT_ERR("NULL Saux!!!, don't let that happen");
    return;
  }
  if (sv->SelAdoList && sv->SelAdoList->size > 0) {
    if (!PLIV_Process_Selected_ADO(sv, alt_flag(s))) {
      PLIV_INPUT_PRINT_ERR("Failed to process selected ados");
      set_hold_click(0);
    } else {
      finish(sv);
    }
  } else {
    set_hold_click(0);
  }
}

void press(PLIV_SurfaceViewer *sv, const PLIV_InputEvent *e) {
  if (PLIVg_CF && PLIVg_CF->X) PLIVg_CF->X->ButtonDown = 1;
  g_state.press_button = swap13(e->button);
  if (PLIVg_CF && PLIVg_CF->Echo_KeyPress)
    std::fprintf(stderr, "Button Press: %d (%d,%d,%d,%d,%d)\n", g_state.press_button, 1, 2, 3, 4, 5);
  g_state.double_click = e->time - g_state.last_press_time < PLIV_DOUBLE_CLICK_MS;
  g_state.last_press_time = e->time;
  g_state.last_motion_time = 0;
  g_state.press_button = swap12(sv, g_state.press_button);
  switch (g_state.press_button) {
    case 1:
      rotation_start(sv, e);
      break;
    case 2:
      translation_start(sv, e);
      break;
    case 3:
      selection_press(sv, e);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      wheel(sv, e, g_state.press_button);
      break;
    default:
      break;
  }
}

void selection_end(PLIV_SurfaceViewer *sv) {
  if (draw_roi_mode() && sv->BS != nullptr) {
    PLIV_DrawnROI *roi = PLIV_ProcessBrushStroke(sv, g_state.double_click ? 3 : 2);
    PLIV_ClearBrushStroke(sv);
    if (roi != nullptr) {
      DList *list = PLIV_CreateList();
      EngineData *ED = list ? PLIV_InitializeEngineListData(SE_RedisplayNow_AllOtherVisible) : nullptr;
      if (ED && !PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_PlivWidget, sv, false, SEI_AtTail,
                                                 nullptr)) {
        std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
        PLIV_FreeEngineListData(ED);
      }
      if (list) PLIV_Engine(&list);
      sv->ResetGLStateVariables = 1;
      redraw_now(sv);
    }
  }
  // The controller that shows what was selected follows the selection.
  // Index 0 is an object too (the first loaded): with "> 0" a pick on it
  // left the controller on the page of the object picked before.
  if (sv->Focus_DO_ID >= 0) {
    PLIV_X_SurfCont *masks = PLIVg_CF && PLIVg_CF->X ? PLIVg_CF->X->AllMaskCont : nullptr;
    if (masks != nullptr && hooks().mask_page_shown()) {
      if (!PLIV_InitMasksTable(masks)) PLIV_INPUT_PRINT_ERR("Failed to initialize mask table");
    } else if (void *ado = PLIV_SV_Focus_ADO(sv); ado != nullptr && PLIV_ADO_Cont_Window(ado)) {
      hooks().init_controller_params(ado);
    }
  }
}

void release(PLIV_SurfaceViewer *sv, const PLIV_InputEvent *e) {
  if (PLIVg_CF && PLIVg_CF->X) PLIVg_CF->X->ButtonDown = 0;
  g_state.last_motion_time = 0;
  g_state.release_button = e->button;
  if (PLIVg_CF && PLIVg_CF->Echo_KeyPress)
    std::fprintf(stderr, "Button Release: %d (%d,%d,%d,%d,%d)\n", g_state.release_button, 1, 2, 3, 4, 5);
  g_state.release_button = swap12(sv, swap13(g_state.release_button));
  if (g_state.release_button == 1) {
    PLIV_GeomViewStruct &g = view(sv);
    bool moved = false;
    for (int k = 0; k < 3; ++k) moved = moved || !(g.LHpry[k] == g.LHpry0[k]);
    if (moved && hooks().recompute_prying_normals(sv)) redraw_now(sv);
    std::memcpy(g.LHpry0, g.LHpry, sizeof g.LHpry0);
  } else if (g_state.release_button == 3) {
    selection_end(sv);
  }
}

void zoom_drag(PLIV_SurfaceViewer *sv, const PLIV_InputEvent *e) {
  PLIV_GeomViewStruct &g = view(sv);
  g.zoomDelta = (static_cast<float>(e->y) - g.zoomBegin) / 30.0f + 1.0f;
  if (g.zoomDelta > 2.0f) g.zoomDelta = 2.0f;
  if (g.zoomDelta < 0.5f) g.zoomDelta = 0.5f;
  if (sv->FOV && sv->iState >= 0) {
    float &f = sv->FOV[sv->iState];
    f /= g.zoomDelta;
    if (f < 0.001f) f = 0.001f;
    if (f > 179.0f) f = 179.0f;
    g.zoomBegin = static_cast<float>(e->y);
    if (sv->ZoomCompensate != 0.0f) {
      const float a = PLIV_sv_auto_fov(sv, PLIVg_DOv, PLIVg_N_DOv);
      sv->ZoomCompensate = a > 0.0f ? std::sqrt(f / a) : 1.0f;
      if (sv->ZoomCompensate > 1.0f) sv->ZoomCompensate = 1.0f;
      if (sv->ZoomCompensate < 0.05f) sv->ZoomCompensate = 0.05f;
    }
  } else {
    g.zoomBegin = static_cast<float>(e->y);
  }
  post(sv);
}

void translation_drag(PLIV_SurfaceViewer *sv, const PLIV_InputEvent *e) {
  if (shift(e->state)) return;
  PLIV_GeomViewStruct &g = view(sv);
  const float W = static_cast<float>(sv->X ? sv->X->WIDTH : sv->WindWidth);
  const float H = static_cast<float>(sv->X ? sv->X->HEIGHT : sv->WindHeight);
  if (W <= 0.0f || H <= 0.0f) return;
  g.translateDeltaX = (static_cast<float>(e->x) - g.translateBeginX) / W * g.TranslateGain;
  g.translateDeltaY = -(static_cast<float>(e->y) - g.translateBeginY) / H * g.TranslateGain;
  if (g.translateDeltaX == 0.0f && g.translateDeltaY == 0.0f) return;
  const float z = sv->ZoomCompensate != 0.0f ? sv->ZoomCompensate : 1.0f;
  g.translateVec[0] += g.translateDeltaX * z;
  g.translateVec[1] += g.translateDeltaY * z;
  g.translateBeginX = static_cast<float>(e->x);
  g.translateBeginY = static_cast<float>(e->y);
  post(sv);
}

void rotation_drag(PLIV_SurfaceViewer *sv, const PLIV_InputEvent *e) {
  PLIV_GeomViewStruct &g = view(sv);
  g.spinDeltaX = static_cast<float>(e->x) - g.spinBeginX;
  g.spinDeltaY = static_cast<float>(e->y) - g.spinBeginY;
  const int dx = g_state.last_motion_time != 0 ? e->x - g_state.last_motion_x : 0;
  g_state.last_motion_time = e->time;
  g_state.last_motion_x = e->x;
  if (g.spinDeltaX == 0.0f && g.spinDeltaY == 0.0f) return;
  const PLIV_EventRecord *ev = PLIVg_CF ? PLIVg_CF->LastEvent : nullptr;
  if (PLIV_Event_Shift(ev)) {
    const double angle = std::sqrt(std::fabs(static_cast<double>(dx))) * (dx >= 0 ? 1.0 : -1.0) * sv->ArrowRotationAngle;
    float zaxis[3] = {0.0f, 0.0f, 1.0f}, q[4];
    PLIV_axis_to_quat(zaxis, static_cast<float>(angle), q);
    float cur[4];
    std::memcpy(cur, g.currentQuat, sizeof cur);
    PLIV_add_quats(q, cur, g.currentQuat);
  } else if (PLIV_Event_Ctrl(ev)) {
    const float v[3] = {g.spinDeltaX, g.spinDeltaY, 0.0f};
    hooks().apply_prying(sv, v);
  } else if (PLIV_Event_Plain(ev)) {
    const float W = static_cast<float>(sv->X ? sv->X->WIDTH : sv->WindWidth);
    const float H = static_cast<float>(sv->X ? sv->X->HEIGHT : sv->WindHeight);
    if (W <= 0.0f || H <= 0.0f) return;
    const float z = sv->ZoomCompensate != 0.0f ? sv->ZoomCompensate : 1.0f;
    PLIV_trackball(g.deltaQuat, (2.0f * g.spinBeginX - W) / W * z, (H - 2.0f * g.spinBeginY) / H * z,
                   (2.0f * static_cast<float>(e->x) - W) / W * z, (H - 2.0f * static_cast<float>(e->y)) / H * z);
    g.spinBeginX = static_cast<float>(e->x);
    g.spinBeginY = static_cast<float>(e->y);
    float cur[4];
    std::memcpy(cur, g.currentQuat, sizeof cur);
    PLIV_add_quats(g.deltaQuat, cur, g.currentQuat);
  } else {
    return;
  }
  const int i = PLIVg_SVv ? PLIV_WhichSV(sv, PLIVg_SVv, PLIVg_N_SVv) : -1;
  if (i < 0) {
    std::fprintf(stderr, "Error %s: Failed to find index of sv.\n", FuncName);
    return;
  }
  if (!PLIVg_CF || !PLIVg_CF->ViewPointLocked[i]) {
    post(sv);
    return;
  }
  // Every locked viewer with the same best view turns with this one; the
  // engine redraws them, the last one queued first, this viewer last.
  PLIV_CommandList cl;
  (void)cl.add(sv, SE_RedisplayNow, SEF_Empty, nullptr, SEI_AtHead);
  const int b = PLIV_BestStandardView(sv, PLIVg_DOv, PLIVg_N_DOv);
  for (int j = 0; j < PLIVg_N_SVv; ++j) {
    PLIV_SurfaceViewer *o = &PLIVg_SVv[j];
    if (!o->Open) continue;
    const int bj = PLIV_BestStandardView(o, PLIVg_DOv, PLIVg_N_DOv);
    if (j == i || !PLIVg_CF->ViewPointLocked[j] || bj != b) continue;
    PLIV_GeomViewStruct &og = view(o);
    og.spinBeginX = g.spinBeginX;
    og.spinBeginY = g.spinBeginY;
    std::memcpy(og.deltaQuat, g.deltaQuat, sizeof og.deltaQuat);
    std::memcpy(og.currentQuat, g.currentQuat, sizeof og.currentQuat);
    (void)cl.add(o, SE_RedisplayNow, SEF_Empty, nullptr, SEI_AtHead);
  }
  if (!cl.run()) std::fprintf(stderr, "Error %s: Failed calling PLIV_Engine.\n", FuncName);
}

void selection_drag(PLIV_SurfaceViewer *sv, const PLIV_InputEvent *e) {
  // The kind picked at the start of a sweep limits the sweep.
  const char *last = sv->LastSelIdcode;
  const int io = PLIV_input_object_index(last);
  const int kind = io >= 0 ? PLIVg_DOv[io].ObjectType : -1;
  if (!clear_selections(sv)) return;
  if (draw_roi_mode() && PLIV_SV_Focus_SO(sv) && sv->BS) {
    if (PLIV_RegisteredSOs(sv, PLIVg_DOv, nullptr) != 0 && selection_line(sv, e->x, e->y))
      PLIV_AddToBrushStroke(sv, e->x, e->y, sv->Pick0, sv->Pick1, 1);
    return;
  }
  const unsigned s = e->state;
  set_hold_click(shift(s) && control(s) ? 0 : 1);
  if (momentum_blocks()) return;
  set_yoke(s);
  if (!selection_line(sv, e->x, e->y)) return;
  const bool all = kind == -1;
  if ((all || kind == MASK_type) && sv->MouseMode != 2 && PLIV_ComputeLineMaskIntersect(sv, PLIVg_DOv, 0, nullptr) < 0)
    PLIV_INPUT_PRINT_ERR("Failed in PLIV_ComputeLineMaskIntersect.");
  if ((all || kind == TRACT_type || kind == GRAPH_LINK_type) && PLIV_ComputeLineDOsIntersect(sv, PLIVg_DOv, 0, nullptr) < 0)
    PLIV_INPUT_PRINT_ERR("Failed in PLIV_ComputeLineDOsIntersect.");
  if (all || kind == VO_type) {
    if (PLIV_ComputeLineVOslicesIntersect(sv, PLIVg_DOv, 0, nullptr) < 0)
      std::fprintf(stderr, "Error %s: Failed in PLIV_MarkLineVOslicesIntersect.\n", FuncName);
    if (PLIV_ComputeLineVOvrIntersect(sv, PLIVg_DOv, 0, nullptr) < 0)
      std::fprintf(stderr, "Error %s: Failed in PLIV_MarkLineVOvrIntersect.\n", FuncName);
  }
  if ((all || kind == SO_type) && PLIV_RegisteredSOs(sv, PLIVg_DOv, nullptr) > 0 &&
      PLIV_ComputeLineSurfaceIntersect(sv, PLIVg_DOv, 1, nullptr) < 0) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_ComputeLineSurfaceIntersect.\n", FuncName);
    return;
  }
  if (sv->SelAdoList && sv->SelAdoList->size > 0) {
    if (!PLIV_Process_Selected_ADO(sv, alt_flag(s))) {
      PLIV_INPUT_PRINT_ERR("Failed to process selected ado");
      return;
    }
    sv->ResetGLStateVariables = 1;
    redraw_now(sv);
  }
  set_hold_click(0);
}

void motion(PLIV_SurfaceViewer *sv, const PLIV_InputEvent *e) {
  const unsigned s = e->state;
  const bool swap = PLIV_SwapButtons13();
  const bool b1 = held(s, swap ? PLIV_Button3Mask : PLIV_Button1Mask);
  const bool b2 = held(s, PLIV_Button2Mask);
  const bool b3 = held(s, swap ? PLIV_Button1Mask : PLIV_Button3Mask);
  if (PLIVg_CF && PLIVg_CF->Echo_KeyPress) {
    if (held(s, PLIV_Button1Mask)) std::fprintf(stderr, "   B1 mot\n");
    else if (b2) std::fprintf(stderr, "   B2 mot\n");
    else if (held(s, PLIV_Button3Mask)) std::fprintf(stderr, "   B3 mot\n");
    else if (held(s, PLIV_Button4Mask)) std::fprintf(stderr, "   B4 mot\n");
    else if (held(s, PLIV_Button5Mask)) std::fprintf(stderr, "   B5 mot\n");
    else if (s != 0) std::fprintf(stderr, "   Something mot, button %d\n", e->button);
  }
  if ((b1 && b2) || (shift(s) && b2)) {
    zoom_drag(sv, e);
  } else if (b1) {
    matrix_state(sv) ? translation_drag(sv, e) : rotation_drag(sv, e);
  } else if (b2) {
    matrix_state(sv) ? rotation_drag(sv, e) : translation_drag(sv, e);
  } else if (b3) {
    selection_drag(sv, e);
  }
}

}  // namespace

const PLIV_PointerInputHooks &PLIV_pointer_input_hooks(void) { return g_pointer; }

void PLIV_install_pointer_input(const PLIV_PointerInputHooks &hooks) {
  g_pointer = ORNU_with_defaults(hooks, kHeadlessPointer);
}

bool PLIV_LastPressWasDoubleClick(void) { return g_state.double_click; }
void PLIV_ResetPointerState(void) { g_state = PointerState{}; }

void PLIV_PointerEvent(PLIV_SurfaceViewer *sv, const PLIV_InputEvent *e) {
  if (sv == nullptr || e == nullptr || sv->GVS == nullptr || sv->StdView < 0 || sv->StdView >= sv->N_GVS) return;
  switch (e->type) {
    case PLIV_ButtonPressEvent:
      press(sv, e);
      break;
    case PLIV_ButtonReleaseEvent:
      release(sv, e);
      break;
    case PLIV_MotionEvent:
      motion(sv, e);
      break;
    default:
      break;
  }
}
