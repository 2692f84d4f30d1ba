/*
 * Holds one process-wide record per link and takes it from a host name to an open, writable stream
 * and back to closed. Apart from the port-name lookup, the public routines reach their record
 * through PLIV_OutgoingLink, which checks the index and sets the default waits on first use.
 * PLIV_OutgoingLink_AssignHost has to run before PLIV_OutgoingLink_Call, which opens the stream
 * name it builds. A non-null OpenStream is what marks a link as open.
 */
#include "surface/outgoing_links.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "net/port_registry.h"
#include "runtime/ni_memory.h"
#include "surface/report.h"

namespace {

const char *const port_names[PLIV_N_LINKS] = {
    "ORNU_PLIV_ZARL",     "ORNU_DEFAULT_LISTEN_ZARL", "MATLAB_PLIV_ZARL",   "PLIV_DEFAULT_LISTEN_ZARL",
    "PLIV_GEOMCOMP_ZARL", "PLIV_BRAINWRAP_ZARL",      "PLIV_PELVANE_ZARL",  "PLIV_Gavelon_ZARL",
    "PLIV_RUREV_PLIV_ZARL", "PLIV_VIMBO_TRACT_ZARL"};

PLIV_OUTGOING_LINK links[PLIV_N_LINKS];
bool links_ready = false;

void init_links() {
  if (links_ready) return;
  for (PLIV_OUTGOING_LINK &l : links) {
    l = PLIV_OUTGOING_LINK{};
    l.ConnectWait = PLIV_LINK_WAIT_MS;
    l.CloseWait = PLIV_LINK_WAIT_MS;
  }
  links_ready = true;
}

bool host_is_safe(const char *h) {
  if (!h[0]) return false;
  for (const char *p = h; *p; ++p) {
    const char c = *p;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_' || c == ':';
    if (!ok) return false;
  }
  return true;
}

// Forgets the stream without closing it, so an open one must be closed first. Host, port, stream
// name and waits stay, which lets the link be called again without a new assignment.
void clear_state(PLIV_OUTGOING_LINK *l) {
  l->OpenStream = nullptr;
  l->StreamFlags = 0;
  l->Connected = 0;
  l->TrackingId = 0;
}

}  // namespace

PLIV_OUTGOING_LINK *PLIV_OutgoingLink(int k) {
  if (k < 0 || k >= PLIV_N_LINKS) return nullptr;
  init_links();
  return &links[k];
}

const char *PLIV_OutgoingLink_PortName(int k) { return (k < 0 || k >= PLIV_N_LINKS) ? nullptr : port_names[k]; }

bool PLIV_OutgoingLink_AssignHost(int k, const char *host) {
  static const char FuncName[] = {"PLIV_OutgoingLink_AssignHost"};
  PLIV_OUTGOING_LINK *l = PLIV_OutgoingLink(k);
  if (!l) {
    PLIV_SL_Err("Bad value for stream index (%d).", k);
    return false;
  }
  if (host) {
    // With at most 480 characters the stream name needs 4 + 480 + 1 + 5 = 490 characters, so
    // neither copy into a 501-byte field is cut short.
    if (std::strlen(host) > PLIV_MAX_HOST_NAME) {
      std::fprintf(stderr, "Error %s: too long a host name (> %d chars).\n", FuncName, PLIV_MAX_HOST_NAME);
      return false;
    }
    if (!host_is_safe(host)) {
      PLIV_SL_Err("Host name '%s' holds characters other than letters, digits, '.', '-', '_' and ':'.", host);
      return false;
    }
  }
  if (l->Port == 0) l->Port = port_number_by_name(port_names[k]);
  if (l->Port <= 0 || l->Port > 65535) {
    PLIV_SL_Err("No port for link %d (%s).", k, port_names[k]);
    // Back to zero, so that the next assignment asks the registry again; HostName and ZarlStream
    // keep their earlier values.
    l->Port = 0;
    return false;
  }
  std::snprintf(l->HostName, sizeof l->HostName, "%s", host ? host : "127.0.0.1");
  const std::string name = "tcp:" + std::string(l->HostName) + ":" + std::to_string(l->Port);
  std::snprintf(l->ZarlStream, sizeof l->ZarlStream, "%s", name.c_str());
  return true;
}

