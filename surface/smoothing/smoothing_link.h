// The smoothers' link to a running viewer: the progressing values of one
// column go out as node values (colours on the viewer's surface) while a
// smoother runs, through the sender of surface/link/link_send.h.
//
//   PLIV_smooth_send(SO, cs, values, false, FuncName);   // every pass
//   PLIV_smooth_send(SO, cs, values, true, FuncName);    // the last one
#pragma once

#include "surface/link/link_streams.h"
#include "surface/objects/surface_object.h"

// True when the link settings (or null) ask for sending.
bool PLIV_smooth_talks(const PLIV_COMM_STRUCT *cs);

// Sends N_Node float values of SO when cs talks; with force the link's
// send-every-k-th count is 1 for this send only, so the state reaches the
// viewer, and is restored after.  A failed send gives the warning "Failed in
// PLIV_SendToPliv\nCommunication halted." (logged) under the caller's name
// (the sender turns sending off); nothing else happens.
void PLIV_smooth_send(PLIV_SurfaceObject *SO, PLIV_COMM_STRUCT *cs, const float *values, bool force,
                      const char *FuncName);
