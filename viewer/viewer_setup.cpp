/*
 * Turns a viewer's light to suit the normal direction of a surface, switches what the mouse does
 * in a viewer, and writes the clip planes as text. The mouse state is split between the viewer's
 * MouseMode and the common fields' ROI_DrawMode, so a mode change may touch both. Effects outside
 * these records go through PLIV_viewer_parts, whose members are tested for null before each call.
 */
#include "viewer/viewer_setup.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/object_type_names.h"
#include "surface/report.h"
#include "surface/surface_file_codes.h"
#include "viewer/abstract_objects.h"
#include "viewer/object_lookups.h"

namespace {

// Negating x and z is a half turn about the y axis, so a second call restores the first position.
void turn_light0(PLIV_SurfaceViewer *sv) {
  sv->light0_position[0] = -sv->light0_position[0];
  sv->light0_position[2] = -sv->light0_position[2];
  if (PLIV_viewer_parts()->set_light0_position) PLIV_viewer_parts()->set_light0_position(sv->light0_position);
}

// The mask named by idcode (null: none) in PLIVg_DOv, or null.
void *mask_named(const char *idcode) {
  if (idcode == nullptr) return nullptr;
  void *ado = PLIV_whichADOg(idcode, PLIVg_DOv, PLIVg_N_DOv);
  return PLIV_ADO_type(ado) == MASK_type ? ado : nullptr;
}

void set_mask_selection(void *mask, const char *text) {
  if (mask && PLIV_viewer_parts()->set_mask_selection) PLIV_viewer_parts()->set_mask_selection(mask, text, -1);
}

}  // namespace

bool PLIV_SetViewerLightsForSO(PLIV_SurfaceViewer *sv, const PLIV_SurfaceObject *SO) {
  if (sv == nullptr || SO == nullptr) return false;
  if (sv->lit_for != 0) {
    // Opposite signs mean that the light suits the other normal direction: lit_for 1 with normdir
    // -1 gives -1, so the light turns and lit_for becomes -1. A normdir of 0 gives 0 and leaves
    // the light alone.
    if (sv->lit_for * SO->normdir < 0) {
      turn_light0(sv);
      sv->lit_for = -sv->lit_for;
    }
    return true;
  }
  const int ft = SO->FileType;
  const bool inward_file = ft == PLIV_SUREFIT || ft == PLIV_BRAIN_VOYAGER || ft == PLIV_OPENDX_MESH || ft == PLIV_OBJ_MESH;
  if (SO->normdir == -1 || (SO->normdir == 0 && inward_file)) turn_light0(sv);
  return true;
}

// The type behind value depends on mode: ignored for 0, a pointer to int for 1 (null counts as
// off), and a C string for 2 (null leaves mode 2).
bool PLIV_SetMouseMode(PLIV_SurfaceViewer *sv, int mode, const void *value) {
  static const char FuncName[] = {"PLIV_SetMouseMode"};
  if (sv == nullptr) return false;
  switch (mode) {
    case 0:
      sv->MouseMode = 0;
      return true;
    case 1: {
      const bool on = value != nullptr && *static_cast<const int *>(value) != 0;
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
        // The copy is made before the old string is freed, so text may be the viewer's own
        // MouseMode_ado_idcode_str.
        char *copy = strdup(text);
        std::free(sv->MouseMode_ado_idcode_str);
        sv->MouseMode_ado_idcode_str = copy;
      } else if (sv->MouseMode == 2) {
        sv->MouseMode = 0;
        std::free(sv->MouseMode_ado_idcode_str);
        sv->MouseMode_ado_idcode_str = nullptr;
        set_mask_selection(mask_named(nullptr), nullptr);
      }
      return true;
    }
    default:
      PLIV_SL_Err("Not ready for %d\n", mode);
      return false;
  }
}

char *PLIV_Show_Clip_Planes_Info(const PLIV_CommonFields *cf) {
  if (cf == nullptr) return strdup(" NULL cf structure.\n");
  std::string s;
  char line[512];
  std::snprintf(line, sizeof line, " Number of Clip Planes: %d\n", cf->ClipPlaneCount);
  s += line;
  // The heading prints the stored count, but the loop stops at PLIV_MAX_CLIP_PLANES so that it
  // cannot read past the plane arrays.
  const int n = cf->ClipPlaneCount < PLIV_MAX_CLIP_PLANES ? cf->ClipPlaneCount : PLIV_MAX_CLIP_PLANES;
  for (int i = 0; i < n; ++i) {
    const double *e = cf->ClipPlaneEq[i];
    // The precision in %.8s limits the read to eight characters, even when a name has no
    // terminator within them.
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
