#include "viewer_gl/windows/state_switching.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/standard_axes.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/engine/mapping_reference.h"
#include "viewer/view/geometry_view_services.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/setup/state_choice.h"
#include "viewer/view/standard_views.h"
#include "viewer/view/view_point.h"
#include "viewer/view/view_states.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/setup/viewer_surface_list_groups.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/surfaces/crosshair_markers.h"
#include "viewer_gl/surfaces/hemisphere_prying.h"
#include "viewer_gl/windows/carried_selection.h"

namespace {

void reset_eye_axis(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv, const char *FuncName) {
  const int ea = PLIV_GetEyeAxis(sv, dov, N_dov);
  if (ea < 0)
    std::fprintf(stderr, "Error %s: No Eye Axis. %d\n", FuncName, ea);
  else
    PLIV_EyeAxisStandard(static_cast<PLIV_Axis *>(dov[ea].OP), sv->GVS[sv->StdView].ViewCenter);
}

void reset_world_axis(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv) { PLIV_SV_WorldAxisStandard(sv, dov, N_dov); }

void run_home(PLIV_SurfaceViewer *sv, const char *FuncName) {
  DList *list = PLIV_CreateList();
  EngineData *ED = list != nullptr ? PLIV_InitializeEngineListData(SE_Home) : nullptr;
  if (ED == nullptr || PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, sv, false, SEI_AtHead,
                                                      nullptr) == nullptr) {
    if (ED != nullptr) PLIV_FreeEngineListData(ED);
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
  }
  if (list != nullptr && !PLIV_Engine(&list)) std::fprintf(stderr, "Error PLIV_input: PLIV_Engine call failed.\n");
}

bool update_views(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv, const char *FuncName) {
  if (!PLIV_UpdateRotaCenter(sv, dov, N_dov)) {
    std::fprintf(stderr, "Error %s: Failed to update center of rotation", FuncName);
    return false;
  }
  if (!PLIV_UpdateViewPoint(sv, dov, N_dov, 0)) {
    std::fprintf(stderr, "Error %s: Failed to update view point", FuncName);
    return false;
  }
  return true;
}

void best_view(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv, const char *FuncName) {
  sv->StdView = PLIV_BestStandardView(sv, dov, N_dov);
  if (sv->StdView == PLIV_N_STANDARD_VIEWS) {
    std::fprintf(stderr, "Error %s: Could not determine the best standard view. Choosing default PLIV_3D\n", FuncName);
    sv->StdView = PLIV_3D;
  }
}

// The selected node, overlay planes of member m from its precursor; false
// only when the planes cannot be shared.
bool carry_from_precursor(PLIV_DO *dov, int N_dov, int m, const char *FuncName) {
  auto *SO = static_cast<PLIV_SurfaceObject *>(dov[m].OP);
  const int p = SO->LocalDomainParentID != nullptr ? PLIV_findSO_inDOv(SO->LocalDomainParentID, dov, N_dov) : -1;
  if (p < 0) {
    std::fprintf(stderr,
                 "\n\aWarning %s: No precursors found for surface %d.\nColors, selected nodes and facesets will not "
                 "reflect those in previous state.\n.",
                 FuncName, m);
    return true;
  }
  auto *prec = static_cast<PLIV_SurfaceObject *>(dov[p].OP);
  if (prec->N_Node < SO->N_Node) {
    std::fprintf(stderr,
                 "\n\aWarning %s: More nodes (%d) in upcoming surface. Colors, selected nodes and facesets are not "
                 "carried through from precursor.\n",
                 FuncName, SO->N_Node - prec->N_Node);
    return true;
  }
  if (!PLIV_GetOverlaysFromParent(SO, prec)) {
    PLIV_S_Err("Failed to get overlays from parents");
    if (PLIVg_CF != nullptr)
      PLIV_RegisterMessage(PLIVg_CF->MessageList, "Failed to get overlays from parents", FuncName, 3, 1);
    return false;
  }
  if (prec->N_Node > SO->N_Node)
    std::fprintf(stderr,
                 "Warning %s: More nodes (%d) in precursor surface. \nAssuming upcoming surface is a subset of "
                 "precursor.\n",
                 FuncName, prec->N_Node - SO->N_Node);
  if (prec->N_Node == SO->N_Node || prec->SelectedNode < SO->N_Node)
    SO->SelectedNode = prec->SelectedNode;
  else
    std::fprintf(stderr,
                 "\n\aWarning %s: Selected node in precursor state does not exist in current state.\nSelected Node "
                 "is left at previous setting in this view state.\n",
                 FuncName);
  return true;
}

