/*
 * Holds the program's single table of links and takes a link through naming, connecting and
 * closing. PLIV_Assign_HostName fills in ports on first use and builds the stream name,
 * PLIV_zarl_call opens that name and polls until the peer can be written to, and the hangup
 * routines close the stream and clear its state. A null OpenStream entry is what marks a link as
 * closed, so each path that closes a stream also drops its pointer. The settings record of a
 * sender is created and freed here too, and the bounded wait for a peer to close works on the same
 * table.
 */
#include "surface/link/link_streams.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/ni_memory.h"
#include "runtime/pliv_env.h"
#include "runtime/port_names.h"
#include "surface/link/link_upcalls.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

namespace {
// Starts zeroed as a static object, so Port[0] equal to 0 reads as "not set up yet".
PLIV_LinkFields g_links;
bool g_quiet = false;
// The wait in ms that PLIV_zarl_call last used, or the one set by hand; 0 before either.
int g_connect_wait = 0;

// Indexed by link number, so the order must not change: entries 6 and 7 are the ones that take
// their waits from the environment.
const char *const kPortNames[PLIV_N_LINKS] = {
    "ORNU_PLIV_ZARL",       "ORNU_DEFAULT_LISTEN_ZARL", "MATLAB_PLIV_ZARL",  "PLIV_DEFAULT_LISTEN_ZARL",
    "PLIV_GEOMCOMP_ZARL",   "PLIV_BRAINWRAP_ZARL",      "PLIV_PELVANE_ZARL", "PLIV_Gavelon_ZARL",
    "PLIV_RUREV_PLIV_ZARL", "PLIV_VIMBO_TRACT_ZARL"};

// Ordinary links' close wait: 2,000,000 ms blocks a sender for over half an hour on a viewer that never closes.
const int kCloseWaitMs = 2000;

// Seconds from an environment variable, 0..60000, else dflt with a warning.
int wait_from_env(const char *name, int dflt) {
  static const char FuncName[] = {"PLIV_init_ports_assignments"};
  const char *v = std::getenv(name);
  float s = (float)dflt;
  if (v != nullptr) {
    // Text that is not a number reads as 0, which is in range and so accepted without a warning.
    s = (float)std::atof(v);
    if (s < 0.0f || s > 60000.0f) {
      PLIV_S_Warn(
          "Environment variable %s %f is invalid.\nvalue must be between 0 and 60000 seconds.\nUsing default of %d\n",
          name, s, dflt);
      s = (float)dflt;
    }
  }
  // Takes seconds but returns milliseconds: "2.5" gives 2500, while 70000 is refused and a default
  // of 300 gives 300000. The upper limit of 60000 s becomes 60,000,000, well within an int.
  return (int)(s * 1000.0f);
}

// A name for the shared-memory channel of a link that carries the user id,
// so no other local user can attach to or pre-create it (not one fixed
// name shared by every user of the host), and the link's port, so that the
// links of two viewers of one user (each to its own peer) do not take the
// same channel.
void shm_name(char *buf, size_t n, int port) {
  // User 501 on port 5000 gets "shm:PlivLink_u501_5000:3M".
  std::snprintf(buf, n, "shm:PlivLink_u%u_%d:3M", (unsigned)getuid(), port);
}

// Leaves Connected alone: PLIV_zarl_call changes it before calling here, and PLIV_zarl_hangup_link
// clears it afterwards.
void close_link(PLIV_LinkFields *cf, int k) {
  if (cf->OpenStream[k] != nullptr) NI_stream_close(cf->OpenStream[k]);
  cf->OpenStream[k] = nullptr;
  cf->StreamFlags[k] = 0;
  cf->TrackingId[k] = 0;
}
}  // namespace

PLIV_LinkFields *PLIV_link_fields(void) { return &g_links; }
bool PLIV_link_quiet(void) { return g_quiet; }

