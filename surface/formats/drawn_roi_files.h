// Drawn-ROI files.  The markup form ".zarl.roi" holds one "Node_ROI" data
// element per ROI: its strokes in drawing order (rows of
// "PLIV_ZARL_ROI_DATUM") and the attributes self_idcode,
// domain_parent_idcode, Parent_side, Label, iLabel, Type, ColPlaneName,
// FillColor, EdgeColor and EdgeThickness.  The 1-D form ".1D.roi" holds,
// per ROI, a commented header block and rows " node label".
//
// Writers follow the overwrite rule: an existing file is replaced only
// when overwriting is allowed or the user, asked through the viewer's
// question (surface upcall ask_yes_no), says yes; the file appears only
// when complete.
//
//   PLIV_Write_DrawnROI_ZARL(rois, n, "lh_rois", 1);   // writes lh_rois.zarl.roi
//   int got = 0;
//   PLIV_DrawnROI **back = PLIV_OpenDrawnROI_ZARL("lh_rois.zarl.roi", &got, false, nullptr, 0);
#pragma once

#include "surface/objects/drawn_rois.h"

// Services of the viewer for reading ROIs for display; until the viewer
// installs them nothing is registered, nobody is asked and no surface can
// adopt an ROI (see surface/formats/format_upcalls.h).
// What a replay of one stroke of an ROI answers: done; the stroke's action
// has no do routine; the push onto the action stack failed; the routine
// failed and has said why.
enum { PLIV_ROI_REPLAY_DONE, PLIV_ROI_REPLAY_UNKNOWN_ACTION, PLIV_ROI_REPLAY_PUSH_FAILED, PLIV_ROI_REPLAY_REPORTED };

typedef struct {
  // True when a displayable object of this identifier is registered.
  bool (*is_registered)(const char *idcode);
  // Asks whether to replace a registered ROI by the one in the file:
  // 1 yes, 2 no, 5 yes to all, 6 no to all (of this file).
  int (*ask_replace)(const char *question);
  // Removes the registered ROI of this identifier; false on failure.
  bool (*delete_roi)(const char *idcode);
  // The identifier of the local domain parent that adopts an ROI of this
  // side (0 or -1: any), or null when there is none.
  const char *(*adoptive_parent)(int side);
  // Replays one stroke of an ROI rebuilt for display, or finishes the ROI
  // when datum is null (dov, N_dov: the objects its parent surface is
  // looked up in).  The viewer runs each stroke through the ROI's action
  // stack (the do routine of its action: 0 or 1 append, 3 close the path,
  // 4 fill; then the finishing action) and moves the ROI's stack position
  // to it.  Answers one of PLIV_ROI_REPLAY_*; when a stroke is not taken the
  // datum stays the caller's.
  int (*replay_action)(PLIV_DrawnROI *roi, PLIV_ROI_DATUM *datum, PLIV_DO *dov, int N_dov);
} PLIV_DrawnROIDisplayServices;

// Writes the ROIs as markup elements to filename (".zarl.roi" added when
// missing) in text form with comment-line headers (Format 1) or binary
// (Format 2).  False after a message for another format, an undefinable
// row type, a name of 480 characters or more, a null ROI or one without
// strokes (its element would end the reading), a file that may not be
// replaced or a failed write (nothing is then left on disk).
bool PLIV_Write_DrawnROI_ZARL(PLIV_DrawnROI **ROIv, int N_ROI, const char *filename, int Format);
// Writes the ROIs' 1-D blocks to filename (".1D.roi" added when missing).
// False after a message for a null name or ROI, a file that may not be
// replaced or a failed write.
bool PLIV_Write_DrawnROI_1D(PLIV_DrawnROI **ROIv, int N_ROI, const char *filename);

// Reads the ROIs of a markup ROI file: a new array (caller frees it and
// the ROIs) and *N_ROI, or null (N_ROI 0) after a message naming the file:
// unreadable file, no elements, an element that is not "Node_ROI" or of
// another row type, a bad colour, a stroke whose count does not fit its
// nodes or holds a negative node, or a node at or beyond the node count of
// the parent surface when that is registered in dov.  Old id attributes
// (idcode_str, Object_ID, Parent_idcode_str, Parent_ID) are accepted; an
// element without one gets a new code.  With ForDisplay the duplicate and
// adoption rules run through PLIV_format_upcalls().drawn_roi_display and the ROIs are
// checked against their parent (which must be registered): registered ROIs
// that the user does not let the file replace are named in one notice, and
// when those rules leave out every ROI of the file the result is an empty
// array (N_ROI 0), not a failure.  Nothing registered is replaced until
// every ROI of the file has been read and checked.
PLIV_DrawnROI **PLIV_OpenDrawnROI_ZARL(const char *filename, int *N_ROI, bool ForDisplay, PLIV_DO *dov, int N_dov);
// Reads a 1-D ROI table (1, 2, 4 or 5 columns: node; node, label; node,
// R, G, B; node, label, R, G, B) into one ROI per label over
// Parent_idcode_str.  Node indices are checked against the parent when it
// is registered in dov.  Null (N_ROI 0) after a message naming the file.
PLIV_DrawnROI **PLIV_OpenDrawnROI_1D(const char *filename, const char *Parent_idcode_str, int *N_ROI, bool ForDisplay,
                                     PLIV_DO *dov, int N_dov);
