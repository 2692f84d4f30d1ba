// The text block of one message-log entry, as the log window and the
// message pop-ups show it.
#pragma once

#include "surface/log/message_log.h"

// A new text (the caller frees it): "Notice %s:\n%s\n", "Warning %s:\n%s\n",
// "Error %s:\n%s\n" or "Critical Error %s:\n%s\n" with the entry's source
// and text, a copy of the text alone for MLK_Text, "Bad message kind.\n"
// for any other kind.  Null with a message when memory runs out.  The
// entry's text and source must be set.
char *PLIV_FormatMessage(const PLIV_MessageData *entry);