bool PLIV_OutgoingLink_Call(int k) {
  static const char FuncName[] = {"PLIV_OutgoingLink_Call"};
  PLIV_OUTGOING_LINK *l = PLIV_OutgoingLink(k);
  if (!l) {
    PLIV_SL_Err("Bad value for stream index.");
    return false;
  }
  // An open stream is reused as it is, so a newly assigned host takes effect only after the link
  // has been closed.
  if (l->OpenStream) {
    l->StreamFlags = 2;
    l->Connected = 1;
    return true;
  }
  if (!l->ZarlStream[0]) {
    PLIV_SL_Err("Link %d has no host; assign one first.", k);
    return false;
  }
  const int w = l->ConnectWait > 0 ? l->ConnectWait : PLIV_LINK_WAIT_MS;
  std::fprintf(stderr, "++ %s: Contacting on %s (%d), maximum wait %.3f sec\n", FuncName, l->ZarlStream, k,
               w / 1000.0);
  l->OpenStream = NI_stream_open(l->ZarlStream, "w");
  if (!l->OpenStream) {
    clear_state(l);
    PLIV_SL_Err("NI_stream_open failed (1) for %s.", l->ZarlStream);
    return false;
  }
  // The wait is cut into slices so that a failure ends it early: 2000 ms gives five checks of 400
  // ms. A result of 0 leads to another check, a negative one stops the loop.
  const int step = w < 400 ? w : 400;
  for (int elapsed = 0; elapsed < w; elapsed += step) {
    const int r = NI_stream_writecheck(l->OpenStream, step);
    if (r == 1) {
      l->StreamFlags = 2;
      l->Connected = 1;
      return true;
    }
    if (r < 0) break;
  }
  NI_stream_close(l->OpenStream);
  clear_state(l);
  PLIV_SL_Err("WriteCheck timed out (> %d ms) or failed on %s.", w, l->ZarlStream);
  return false;
}

bool PLIV_OutgoingLink_WaitTillBad(int k, int step, int max_ms, bool verbose) {
  static const char FuncName[] = {"PLIV_OutgoingLink_WaitTillBad"};
  PLIV_OUTGOING_LINK *l = PLIV_OutgoingLink(k);
  if (!l || !l->OpenStream) return true;
  if (step < 1) step = 1;
  if (verbose) std::fprintf(stderr, "\nWaiting for PLIV to close stream .");
  for (int elapsed = 0; elapsed < max_ms; elapsed += step) {
    // Bytes the far end sent before it closed (its close notice) would make
    // the stream look alive: they are read and dropped.
    char scratch[4096];
    // At most 64 reads of 4096 bytes per round, 262144 bytes, so a far end that keeps sending
    // cannot hold up the check below.
    for (int n = 0; n < 64 && NI_stream_readcheck(l->OpenStream, 0) > 0; ++n)
      if (NI_stream_read(l->OpenStream, scratch, sizeof scratch) <= 0) break;
    if (NI_stream_goodcheck(l->OpenStream, 1) <= 0) {
      if (verbose) std::fprintf(stderr, "Done.\n");
      return true;
    }
    NI_sleep(step);
    if (verbose) std::fprintf(stderr, ".");
  }
  // The stream is still open after a timeout; closing it is left to PLIV_OutgoingLink_Close.
  if (verbose)
    PLIV_SL_Warn("\nFailed to detect closed stream after %d ms.\nClosing shop anyway...", max_ms);
  return false;
}

void PLIV_OutgoingLink_Close(int k) {
  PLIV_OUTGOING_LINK *l = PLIV_OutgoingLink(k);
  if (!l) return;
  if (l->OpenStream) NI_stream_close(l->OpenStream);
  clear_state(l);
}