bool PLIV_init_ports_assignments(PLIV_LinkFields *cf) {
  static const char FuncName[] = {"PLIV_init_ports_assignments"};
  if (cf == nullptr) return true;
  // The loop below nulls the stream pointers without closing them, so running it again over a live
  // table would lose open streams.
  if (cf->Port[0] != 0) {
    PLIV_S_Warn("Looks like ports have been initialized. Returning.");
    return true;
  }
  const int pmax = wait_from_env("PLIV_PelvaneMaxWait", 300);
  const int pclose = wait_from_env("PLIV_PelvaneMaxCloseWait", 5);
  g_quiet = PLIV_isEnv("PLIV_PelvaneQuiet", "y") != nullptr;
  for (int k = 0; k < PLIV_N_LINKS; k++) {
    cf->OpenStream[k] = nullptr;
    const bool pelvane = (k == 6 || k == 7);
    // By default links 6 and 7 wait up to 300000 ms to connect and 5000 ms to close; the others
    // get 2000 ms for both.
    cf->ConnectWait[k] = pelvane ? pmax : 2000;
    cf->CloseWait[k] = pelvane ? pclose : kCloseWaitMs;
    cf->StreamFlags[k] = 0;
    cf->Connected[k] = 0;
    cf->TrackingId[k] = 0;
    cf->ZarlStream[k][0] = '\0';
    cf->HostName[k][0] = '\0';
    cf->Port[k] = port_number_by_name(kPortNames[k]);
  }
  cf->Listening = 0;
  cf->WorkProcOn = 0;
  return true;
}

// The lowest matching link wins, so two links with the same host and port both resolve to the
// first. PLIV_zarl_hangup_link has to allow for that.
int PLIV_which_stream_index(const PLIV_LinkFields *cf, const char *name) {
  if (cf == nullptr || name == nullptr) return -1;
  for (int k = 0; k < PLIV_N_LINKS; k++)
    if (std::strcmp(cf->ZarlStream[k], name) == 0) return k;
  return -1;
}

bool PLIV_Assign_HostName(PLIV_LinkFields *cf, const char *host, int k) {
  static const char FuncName[] = {"PLIV_Assign_HostName"};
  if (cf == nullptr || k < -1 || k >= PLIV_N_LINKS) return false;
  if (cf->Port[0] == 0) PLIV_init_ports_assignments(cf);
  // -1 stands for the whole table; any other accepted value names a single link.
  const int lo = (k == -1) ? 0 : k, hi = (k == -1) ? PLIV_N_LINKS - 1 : k;
  for (int c = lo; c <= hi; c++) {
    // The host is the same on each round, so a name that is too long is refused in the first one,
    // before any entry has changed.
    if (host != nullptr && std::strlen(host) > 480) {
      std::fprintf(stderr, "Error %s: too long a host name (> %d chars).\n", FuncName, 480);
      return false;
    }
    // Link 0 defaults to the loopback name rather than the address, and PLIV_zarl_call tries
    // shared memory only for that name.
    const char *h = host ? host : (c == 0 ? PLIV_LOOPBACK_NAME : PLIV_LOOPBACK_ADDRESS);
    char name[PLIV_LINK_NAME_LEN + 1];
    // Host "box1" with port 5000 becomes "tcp:box1:5000". A stream already open is not touched by
    // the new name.
    std::snprintf(name, sizeof name, "tcp:%s:%d", h, cf->Port[c]);
    std::snprintf(cf->HostName[c], sizeof cf->HostName[c], "%s", h);
    std::snprintf(cf->ZarlStream[c], sizeof cf->ZarlStream[c], "%s", name);
  }
  return true;
}

