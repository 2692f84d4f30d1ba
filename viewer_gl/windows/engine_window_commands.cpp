/*
 * Puts the window side of the engine in place: handlers for cross hair, selection and lock
 * commands, plus the OpenGL and redraw callbacks that the view code calls through hooks. A handler
 * changes viewer fields or the lock arrays in PLIVg_CF and returns PLIV_ENGINE_NEXT, on failure
 * too. Locks are kept per viewer: the source viewer's cross hair is passed to the others by object
 * index or by position, and a viewer whose cross hair moved is redrawn at once.
 */
#include "viewer_gl/windows/engine_window_commands.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "surface/log/printed_reports.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/datum_coordinates.h"
#include "viewer/objects/graph_links.h"
#include "viewer/view/standard_views.h"
#include "viewer/colour_bar/controller_command.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/object_display_order.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/objects/surface_relations.h"
#include "viewer/surface_viewer.h"
#include "viewer/setup/viewer_surface_list_groups.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/view/visual_transform_chain.h"
#include "viewer/session/group_commands.h"
#include "viewer/session/link_commands.h"
#include "viewer/session/view_commands.h"
#include "viewer_gl/surfaces/crosshair_markers.h"
#include "viewer_gl/render/display_pass.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/windows/controller_window_options.h"
#include "viewer_gl/windows/selection_commands.h"
#include "viewer_gl/windows/view_files.h"
#include "viewer_gl/windows/state_switching.h"
#include "viewer_gl/windows/viewer_menus.h"
// X after the viewer records.
#include "viewer_gl/controllers/main_controller.h"

namespace {

// Posts a redraw for later, whereas redisplay_now handles it within the call; both skip a viewer
// whose window or drawing area does not exist.
void post_redisplay(PLIV_SurfaceViewer *sv) {
  if (sv->X != nullptr && sv->X->GLXAREA != nullptr) PLIV_postRedisplay(sv->X->GLXAREA, nullptr, nullptr);
}
void redisplay_now(PLIV_SurfaceViewer *sv) {
  if (sv->X != nullptr && sv->X->GLXAREA != nullptr) PLIV_handleRedisplay(sv->X->GLXAREA);
}
void disable_clip_plane(int i) { glDisable(static_cast<GLenum>(PLIV_index_to_clip_plane(i))); }

PLIV_EngineStep toggle_crosshair(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  if (sv == nullptr) return PLIV_ENGINE_NEXT;
  sv->ShowCrossHair = sv->ShowCrossHair ? 0 : 1;
  if (sv->X != nullptr) PLIV_set_menu_toggle(sv->X->ViewMenu, PLIV_VIEW_MENU_CROSSHAIR, sv->ShowCrossHair != 0);
  return PLIV_ENGINE_NEXT;
}
PLIV_EngineStep toggle_selected_node(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  if (sv != nullptr) PLIV_SV_ShowSelectedNode_Set(sv, !PLIV_SV_ShowSelectedNode_Get(sv), 0);
  return PLIV_ENGINE_NEXT;
}
PLIV_EngineStep toggle_selected_faceset(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  if (sv != nullptr) PLIV_SV_ShowSelectedFaceSet_Set(sv, !PLIV_SV_ShowSelectedFaceSet_Get(sv), 0);
  return PLIV_ENGINE_NEXT;
}

// The cross hair of viewer dst follows the source's graph link: onto the
// first link of dst showing the same graph (the shadow excepted), at the
// same edge, drawn at the edge's middle.
void follow_graph_link(PLIV_SurfaceViewer *src, PLIV_SurfaceViewer *dst) {
  static const char FuncName[] = "LockCrossHair";
  const PLIV_CrossHair *sc = src->Ch;
  // follow_by_index has checked that the index is in range and names a graph link; without that
  // this cast would be invalid.
  PLIV_DSET *dset = PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(PLIVg_DOv[sc->ObjectIndex].OP));
  if (dset == nullptr) {
    PLIV_S_Err("Seal Attack!");
    return;
  }
  for (int r = 0; r < dst->N_DO; ++r) {
    const int id = dst->RegistDO[r].iDO;
    if (id < 0 || id >= PLIVg_N_DOv || PLIVg_DOv[id].ObjectType != GRAPH_LINK_type) continue;
    auto *link = static_cast<PLIV_GraphLinkDO *>(PLIVg_DOv[id].OP);
    const char *variant = PLIV_ADO_variant(link);
    // The nine characters compared are the length of "TheShadow", so variants that merely begin
    // with it are skipped too; a link with no variant is accepted.
    if (PLIV_find_GLDO_Dset(link) != dset || (variant != nullptr && std::strncmp(variant, "TheShadow", 9) == 0))
      continue;
    PLIV_CrossHair *dc = dst->Ch;
    dc->ObjectIndex = id;
    dc->DatumIndex = sc->DatumIndex;
    float ends[6];
    // The first three floats are one end, the last three the other: ends at (0, 0, 0) and (10, 4,
    // 2) put the cross hair at (5, 2, 1). With no edge selected or none found, the position stays
    // while the indices have already changed.
    if (dc->DatumIndex >= 0 && PLIV_GDSET_EdgeXYZ_eng(dset, dc->DatumIndex, variant, ends))
      for (int a = 0; a < 3; ++a) dc->Position[a] = 0.5f * (ends[a] + ends[3 + a]);
    dst->ResetGLStateVariables = 1;
    redisplay_now(dst);
    // Only the first match is used; a viewer showing no such link keeps its cross hair and is not
    // redrawn.
    return;
  }
}

