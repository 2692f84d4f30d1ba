// The typed-jump answers that the crosshair fields and the range table
// jump through (colour_panel/crosshair_jumps.h), answered by the keys'
// answers of their jump prompts.
#pragma once

// Installs them (idempotent).
void PLIV_install_typed_jump_wiring(void);
