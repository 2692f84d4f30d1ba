// The engine's link commands: connecting to and disconnecting from the
// volume viewer (link 0), sending it the surfaces it can follow and the
// underlay they belong to, masks moved there, colour maps and the cross
// hair; the node selected for the group-correlation program (link 7);
// closing links and starting to listen.  A link counts as connected only
// once the connection is made; links follow the link library's host rules
// (loopback by default, trusted hosts only).
#pragma once

// Installs the handlers in the engine.
void PLIV_install_link_commands(void);
// The line colour of the k-th surface of a list sent to the volume viewer.
const char *PLIV_volume_viewer_line_colour(int k);
// Forgets the last underlay sent (tests and a new connection).
void PLIV_forget_sent_underlay(void);
