// The jumps that the crosshair input fields of a controller ask for: the
// viewers that show the object move their crosshair or selection there.
// A viewer jumps through the typed-jump answers of the keys (the answers
// of their jump prompts), which reach this part through the record below.
#pragma once

#include "runtime/upcall_scope.h"

// The typed-jump answers (text: the typed text, read in place; sv: the
// viewer).  The record starts with routines that jump nowhere; the
// viewer's start-up installs the keys' answers PLIV_JumpIndex, PLIV_JumpXYZ
// and PLIV_JumpFocusFace (wiring/typed_jump_wiring.h).
typedef struct {
  // Selects the datum that text names, read by the kind of the viewer's
  // focus object.
  void (*jump_index)(char *text, void *sv);
  // Moves the crosshair to the three numbers of text.
  void (*jump_xyz)(char *text, void *sv);
  // Selects the triangle (or graph node) that text names.
  void (*jump_face)(char *text, void *sv);
} PLIV_TypedJumpAnswers;

// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_TypedJumpAnswers &PLIV_typed_jump_answers(void);
void PLIV_install_typed_jump_answers(const PLIV_TypedJumpAnswers &answers);
using PLIV_TypedJumpAnswersScope =
    ORNU_UpcallScope<PLIV_TypedJumpAnswers, PLIV_typed_jump_answers, PLIV_install_typed_jump_answers>;

// An open viewer: one of PLIVg_SVv open, with a window, not iconified, that
// shows ado.  Calls visit with each (in viewer order) and returns how
// many were visited.
int PLIV_ForEachOpenViewerShowing(void *ado, void (*visit)(void *sv, void *data), void *data);

// Moves the crosshair of every open viewer that shows ado to xyz
// (jump_xyz with the three numbers written compactly); a viewer whose
// crosshair is already there is left alone.  The number of viewers moved.
int PLIV_XhairJumpXYZ(void *ado, const float xyz[3]);
// Every open viewer that shows ado and has it in focus selects the datum
// that text names (jump_index, which reads the text by the object's
// kind).  The number of viewers asked.
int PLIV_XhairJumpText(void *ado, const char *text);
// The same for a datum index.
int PLIV_XhairJumpIndex(void *ado, int datum);
// The same for a triangle of a surface or a node of a graph link that
// text names (jump_face).
int PLIV_XhairJumpFace(void *ado, const char *text);
