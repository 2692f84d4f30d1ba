// Start-up and tear-down of the viewer layer's process-wide state, without
// any window: the common fields (PLIVg_CF), the displayable-object vector
// (PLIVg_DOv, 1000 entries) and the hooks through which the lower layers
// reach them (the message log, the common dataset list, the I/O-notify
// flag, the release of a surface's attached object vectors and the registry
// through which the surface loaders register what they load in PLIVg_DOv).
//
//   PLIV_process_environ();                  // .plivrc, then .ornurc
//   if (!PLIV_viewer_startup()) { ...fatal... }
#pragma once

// Installs the hooks only, and the engine commands of the colour bar and
// the clip planes (idempotent).
void PLIV_viewer_install_hooks(void);
// The surface-library hooks that the headless viewer services answer: the
// command engine of the message log, the mask-expression evaluator, the
// visual transforms, the draw masks, the auxiliary records of objects.
// Called by PLIV_viewer_install_hooks; idempotent.
void PLIV_viewer_install_headless_hooks(void);
// Installs the hooks, creates PLIVg_CF unless it exists, hands its message
// log and dataset list to the surface layer and allocates PLIVg_DOv
// (empty) unless it exists.  False when the common fields cannot be
// created (nothing else is then made).
bool PLIV_viewer_startup(void);
// Uninstalls the object registry, releases every object of PLIVg_DOv and
// the vector, then PLIVg_CF, and clears both globals, the message-log hook
// and the common dataset list.  For programs and tests that tear down in
// order.
void PLIV_viewer_shutdown(void);
