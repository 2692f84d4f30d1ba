// The smoothers' link to a running viewer: the progressing values go out
// while a smoother runs, as node values (PLIV_NODE_RGBAb, colours on the
// viewer's surface) or node coordinates (PLIV_NODE_XYZ), through the sender
// of surface/link/link_send.h.
//
//   PLIV_smooth_send(SO, cs, values, PLIV_NODE_RGBAb, false, FuncName);  // every pass
//   PLIV_smooth_send(SO, cs, values, PLIV_NODE_RGBAb, true, FuncName);   // the last one
#pragma once

#include "surface/link/link_streams.h"
#include "surface/objects/surface_object.h"

// True when the link settings (or null) ask for sending.
bool PLIV_smooth_talks(const PLIV_COMM_STRUCT *cs);

// Sends the float values of SO (N_Node, or 3 per node for coordinates) of
// the given kind when cs talks; with force the link's
// send-every-k-th count is 1 for this send only, so the state reaches the
// viewer, and is restored after.  A failed send gives the warning "Failed in
// PLIV_SendToPliv\nCommunication halted." (logged) under the caller's name
// (the sender turns sending off); nothing else happens.
void PLIV_smooth_send(PLIV_SurfaceObject *SO, PLIV_COMM_STRUCT *cs, const float *values, int kind, bool force,
                      const char *FuncName);
