// The viewer's listener: one pass over the watched links per idle cycle,
// run as a work procedure (surface/link/work_procedures.h).  Each pass opens
// the listening links (3-9; links 0 and 2 only while open, link 1 never),
// notices new connections and links that went bad, and reads at most one
// element per link for PLIV_process_ZARL_data.  The instructions those
// reads carry out (a move request waits for its peer) take 100 ms in all,
// whatever the number of links: a pass ends after the read that used that
// time up, and the next pass begins with the link after it.
//
//   PLIV_Assign_HostName(PLIV_link_fields(), nullptr, -1);
//   PLIV_register_workproc(PLIV_zarl_workproc, viewer);
//
// A listening link binds the address of its host (the loopback address by
// default) and accepts a connection only from the markup library's trusted
// hosts; others are refused and the link keeps waiting.  A link that goes
// bad (its peer closed it too), or that delivers an element holding fewer
// rows than it declares (a peer that left mid-element, wrong counts), is
// reported and closed, and the next pass listens on its port again; such an
// element is never acted on.
#pragma once

// One pass for the viewer record sv (may be null).  False while there is
// something to watch; true, clearing Listening and WorkProcOn, when no link
// was looked at.
bool PLIV_zarl_workproc(void *sv);