bool PLIV_zarl_call(PLIV_LinkFields *cf, int k, int popup) {
  static const char FuncName[] = {"PLIV_zarl_call"};
  if (cf == nullptr || k < 0 || k >= PLIV_N_LINKS) {
    PLIV_SL_Err("Bad value for stream index.");
    return false;
  }
  // An open stream is kept as it is, without a check of its health or of a name assigned since. A
  // dead stream must therefore be hung up before a new call can connect.
  if (cf->OpenStream[k] != nullptr) {
    cf->StreamFlags[k] = 2;
    if (!g_quiet) std::fprintf(stdout, "%s: Connected.\n", FuncName);
    std::fflush(stdout);
    return true;
  }
  // A connect wait of 0, which PLIV_PelvaneMaxWait can produce, means 2000 ms here rather than no
  // wait.
  const int w = cf->ConnectWait[k] ? cf->ConnectWait[k] : 2000;
  g_connect_wait = w;
  if (!g_quiet)
    std::fprintf(stdout,
                 "%s: Contacting on %s (%d), maximum wait %.3f sec \n(You can change max. wait time with env. "
                 "PLIV_PelvaneMaxWait)\n",
                 FuncName, cf->ZarlStream[k], k, (float)w / 1000.0f);
  std::fflush(stdout);
  cf->OpenStream[k] = NI_stream_open(cf->ZarlStream[k], "w");
  if (cf->OpenStream[k] == nullptr) {
    cf->StreamFlags[k] = 0;
    cf->TrackingId[k] = 0;
    if (popup)
      PLIV_SLP_Err("NI_stream_open failed (1p).");
    else
      PLIV_SL_Err("NI_stream_open failed (1).");
    PLIV_link_upcalls().ring_bell();
    cf->Connected[k] = !cf->Connected[k];
    return false;
  }
  if (std::strcmp(cf->HostName[k], PLIV_LOOPBACK_NAME) == 0) {
    if (!g_quiet) std::fprintf(stderr, "%s: Trying local connection...\n", FuncName);
    char want[64];
    std::snprintf(want, sizeof want, "tcp:%s:", PLIV_LOOPBACK_NAME);
    if (std::strstr(cf->ZarlStream[k], want) != nullptr) {
      char shm[128];
      shm_name(shm, sizeof shm, cf->Port[k]);
      // A failed switch to shared memory is only a warning; the polling below then goes on with
      // the stream in the table.
      if (NI_stream_reopen(cf->OpenStream[k], shm) == 0)
        std::fprintf(stderr, "Warning %s: Shared memory communication failed.\n", FuncName);
    }
  }
  if (cf->OpenStream[k] == nullptr) {
    if (popup)
      PLIV_SLP_Err("NI_stream_open failed (2p)");
    else
      PLIV_SL_Err("NI_stream_open failed (2)");
    PLIV_link_upcalls().ring_bell();
    cf->Connected[k] = !cf->Connected[k];
    cf->StreamFlags[k] = 0;
    cf->TrackingId[k] = 0;
    return false;
  }
  // Time is counted in steps of 400 ms, not read from a clock: 2000 ms gives five checks, and 500
  // ms gives two, up to 800 ms. A result of 1 means ready, a negative one broken, and 0 tries
  // again.
  for (int elapsed = 0; elapsed < w; elapsed += 400) {
    const int r = NI_stream_writecheck(cf->OpenStream[k], 400);
    if (r == 1) {
      std::fprintf(stderr, "\n");
      cf->StreamFlags[k] = 2;
      return true;
    }
    if (r < 0) {
      std::fprintf(stderr, "BAD\n");
      cf->Connected[k] = !cf->Connected[k];
      // Closed so that the next call opens a fresh stream instead of taking the "Connected"
      // shortcut above.
      close_link(cf, k);
      return false;
    }
    std::fprintf(stderr, ".");
  }
  cf->Connected[k] = !cf->Connected[k];
  close_link(cf, k);
  PLIV_S_Err("WriteCheck timed out (> %d ms).\n", w);
  return false;
}

bool PLIV_zarl_hangup(PLIV_LinkFields *cf, const char *s, int popup, int kill) {
  static const char FuncName[] = {"PLIV_zarl_hangup"};
  if (s == nullptr || cf == nullptr) {
    if (popup)
      PLIV_SLP_Err("NULL stream name");
    else
      PLIV_SL_Err("NULL stream name");
    return false;
  }
  const int k = PLIV_which_stream_index(cf, s);
  if (k < 0) {
    if (popup)
      PLIV_SLP_Err("Stream not found");
    else
      PLIV_SL_Err("Stream not found");
    return false;
  }
  // A link that is already closed is no error: its flags are cleared and the result is true. A
  // nonzero kill picks NI_stream_kill instead of the ordinary close.
  if (cf->OpenStream[k] != nullptr) {
    if (kill)
      NI_stream_kill(cf->OpenStream[k]);
    else
      NI_stream_close(cf->OpenStream[k]);
  }
  cf->OpenStream[k] = nullptr;
  cf->Connected[k] = 0;
  cf->StreamFlags[k] = 0;
  cf->TrackingId[k] = 0;
  return true;
}