// The cross hair of viewer j follows the source's on the first surface of
// j related to the source's surface, at the same node.
void follow_by_index(PLIV_SurfaceViewer *src, PLIV_SurfaceViewer *dst) {
  static const char FuncName[] = "LockCrossHair";
  const PLIV_CrossHair *sc = src->Ch;
  PLIV_CrossHair *dc = dst->Ch;
  const int o = sc->ObjectIndex;
  if (o < 0 || o >= PLIVg_N_DOv) return;
  if (PLIVg_DOv[o].ObjectType == GRAPH_LINK_type) {
    follow_graph_link(src, dst);
    return;
  }
  if (PLIVg_DOv[o].ObjectType != SO_type) return;
  std::vector<int> ids(PLIV_MAX_REGISTERED_DO);
  const int n = PLIV_RegisteredSOs(dst, PLIVg_DOv, ids.data());
  if (o < 0) {
    std::fprintf(stderr, "%s: Cannot link from this viewer's cross hair. No bound surface.\n", FuncName);
    return;
  }
  if (sc->DatumIndex < 0) {
    const char *l = PLIV_ADO_Label(PLIVg_DOv[o].OP);
    PLIV_S_Err("Cannot link from this viewer's cross hair. No datumID for DO %s\n", l != nullptr ? l : "NO OBJECT!");
    return;
  }
  const auto *so = static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[o].OP);
  for (int k = 0; k < n; ++k) {
    const int id = ids[k];
    auto *rel = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[id].OP);
    if (!PLIV_isRelated_SO(so, rel, 2)) continue;
    dc->ObjectIndex = id;
    dc->DatumIndex = sc->DatumIndex;
    // Related surfaces can differ in node count: index 5000 on a surface of 4000 nodes falls back
    // to node 0, since reading NodeList at 5000 would run past its end.
    if (dc->DatumIndex >= rel->N_Node) {
      PLIV_S_Err("datumID is larger than N_Node. Setting datumID to 0.\n");
      dc->DatumIndex = 0;
    }
    const float *p = rel->NodeList + static_cast<size_t>(rel->NodeDim) * dc->DatumIndex;
    // PositionNoVisX keeps the node's stored coordinates, while Position is carried on through the
    // visual transform when one is applied, to lie where the node is drawn.
    for (int a = 0; a < 3; ++a) dc->PositionNoVisX[a] = dc->Position[a] = p[a];
    if (rel->VisX.Applied) PLIV_Apply_VisX_Chain(dc->Position, 1, rel->VisX.Xchain, 0);
    dst->ResetGLStateVariables = 1;
    redisplay_now(dst);
    return;
  }
}

