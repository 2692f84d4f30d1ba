/*
 * Takes a viewer from a loaded object vector to a state ready for drawing, and holds smaller
 * settings: lights, mouse mode and the clip plane text. PLIV_SetupSVforDOs is the main path: it
 * sets the group, registers the spec's surfaces, chooses a view state, registers the objects and
 * then places view, rotation centre and axes. Later steps read what earlier ones stored in the
 * viewer, so the order must hold. The group list and the ROI drawing flag are shared through
 * PLIVg_CF; light and mask changes go out through the PLIV_viewer_parts hooks.
 */
#include "viewer/setup/viewer_setup.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/datasets/object_type_names.h"
#include "surface/formats/surface_file_types.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/standard_axes.h"
#include "surface/objects/surface_file_codes.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/setup/viewer_surface_list_groups.h"
#include "viewer/view/geometry_view_services.h"
#include "viewer/view/standard_views.h"
#include "viewer/view/view_point.h"
#include "viewer/view/view_states.h"

namespace {

// Turns light 0 half way round the y axis: (1, 2, 3) becomes (-1, 2, -3), and a second call
// restores it. The hook gets the new position at once, so record and drawing side agree.
void turn_light0(PLIV_SurfaceViewer *sv) {
  sv->light0_position[0] = -sv->light0_position[0];
  sv->light0_position[2] = -sv->light0_position[2];
  PLIV_viewer_parts().set_light0_position(sv->light0_position);
}

// The mask named by idcode (null: none) in PLIVg_DOv, or null.
void *mask_named(const char *idcode) {
  if (idcode == nullptr) return nullptr;
  void *ado = PLIV_whichADOg(idcode, PLIVg_DOv, PLIVg_N_DOv);
  // An object of another kind under the same code counts as no mask.
  return PLIV_ADO_type(ado) == MASK_type ? ado : nullptr;
}

void set_mask_selection(void *mask, const char *text) {
  if (mask) PLIV_viewer_parts().set_mask_selection(mask, text, -1);
}

}  // namespace

bool PLIV_SetViewerLightsForSO(PLIV_SurfaceViewer *sv, const PLIV_SurfaceObject *SO) {
  if (sv == nullptr || SO == nullptr) return false;
  if (sv->lit_for != 0) {
    // Negative only when both directions are nonzero and opposite: lit_for 1 with normdir -1 turns
    // the light and makes lit_for -1. A normdir of 0 gives 0 and changes nothing.
    if (sv->lit_for * SO->normdir < 0) {
      turn_light0(sv);
      sv->lit_for = -sv->lit_for;
    }
    return true;
  }
  const PLIV_SurfaceFileType *t = PLIV_surface_file_type(SO->FileType);
  const bool inward_file = t != nullptr && t->normals_inward;
  // The file type decides only when normdir is 0; a normdir of 1 leaves the light alone even for a
  // type whose normals point inward.
  if (SO->normdir == -1 || (SO->normdir == 0 && inward_file)) turn_light0(sv);
  return true;
}

// What value points to depends on mode: unused for 0, an int for 1 (null counts as off), a C
// string for 2 (null leaves that mode). ROI drawing and mode 2 exclude each other, so switching
// one on switches the other off.
bool PLIV_SetMouseMode(PLIV_SurfaceViewer *sv, int mode, const void *value) {
  static const char FuncName[] = {"PLIV_SetMouseMode"};
  if (sv == nullptr) return false;
  switch (mode) {
    case 0:
      sv->MouseMode = 0;
      return true;
    case 1: {
      const bool on = value != nullptr && *static_cast<const int *>(value) != 0;
      // The drawing flag lives in the common fields, not in the viewer; without them there is
      // nothing to set and the call still succeeds.
      if (PLIVg_CF == nullptr) return true;
      if (on) {
        if (!PLIVg_CF->ROI_DrawMode) {
          PLIVg_CF->ROI_DrawMode = 1;
          sv->MouseMode = 0;
        }
      } else {
        PLIVg_CF->ROI_DrawMode = 0;
      }
      return true;
    }
    case 2: {
      const char *text = static_cast<const char *>(value);
      if (text) {
        if (PLIVg_CF) PLIVg_CF->ROI_DrawMode = 0;
        sv->MouseMode = 2;
        set_mask_selection(mask_named(sv->MouseMode_ado_idcode_str), text);
        // Copied before the old string is freed, so text may be the stored string itself.
        char *copy = strdup(text);
        std::free(sv->MouseMode_ado_idcode_str);
        sv->MouseMode_ado_idcode_str = copy;
      } else if (sv->MouseMode == 2) {
        // Reached only while mode 2 is on, so a null text can't disturb another mode.
        sv->MouseMode = 0;
        std::free(sv->MouseMode_ado_idcode_str);
        sv->MouseMode_ado_idcode_str = nullptr;
        set_mask_selection(mask_named(nullptr), nullptr);
      }
      return true;
    }
    default:
      PLR_Err("Not ready for %d\n", mode);
      return false;
  }
}

