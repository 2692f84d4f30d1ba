// The routines through which the surface statistics call back into the
// viewer above them.  The record starts with a routine of this part in
// every member, doing what a run without a viewer does (the comment of
// each member says what); the viewer installs its own at start-up, and
// installing a record with a member left null puts that member's default
// back, so a member is never null.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/link/group_correlation_link.h"

typedef struct {
  // Shows a new preprocessed dataset copy on its domain surface; false
  // stops PLIV_GetDotPreprocessedDset.  Default: the copy is not shown
  // (true).
  bool (*show_dot_preprocessed)(PLIV_DSET *prep);
  // Surfaces, datasets and display of the group correlation link,
  // installed with this record as the link's hooks (PLIV_GAVCOR_hooks(),
  // surface/link/group_correlation_link.h), where they are read.  Default: the link finds no surfaces and
  // no datasets (false, the caller reports), shows nothing (true), and a
  // surface is related to itself only.
  PLIV_GAVCOR_HOOKS group_correlation;
} PLIV_StatsUpcalls;

// The record in force; a reference stays valid for the whole run, its
// members change when a record is installed.
const PLIV_StatsUpcalls &PLIV_stats_upcalls(void);
// The record of a run without a viewer.
const PLIV_StatsUpcalls &PLIV_default_stats_upcalls(void);
// Installs a copy of record, with the default in each null member.
void PLIV_install_stats_upcalls(const PLIV_StatsUpcalls &record);

using PLIV_StatsUpcallScope = ORNU_UpcallScope<PLIV_StatsUpcalls, PLIV_stats_upcalls, PLIV_install_stats_upcalls>;
