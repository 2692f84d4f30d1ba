/*
 * Opens a link to the volume viewer, sends datasets over it and closes it, one action per call. A
 * process-wide counter enforces the order: action 0 first, then action 1 as often as needed, then
 * action 2. The link settings carry the outcome between calls: OrnuSend says whether sending is
 * on, OrnuGoneBad whether the link failed. Datasets are turned into markup groups or elements,
 * written under a shared deadline and freed here, while the dataset itself is left to the caller.
 */
#include "surface/link/volume_viewer_send.h"

#include <cstdio>
#include <string>

#include "dataset/formats/zarl_datasets.h"
#include "markup/ni_element.h"
#include "surface/datasets/surface_markup.h"
#include "surface/link/link_writes.h"
#include "surface/log/report.h"

namespace {

// Zero means no link was opened, 1 that it was opened, and 2 or more that a dataset went out as
// well. There is one count for the process, whichever settings are passed.
int ornu_call_count = 0;

const char *dataset_prefix(const THD_3DIM_DATASET *dset) {
  if (!dset->dblk || !dset->dblk->diskptr) return "";
  return dset->dblk->diskptr->prefix;
}

// Marks the link as failed, turns sending off and hangs up. OrnuStream keeps its index.
void end_ornu_communication(PLIV_COMM_STRUCT *cs) {
  cs->OrnuGoneBad = 1;
  cs->OrnuSend = 0;
  PLIV_zarl_hangup_link(PLIV_link_fields(), cs->OrnuStream);
}

}  // namespace

bool PLIV_SendDset_Ornu(NI_stream s, const PLIV_ORNU_DSET *r, int w) {
  static const char FuncName[] = {"PLIV_SendDset_Ornu"};
  if (!r || !r->dset) {
    PLIV_SL_Warn("NULL dset, nothing to do");
    return true;
  }
  THD_3DIM_DATASET *dset = r->dset;
  if (w == 1) {
    NI_group *ngr = THD_dataset_to_zarl(dset);
    if (!ngr) {
      PLIV_SL_Err("Failed to turn the dataset into a group.");
      return false;
    }
    NI_set_attribute(ngr, "ORNU_prefix", dataset_prefix(dset));
    // A negative at_sb means no particular sub-brick, and ORNU_index is then not set. With more
    // than one sub-brick there is a warning, but the dataset is still sent.
    if (r->at_sb >= 0) {
      if (!dset->dblk || DSET_NVALS(dset) != 1)
        std::fprintf(stderr,
                     "oo     Warning %s (%s:%d):\nNot sure what happens when usingat_sb with more than one "
                     "sub-brick\n",
                     FuncName, __FILE__, __LINE__);
      NI_element *vd = PLIV_FindNgrNamedElement(ngr, "VOLUME_DATA");
      if (vd) NI_set_attribute(vd, "ORNU_index", std::to_string(r->at_sb).c_str());
    }
    const PLIV_LinkWriteDeadline deadline;
    const bool wr = PLIV_link_write(s, ngr, NI_BINARY_MODE, FuncName);
    // The group is freed before the result is looked at, so both outcomes release it.
    NI_free_element(ngr);
    // A write the link refused is reported instead of passing as sent.
    if (!wr) {
      PLIV_SL_Err("Failed to write the dataset.");
      return false;
    }
    return true;
  }
  PLIV_SL_Warn("Sending one sub-brick at a time NOT TESTED IN PLIV YET");
  NI_group *hdr = THD_zarlize_dsetatr(dset);
  if (!hdr) {
    PLIV_SL_Err("Failed to turn the dataset header into a group.");
    return false;
  }
  NI_set_attribute(hdr, "ORNU_prefix", dataset_prefix(dset));
  // Each write is checked: a write the link refused would otherwise pass as
  // sent.  All of them go within one write wait.
  const PLIV_LinkWriteDeadline deadline;
  // Once a step fails, ok stops every later write. This matters because a write that its peer
  // stalled closes the link and frees s, which must not be used again.
  bool ok = PLIV_link_write_procins(s, "keep_reading", FuncName);
  ok = ok && PLIV_link_write(s, hdr, NI_BINARY_MODE, FuncName);
  NI_free_element(hdr);
  // Without a data block there are no sub-bricks to send, and the header goes out alone between
  // the two instructions.
  const int nv = dset->dblk ? DSET_NVALS(dset) : 0;
  for (int i = 0; ok && i < nv; ++i) {
    // Each sub-brick is converted, written and freed before the next, so one converted copy exists
    // at a time.
    NI_element *nel = THD_subbrick_to_zarl(dset, i, 1);
    ok = nel && PLIV_link_write(s, nel, NI_BINARY_MODE, FuncName);
    if (nel) NI_free_element(nel);
  }
  ok = ok && PLIV_link_write_procins(s, "pause_reading", FuncName);
  if (!ok) PLIV_SL_Err("Failed to write the dataset one sub-brick at a time.");
  return ok;
}

