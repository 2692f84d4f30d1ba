// The engine command "surf_cont" (and "object_cont"): settings of an
// object's controller given as attributes of a markup group, applied in a
// fixed order to the object, its controller and the controller's current
// plane.  Failures of "switch_surf", "switch_dset", "switch_cmap", "I_sb",
// "Dsp", "B_sb", "T_sb", "1_only" and "View_Surf_Cont" end the command;
// other failures are reported and the next option follows.  An option
// that asks for what is already set is no failure.  Values from the
// driver are brought into the ranges of their fields (opacity and alpha
// threshold 0..1, dim factor 0.1..2).
#pragma once

#include "markup/ni_element.h"
#include "runtime/upcall_scope.h"
#include "viewer/surface_viewer.h"

// Options answered by the window code (group switching, colouring-mode
// menu, map loading, clustering table, alpha toggle, one-only toggle,
// controller windows, masks, help and snapshot files): the option's name,
// its value (maybe null), the object and the command's viewer.  Returns
// true when applied.
typedef bool (*PLIV_ControllerOptionRoutine)(const char *option, const char *value, void *ado, PLIV_SurfaceViewer *sv);
typedef struct {
  // The options above.  Headless: the option is reported as not available.
  PLIV_ControllerOptionRoutine option;
  // "switch_dset" in the window (false: the plane only becomes current).
  // Headless: false, without a report.
  PLIV_ControllerOptionRoutine switch_dset;
} PLIV_ControllerOptionHooks;
// Installs a copy of hooks (a null member: the headless routine).
void PLIV_install_controller_option_hooks(const PLIV_ControllerOptionHooks &hooks);
const PLIV_ControllerOptionHooks &PLIV_controller_option_hooks(void);  // the record in force
using PLIV_ControllerOptionHooksScope =
    ORNU_UpcallScope<PLIV_ControllerOptionHooks, PLIV_controller_option_hooks, PLIV_install_controller_option_hooks>;

// Applies the options of ngr to ado (its controller and current plane) in
// their order.  False when the command was ended by a stopping failure,
// after "Need SurfCont for %s" (no controller) or a null argument.
bool PLIV_ApplyControllerOptions(NI_group *ngr, void *ado, PLIV_SurfaceViewer *sv);

// Installs the engine handlers of "surf_cont" and "object_cont".
void PLIV_install_controller_command(void);