// A surface of the new state takes the node selected last on its
// hemisphere, on whichever of its surfaces and in whichever state; a node
// it lacks (a subset of its parent) is stood in for by its nearest node
// there, which is no selection of its own: the hemisphere's node comes
// back where it exists.  The selected triangle follows the node.
void carry_hemisphere_selection(PLIV_DO *dov, int N_dov, PLIV_SurfaceObject *SO) {
  const int last = PLIV_HemisphereSelection(SO);
  if (last >= 0 && last < SO->N_Node) {
    SO->SelectedNode = last;
  } else if (last >= 0) {
    const int k = PLIV_StandInNode(SO, last, dov, N_dov);
    if (k >= 0) SO->SelectedNode = k;
  }
  PLIV_SelectTriangleOfNode(SO, dov, N_dov);
}

// The cross hair on node d of SO as drawn, d SO's selected node, with the
// triangle that holds it.
void place_crosshair(PLIV_CrossHair *ch, PLIV_SurfaceObject *SO, int d, PLIV_DO *dov, int N_dov) {
  ch->DatumIndex = d;
  PLIV_ShownNodeXYZ(SO, d, ch->Position);
  std::memcpy(ch->PositionNoVisX, SO->NodeList + static_cast<size_t>(SO->NodeDim) * d, sizeof ch->PositionNoVisX);
  if (SO->SelectedNode != d) {
    SO->SelectedNode = d;
    PLIV_SelectTriangleOfNode(SO, dov, N_dov);
  }
}

// The surface in focus, when it is one of the listed members; -1 else.
int focus_member(const PLIV_DO *dov, const PLIV_SurfaceViewer *sv, const int *membs, int N_membs) {
  const int f = sv->Focus_DO_ID;
  const bool member = std::find(membs, membs + N_membs, f) != membs + N_membs;
  return member && dov[f].ObjectType == SO_type ? f : -1;
}

void move_crosshair(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv, const int *membs, int N_membs,
                    const char *FuncName) {
  PLIV_CrossHair *ch = sv->Ch;
  if (ch == nullptr || ch->ObjectIndex < 0 || ch->ObjectIndex >= N_dov || dov[ch->ObjectIndex].ObjectType != SO_type)
    return;
  int found = PLIV_MapRefRelative(ch->ObjectIndex, membs, N_membs, dov);
  const bool relative = found >= 0;
  if (!relative) {
    std::fprintf(stderr, "%s: No relatives between states. CrossHair location will not correspond between states\n",
                 FuncName);
    // Departs from leaving the cross hair on no surface: it goes to the surface in focus (it stayed on none for
    // good, and the controller showed a surface the state does not show).
    found = focus_member(dov, sv, membs, N_membs);
  }
  if (found >= 0) {
    auto *SO = static_cast<PLIV_SurfaceObject *>(dov[found].OP);
    if (PLIV_ADO_Cont_Window(SO)) PLIV_Init_SurfCont_SurfParam(SO);
    // Departs from keeping the cross hair's node: it takes the node the surface now has selected (the one carried,
    // or what stands for it), shown where the surface is drawn; a node beyond the surface was kept, named with
    // "Err" in the Xhair Info, and a node's own coordinates lay apart from a surface shown moved aside.
    int d = SO->SelectedNode >= 0 && SO->SelectedNode < SO->N_Node ? SO->SelectedNode : -1;
    if (d < 0 && relative && ch->DatumIndex >= 0 && ch->DatumIndex < SO->N_Node) d = ch->DatumIndex;
    if (d < 0 && relative && ch->DatumIndex < 0) {
      auto *old = static_cast<PLIV_SurfaceObject *>(dov[ch->ObjectIndex].OP);
      int node = -1;
      float *m = PLIV_XYZ_XYZmap(ch->Position, old, dov, N_dov, &node, 1);
      if (m == nullptr) {
        std::fprintf(stderr, "Error %s: Failed in PLIV_XYZ_XYZmap\n", FuncName);
      } else {
        float *p = PLIV_XYZmap_XYZ(m, SO, dov, N_dov, &node, 1);
        if (p == nullptr)
          std::fprintf(stderr, "Error %s: Failed in PLIV_XYZmap_XYZ\n", FuncName);
        else
          for (int a = 0; a < 3; ++a) ch->Position[a] = p[a];
        std::free(p);
        std::free(m);
      }
    } else {
      if (d < 0) d = PLIV_NearestShownNode(SO, ch->Position);
      if (d >= 0) place_crosshair(ch, SO, d, dov, N_dov);
    }
  }
  ch->ObjectIndex = found;
}

