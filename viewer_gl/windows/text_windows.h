// The viewer's text windows (help pages, message log, where-am-I): the
// widget kit's text window, opened next to the first open viewer, titled,
// and released from its slot when the user closes it.  The help pages come
// from the help-text library, which this system does not have: they say so.
#pragma once

// Installs the text-window routines in the viewer's upcall table.
void PLIV_install_text_windows(void);

// The help pages' text when the help-text library is missing.
extern const char *const PLIV_HELP_NOT_AVAILABLE;
