// Sending a program's progress to a running viewer over its link: action 0
// opens the link and starts tracking ("StartTracking", "Tracking_ID" 1),
// action 1 sends one piece of data (numbered "Tracking_ID" 2, 3, ...,
// thinned to every Kth update of a kind and to ElemsPerSec per second),
// action 2 stops tracking ("StopTracking", "CloseKillStream"), waits a
// bounded time for the viewer to close its end and closes the link.
//
//   if (PLIV_SendToPliv(SO, cs, nullptr, 0, 0))
//     for (...) if (cs->Send) PLIV_SendToPliv(SO, cs, SO->NodeList, PLIV_NODE_XYZ, 1);
//   PLIV_SendToPliv(SO, cs, nullptr, 0, 2);
//
// A failed write turns sending off (GoneBad set, Send clear) and the call
// fails; action 2 closes the link's stream in every case.  The writes of
// one action end within one write wait, and a write the viewer stalled
// closes the link at once (surface/link/link_writes.h).  Without link
// settings the elements go to PLIV_link_upcalls().local_zarl in the same program.
// The link is the one of the shared link table (PLIV_link_fields()) named
// by cs->ViewerStream, opened with PLIV_Assign_HostName and PLIV_zarl_call.
#pragma once

#include "surface/link/link_streams.h"

struct PLIV_SurfaceObject;

// The element processor of this program for sends without link settings:
// the incoming element processor (PLIV_process_ZARL_data) with no viewer
// named; nini stays the caller's.  The table member local_zarl
// (surface/link/link_upcalls.h) starts with this routine.
bool PLIV_process_ZARL_locally(void *nini);

// One action of the sender (see above).  data by kind: 8 node values
// (N_Node floats), 10 and 11 node coordinates (3 per node), 13 and 14
// triangles (3 ints each), 15 nothing ("PrepNewSurface"), 18 to 20 a
// markup group or element sent as it is (only its "Tracking_ID" changes;
// it stays the caller's).  False after a logged error: calls out of order,
// an unsupported kind, a missing surface or data, a failed element, a link
// that cannot be opened or a failed write.  A link found gone bad before a
// send gives a warning, turns sending off and returns true.
bool PLIV_SendToPliv(PLIV_SurfaceObject *SO, PLIV_COMM_STRUCT *cs, void *data, int kind, int action);

// Sends the whole surface (group "SurfaceObject" with its nodes, triangles
// and volume parent), then "PrepNewSurface", on a link opened by action 0.
// False after a logged error (null argument, "Nothing to do" when Send and
// Talk are not both set, a failed group or send: Send and Talk cleared).
bool PLIV_SendPlivNewSurface(PLIV_SurfaceObject *SO, PLIV_COMM_STRUCT *cs);

// Number of successful actions since the last stop (0 when idle).
int PLIV_SendToPliv_CallCount(void);
