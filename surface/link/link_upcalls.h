// The routines through which the link to other programs calls back into
// the viewer and its windows above it.  The record starts with a routine
// of this part in every member, doing what a run without a viewer does
// (the comment of each member says what); the viewer installs its own at
// start-up, and installing a record with a member left null puts that
// member's default back, so a member is never null.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/link/link_incoming.h"

typedef struct {
  // Hands the work-procedure callback to the toolkit's event loop.
  // Default: no toolkit, nothing installed.
  void (*workproc_install)(bool (*callback)(void *client_data));
  // The element processor of this program, for sends without link
  // settings.  Default: PLIV_process_ZARL_locally.
  bool (*local_zarl)(void *nini);
  // Handlers of incoming elements that change objects or viewers.
  // Default: PLIV_ZarlHandlerWithoutViewer refuses such elements with a
  // message.
  PLIV_ZarlViewerHandlers zarl_handlers;
  // Rings the bell of the first viewer's top-level window (a link that
  // failed to open, an element out of order).  Default: no window, no bell.
  void (*ring_bell)(void);
  // Forgets what went over link k, which a write that its peer stalled has
  // closed (the viewer sends its surfaces again over the next link).
  // Default: nothing was kept.
  void (*link_closed)(int k);
} PLIV_LinkUpcalls;

// The record in force; a reference stays valid for the whole run, its
// members change when a record is installed.
const PLIV_LinkUpcalls &PLIV_link_upcalls(void);
// The record of a run without a viewer.
const PLIV_LinkUpcalls &PLIV_default_link_upcalls(void);
// Installs a copy of record, with the default in each null member.
void PLIV_install_link_upcalls(const PLIV_LinkUpcalls &record);

using PLIV_LinkUpcallScope = ORNU_UpcallScope<PLIV_LinkUpcalls, PLIV_link_upcalls, PLIV_install_link_upcalls>;