bool PLIV_SendToOrnu(PLIV_COMM_STRUCT *cs, const PLIV_ORNU_DSET *r, int action) {
  static const char FuncName[] = {"PLIV_SendToOrnu"};
  if (!cs) {
    PLIV_SL_Err("NULL link settings");
    return false;
  }
  switch (action) {
    case 0:
      cs->OrnuSend = 1;
      // A negative stream is refused before the host name is assigned. Each failure below takes
      // OrnuSend back to 0 and leaves the count as it was.
      if (cs->OrnuStream < 0 || !PLIV_Assign_HostName(PLIV_link_fields(), cs->OrnuHost, cs->OrnuStream)) {
        // Reported (with its line ended) and refused; the calling program decides whether to end.
        std::fprintf(stderr, "Error %s: Failed in PLIV_Assign_HostName\n", FuncName);
        cs->OrnuSend = 0;
        return false;
      }
      if (!PLIV_zarl_call(PLIV_link_fields(), cs->OrnuStream, 0)) {
        PLIV_SL_Err("Failed in PLIV_zarl_call");
        cs->OrnuSend = 0;
        return false;
      }
      ++ornu_call_count;
      return true;
    case 1: {
      if (ornu_call_count == 0) {
        PLIV_SL_Err("You must call PLIV_SendToOrnu with action 0 before action 1.\nNo Communication cleanup done.");
        cs->OrnuSend = 0;
        return false;
      }
      const int k = cs->OrnuStream;
      // The index is checked against the table's size before use; outside it the stream is null.
      NI_stream ns = (k >= 0 && k < PLIV_N_LINKS) ? PLIV_link_fields()->OpenStream[k] : nullptr;
      if (NI_stream_goodcheck(ns, 1) < 0) {
        cs->OrnuGoneBad = 1;
        PLIV_SL_Warn("Communication stream with ornu gone bad.\nShutting down communication.");
        cs->OrnuSend = 0;
        // The call gives true although nothing was sent, and the count does not advance. Callers
        // can tell from OrnuGoneBad and OrnuSend.
        return true;
      }
      // A dataset the link did not take ends sending on it.
      if (!PLIV_SendDset_Ornu(ns, r, 1)) {
        PLIV_SL_Err("Failed to send the dataset.\nCommunication off.");
        end_ornu_communication(cs);
        return false;
      }
      ++ornu_call_count;
      return true;
    }
    case 2:
      // Opening gives 1 and the first dataset 2, so a count of 1 or less means that no dataset has
      // gone out.
      if (ornu_call_count <= 1) {
        PLIV_SL_Err(
            "You must call PLIV_SendToOrnu with action 0 and 1 before action 2.\nNo Communication cleanup done.");
        cs->OrnuSend = 0;
        return false;
      }
      // Reset ahead of both successful endings below, so the next round has to begin with action 0
      // again.
      ornu_call_count = 0;
      // Sending was turned off on a sound link: the stream and the settings stay as they are.
      if (!cs->OrnuSend && !cs->OrnuGoneBad) return true;
      // Closed also when gone bad: left open, the next action 0 would answer "Connected" and true on a dead stream.
      PLIV_zarl_hangup_link(PLIV_link_fields(), cs->OrnuStream);
      cs->OrnuGoneBad = 0;
      cs->OrnuSend = 0;
      // With -1 in place, action 0 is refused until the caller sets a stream index again.
      cs->OrnuStream = -1;
      return true;
    default: PLIV_SL_Err("Flow error.\nThis should not be"); return false;
  }
}

int PLIV_SendToOrnu_CallCount(void) { return ornu_call_count; }