// A surface in focus that the switch unregistered hands the focus to its
// relative in the new state (else to the state's first surface).  Kept,
// the focus would stay on a surface no longer drawn, and the controller's
// cross-hair fields, refreshed for the surface in focus, would go on
// showing the old surface's cross hair and node.
void move_focus(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv, const int *membs, int N_membs) {
  const int f = sv->Focus_DO_ID;
  if (f < 0 || f >= N_dov || dov[f].ObjectType != SO_type || N_membs <= 0 || PLIV_isRegisteredADO(sv, dov[f].OP))
    return;
  int next = PLIV_MapRefRelative(f, membs, N_membs, dov);
  for (int k = 0; next < 0 && k < N_membs; ++k)
    if (membs[k] >= 0 && membs[k] < N_dov && dov[membs[k]].ObjectType == SO_type) next = membs[k];
  if (next >= 0) sv->Focus_DO_ID = next;
}

}  // namespace

bool PLIV_SwitchState(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv, int s, const char *group) {
  static const char FuncName[] = "PLIV_SwitchState";
  if (sv == nullptr || s < 0 || s >= sv->N_VSv) {
    std::fprintf(stderr, "Error %s: No state %d.\n", FuncName, s);
    return false;
  }
  const int c = PLIV_WhichState(sv->State, sv, sv->CurGroupName);
  float ratio = 1.0f;
  if (c >= 0) {
    const float a = PLIV_sv_auto_fov(sv, dov, N_dov);
    ratio = a > 0.0f ? sv->FOV[c] / a : 1.0f;
    if (ratio > 10.0f) ratio = 10.0f;
    if (ratio < 0.005f) ratio = 0.005f;
    const PLIV_ViewState &old = sv->VSv[c];
    for (int k = 0; k < old.N_MembDO; ++k)
      if (!PLIV_UnRegisterDO(old.MembDO[k].iDO, sv)) {
        std::fprintf(stderr, "Error %s: Failed to UnRegisterDO.\n", FuncName);
        return false;
      }
  }
  if (group != nullptr && (sv->CurGroupName == nullptr || std::strcmp(sv->CurGroupName, group) != 0) &&
      !PLIV_AdoptGroup(sv, group)) {
    PLIV_S_Err("Failed to adopt new group");
    if (PLIVg_CF != nullptr) PLIV_RegisterMessage(PLIVg_CF->MessageList, "Failed to adopt new group", FuncName, 3, 2);
    return false;
  }
  sv->State = sv->VSv[s].Name;
  sv->iState = s;
  for (int k = 0; k < sv->VSv[s].N_MembDO; ++k)
    if (!PLIV_RegisterDO(sv->VSv[s].MembDO[k].iDO, sv)) {
      std::fprintf(stderr, "Error %s: Failed to RegisterDO.\n", FuncName);
      return false;
    }
  std::vector<int> sos(PLIV_MAX_REGISTERED_DO);
  if (PLIV_RegisteredSOs(sv, dov, sos.data()) == 2) {
    auto *a = static_cast<PLIV_SurfaceObject *>(dov[sos[0]].OP);
    auto *b = static_cast<PLIV_SurfaceObject *>(dov[sos[1]].OP);
    if (!(a->VisX0.Applied && b->VisX0.Applied) && !PLIV_ComputeVisX(a, b, sv, "VisX0", 1)) {
      PLIV_S_Err("Failed to compute or apply overlap avoidance xform");
      return false;
    }
  }
  if (!PLIV_SetShownLocalRemixFlag(sv)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_SetShownLocalRemixFlag.\n", FuncName);
    return false;
  }
  const int kinds[] = {SO_type, GRAPH_LINK_type, -1};
  int N_membs = 0;
  int *membs = PLIV_ViewState_Membs(&sv->VSv[s], kinds, &N_membs);
  if (membs == nullptr || N_membs == 0)
    PLIV_S_Err("No members found for state %s, what gives?", sv->VSv[s].Name);
  for (int k = 0; k < N_membs; ++k) {
    const int m = membs[k];
    if (m < 0 || m >= N_dov) continue;
    if (dov[m].ObjectType == GRAPH_LINK_type) continue;
    if (dov[m].ObjectType != SO_type) {
      PLIV_S_Err("Should not be here");
      continue;
    }
    if (!carry_from_precursor(dov, N_dov, m, FuncName)) {
      std::free(membs);
      return false;
    }
    // Departs from the parent's selection alone: a pick in another state was lost, the Xhair Info naming
    // another node.
    carry_hemisphere_selection(dov, N_dov, static_cast<PLIV_SurfaceObject *>(dov[m].OP));
  }
  move_focus(dov, N_dov, sv, membs, N_membs);
  move_crosshair(dov, N_dov, sv, membs, N_membs, FuncName);
  std::free(membs);
  if (sv->FOV[s] < 0 || sv->FOV[s] == sv->FOV_original) sv->FOV[s] = PLIV_sv_auto_fov(sv, dov, N_dov);
  if (sv->FreezeZoomXstates) sv->FOV[s] = ratio * PLIV_sv_auto_fov(sv, dov, N_dov);
  // Departs from refreshing only the cross-hair fields, and only with a cross hair on a surface: the controller
  // turns to the page of the surface in focus too (before any pick it stayed titled with the surface left), and
  // an open shared controller window gets that page, as a pick there does (a surface unrelated to the one left had
  // none yet, and the window went on showing the old surface's page, node and value).
  if (PLIV_SurfaceObject *shown = PLIV_SV_Focus_SO(sv); shown != nullptr) {
    if (!PLIV_ADO_Cont_Window(shown) && sv->X != nullptr && sv->X->TOPLEVEL != nullptr)
      (void)PLIV_OpenSurfCont_if_other(static_cast<Widget>(sv->X->TOPLEVEL), shown, sv);
    if (PLIV_ADO_Cont_Window(shown)) {
      PLIV_Init_SurfCont_SurfParam(shown);
      PLIV_Init_SurfCont_CrossHair(shown);
    }
  }
  PLIV_SurfaceObject *focus = PLIV_SV_Focus_SO(sv);
  best_view(dov, N_dov, sv, FuncName);
  if (!update_views(dov, N_dov, sv, FuncName)) return false;
  reset_eye_axis(dov, N_dov, sv, FuncName);
  reset_world_axis(dov, N_dov, sv);
  if (focus != nullptr && !PLIV_SetViewerLightsForSO(sv, focus))
    PLIV_S_Warn("Failed to set viewer lights.\nUse 'F' key to flip lights in PLIV if necessary.");
  run_home(sv, FuncName);
  return true;
}

