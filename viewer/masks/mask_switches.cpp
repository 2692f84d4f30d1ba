#include "viewer/masks/mask_switches.h"

#include "viewer/common_fields.h"
#include "viewer/controllers/object_controller.h"
#include "viewer/masks/mask_list.h"

namespace {

PLIV_MaskToggleShowRoutine g_eval_show = nullptr, g_len_show = nullptr;

void set_switch(unsigned char PLIV_X_SurfCont::*field, int on, int redisplay, int update_toggle,
                PLIV_MaskToggleShowRoutine show) {
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  if (sc == nullptr) return;
  if (update_toggle && show) show(on != 0);
  sc->*field = on != 0;
  if (redisplay) {
    PLIV_MaskChanged();
    PLIV_MaskRedisplayAll();
  }
}

}  // namespace

void PLIV_set_mask_toggle_show(PLIV_MaskToggleShowRoutine eval, PLIV_MaskToggleShowRoutine len) {
  g_eval_show = eval;
  g_len_show = len;
}
void PLIV_mask_toggle_show(PLIV_MaskToggleShowRoutine *eval, PLIV_MaskToggleShowRoutine *len) {
  *eval = g_eval_show;
  *len = g_len_show;
}

void PLIV_Set_UseMaskEval(int on, int redisplay, int update_toggle) {
  set_switch(&PLIV_X_SurfCont::UseMaskEval, on, redisplay, update_toggle, g_eval_show);
}

void PLIV_Set_UseMaskLen(int on, int redisplay, int update_toggle) {
  set_switch(&PLIV_X_SurfCont::UseMaskLen, on, redisplay, update_toggle, g_len_show);
}