char *PLIV_Show_Clip_Planes_Info(const PLIV_CommonFields *cf) {
  if (cf == nullptr) return strdup(" NULL cf structure.\n");
  std::string s;
  char line[512];
  std::snprintf(line, sizeof line, " Number of Clip Planes: %d\n", cf->ClipPlaneCount);
  s += line;
  // The line above reports the count as stored; the loop is held to the size of the arrays.
  const int n = cf->ClipPlaneCount < PLIV_MAX_CLIP_PLANES ? cf->ClipPlaneCount : PLIV_MAX_CLIP_PLANES;
  for (int i = 0; i < n; ++i) {
    const double *e = cf->ClipPlaneEq[i];
    // "%.8s" reads at most 8 characters of the name, so a name that fills them needs no closing
    // null byte.
    std::snprintf(line, sizeof line, " %d: Clip plane >>%.8s<< of type %s. Eq: %.4fX + %.4fY + %.4fZ + %.4f = 0\n", i,
                  cf->ClipPlaneName[i], PLIV_ClipTypeName(cf->ClipPlaneKind[i]), static_cast<float>(e[0]),
                  static_cast<float>(e[1]), static_cast<float>(e[2]), static_cast<float>(e[3]));
    s += line;
  }
  return strdup(s.c_str());
}

void PLIV_Show_Clip_Planes(const PLIV_CommonFields *cf, FILE *out) {
  char *s = PLIV_Show_Clip_Planes_Info(cf);
  if (s == nullptr) return;
  std::fputs(s, out ? out : stderr);
  std::free(s);
}