PLIV_EngineStep lock_crosshair(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  static const char FuncName[] = "PLIV_Engine";
  const int s = sv != nullptr ? PLIV_WhichSV(sv, PLIVg_SVv, PLIVg_N_SVv) : -1;
  if (s < 0) {
    std::fprintf(stderr, "Error %s: Failed to find index of sv.\n", FuncName);
    return PLIV_ENGINE_NEXT;
  }
  // A source that is itself unlocked leads no one, whatever the other viewers' types are.
  if (PLIVg_CF->ViewerLock[s] == PLIV_No_Lock || sv->Ch == nullptr) return PLIV_ENGINE_NEXT;
  for (int j = 0; j < PLIVg_N_SVv && j < PLIV_MAX_SURF_VIEWERS; ++j) {
    PLIV_SurfaceViewer *dst = &PLIVg_SVv[j];
    // The receiving viewer's type decides how it follows, so one move can reach some viewers by
    // index and others by position.
    const int type = PLIVg_CF->ViewerLock[j];
    if (j == s || type == PLIV_No_Lock || dst->Ch == nullptr) continue;
    if (type == PLIV_I_Lock) {
      follow_by_index(sv, dst);
    } else if (type == PLIV_XYZ_Lock) {
      for (int a = 0; a < 3; ++a) dst->Ch->Position[a] = sv->Ch->Position[a];
      // A bare position belongs to no object, so both indices are cleared to keep the old node or
      // edge from being taken for the new place.
      dst->Ch->DatumIndex = dst->Ch->ObjectIndex = -1;
      dst->ResetGLStateVariables = 1;
      redisplay_now(dst);
    } else {
      std::fprintf(stderr, "Error %s: Lock type (%d) undefined.\n", FuncName, type);
    }
  }
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep toggle_lock_all_crosshair(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *, const char *) {
  static const char FuncName[] = "PLIV_Engine";
  char name[64] = "";
  PLIV_LockEnum_LockType(PLIVg_CF->ViewerLock[0], name);
  std::fprintf(stderr, "%s: Switching Locktype from %s", FuncName, name);
  // The first viewer's type is advanced, 0 to 1 to 2 and back to 0, and then copied over the
  // others. With types 2, 1, 1 the result is 0 for all, so differing settings are lost.
  PLIVg_CF->ViewerLock[0] = (PLIVg_CF->ViewerLock[0] + 1) % 3;
  PLIV_LockEnum_LockType(PLIVg_CF->ViewerLock[0], name);
  std::fprintf(stderr, " %s\n", name);
  for (int i = 1; i < PLIV_MAX_SURF_VIEWERS; ++i) PLIVg_CF->ViewerLock[i] = PLIVg_CF->ViewerLock[0];
  PLIV_LockToggles_Show();
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep set_lock_all_crosshair(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  // ED->i is read only after this check that the data was addressed to this command; otherwise it
  // could be a value meant for another.
  if (!PLIV_Engine_Destined(ED, ED->i_destination, name)) return PLIV_ENGINE_NEXT;
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) PLIVg_CF->ViewerLock[i] = ED->i;
  PLIV_LockToggles_Show();
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep toggle_lock_view(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  if (!PLIV_Engine_Destined(ED, ED->i_destination, name)) return PLIV_ENGINE_NEXT;
  if (ED->i < 0 || ED->i >= PLIV_MAX_SURF_VIEWERS) {
    std::fprintf(stderr, "Error PLIV_Engine: No viewer %d to lock.\n", ED->i);
    return PLIV_ENGINE_NEXT;
  }
  PLIVg_CF->ViewPointLocked[ED->i] = PLIVg_CF->ViewPointLocked[ED->i] ? 0 : 1;
  if (ED->i_source != SES_PlivWidget) PLIV_LockViewToggle_Show(ED->i);
  PLIV_set_LockView_atb();
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep toggle_lock_all_views(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *, const char *) {
  PLIV_LockViewToggles_FollowAll();
  return PLIV_ENGINE_NEXT;
}

void gl_look_at(const double eye[3], const double centre[3], const double up[3]) {
  // Loading the identity first makes the view replace the current matrix instead of multiplying
  // onto it. The calls act on the current OpenGL context and leave the modelview matrix selected.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], up[0], up[1], up[2]);
}

}  // namespace

void PLIV_install_engine_window_commands(void) {
  // The hooks are filled by position, and the first two have the same signature, so swapping them
  // would compile without complaint.
  const PLIV_ViewCommandHooks hooks{post_redisplay, redisplay_now, disable_clip_plane};
  PLIV_install_view_commands(hooks);
  PLIV_install_group_commands();
  PLIV_install_link_commands();
  // The table is read after the three installs above and written back before the two below, so
  // entries those calls may make are not overwritten by this copy. Codes not assigned here keep
  // their handlers.
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  commands.by_code[SE_ToggleCrossHair] = toggle_crosshair;
  commands.by_code[SE_ToggleShowSelectedNode] = toggle_selected_node;
  commands.by_code[SE_ToggleShowSelectedFaceSet] = toggle_selected_faceset;
  commands.by_code[SE_LockCrossHair] = lock_crosshair;
  commands.by_code[SE_ToggleLockAllCrossHair] = toggle_lock_all_crosshair;
  commands.by_code[SE_SetLockAllCrossHair] = set_lock_all_crosshair;
  commands.by_code[SE_ToggleLockView] = toggle_lock_view;
  commands.by_code[SE_ToggleLockAllViews] = toggle_lock_all_views;
  PLIV_install_engine_handlers(commands);
  PLIV_install_view_file_commands();
  PLIV_install_selection_commands();
  // Read, changed and put back in the same way, as are the viewer switches, so hooks set elsewhere
  // survive.
  PLIV_StandardViewHooks views = PLIV_standard_view_hooks();
  views.gl_look_at = gl_look_at;
  views.gl_projection_mode = [] { glMatrixMode(GL_PROJECTION); };
  views.gl_viewer_current = [](const PLIV_SurfaceViewer *sv) { (void)PLIV_MakeViewerCurrent(sv, "PLIV_SetGLHome"); };
  PLIV_install_standard_view_hooks(views);
  PLIV_ViewerSwitches switches = PLIV_viewer_switches();
  switches.switch_state = PLIV_SwitchState;
  PLIV_install_viewer_switches(switches);
  // the options that need the windows: the window code answers both
  PLIV_install_controller_option_hooks(
      {.option = PLIV_ControllerWindowOption, .switch_dset = PLIV_ControllerWindowOption});
}
