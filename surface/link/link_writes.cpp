#include "surface/link/link_writes.h"

#include "markup/ni_write.h"
#include "surface/link/link_streams.h"
#include "surface/link/link_upcalls.h"
#include "surface/log/printed_reports.h"

// A send to a peer does not block for as long as the peer takes: the
// writes of one user action end together within one write wait, however
// many elements it sends, to whichever links, and however slowly the peers
// read (a peer that keeps reading slowly holds the program no longer than
// one that does not read), and a link whose peer did not take them is
// closed.

namespace {

bool g_standing = false;
int g_deadline = 0;

// The link whose open stream is ns, or -1.
int link_of(NI_stream ns) {
  const PLIV_LinkFields *lf = PLIV_link_fields();
  for (int k = 0; k < PLIV_N_LINKS; ++k)
    if (lf->OpenStream[k] == ns) return k;
  return -1;
}

// The end of a write to ns that gave `written`: a link whose peer stalled
// the write is closed.  True when the write went.
bool finish(NI_stream ns, int written, const char *caller) {
  if (written >= 0) return true;
  const int k = ns->write_stalled ? link_of(ns) : -1;
  if (k < 0) return false;
  if (ns->write_stalled == NI_WRITE_TOO_SLOW)
    PLIV_report_printed(MLK_Error, caller, __FILE__, __LINE__,
                        "Stream %d (%s) closed: its peer took the data sent too slowly (not all of it within %.1f s).",
                        k, ns->open_name, NI_peer_write_wait() / 1000.0);
  else
    PLIV_report_printed(MLK_Error, caller, __FILE__, __LINE__,
                        "Stream %d (%s) closed: its peer took none of the data sent.", k, ns->open_name);
  PLIV_link_upcalls().link_closed(k);
  PLIV_LinkFields *lf = PLIV_link_fields();
  NI_stream_close(ns);
  lf->OpenStream[k] = nullptr;
  lf->StreamFlags[k] = 0;
  lf->TrackingId[k] = 0;
  lf->Connected[k] = 0;
  return false;
}

}  // namespace

PLIV_LinkWriteDeadline::PLIV_LinkWriteDeadline() : outermost_(!g_standing) {
  if (!outermost_) return;
  g_standing = true;
  g_deadline = NI_clock_time() + NI_peer_write_wait();
  for (NI_stream ns : PLIV_link_fields()->OpenStream)
    if (ns != nullptr) NI_stream_write_by(ns, g_deadline);
}

PLIV_LinkWriteDeadline::~PLIV_LinkWriteDeadline() {
  if (!outermost_) return;
  for (NI_stream ns : PLIV_link_fields()->OpenStream)
    if (ns != nullptr) NI_stream_write_by_clear(ns);
  g_standing = false;
}

bool PLIV_link_write(NI_stream ns, void *nel, int mode, const char *caller) {
  if (ns == nullptr) return false;
  if (g_standing) NI_stream_write_by(ns, g_deadline);
  return finish(ns, NI_write_element(ns, nel, mode), caller);
}

bool PLIV_link_write_procins(NI_stream ns, const char *rhs, const char *caller) {
  if (ns == nullptr) return false;
  if (g_standing) NI_stream_write_by(ns, g_deadline);
  return finish(ns, NI_write_procins(ns, rhs), caller);
}