// Stops at the first failing step without undoing earlier ones, so after false the viewer may keep
// a new group, state or registrations. Objects go to PLIV_RegisterDO by index, which looks them up
// in DOv, so dov must have the same numbering.
bool PLIV_SetupSVforDOs(const PLIV_SurfSpecFile *spec, const PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv,
                        int update_flags) {
  static const char FuncName[] = {"PLIV_SetupSVforDOs"};
  if (sv == nullptr || dov == nullptr) {
    PLIV_SL_Err("NULL input");
    return false;
  }
  // 0 stands for the default set of updates, so it can't be used to ask for none.
  const int flags = update_flags == 0 ? 60 : update_flags;
  const bool has_group = spec != nullptr && spec->N_GroupCount > 0 && spec->Group != nullptr && spec->Group[0];
  const char *group = has_group ? spec->Group[0] : nullptr;
  // Missing common fields end in the same error as an unknown group, so PLIVg_CF can be used
  // freely after the test below.
  sv->iCurGroup = PLIVg_CF != nullptr ? PLIV_WhichGroup(PLIVg_CF, group) : -1;
  if (sv->iCurGroup < 0) {
    PLIV_SL_Err("Group not found.\n");
    return false;
  }
  // The old name is freed only once the copy exists; if strdup fails, it stays.
  if (char *name = ::strdup(PLIVg_CF->GroupList[sv->iCurGroup])) {
    std::free(sv->CurGroupName);
    sv->CurGroupName = name;
  }
  if (has_group && !PLIV_RegisterSpecSO(spec, sv, dov, N_dov, 0)) {
    PLR_Err("Failed in PLIV_RegisterSpecSO.");
    return false;
  }

  // the state to show: from the current one, else from the first good one
  int start = -1;
  // Compares nine characters, so a state whose name merely begins with TheShadow is passed over
  // too.
  if (sv->State != nullptr && std::strncmp(sv->State, "TheShadow", 9) != 0)
    start = PLIV_WhichState(sv->State, sv, sv->CurGroupName);
  else
    start = PLIV_FirstGoodState(sv);
  if (start < 0) start = 0;
  static const int shown_kinds[] = {SO_type, GRAPH_LINK_type, TRACT_type, MASK_type, VO_type, CDOM_type, -1};
  int *members = nullptr, N_members = 0, chosen = -1;
  // Tries start and the states after it, not those before: with start 2 of 4 states, 2 and then 3.
  // The member array belongs to this function; a rejected one is freed at once, the chosen one
  // after the registration loop.
  for (int s = start; s < sv->N_VSv && chosen < 0; ++s) {
    members = PLIV_ViewState_Membs(&sv->VSv[s], shown_kinds, &N_members);
    if (members != nullptr && N_members > 0)
      chosen = s;
    else {
      std::free(members);
      members = nullptr;
    }
  }
  if (chosen < 0) {
    PLR_Err("Nothing to see (check ttv for necessary types)");
    return false;
  }
  // Points at the state's own name without copying it, so it must not be freed through State and
  // holds only as long as that name does.
  sv->State = sv->VSv[chosen].Name;
  sv->iState = chosen;

  // the state's surfaces, then every other object of the vector
  bool ok = true;
  // Only surfaces are registered here; the other kinds wait for the loop over the whole vector.
  for (int m = 0; m < N_members && ok; ++m) {
    const int i = members[m];
    if (i < 0 || i >= N_dov) continue;
    switch (dov[i].ObjectType) {
      case SO_type:
        if (!PLIV_RegisterDO(i, sv)) {
          PLIV_error_message(FuncName, "Failed to register DO", 0);
          ok = false;
        }
        break;
      case GRAPH_LINK_type:
      case TRACT_type:
      case MASK_type:
      case VO_type:
      case CDOM_type:
        break;
      default:
        PLR_Err("Ney, no good");
        break;
    }
  }
  // Focus goes to the first member of whatever kind, and must be taken before the array is freed.
  if (ok && N_members > 0) sv->Focus_DO_ID = members[0];
  std::free(members);
  if (!ok) return false;
  // Surfaces are passed over, so one outside the chosen state is not registered by this loop.
  for (int i = 0; i < N_dov; ++i) {
    if (dov[i].ObjectType == SO_type) continue;
    if (!PLIV_RegisterDO(i, sv)) {
      PLIV_error_message(FuncName, "Failed to register DO", 0);
      return false;
    }
  }

  if (flags & PLIV_UPDATE_STD_VIEW) {
    sv->StdView = PLIV_BestStandardView(sv, dov, N_dov);
    // PLIV_N_STANDARD_VIEWS means that no view was found. StdView is used as an index into GVS
    // further down, so it must be replaced by a real view.
    if (sv->StdView == PLIV_N_STANDARD_VIEWS) {
      std::fprintf(stderr, "Error %s: Could not determine the best standard view. Choosing default PLIV_3D\n",
                   FuncName);
      sv->StdView = PLIV_3D;
    }
  }
  if ((flags & PLIV_UPDATE_ROTA_CENTER) && !PLIV_UpdateRotaCenter(sv, dov, N_dov)) {
    std::fprintf(stderr, "Error %s: Failed to update center of rotation\n", FuncName);
    return false;
  }
  if ((flags & PLIV_UPDATE_VIEW_POINT) && !PLIV_UpdateViewPoint(sv, dov, N_dov, 0)) {
    PLR_Err("Failed to update view point");
    return false;
  }
  if (flags & PLIV_UPDATE_EYE_AXIS) {
    const int ea = PLIV_GetEyeAxis(sv, dov, N_dov);
    if (ea < 0) {
      std::fprintf(stderr, "Error %s: Failed to get Eye Axis.\n", FuncName);
      return false;
    }
    // Reads ViewCenter of the view in use, so it comes after the choice of StdView and the view
    // point update.
    PLIV_EyeAxisStandard(static_cast<PLIV_Axis *>(dov[ea].OP), sv->GVS[sv->StdView].ViewCenter);
  }
  // Index and kind are tested before the cast; with any other object in focus, group and lights
  // stay as they are.
  if (sv->Focus_DO_ID >= 0 && sv->Focus_DO_ID < N_dov && dov[sv->Focus_DO_ID].ObjectType == SO_type) {
    const auto *SO = static_cast<const PLIV_SurfaceObject *>(dov[sv->Focus_DO_ID].OP);
    if (!PLIV_AdoptSurfGroup(sv, SO)) {
      PLIV_SL_Err("Failed to adopt surface's group");
      return false;
    }
    if (!PLIV_SetViewerLightsForSO(sv, SO))
      PLR_Warn("Failed to set viewer lights.\nUse 'F' key to flip lights in PLIV if necessary.");
  }
  PLIV_SV_WorldAxisStandard(sv, dov, N_dov);
  // Computed only while the value is negative or still equals FOV_original, so a field of view
  // changed since then survives another setup.
  if (sv->FOV != nullptr && sv->iState >= 0 &&
      (sv->FOV[sv->iState] < 0 || sv->FOV[sv->iState] == sv->FOV_original))
    sv->FOV[sv->iState] = PLIV_sv_auto_fov(sv, dov, N_dov);
  // A new view point reaches the camera at the next drawing, in the
  // viewer's own context: its first frame (and any pick after it) sees the
  // home view.
  if (flags & PLIV_UPDATE_VIEW_POINT) sv->NewGeom = 1;
  return true;
}

// Fits the world axis to the viewer's selectable objects. A viewer without an axis passes null
// with scale 1 and no objects; one with an axis but no GVS is left alone, as scale and centre come
// from there.
void PLIV_SV_WorldAxisStandard(PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov) {
  if (sv == nullptr) return;
  if (sv->WAx == nullptr) {
    PLIV_WorldAxisStandard(nullptr, 1.0f, nullptr, nullptr, 0);
    return;
  }
  if (sv->GVS == nullptr) return;
  // The ranges of the viewer's selectable objects.
  std::vector<int> idx(size_t(sv->N_DO > 0 ? sv->N_DO : 1));
  // Writes object indices into idx and returns how many. idx has one slot for each registered
  // object, and at least one, so data() has real storage behind it.
  const int n = PLIV_Selectable_ADOs(sv, dov, N_dov, idx.data());
  std::vector<const void *> objects;
  for (int k = 0; k < n; ++k) objects.push_back(dov[idx[size_t(k)]].OP);
  const PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
  PLIV_WorldAxisStandard(sv->WAx, g.DimSclFac, g.RotaCenter, objects.data(), int(objects.size()));
}