bool PLIV_SwitchSO(PLIV_DO *dov, int N_dov, int cur, int next, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_SwitchSO";
  if (sv == nullptr || next < 0 || next >= N_dov) return false;
  if (!PLIV_UnRegisterDO(cur, sv)) {
    std::fprintf(stderr, "Error %s: Failed to UnRegisterDO.\n", FuncName);
    return false;
  }
  sv->Focus_DO_ID = next;
  if (!PLIV_RegisterDO(next, sv)) {
    std::fprintf(stderr, "Error %s: Failed to RegisterDO.\n", FuncName);
    return false;
  }
  if (!update_views(dov, N_dov, sv, FuncName)) return false;
  reset_eye_axis(dov, N_dov, sv, FuncName);
  if (dov[next].ObjectType == SO_type &&
      !PLIV_SetViewerLightsForSO(sv, static_cast<PLIV_SurfaceObject *>(dov[next].OP)))
    PLIV_S_Warn("Failed to set viewer lights.\nUse 'F' key to flip lights in PLIV\nif necessary.");
  reset_world_axis(dov, N_dov, sv);
  run_home(sv, FuncName);
  return true;
}

bool PLIV_NewGeometryInViewer(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_NewGeometryInViewer";
  if (sv == nullptr) return false;
  best_view(dov, N_dov, sv, FuncName);
  if (!PLIV_UpdateRotaCenter(sv, dov, N_dov)) {
    PLIV_S_Err("Failed to update center of rotation");
    return false;
  }
  if (!PLIV_UpdateViewPoint(sv, dov, N_dov, 0)) {
    std::fprintf(stderr, "Error %s: Failed to update view point", FuncName);
    return false;
  }
  reset_eye_axis(dov, N_dov, sv, FuncName);
  const PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(g.ViewFrom[0], g.ViewFrom[1], g.ViewFrom[2], g.ViewCenter[0], g.ViewCenter[1], g.ViewCenter[2],
            g.ViewCamUp[0], g.ViewCamUp[1], g.ViewCamUp[2]);
  reset_world_axis(dov, N_dov, sv);
  return true;
}

bool PLIV_OpenGLStateReset(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv) {
  const int ea = sv != nullptr ? PLIV_GetEyeAxis(sv, dov, N_dov) : -1;
  if (ea >= 0) PLIV_EyeAxisStandard(static_cast<PLIV_Axis *>(dov[ea].OP), sv->GVS[sv->StdView].ViewCenter);
  return true;
}
