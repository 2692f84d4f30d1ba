/*
 * Answers engine commands that change how an object's current colour plane is drawn, set its tract
 * mask, or load files onto it. The installer copies the engine's handler record, enters the
 * routines below by command code and installs the copy. The engine then calls a routine with an
 * EngineData whose vp is the object and whose i is the menu item. Plain settings share one table
 * of plane fields, while show mode and alpha value have routines of their own because they can
 * need a recolouring. The new value is stored first, what depends on it is brought up to date, and
 * the redisplay comes last.
 */
#include "viewer/colour_bar/display_setting_commands.h"

#include <cstdlib>
#include <cstring>

#include "surface/colour/colour_map_linearise.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/colour/colour_plane_files.h"
#include "viewer/colour_bar/controller_command.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/controllers/menu_mappings.h"
#include "viewer/controllers/remix.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/graph_matrix.h"
#include "viewer/view/view_point.h"

namespace {

// Kept for the whole process, not per object: a notice shown for one object is not repeated for
// another.
bool unequal_notice_shown = false, explicit_notice_shown = false;

// The plane field a command sets and its "off" menu index (0: none).
struct PlaneField {
  int code;
  int PLIV_OVERLAYS::*field;
  int off;
  bool flush;
};

// Read twice: the installer registers plane_field for each code here, and plane_field finds its
// row by the same code, so a plain new setting needs just a new row. SE_SetDsetEdgeStip and
// SE_SetTractStyle both write EdgeStip, so each overwrites what the other stored.
const PlaneField kFields[] = {
    {SE_SetDsetFont, &PLIV_OVERLAYS::Font, 8, true},           {SE_SetDsetNodeRad, &PLIV_OVERLAYS::NodeRad, 3, true},
    {SE_SetDsetThrough, &PLIV_OVERLAYS::Through, 5, true},     {SE_SetDsetNodeCol, &PLIV_OVERLAYS::NodeCol, 0, false},
    {SE_SetDsetEdgeThick, &PLIV_OVERLAYS::EdgeThick, 0, true}, {SE_SetDsetEdgeStip, &PLIV_OVERLAYS::EdgeStip, 1, false},
    {SE_SetDsetGmatBord, &PLIV_OVERLAYS::GmatBord, 0, false},  {SE_SetDsetTxtShad, &PLIV_OVERLAYS::TxtShad, 0, false},
    {SE_SetTractStyle, &PLIV_OVERLAYS::EdgeStip, 1, false},
};

void remix(void *ado) {
  static const char FuncName[] = {"PLIV_Engine"};
  if (!PLIV_Remixedisplay(ado)) PLIV_S_Err("Dunno what happened here");
}

PLIV_EngineStep plane_field(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
  static const char FuncName[] = {"PLIV_Engine"};
  PLIV_OVERLAYS *P = ED->vp != nullptr ? PLIV_ADO_CurColPlane(ED->vp) : nullptr;
  // P is null when the object is null, so the test stops before PLIV_ADO_Cont could be handed a
  // null object.
  if (P == nullptr || PLIV_ADO_Cont(ED->vp) == nullptr) {
    PLIV_S_Err("No cur plane");
    return PLIV_ENGINE_NEXT;
  }
  for (const PlaneField &f : kFields) {
    if (f.code != ED->CommandCode) continue;
    int &v = P->*f.field;
    // Hiding keeps the old value as a negative number, so it can be found again. With Font at 5,
    // item 8 stores -5, a second item 8 still gives -5 because of the abs, and item 2 then stores
    // 2. With an off index of 0, item 0 is stored like the others.
    v = (f.off != 0 && ED->i == f.off) ? -std::abs(v) : ED->i;
    // Flushed in every viewer of the object: one left stale matches picks to its old picture.
    if (f.flush) PLIV_CB_FlushPickBuffer(ED->vp);
  }
  // A new border changes the matrix image's size: its image object and
  // frame are made again (so its texture is loaded anew) and the viewers
  // showing the object look at the new frame.
  if (ED->CommandCode == SE_SetDsetGmatBord) {
    if (PLIV_DSET *dset = PLIV_ADO_Dset(ED->vp); dset != nullptr) PLIV_GDSET_refresh_matrix_nido(dset, 1);
    PLIV_UpdateViewPoint_RegisteredADO(ED->vp, 1);
  }
  // Last, so that the redraw sees the new value and, after a border change, the remade matrix
  // image.
  remix(ED->vp);
  return PLIV_ENGINE_NEXT;
}

// The result is dropped: PLIV_ApplyDsetViewMode has already reported its failure, and the commands
// queued behind this one still run.
PLIV_EngineStep view_mode(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
  PLIV_ApplyDsetViewMode(ED->vp, ED->i);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep alpha_value(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
  static const char FuncName[] = {"PLIV_Engine"};
  PLIV_OVERLAYS *P = ED->vp != nullptr ? PLIV_ADO_CurColPlane(ED->vp) : nullptr;
  if (P == nullptr || PLIV_ADO_Cont(ED->vp) == nullptr) {
    PLIV_S_Err("No cur plane");
    return PLIV_ENGINE_NEXT;
  }
  // An unchanged value costs neither a recolouring nor a redraw.
  if (P->AlphaVal == ED->i) return PLIV_ENGINE_NEXT;
  P->AlphaVal = ED->i;
  // Colouring is handed nothing but the plane, so the value has to be in the plane by now. A
  // failure here ends the engine's run, whereas a missing plane above lets the next command
  // follow.
  if (!PLIV_ColorizePlane(P)) {
    PLIV_SLP_Err("Failed to colorize plane.");
    return PLIV_ENGINE_STOP;
  }
  remix(ED->vp);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep tract_mask(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *) {
  static const char FuncName[] = {"PLIV_Engine"};
  PLIV_TRACT_AUX *aux = ED->vp != nullptr ? PLIV_ADO_TSaux(ED->vp) : nullptr;
  if (aux == nullptr) {
    PLIV_S_Err("No valid pointers");
    return PLIV_ENGINE_NEXT;
  }
  aux->TractMask = ED->i;
  PLIV_CB_FlushPickBuffer(ED->vp);
  remix(ED->vp);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep load_file(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  static const char FuncName[] = {"PLIV_Engine"};
  // Both pointers are checked against their destination before either is used; a command meant for
  // another receiver is passed over.
  if (!PLIV_Engine_Destined(ED, ED->vp_destination, name) || !PLIV_Engine_Destined(ED, ED->cp_destination, name))
    return PLIV_ENGINE_NEXT;
  // The cast below rests on this type test: vp is a bare pointer, and objects of other types reach
  // the engine the same way.
  if (ED->vp == nullptr || ED->cp == nullptr || PLIV_ADO_type(ED->vp) != SO_type) {
    PLIV_S_Err("Need a surface and a file name for %s", name);
    return PLIV_ENGINE_NEXT;
  }
  auto *SO = static_cast<PLIV_SurfaceObject *>(ED->vp);
  if (ED->CommandCode == SE_load_dset)
    PLIV_LoadDsetOntoSO(ED->cp, SO);
  else
    PLIV_LoadColorPlaneFile(ED->cp, SO);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep one_only_or_open(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  static const char FuncName[] = {"PLIV_Engine"};
  if (!PLIV_Engine_Destined(ED, ED->vp_destination, name)) return PLIV_ENGINE_NEXT;
  const bool one_only = ED->CommandCode == SE_Unnamed70;
  // Straight to the window's routines: the current plane shown alone, or the
  // object's controller opened over this viewer or else the first.
  PLIV_SurfaceViewer *over = sv != nullptr ? sv : PLIVg_SVv;
  // A null object gives false without calling the hook, and so ends in the same error as a refusal
  // by the window.
  const bool ok =
      ED->vp != nullptr && PLIV_controller_option_hooks().option(one_only ? "1_only" : "View_Surf_Cont", "y", ED->vp, over);
  if (!ok) PLIV_S_Err(one_only ? "Failed to set one only" : "Failed open surfcont");
  return PLIV_ENGINE_NEXT;
}

}  // namespace

bool PLIV_ApplyDsetViewMode(void *ado, int item) {
  static const char FuncName[] = {"PLIV_ApplyDsetViewMode"};
  PLIV_OVERLAYS *P = ado != nullptr ? PLIV_ADO_CurColPlane(ado) : nullptr;
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (P == nullptr || K == nullptr) {
    PLIV_S_Err("No cur plane");
    return false;
  }
  // The mode without its hidden sign. From a stored 2, item 4 gives -2; from -2, m is 2 again, so
  // hiding twice leaves -2.
  const int m = std::abs(P->ShowMode);
  P->ShowMode = item == 4 ? -m : item;
  const bool contours = item == 2 || item == 3;
  const bool is_explicit = P->cmapname != nullptr && std::strcmp(P->cmapname, "explicit") == 0;
  // Puts back the mode without its sign, so a plane hidden at -1 that is asked for contours comes
  // out shown at 1. The menu is set too, since it may still show the refused item.
  auto refuse_contours = [&] {
    P->ShowMode = m;
    PLIV_CB_SetMenu(K->ModeMenus[PLIV_CONT_MODE_DSET_VIEW], PLIV_ShowMode2ShowModeMenuItem(m));
    PLIV_KillOverlayContours(P);
  };
  if (!is_explicit) {
    PLIV_COLOR_MAP *CM = PLIV_FindNamedColMap(P->cmapname);
    if (CM == nullptr) {
      PLIV_S_Err("Unexpected null colormap");
      return false;
    }
    if (contours && PLIV_NeedsLinearizing(CM)) {
      if (!unequal_notice_shown) {
        PLIV_SLP_Note(
            "Cannot do contouring with colormaps\nthat panes of unequal sizes.\nContouring turned off.\nNotice shown "
            "once per session.");
        unequal_notice_shown = true;
      }
      refuse_contours();
    }
    // Tests the stored mode and not item, because a refusal above may have put m back. Going from
    // 1 to 3 recolours; 2 to 3, or -2 back to 2, does not, since m already was a contour mode;
    // hiding stores a negative mode and does not either.
    if (m != 2 && m != 3 && (P->ShowMode == 2 || P->ShowMode == 3) && !PLIV_ColorizePlane(P))
      PLIV_S_Err("Failed to recolour the plane for its contours");
  } else if (contours) {
    if (!explicit_notice_shown) {
      PLIV_SLP_Note("Cannot do contouring with explicitly\ncolored datasets. \nNotice shown once per session.");
      explicit_notice_shown = true;
    }
    refuse_contours();
  }
  // Reached after a refusal as well, which counts as applied: the plane is redrawn in its former
  // mode and the result is true.
  remix(ado);
  return true;
}

void PLIV_install_display_setting_commands(void) {
  // Starts from the record in force, so that handlers installed for other commands stay in place.
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  for (const PlaneField &f : kFields) commands.by_code[f.code] = plane_field;
  commands.by_code[SE_SetDsetViewMode] = view_mode;
  commands.by_code[SE_SetDsetAlphaVal] = alpha_value;
  commands.by_code[SE_SetTractMask] = tract_mask;
  commands.by_code[SE_load_dset] = load_file;
  commands.by_code[SE_load_col] = load_file;
  commands.by_code[SE_Unnamed70] = one_only_or_open;
  commands.by_code[SE_Unnamed71] = one_only_or_open;
  PLIV_install_engine_handlers(commands);
}
