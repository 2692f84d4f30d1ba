// The routines through which the runtime calls back into the libraries
// above it, in one table.  A higher library installs the members it
// answers once at start-up; a member nobody installed holds the runtime's
// default, which does what the comment of the member says ("Unset").
// Installing a record with a null member puts that member's default back.
//
//   ORNU_Upcalls u = ORNU_upcalls();
//   u.io_notify = set_io_notify;
//   ORNU_install_upcalls(u);
//
// Tests change members for one scope through ORNU_RuntimeUpcallScope.
#pragma once

#include "runtime/upcall_scope.h"

typedef struct {
  // ---- argument scanning (pliv_basics.h) ----
  // Sets the viewer's I/O-notify flag (on 1) when -iodbg or -trace is
  // given.  Unset: the flag does not exist in this program; nothing is done.
  void (*io_notify)(int on);

  // ---- argument pre-filter (prefilter.h) ----
  // For "-pad_to_node d:DSET": opens the named dataset, stores the largest
  // entry of its node-index list in *max_node (-1 when it has none) and
  // returns 1; 0 when it cannot be opened.  Unset: the dataset counts as
  // not loadable ("Could not load dset ... to determine padding").
  int (*pad_node_lookup)(const char *dset_name, int *max_node);

  // ---- option suggestions (program_options.h) ----
  // The current date and time as a new text (malloc; the caller frees it),
  // in the form of ctime without its line end.  Unset: that text made here.
  char *(*datetime_string)(void);
} ORNU_Upcalls;

// The table in force; the reference stays valid for the whole run.
const ORNU_Upcalls &ORNU_upcalls(void);

// Installs a copy of table as the table in force (every member; a null
// member: its default).
void ORNU_install_upcalls(const ORNU_Upcalls &table);

using ORNU_RuntimeUpcallScope = ORNU_UpcallScope<ORNU_Upcalls, ORNU_upcalls, ORNU_install_upcalls>;
