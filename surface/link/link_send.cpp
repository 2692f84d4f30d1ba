/*
 * Carries one sending session from opening a link, through numbered and paced data, to its stop.
 * PLIV_SendToPliv picks open_link, send_one or close_link by action; send_one has build_object
 * make or pass on the element, then writes it to the link, or hands it to the local_zarl upcall
 * when there are no link settings. The call counter and the pacing clock are shared by the whole
 * program, not kept per link, while Send, GoneBad and TrackId live in the caller's settings.
 */
#include "surface/link/link_send.h"

#include <sys/time.h>

#include <cstdio>
#include <string>

#include "markup/ni_element.h"
#include "runtime/ni_memory.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/formats/surface_geometry_elements.h"
#include "surface/formats/surface_markup_group.h"
#include "surface/link/link_incoming.h"
#include "surface/link/link_upcalls.h"
#include "surface/link/link_writes.h"
#include "surface/link/node_colour_elements.h"
#include "surface/log/report.h"
#include "surface/log/time_strings.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent.h"

bool PLIV_process_ZARL_locally(void *nini) { return PLIV_process_ZARL_data(nini, nullptr); }

namespace {

// Zero means no session. Opening adds 1 and each piece handed over adds 1, so an open and two
// sends give 3; updates dropped by thinning are not counted.
int call_count = 0;
// Seconds between paced writes; 0 marks that no paced send has happened since the last stop.
float elapsed = 0.0f;
struct timeval send_clock;

const char *element_name(const void *nini) {
  const char *n = NI_element_name(nini);
  return n ? n : "(unnamed)";
}

// Turns sending off after a failed write and closes the link.
void end_communication(PLIV_COMM_STRUCT *cs) {
  // GoneBad goes with Send so that close_link still resets the settings: with Send alone cleared
  // it returns early and leaves them as they are.
  cs->GoneBad = 1;
  cs->Send = 0;
  PLIV_NodeVal2irgba_nel(nullptr, nullptr, nullptr, PLIV_IRGBA_RELEASE);
  PLIV_zarl_hangup_link(PLIV_link_fields(), cs->ViewerStream);
}

// The open stream of link k, or null (also for a bad link number).
NI_stream link_stream(int k) { return (k >= 0 && k < PLIV_N_LINKS) ? PLIV_link_fields()->OpenStream[k] : nullptr; }

// The link number indexes the table unchecked, so it must be validated before the call. The caller
// frees the result, null when the element could not be made.
NI_element *tracking_element(const char *name, int k) {
  NI_element *nel = NI_new_data_element(name, 0);
  if (nel) NI_set_attribute(nel, "ni_stream_name", PLIV_link_fields()->ZarlStream[k]);
  return nel;
}

bool open_link(PLIV_COMM_STRUCT *cs) {
  static const char FuncName[] = {"PLIV_SendToPliv"};
  cs->Send = 1;
  PLIV_LinkFields *lf = PLIV_link_fields();
  // A negative number must stop here: PLIV_Assign_HostName takes -1 as all links and would rename
  // the whole table.
  if (cs->ViewerStream < 0 || !PLIV_Assign_HostName(lf, cs->ViewerHost, cs->ViewerStream)) {
    // Reported and refused; the calling program decides whether to end.
    PLIV_SL_Err("Failed in PLIV_Assign_HostName");
    cs->Send = 0;
    return false;
  }
  if (!PLIV_zarl_call(lf, cs->ViewerStream, 0)) {
    PLIV_SL_Err("Failed in PLIV_zarl_call");
    cs->Send = 0;
    return false;
  }
  NI_element *nel = tracking_element("StartTracking", cs->ViewerStream);
  // send_one raises TrackId before using it, so the first data element carries 2, one above this
  // one, which is the step the listener checks for.
  cs->TrackId = 1;
  NI_set_attribute(nel, "Tracking_ID", "1");
  const PLIV_LinkWriteDeadline deadline;
  const bool w = PLIV_link_write(lf->OpenStream[cs->ViewerStream], nel, cs->ZarlMode, FuncName);
  NI_free_element(nel);
  // A stream that took nothing is noticed by the next send's check.
  if (!w) PLIV_SL_Err("Failed to start tracking.\nContinuing...");
  // Counted even when the tracking element was not written, so that send_one accepts the next
  // call.
  ++call_count;
  return true;
}

// What kind k sends, made here (*made true) or given by the caller; null
// after a logged error.
void *build_object(PLIV_SurfaceObject *SO, PLIV_COMM_STRUCT *cs, void *data, int kind, bool *made) {
  static const char FuncName[] = {"PLIV_SendToPliv"};
  *made = true;
  // These kinds are the caller's own elements: *made stays false so that send_one does not free
  // them.
  if (kind >= PLIV_SURFACE_OBJECT) {
    *made = false;
    if (!data) PLIV_SL_Err("Flow error.");
    return data;
  }
  // Kinds 8 and 15 read the surface's idcode_str: a null surface would be dereferenced.
  if (!SO && (kind == PLIV_NODE_RGBAb || kind == PLIV_PREP_NEW_SURFACE)) {
    PLIV_SL_Err("Null surface for %s.", PLIV_Dset_Type_Name(kind));
    return nullptr;
  }
  NI_element *nel = nullptr;
  switch (kind) {
    case PLIV_NODE_RGBAb:
      nel = PLIV_NodeVal2irgba_nel(SO, static_cast<const float *>(data), SO->idcode_str ? SO->idcode_str : "",
                                   PLIV_IRGBA_KEEP);
      if (!nel) PLIV_SL_Err("Failed in PLIV_NodeVal2irgba_nel.\nCommunication off.");
      break;
    case PLIV_NODE_XYZ:
    case PLIV_NEW_NODE_XYZ:
      nel = PLIV_NodeXYZ2NodeXYZ_nel(SO, static_cast<const float *>(data), 0, kind);
      if (!nel)
        PLIV_SL_Err("Failed in PLIV_NodeXYZ2NodeXYZ_nel.\nCommunication off.");
      else if (cs && cs->FeedOrnu)
        NI_set_attribute(nel, "Send2Ornu", "DoItBaby");
      break;
    case PLIV_NEW_MESH_IJK:
    case PLIV_MESH_IJK:
      nel = PLIV_Mesh_IJK2Mesh_IJK_nel(SO, static_cast<const int *>(data), 0, kind);
      if (!nel) PLIV_SL_Err("Failed in PLIV_Mesh_IJK2Mesh_IJK_nel.\nCommunication off.");
      break;
    default:  // PLIV_PREP_NEW_SURFACE
      nel = NI_new_data_element("PrepNewSurface", 0);
      // The receiving side reads "~" as a missing identifier.
      NI_set_attribute(nel, "surface_idcode", SO->idcode_str ? SO->idcode_str : "~");
      if (SO->VolPar) {
        // Joined as dirname/filecode: "anat" and "run1" give "anat/run1", and a null dirname gives
        // "/run1".
        const std::string fc = std::string(SO->VolPar->dirname ? SO->VolPar->dirname : "") + "/" +
                               (SO->VolPar->filecode ? SO->VolPar->filecode : "");
        NI_set_attribute(nel, "VolParFilecode", fc.c_str());
        if (cs && cs->FeedOrnu) NI_set_attribute(nel, "Send2Ornu", "DoItBaby");
      }
      break;
  }
  return nel;
}

// The default branch of build_object relies on this list: a kind below PLIV_SURFACE_OBJECT added
// here without its own case there would go out as "PrepNewSurface", past the null-surface check.
bool supported(int kind) {
  switch (kind) {
    case PLIV_NODE_RGBAb:
    case PLIV_NODE_XYZ:
    case PLIV_NEW_NODE_XYZ:
    case PLIV_NEW_MESH_IJK:
    case PLIV_MESH_IJK:
    case PLIV_PREP_NEW_SURFACE:
    case PLIV_SURFACE_OBJECT:
    case PLIV_ENGINE_INSTRUCTION:
    case PLIV_SEGMENT_OBJECT: return true;
    default: return false;
  }
}

bool send_one(PLIV_SurfaceObject *SO, PLIV_COMM_STRUCT *cs, void *data, int kind) {
  static const char FuncName[] = {"PLIV_SendToPliv"};
  if (cs) {
    if (call_count == 0) {
      PLIV_SL_Err("You must call PLIV_SendToPliv with action 0 before action 1.\nNo Communication cleanup done.");
      cs->Send = 0;
      return false;
    }
    // The count is taken before it is raised, so the first update of a kind goes out: with Kth 3,
    // updates 0, 3 and 6 are sent and the others return true without using a tracking number. The
    // range test guards the ElemCount index.
    if (kind >= 0 && kind < PLIV_N_COMM_KINDS) {
      const int n = cs->ElemCount[kind]++;
      const int kth = cs->Kth > 0 ? cs->Kth : 1;
      if (n % kth != 0) return true;
    }
  }
  if (!supported(kind)) {
    PLIV_SL_Err("Data type not supported.");
    if (cs) {
      // With GoneBad set, action 2 hangs up the link without sending the stop elements.
      cs->GoneBad = 1;
      cs->Send = 0;
    }
    return false;
  }
  NI_stream ns = cs ? link_stream(cs->ViewerStream) : nullptr;
  if (cs && NI_stream_goodcheck(ns, 1) < 0) {
    // The caller learns of this through cs->Send, since the result is true. The stream itself is
    // left for action 2 to close.
    cs->GoneBad = 1;
    PLIV_SL_Warn("Communication stream gone bad.\nShutting down communication.");
    cs->Send = 0;
    PLIV_NodeVal2irgba_nel(nullptr, nullptr, nullptr, PLIV_IRGBA_RELEASE);
    return true;
  }
  bool made = false;
  void *obj = build_object(SO, cs, data, kind, &made);
  if (!obj) {
    if (cs) cs->Send = 0;
    return false;
  }
  if (cs) {
    // Numbered only once the element exists, so thinned or failed pieces leave no gap that the
    // listener would report as a lost element.
    ++cs->TrackId;
    NI_set_attribute(obj, "Tracking_ID", std::to_string(cs->TrackId).c_str());
    if (cs->ElemsPerSec > 0) {
      if (elapsed != 0.0f) {
        elapsed = PLIV_etime(&send_clock, 1);
      } else {
        // No earlier write to measure from: the large value makes the wait below negative, so the
        // first paced send goes at once.
        elapsed = 100000.0f;
        PLIV_etime(&send_clock, 0);
      }
      // With ElemsPerSec 4 the spacing is 0.25 s; if 0.125 s have passed since the last write,
      // this sleeps 125 ms.
      const double wait = 1.0 / cs->ElemsPerSec - elapsed;
      if (wait > 0) NI_sleep(static_cast<int>(wait * 1000.0));
    }
    // A write the link refused ends sending now instead of passing as sent.
    const PLIV_LinkWriteDeadline deadline;  // from here, not from before the pause
    if (!PLIV_link_write(ns, obj, cs->ZarlMode, FuncName)) {
      PLIV_SL_Err("Failed to write %s to %s.\nCommunication off.", element_name(obj),
                  PLIV_link_fields()->ZarlStream[cs->ViewerStream]);
      // Freed only after the message above, which reads the element's name.
      if (made) NI_free_element(obj);
      end_communication(cs);
      return false;
    }
    if (made) NI_free_element(obj);
    // Restarted after the write, so the spacing runs from the end of one write and a slow write
    // does not shorten the next pause.
    if (cs->ElemsPerSec > 0) PLIV_etime(&send_clock, 0);
  } else {
    // A local processing failure is only printed: the piece still counts as sent and the call
    // returns true.
    if (!PLIV_link_upcalls().local_zarl(obj))
      std::fprintf(stderr, "--     Error %s (%s:%d):\nFailed to process %s\n", FuncName, __FILE__, __LINE__,
                   element_name(obj));
    if (made) NI_free_element(obj);
  }
  ++call_count;
  return true;
}

bool close_link(PLIV_COMM_STRUCT *cs) {
  static const char FuncName[] = {"PLIV_SendToPliv"};
  // Opening alone leaves the counter at 1, so a stop is accepted only after at least one counted
  // send.
  if (call_count <= 1) {
    PLIV_SL_Err("You must call PLIV_SendToPliv with action 0 and 1 before action 2.\nNo Communication cleanup done.");
    if (cs) cs->Send = 0;
    return false;
  }
  call_count = 0;
  // Lets the first paced send of the next session go without a pause.
  elapsed = 0.0f;
  PLIV_NodeVal2irgba_nel(nullptr, nullptr, nullptr, PLIV_IRGBA_RELEASE);
  if (!cs) return true;
  // Sending was turned off on a sound link: the stream and the settings stay as they are.
  if (!cs->Send && !cs->GoneBad) return true;
  bool told = true;
  NI_stream ns = link_stream(cs->ViewerStream);
  if (ns && cs->Send && !cs->GoneBad) {
    // One deadline covers both stop elements, so a stalled viewer cannot use up a full write wait
    // for each.
    const PLIV_LinkWriteDeadline deadline;
    NI_element *nel = tracking_element("StopTracking", cs->ViewerStream);
    if (!PLIV_link_write(ns, nel, cs->ZarlMode, FuncName)) PLIV_SL_Err("Failed to stop tracking.\nContinuing...");
    NI_free_element(nel);
    // A write its peer stalled has closed the link: nothing more goes.
    ns = link_stream(cs->ViewerStream);
    nel = ns != nullptr ? tracking_element("CloseKillStream", cs->ViewerStream) : nullptr;
    if (ns != nullptr && nel == nullptr) {
      // Reported and returned as a failure, the link closed below; the calling program decides whether to end.
      PLIV_SL_Err("Failed to create nel");
      told = false;
    } else if (nel != nullptr) {
      (void)PLIV_link_write(ns, nel, cs->ZarlMode, FuncName);
      NI_free_element(nel);
      // Checks once a second up to the link's close wait, two rounds for the ordinary 2000 ms,
      // giving the viewer time to close its end first.
      PLIV_Wait_Till_Stream_Goes_Bad(cs, 1000, PLIV_link_fields()->CloseWait[cs->ViewerStream], 1);
    }
  }
  // Closed also when gone bad: left open, the next action 0 would answer "Connected" and true on a dead stream.
  PLIV_zarl_hangup_link(PLIV_link_fields(), cs->ViewerStream);
  // Reset only after the hangup, which needs ViewerStream. A caller must set ViewerStream again
  // before the next action 0, because open_link refuses -1.
  cs->GoneBad = 0;
  cs->Send = 0;
  cs->ElemsPerSec = -1;
  cs->TrackId = 0;
  cs->ViewerStream = -1;
  return told;
}

}  // namespace

