/*
 * Registers three key-handler jump functions as one record, matched to its members by position.
 */
#include "viewer/wiring/typed_jump_wiring.h"

#include "viewer/colour_panel/crosshair_jumps.h"
#include "viewer/keys/key_handlers.h"

void PLIV_install_typed_jump_wiring(void) {
  PLIV_install_typed_jump_answers({PLIV_JumpIndex, PLIV_JumpXYZ, PLIV_JumpFocusFace});
}
