// The message log of the surface library: the newest 100 reports of every
// surface and viewer routine, held in a list of PLIV_MessageData records
// (oldest at the head).  The log the programs use is the one the viewer's
// common-fields record makes; it is handed to this layer with
// PLIV_set_message_log, and reporting code reaches it through
// PLIV_message_log.
#pragma once

#include "surface/log/lists.h"

// Message kinds and what recording a message does beyond storing it.
enum PLIV_MessageKind { MLK_Notice = 1, MLK_Warning = 2, MLK_Error = 3, MLK_Critical = 4, MLK_Text = 5 };
enum PLIV_MessageAction { MLA_Log = 1, MLA_PopUp = 2 };

// One log entry, owned by the log.
typedef struct {
  int kind;
  int action;
  char *text;    // private copy of the message
  char *source;  // private copy of the reporting routine's name
} PLIV_MessageData;

#define PLIV_MAX_LOGGED_MESSAGES 100

// A new empty log, or null.
DList *PLIV_CreateMessageList(void);
// Records one message (text and source are copied; both non-null): stores
// it, trims the log to the newest 100, pops it up when asked and allowed,
// and, for MLA_Log and MLA_PopUp, runs the viewer command engine
// (PLIV_run_engine) on a one-command "UpdateLog" list.  True, or false on
// failure (also when the engine fails, the entry being stored).  A null log
// warns and returns true.
bool PLIV_RegisterMessage(DList *list, const char *text, const char *source, int kind, int action);
// Unlinks one entry and frees it; true, or false on failure.
bool PLIV_ReleaseMessageListElement(DList *list, DListElmt *element);
// Frees an entry's texts and the entry (the log's element destructor).
void PLIV_FreeMessageListData(void *entry);
// The whole log as one new text (the caller frees it), oldest entry first:
// each entry's block (PLIV_FormatMessage), followed by a line of 21 dashes
// unless the entry is MLK_Text.  Null for an empty or null log.
char *PLIV_BuildMessageLog(DList *list);

// The log that reports go to: the one installed by the common-fields record
// of the viewer layer, or null when no such record exists (reports are then
// printed but not stored).
DList *PLIV_message_log(void);
void PLIV_set_message_log(DList *list);
