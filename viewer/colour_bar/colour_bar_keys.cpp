/*
 * Turns key presses on the colour bar into changes of the view or of the current plane's map. The
 * view (FOV and translation) lives in the controller's CmapRender, while flips and rotations alter
 * the map in place and then pass it to PLIV_SwitchCmap. The returned action tells the caller
 * whether to redisplay, record or do nothing. The bell flags are shared by all bars.
 */
#include "viewer/colour_bar/colour_bar_keys.h"

#include <cmath>

#include "surface/colour/colour_map_builders.h"
#include "surface/colour/colour_map_names.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/log/command_lists.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/colour_bar/colour_map_saving.h"
#include "viewer/colour_bar/colour_map_switching.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/object_accessors.h"

namespace {

// Set once the bell rang at a limit, cleared when a step stays inside.
bool zoom_in_rang = false, zoom_out_rang = false, pan_up_rang = false, pan_down_rang = false;

// Rings on the first step past a limit and stays silent until a step inside clears the flag.
void limit_bell(bool *flag) {
  if (!*flag) PLIV_CB_Bell();
  *flag = true;
}

float rotation_fraction() {
  // Fractions outside 0.01 to 0.99, NaN included, fall back to 0.05.
  const float f = PLIVg_CF != nullptr ? PLIVg_CF->ColorMapRotationFraction : 0.0f;
  return f >= 0.01f && f <= 0.99f ? f : 0.05f;
}

}  // namespace

float PLIV_ColourBarMinFOV(int n) {
  const double dmin = 2.0 * 300.0 / (n > 0 ? n : 1);
  return static_cast<float>(2.0 * std::atan(dmin / 1200.0) * 180.0 / M_PI);
}

PLIV_ColourBarAction PLIV_ColourBarKeyPress(void *ado, PLIV_ColourBarKey key, bool shift, bool control,
                                            const char *dir) {
  static const char FuncName[] = {"PLIV_cmap_wid_input"};
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  PLIV_OVERLAYS *P = ado != nullptr ? PLIV_ADO_CurColPlane(ado) : nullptr;
  PLIV_COLOR_MAP *CM = P != nullptr ? PLIV_CmapOfPlane(P) : nullptr;
  if (ado == nullptr) {
    PLIV_SL_Err("NULL ado");
    return PLIV_CBA_NOTHING;
  }
  if (K == nullptr || K->CmapRender == nullptr || CM == nullptr || CM->N_Col < 1) {
    PLIV_SL_Err("No Cmap");
    return PLIV_CBA_NOTHING;
  }
  PLIV_CmapRender *R = K->CmapRender;
  const int N = CM->N_Col;
  const double dmin = 2.0 * 300.0 / N;
  const float fov_min = PLIV_ColourBarMinFOV(N);
  switch (key) {
    case PLIV_CBK_ZOOM_IN:
      R->FOV /= 1.05f;
      if (R->FOV < fov_min) {
        limit_bell(&zoom_in_rang);
        R->FOV = fov_min;
      } else {
        zoom_in_rang = false;
      }
      return PLIV_CBA_REDISPLAY;
    case PLIV_CBK_ZOOM_OUT:
      R->FOV /= 0.95f;
      // Past the limit the view returns to the initial FOV.
      if (static_cast<double>(R->FOV) > 28.07249) {
        limit_bell(&zoom_out_rang);
        R->FOV = PLIV_CMAP_FOV_INITIAL;
      } else {
        zoom_out_rang = false;
      }
      return PLIV_CBA_REDISPLAY;
    case PLIV_CBK_FLIP:
      PLIV_Flip_Color_Map(CM);
      PLIV_SwitchCmap(ado, CM, 0);
      return PLIV_CBA_REDISPLAY;
    case PLIV_CBK_HELP: {
      if (!control) return PLIV_CBA_NOTHING;
      DList *list = PLIV_CreateList();
      EngineData *ED = PLIV_InitializeEngineListData(SE_Help_Cmap);
      if (list == nullptr || ED == nullptr ||
          PLIV_RegisterEngineListCommand(list, ED, SEF_vp, CM, SES_PlivWidget, nullptr, false, SEI_AtHead, nullptr) ==
              nullptr) {
        std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
        // Whichever of the two was made must be freed here, as the engine never gets them.
        if (ED != nullptr) PLIV_FreeEngineListData(ED);
        if (list != nullptr) PLIV_EmptyDestroyList(list);
        return PLIV_CBA_NOTHING;
      }
      if (!PLIV_Engine(&list)) std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
      return PLIV_CBA_NOTHING;
    }
    case PLIV_CBK_RECORD: return PLIV_CBA_RECORD;
    case PLIV_CBK_WRITE:
      PLIV_WriteCmapOfPlane(CM, P->Label != nullptr ? P->Label : P->Name, dir);
      return PLIV_CBA_NOTHING;
    case PLIV_CBK_HOME: {
      R->FOV = PLIV_CMAP_FOV_INITIAL;
      for (float &t : R->translateVec) t = 0.0f;
      const int k = PLIV_Rotate_Color_Map(CM, 0.0f);
      // Taken modulo N, a shift by whole turns counts as no change and skips the switch.
      if (k % N != 0) PLIV_SwitchCmap(ado, CM, 0);
      return PLIV_CBA_REDISPLAY;
    }
    case PLIV_CBK_UP:
    case PLIV_CBK_DOWN: {
      const bool up = key == PLIV_CBK_UP;
      if (!shift) {
        const float f = control ? 1.0f : rotation_fraction();
        PLIV_Rotate_Color_Map(CM, up ? f : -f);
        PLIV_SwitchCmap(ado, CM, 0);
        return PLIV_CBA_REDISPLAY;
      }
      // Pan steps shrink with the FOV, so a zoomed view moves more finely: with 100 colours, 3
      // units at 28.07 degrees and 1.5 at half that.
      const float d = static_cast<float>(R->FOV * (dmin * 0.5) / 28.072490692);
      R->translateVec[1] += up ? d : -d;
      if (up && R->translateVec[1] > 280.0f) {
        limit_bell(&pan_up_rang);
        // The step is undone, not cut to the limit: from 279, a step of 3 reaches 282 and goes
        // back to 279.
        R->translateVec[1] -= d;
      } else if (!up && R->translateVec[1] < -280.0f) {
        limit_bell(&pan_down_rang);
        R->translateVec[1] += d;
      } else {
        (up ? pan_up_rang : pan_down_rang) = false;
      }
      return PLIV_CBA_REDISPLAY;
    }
  }
  return PLIV_CBA_NOTHING;
}
