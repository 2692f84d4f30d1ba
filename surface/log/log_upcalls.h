// The routines through which the message log and the command lists call
// back into the libraries above it (the viewer's command engine and its
// pop-ups).  The record starts with a routine of this part in every member,
// doing what a run without a viewer does (the comment of each member says
// what); the viewer installs its own at start-up, and installing a record
// with a member left null puts that member's default back, so a member is
// never null.
//
//   PLIV_LogUpcalls u = PLIV_log_upcalls();
//   u.popup_message = show_popup;
//   PLIV_install_log_upcalls(u);
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/log/message_log.h"
#include "surface/log/lists.h"

typedef struct {
  // Runs the command list *list in the viewer command engine and consumes
  // it.  Default: PLIV_run_engine_without_viewer releases the list unshown.
  bool (*engine)(DList **list);
  // Shows a pop-up of a log entry (MLA_PopUp while PLIV_SHOWPOPUPS is
  // yes).  Default: no pop-up; the entry is still logged.
  void (*popup_message)(PLIV_MessageData *entry);
} PLIV_LogUpcalls;

// The record in force; a reference stays valid for the whole run, its
// members change when a record is installed.
const PLIV_LogUpcalls &PLIV_log_upcalls(void);
// The record of a run without a viewer.
const PLIV_LogUpcalls &PLIV_default_log_upcalls(void);
// Installs a copy of record, with the default in each null member.
void PLIV_install_log_upcalls(const PLIV_LogUpcalls &record);

using PLIV_LogUpcallScope = ORNU_UpcallScope<PLIV_LogUpcalls, PLIV_log_upcalls, PLIV_install_log_upcalls>;