bool PLIV_SendToPliv(PLIV_SurfaceObject *SO, PLIV_COMM_STRUCT *cs, void *data, int kind, int action) {
  static const char FuncName[] = {"PLIV_SendToPliv"};
  switch (action) {
    case 0:
      // Without link settings there is nothing to open; counting the call still lets a later
      // action 2 pass its order check.
      if (!cs) {
        ++call_count;
        return true;
      }
      return open_link(cs);
    case 1: return send_one(SO, cs, data, kind);
    case 2: return close_link(cs);
    default: PLIV_SL_Err("Flow error.\nThis should not be"); return false;
  }
}

bool PLIV_SendPlivNewSurface(PLIV_SurfaceObject *SO, PLIV_COMM_STRUCT *cs) {
  static const char FuncName[] = {"PLIV_SendPlivNewSurface"};
  std::fprintf(stderr, "****PLIV_SendPlivNewSurface***\n");
  if (!SO || !cs) {
    PLIV_SL_Err("NULL surface or NULL cs");
    return false;
  }
  if (!cs->Send || !cs->Talk) {
    PLIV_SL_Err("Nothing to do");
    return false;
  }
  NI_group *ngr = PLIV_SO2zarlSO(SO, "NodeList, FaceSetList, VolPar", 1);
  if (!ngr) {
    PLIV_SL_Err("Failed to create surface");
    cs->Send = 0;
    cs->Talk = 0;
    return false;
  }
  const bool sent = PLIV_SendToPliv(SO, cs, ngr, PLIV_SURFACE_OBJECT, 1);
  // The group was sent as a caller's element, so send_one left it to be freed here.
  NI_free_element(ngr);
  // The surface goes first, so that its identifier in "PrepNewSurface" names something already
  // sent; if the first send fails, the second is not tried.
  if (!sent || !PLIV_SendToPliv(SO, cs, nullptr, PLIV_PREP_NEW_SURFACE, 1)) {
    PLIV_SL_Err("Failed to initialize PLIV_SendToPliv");
    cs->Send = 0;
    cs->Talk = 0;
    return false;
  }
  return true;
}

int PLIV_SendToPliv_CallCount(void) { return call_count; }
