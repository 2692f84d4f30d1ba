// Passing whole volume datasets to the volume viewer over its link
// (OrnuStream of the link settings): action 0 opens the link, action 1
// sends the dataset (as one dataset group in binary mode, "ORNU_prefix" set
// and, for a chosen sub-brick, "ORNU_index" on its "VOLUME_DATA" part),
// action 2 closes the link.  No tracking, thinning or rate limit apply.
// The link is the one of the shared link table (PLIV_link_fields()) named
// by cs->OrnuStream.
//
//   PLIV_ORNU_DSET r = {dset, -1};
//   if (PLIV_SendToOrnu(cs, nullptr, 0)) { PLIV_SendToOrnu(cs, &r, 1); PLIV_SendToOrnu(cs, nullptr, 2); }
#pragma once

#include "dataset/records.h"
#include "markup/ni_stream.h"
#include "surface/link/link_streams.h"

// A dataset to pass on and the one sub-brick meant (negative: none).  The
// dataset stays the caller's.
typedef struct {
  THD_3DIM_DATASET *dset;
  int at_sb;
} PLIV_ORNU_DSET;

// One action on the volume viewer's link.  False after a logged error
// (calls out of order, a link that cannot be opened, a failed write: then
// OrnuGoneBad is set, OrnuSend cleared and the link closed).  A link found
// gone bad before a send gives a warning, turns sending off and returns
// true.  Action 2 closes the link's stream in every case.
bool PLIV_SendToOrnu(PLIV_COMM_STRUCT *cs, const PLIV_ORNU_DSET *r, int action);

// Writes r's dataset on s: whole (w = 1) as one dataset group, or one
// sub-brick at a time between the processing instructions "keep_reading"
// and "pause_reading".  A null reference or dataset warns "NULL dset,
// nothing to do" and gives true.  False after a message when the group
// cannot be made or a write fails.  The writes end within one write wait
// together; one its peer stalled closes the link of s, freeing s
// (surface/link/link_writes.h).
bool PLIV_SendDset_Ornu(NI_stream s, const PLIV_ORNU_DSET *r, int w);

// Number of successful actions of PLIV_SendToOrnu since the last stop.
int PLIV_SendToOrnu_CallCount(void);
