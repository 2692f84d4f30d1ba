/*
 * Stores render and transparency codes on a surface or on a volume's auxiliary record, and
 * converts between the two transparency numberings. In both setters a zero step takes the given
 * code, while any other step moves on from the stored one by an unsigned remainder, whose value 0
 * is then replaced by a wrap-around code. The controller's menu is set after the code is stored,
 * and only when the caller asked for it. The transparency setter also keeps the object's Show flag
 * in line with the hide code.
 */
#include "viewer/colour_bar/render_modes.h"

#include <cstdint>
#include <cstdio>

#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_objects.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/controllers/menu_mappings.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_accessors.h"

namespace {

// (base - step) read as an unsigned 32-bit number, modulo m.
int unsigned_remainder(int base, int step, uint32_t m) {
  // Unsigned subtraction keeps the remainder non-negative: 1 - 2 becomes 4294967295, which gives 0
  // modulo 5 and 15 modulo 16. A step of -1 adds one to the base.
  const uint32_t d = static_cast<uint32_t>(base) - static_cast<uint32_t>(step);
  return static_cast<int>(d % m);
}

void not_ready(const char *FuncName, void *ado) {
  PLIV_S_Err("Not ready for %s (%s)", PLIV_ADO_sLabel(ado), PLIV_ObjectTypeCode2ObjectTypeName(PLIV_ADO_type(ado)));
}

// A null controller, which also stands for no menu update wanted, gives null, so the callers need
// a single test before using the slot.
PLIV_MENU_WIDGET *panel_menu(PLIV_X_SurfCont *cont, int slot) {
  return cont != nullptr ? cont->PanelMenus[slot] : nullptr;
}

}  // namespace

bool PLIV_Set_ADO_RenderMode(void *ado, int mode, int step, int update_menu) {
  static const char FuncName[] = {"PLIV_Set_ADO_RenderMode"};
  if (ado == nullptr) return false;
  PLIV_X_SurfCont *cont = update_menu ? PLIV_ADO_Cont(ado) : nullptr;
  const int kind = PLIV_ADO_type(ado);
  if (kind == VO_type) return PLIV_ADO_VSaux(ado) != nullptr;
  if (kind != SO_type) {
    not_ready(FuncName, ado);
    return true;
  }
  auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
  int m = mode;
  if (step != 0) {
    const int base = SO->PolyMode != 0 ? SO->PolyMode : mode;
    m = unsigned_remainder(base, step, 5);
    // Remainder 0 is not a code to step to. From hide, a step of -1 gives 5 % 5 = 0 and wraps to
    // fill; from fill, a step of +1 gives 0 and goes to points, so stepping by +1 does not reach
    // hide.
    if (m == 0) m = step < 0 ? 1 : 3;
  }
  SO->PolyMode = m % 5;
  if (SO->PolyMode == 0) SO->PolyMode = 1;
  if (cont != nullptr && cont->ModeMenus[PLIV_CONT_MODE_RENDER] != nullptr)
    PLIV_CB_SetMenu(cont->ModeMenus[PLIV_CONT_MODE_RENDER], PLIV_RenderMode2RenderModeMenuItem(SO->PolyMode + 1));
  if (SO->PolyMode < 0 || SO->PolyMode > 4) {
    std::fprintf(stderr, "Error %s: Wrong Rendering Mode.\n", FuncName);
    return true;
  }
  if (SO->PolyMode != 4) PLIV_colour_bar_widget_ops().apply_render_mode(SO->PolyMode);
  return true;
}