void PLIV_zarl_hangup_link(PLIV_LinkFields *cf, int k) {
  if (cf == nullptr || k < 0 || k >= PLIV_N_LINKS) return;
  // Hanging up by name is used only when the name leads back to this link. If links 3 and 5 shared
  // a name, a hangup of 5 would otherwise close 3.
  if (cf->OpenStream[k] != nullptr && PLIV_which_stream_index(cf, cf->ZarlStream[k]) == k &&
      PLIV_zarl_hangup(cf, cf->ZarlStream[k], 0, 0))
    return;
  // Closed already, or an earlier link has the same stream name.
  close_link(cf, k);
  cf->Connected[k] = 0;
}

int PLIV_get_connect_wait(void) { return g_connect_wait; }
// Does not change how long PLIV_zarl_call waits, as that comes from the link's ConnectWait; the
// next call that opens a stream overwrites this value.
int PLIV_set_connect_wait(int msec) {
  g_connect_wait = (msec == 0) ? 2000 : msec;
  return g_connect_wait;
}

PLIV_COMM_STRUCT *PLIV_Create_CommSrtuct(void) {
  static const char FuncName[] = {"PLIV_Create_CommSrtuct"};
  // Zeroed memory gives null host names, zero update counts and Send, Talk and GoneBad off. Only
  // fields whose idle value is not zero are set below.
  PLIV_COMM_STRUCT *cs = static_cast<PLIV_COMM_STRUCT *>(std::calloc(1, sizeof(PLIV_COMM_STRUCT)));
  if (cs == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    return nullptr;
  }
  cs->ZarlMode = 1;
  cs->RefreshRate = -1.0f;
  // Not above 0, so sends are not paced until the caller sets a rate.
  cs->ElemsPerSec = -1.0f;
  // open_link refuses -1, so the caller has to choose a link first.
  cs->ViewerStream = -1;
  cs->OrnuStream = -1;
  cs->Kth = 1;
  return cs;
}

// Both host names must be null or come from malloc, since they are freed here. No stream is
// closed: run action 2 before this.
void PLIV_Free_CommSrtuct(PLIV_COMM_STRUCT *cs) {
  if (cs == nullptr) return;
  std::free(cs->ViewerHost);
  std::free(cs->OrnuHost);
  std::free(cs);
}

void PLIV_Wait_Till_Stream_Goes_Bad(const PLIV_COMM_STRUCT *cs, int step, int maxwait, int verb) {
  static const char FuncName[] = {"PLIV_Wait_Till_Stream_Goes_Bad"};
  if (cs == nullptr || cs->ViewerStream < 0 || cs->ViewerStream >= PLIV_N_LINKS) return;
  NI_stream ns = g_links.OpenStream[cs->ViewerStream];
  if (verb && !g_quiet) std::fprintf(stderr, "\nWaiting for PLIV to close stream .");
  // A step of 0 would never advance the loop below.
  if (step < 1) step = 1;
  // Only the sleeps are counted. With step 1000 and maxwait 5000 there are up to five rounds; a
  // maxwait of 0 skips the check entirely.
  for (int elapsed = 0; elapsed < maxwait; elapsed += step) {
    // What the far end sent before it closed (its close notice) would keep
    // the stream looking alive until the full wait ran out: it is read and
    // dropped, so a cleanly closed peer is seen as closed at once.
    char scratch[4096];
    // Limited to 64 reads of 4096 bytes, 256 KiB a round, so a peer that keeps sending cannot hold
    // the loop. The data is lost, so call this only on a link about to be closed.
    for (int n = 0; n < 64 && NI_stream_readcheck(ns, 0) > 0; ++n)
      if (NI_stream_read(ns, scratch, sizeof scratch) <= 0) break;
    // Zero, a stream that is not connected, ends the wait just as a bad one does.
    if (NI_stream_goodcheck(ns, 1) <= 0) {
      if (verb) std::fprintf(stderr, "Done.\n");
      return;
    }
    NI_sleep(step);
    if (verb) std::fprintf(stderr, ".");
  }
  if (verb)
    PLIV_S_Warn(
        "\nFailed to detect closed stream after %d ms.\n(You can change max. wait time with env. "
        "PLIV_PelvaneMaxCloseWait)\nClosing shop anyway...",
        maxwait);
}
