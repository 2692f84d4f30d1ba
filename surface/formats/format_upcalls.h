// The routines through which the surface formats call back into the
// viewer and its windows above them.  The record starts with a routine of
// this part in every member, doing what a run
// without a viewer does (the comment of each member says what); the viewer
// installs its own at start-up, and installing a record with a member left
// null puts that member's default back.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/formats/drawn_roi_files.h"

typedef struct {
  // The viewer's colour list of a surface (4 floats per node), or null.
  // Default: no colour list.
  const float *(*viewer_colour_list)(void *sv, const char *idcode);
  // Asks a yes/no question; 1 yes, 0 no.  Default: no one to ask, no (0).
  int (*ask_yes_no)(const char *question, int default_yes);
  // Pauses for the user with text in a dialog over the first viewer's
  // window until it is dismissed; false when no viewer window is shown.
  // Default: false (the caller pauses in text form).
  bool (*pause_for_user)(const char *text);
  // Colour of entry index of the good label map for map_name; false when
  // none.  Installed with this record as the good-colour hook of the ROI
  // table columns (surface/colour/roi_table_columns.h), where it is asked.
  // Default: the first three components of PLIV_a_good_col
  // (PLIV_ROI_good_colour).
  bool (*roi_good_colour)(const char *map_name, int index, float rgb[3]);
  // Registry and questions of drawn-ROI files (see drawn_roi_files.h).
  // Default: nothing is registered (and nothing deleted), no surface
  // adopts an ROI, and a replacement is answered no; a replayed stroke
  // goes straight into the stroke list and the finished ROI gets its
  // contour on its parent surface in dov (PLIV_ReplayDrawnROIStroke).
  PLIV_DrawnROIDisplayServices drawn_roi_display;
  // Sets the clipping-plane verbosity flag of the common fields (the
  // option -clippingPlaneVerbose).  Default: nothing happens.
  void (*set_clip_plane_verbose)(void);
} PLIV_FormatUpcalls;

// The record in force; a reference stays valid for the whole run, its
// members change when a record is installed.
const PLIV_FormatUpcalls &PLIV_format_upcalls(void);
// The record of a run without a viewer.
const PLIV_FormatUpcalls &PLIV_default_format_upcalls(void);
// Installs a copy of record, with the default in each null member.
void PLIV_install_format_upcalls(const PLIV_FormatUpcalls &record);

using PLIV_FormatUpcallScope = ORNU_UpcallScope<PLIV_FormatUpcalls, PLIV_format_upcalls, PLIV_install_format_upcalls>;
