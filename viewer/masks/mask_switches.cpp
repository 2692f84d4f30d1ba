/*
 * Both switches go through one routine, which takes the controller member to set and the window
 * routine that shows it; nothing happens, not even in the toggle, when there is no controller.
 */
#include "viewer/masks/mask_switches.h"

#include "viewer/common_fields.h"
#include "viewer/masks/mask_list.h"
#include "viewer/masks/mask_window_hooks.h"
#include "viewer/objects/object_controller.h"

namespace {

void set_switch(unsigned char PLIV_X_SurfCont::*field, int on, int redisplay, int update_toggle, void (*show)(int on)) {
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  if (sc == nullptr) return;
  if (update_toggle) show(on != 0);
  // Any nonzero argument is stored as 1, before the redraw is started.
  sc->*field = on != 0;
  if (redisplay) {
    PLIV_MaskChanged();
    PLIV_MaskRedisplayAll();
  }
}

}  // namespace

void PLIV_Set_UseMaskEval(int on, int redisplay, int update_toggle) {
  set_switch(&PLIV_X_SurfCont::UseMaskEval, on, redisplay, update_toggle, PLIV_mask_window_hooks().show_eval_toggle);
}

void PLIV_Set_UseMaskLen(int on, int redisplay, int update_toggle) {
  set_switch(&PLIV_X_SurfCont::UseMaskLen, on, redisplay, update_toggle, PLIV_mask_window_hooks().show_len_toggle);
}
