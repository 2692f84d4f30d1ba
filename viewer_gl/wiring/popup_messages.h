// Pop-up windows of logged messages: a message dialog over the first
// viewer window for each entry logged with a pop-up.
#pragma once

#include "surface/log/message_log.h"

// Shows entry in a message dialog over the first viewer that has a window
// on screen: information for a notice, warning, error for errors and
// critical messages, a plain message for text.  The dialog's OK button
// closes and releases it.  Nothing without such a viewer or for an entry
// logged without pop-up.
void PLIV_PopUpMessage(PLIV_MessageData *entry);

// Installs PLIV_PopUpMessage as the message log's pop-up.
void PLIV_install_popup_messages(void);