bool PLIV_Set_ADO_TransMode(void *ado, int mode, int step, int update_menu) {
  static const char FuncName[] = {"PLIV_Set_ADO_TransMode"};
  if (ado == nullptr) return false;
  PLIV_X_SurfCont *cont = update_menu ? PLIV_ADO_Cont(ado) : nullptr;
  const int kind = PLIV_ADO_type(ado);
  if (kind == SO_type) {
    auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
    if (step == 0) {
      const bool valid = mode >= 0 && mode <= 17;
      SO->TransMode = valid ? mode : 0;
      SO->Show = (SO->TransMode != 17);
    } else {
      const int base = SO->TransMode != 0 ? SO->TransMode : mode;
      const int t = unsigned_remainder(base, step, 16);
      if (step < 0) {
        // From 15, a step of -1 gives 16 % 16 = 0, stored as the hide code 17; from 17 it gives 18
        // % 16 = 2, and the surface shows again.
        SO->TransMode = t == 0 ? 17 : t;
        SO->Show = (t != 0);
      } else {
        // From 1, a step of +1 gives 0 and stays at 1, so stepping this way never hides the
        // surface.
        SO->TransMode = t == 0 ? 1 : t;
        SO->Show = 1;
      }
    }
    if (panel_menu(cont, PLIV_CONT_MENU_TRANS) != nullptr)
      PLIV_CB_SetMenu(cont->PanelMenus[PLIV_CONT_MENU_TRANS], PLIV_TransMode2TransModeMenuItem(SO->TransMode + 1));
    return true;
  }
  if (kind == VO_type) {
    PLIV_VOL_AUX *aux = PLIV_ADO_VSaux(ado);
    if (aux == nullptr) return false;
    auto *VO = static_cast<PLIV_VolumeObject *>(ado);
    if (step == 0) {
      const bool valid = mode >= 0 && mode <= 18;
      aux->TransMode = valid ? mode : 0;
      VO->Show = (aux->TransMode != 18);
    } else {
      // When stepping, mode is taken as a surface code and converted; with step 0 it is stored as
      // a volume code unchanged.
      const int base = aux->TransMode != 0 ? aux->TransMode : PLIV_TransMode2ATransMode(mode);
      const int a = unsigned_remainder(base, step, 17);
      if (step > 0) {
        // From 1, a step of +1 gives 0 and goes to 2; the hide code 18 gives 17 % 17 = 0 and also
        // lands on 2.
        aux->TransMode = a == 0 ? 2 : a;
        VO->Show = 1;
      } else {
        // From 16, a step of -1 gives 17 % 17 = 0, stored as the hide code 18.
        aux->TransMode = a == 0 ? 18 : a;
        VO->Show = (a != 0);
      }
    }
    if (panel_menu(cont, PLIV_CONT_MENU_ATRANS) != nullptr)
      PLIV_CB_SetMenu(cont->PanelMenus[PLIV_CONT_MENU_ATRANS], PLIV_ATransMode2ATransModeMenuItem(aux->TransMode + 1));
    return true;
  }
  not_ready(FuncName, ado);
  return true;
}

int PLIV_Get_ADO_TransMode(void *ado) {
  static const char FuncName[] = {"PLIV_Get_ADO_TransMode"};
  if (ado == nullptr) return 0;
  const int kind = PLIV_ADO_type(ado);
  if (kind == SO_type) return static_cast<PLIV_SurfaceObject *>(ado)->TransMode;
  if (kind == VO_type) {
    const PLIV_VOL_AUX *aux = PLIV_ADO_VSaux(ado);
    return aux != nullptr ? aux->TransMode : 0;
  }
  not_ready(FuncName, ado);
  return 0;
}

int PLIV_TransMode2ATransMode(int t) {
  static const char FuncName[] = {"PLIV_TransMode2ATransMode"};
  if (t < 0 || t >= 19) {
    PLIV_S_Err("Bad TransMode %d, returning viewerdefault", t);
    return 0;
  }
  if (t == 0) return 0;
  if (t == 18) return 19;
  return t + 1;
}

int PLIV_ATransMode2TransMode(int a) {
  static const char FuncName[] = {"PLIV_ATransMode2TransMode"};
  if (a < 0 || a >= 20) {
    PLIV_S_Err("Bad ATransMode %d, returning viewerdefault", a);
    return 0;
  }
  if (a == 0) return 0;
  if (a == 19) return 18;
  // The subtraction below would also give 0 here; the separate branch adds the warning that alpha
  // blending is lost.
  if (a == 1) {
    PLIV_S_Warn("No alpha available, returning viewerdefault");
    return 0;
  }
  return a - 1;
}
