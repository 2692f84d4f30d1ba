// The viewer command engine: runs a command list (a DList of EngineData
// records, surface/log/command_lists.h) from its head, one command at a
// time, through a table of handlers indexed by command code.  Handlers may
// queue further commands on the list they are given; commands queued at the
// head run right after the current one.
//
//   DList *list = PLIV_CreateList();
//   EngineData *ED = PLIV_InitializeEngineListData(SE_Redisplay);
//   PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, sv, false, SEI_AtTail, nullptr);
//   if (!PLIV_Engine(&list)) ...report...;   // list is consumed either way
//
// A code without an installed handler is refused with a message naming the
// command and why (PLIV_EngineRefusalReason), and the list goes on; code 92 ("BadCode") reports that the command is not understood.  The window commands of the
// help and log texts are built in (viewer/engine/text_window_commands.h);
// the parts above install the handlers of their own commands, those of the
// colour bar and the clip planes at the viewer's start-up
// (PLIV_viewer_install_hooks).
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/log/engine_command_codes.h"
#include "surface/log/command_lists.h"
#include "viewer/surface_viewer.h"

// What a handler tells the loop.
enum PLIV_EngineStep {
  PLIV_ENGINE_NEXT = 0,  // release the command and go on (also after a reported failure)
  PLIV_ENGINE_STOP = 1   // stop the loop: the rest of the list is released and the engine returns false
};

// A command handler.  sv is the command's viewer (Srcp for the source codes
// 2 to 5, else null); name is the command's name for messages.  The
// element stays in the list while the handler runs.
typedef PLIV_EngineStep (*PLIV_EngineHandler)(DList *list, DListElmt *el, EngineData *ED,
                                              PLIV_SurfaceViewer *sv, const char *name);

// The handlers of the command codes, one slot per code.  Every code 1 to
// 91 holds a handler: by default the one that refuses the command with a
// message naming it ("Error PLIV_Engine: Command ->name<- (code) refused:
// reason.").  Slots 0 and 92 (BadCode) are not commands and always hold
// the refusal.
typedef struct {
  PLIV_EngineHandler by_code[SE_BadCode + 1];
} PLIV_EngineHandlers;
// The record in force (never a null slot; the built-in window commands of
// the help and log texts are in it from the first call), and its
// installer (a null slot takes the refusal back).  A module installs its
// commands by taking a copy of the record in force, setting its codes'
// slots and installing the copy; a code has one owner, and a second,
// different handler for it is reported (runtime/slot_owners.h).
const PLIV_EngineHandlers &PLIV_engine_handlers(void);
void PLIV_install_engine_handlers(const PLIV_EngineHandlers &handlers);
// The refusal: the handler of a code nothing installed one for.
PLIV_EngineHandler PLIV_DefaultEngineHandler(void);

// Handlers changed for one scope (the record in force when it began is
// installed again when it ends).
using PLIV_EngineHandlersScope =
    ORNU_UpcallScope<PLIV_EngineHandlers, PLIV_engine_handlers, PLIV_install_engine_handlers>;

// Why a command of that code without a handler is refused, for messages.
const char *PLIV_EngineRefusalReason(int code);

// Runs *list to its end and consumes it: on return the list is destroyed
// and *list is null, whatever the result.  False when list or *list is
// null ("Error PLIV_Engine: Nothing to do."), when an element has code 0
// ("PLIV_Engine Error: Bad next element code"; the remaining commands are
// not run), when a handler stops the loop, or when an element could not be
// released; true otherwise (also when a command without a handler was
// refused: "Error PLIV_Engine: Command ->%s<- (%d) refused: %s.\n").  An empty list gives true.
bool PLIV_Engine(DList **list);

// The write mode of markup elements sent to other programs: 1 binary
// (default), 0 text when PLIV_NI_TEXT_TALK_MODE is yes.  Fixed on the
// first engine call (or the first call of this routine).
int PLIV_Engine_TalkMode(void);

// The command's viewer by its source code: Srcp for 2 to 5, else null.
PLIV_SurfaceViewer *PLIV_Engine_CommandViewer(const EngineData *ED);

// The destination check of handlers: true when dest equals the record's
// command code; otherwise "Error PLIV_Engine: Data not destined correctly
// for %s (%d).\n" (name, code) on standard error and false.
bool PLIV_Engine_Destined(const EngineData *ED, int dest, const char *name);
