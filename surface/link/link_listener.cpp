#include "surface/link/link_listener.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "runtime/ni_memory.h"
#include "runtime/pliv_env.h"
#include "surface/link/link_incoming.h"
#include "surface/link/link_streams.h"
#include "surface/link/link_upcalls.h"
#include "surface/log/command_lists.h"
#include "surface/log/engine_hook.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

namespace {
int g_link0_failures = 0;
// The link a pass looks at first: the one after the last link a pass read.
int g_first_link = 0;
// What the instructions of one pass's reads take together (ms), however
// many links carry them: the rest waits for the next pass, which begins
// with the next link, so that every link is served in turn.
constexpr int kPassInstructionTime = 100;

// Queues one engine command at the head of a new list and runs it.
void run_command(const char *FuncName, int code, int *ival, void *sv) {
  DList *list = PLIV_CreateList();
  if (list == nullptr) return;
  EngineData *ed = PLIV_InitializeEngineListData(code);
  if (ed == nullptr || PLIV_RegisterEngineListCommand(list, ed, ival ? SEF_i : SEF_Empty, ival, SES_Pliv, sv, false,
                                                      SEI_AtHead, nullptr) == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
    if (ed != nullptr) PLIV_FreeEngineListData(ed);
    PLIV_EmptyDestroyList(list);
    return;
  }
  if (!PLIV_run_engine(&list)) std::fprintf(stderr, "Error %s: Failed in PLIV_Engine.\n\a", FuncName);
  if (list != nullptr) PLIV_EmptyDestroyList(list);
}

// The first data element (of nini or inside its groups) holding fewer rows
// than it declares: cut short by a peer that left, or sent with wrong
// counts.  Null when every element is complete.
const NI_element *incomplete_element(const void *nini, int depth = 0) {
  const int tt = NI_element_type(nini);
  if (tt == NI_ELEMENT_TYPE) {
    const NI_element *nel = static_cast<const NI_element *>(nini);
    return (nel->vec_num > 0 && nel->vec_filled < nel->vec_len) ? nel : nullptr;
  }
  if (tt != NI_GROUP_TYPE || depth > 64) return nullptr;
  const NI_group *ngr = static_cast<const NI_group *>(nini);
  for (int i = 0; i < ngr->part_num; i++)
    if (const NI_element *bad = incomplete_element(ngr->part[i], depth + 1)) return bad;
  return nullptr;
}

// Closes link c after it went bad or delivered a broken element; the
// engine's "CloseStream4All" clears the rest.  The next pass listens on the
// link's port again (links 3 to 9).
void close_bad_link(const char *FuncName, PLIV_LinkFields *cf, int c, void *sv) {
  if (cf->OpenStream[c] != nullptr) NI_stream_close(cf->OpenStream[c]);
  cf->OpenStream[c] = nullptr;
  // What "CloseStream4All" clears is cleared here too, so that a run
  // without the viewer's engine leaves the link closed rather than half
  // open.  Link 0's connected flag stays for "ToggleConnected" to clean up
  // (the first 't' of the two the recovery notice asks for).
  cf->StreamFlags[c] = 0;
  cf->TrackingId[c] = 0;
  if (c != 0) cf->Connected[c] = 0;
  int ci = c;
  run_command(FuncName, SE_CloseStream4All, &ci, sv);
}

void recovery_notices(const char *FuncName) {
  PLIV_SLP_Note(
      "Ornu connection stream gone bad.\nIf Ornu did not shutdown, and you \ndid not close the connection, you \ncan "
      "recover by pressing 't' twice in PLIV.\nThe disconnection is a known bug with\nan as of yet unknown source. \n");
  PLIV_SLP_Note(
      "\nYou can also turn on the automatic recovery mode,\nwith the environment variable \nPLIV_AttemptTalkRecover "
      "set "
      "to yes (see \npliv -environment or the environment section in\nPLIV's ctrl+h help output for details.)\n");
  PLIV_SLP_Note(
      "\nStarting the volume viewer's side with -ah %s makes the link\nuse sockets instead of shared memory.\nSuch a "
      "link is slow, but it may be more robust.\n\nThis message is shown once per session.",
      PLIV_LOOPBACK_ADDRESS);
}
}  // namespace

bool PLIV_zarl_workproc(void *sv) {
  static const char FuncName[] = {"PLIV_zarl_workproc"};
  PLIV_LinkFields *cf = PLIV_link_fields();
  if (!cf->WorkProcOn) cf->WorkProcOn = 1;
  int seen = 0;
  const long long pass_start = NI_clock_time();
  const int first = g_first_link;
  bool read_one = false;  // every pass serves one link at least, whatever its start took
  for (int k = 0; k < PLIV_N_LINKS; k++) {
    const int c = (first + k) % PLIV_N_LINKS;
    if (c == 1) continue;
    if ((c == 0 || c == 2) && cf->OpenStream[c] == nullptr) continue;
    if (cf->OpenStream[c] == nullptr) {
      if (cf->StreamFlags[c] & 4) continue;
      cf->OpenStream[c] = (cf->ZarlStream[c][0] != '\0') ? NI_stream_open(cf->ZarlStream[c], "r") : nullptr;
      if (cf->OpenStream[c] == nullptr) {
        std::fprintf(stderr, "%s: Stream %d, %s open returned NULL\n", FuncName, c, cf->ZarlStream[c]);
        cf->StreamFlags[c] = 4;
        continue;
      }
      cf->StreamFlags[c] = 1;
    }
    ++seen;
    int g = NI_stream_goodcheck(cf->OpenStream[c], 1);
    if (g < 0 && c == 0) {
      if (PLIV_isEnv("PLIV_AttemptTalkRecover", "y") == nullptr) {
        if (g_link0_failures == 0) recovery_notices(FuncName);
        ++g_link0_failures;
      } else {
        NI_stream_close(cf->OpenStream[0]);
        cf->OpenStream[0] = nullptr;
        PLIV_S_Note("Attempting recovery...");
        cf->Connected[0] = 0;
        run_command(FuncName, SE_ToggleConnected, nullptr, sv);
        g = NI_stream_goodcheck(cf->OpenStream[0], 1);
      }
    }
    if (g < 0) {
      PLIV_S_Err("Stream %d gone bad. Stream closed. \n", c);
      close_bad_link(FuncName, cf, c, sv);
      continue;
    }
    if (g == 0) continue;
    if (cf->Port[0] == 0) PLIV_init_ports_assignments(cf);
    if (cf->StreamFlags[c] & 1) {
      cf->StreamFlags[c] = 2;
      PLIV_S_Note("++ ZARL connection opened from %s on port %d (%dth stream)\n", NI_stream_name(cf->OpenStream[c]),
                  cf->Port[c], c);
      if (c == 8) {
        PLIV_S_Note("Connected on RUREV_PLIV");
        cf->Connected[8] = 1;
      } else if (c == 9) {
        PLIV_S_Note("Connected on VIMBO_TRACT_LINE");
        cf->Connected[9] = 1;
      }
    }
    if (NI_stream_hasinput(cf->OpenStream[c], 1) > 0) {
      const long long left = std::max(0LL, kPassInstructionTime - (NI_clock_time() - pass_start));
      if (read_one && left == 0) {
        g_first_link = c;  // this pass has had its time: this link comes first in the next
        break;
      }
      read_one = true;
      g_first_link = (c + 1) % PLIV_N_LINKS;
      // Not NI_read_element: it gives each part of a group 9999 ms, so a slow peer would hold the event loop.
      // Never waits past its 1 ms: a record still arriving is kept for the next pass.
      void *nini = NI_read_element_within(cf->OpenStream[c], 1, static_cast<int>(left));
      if (nini != nullptr) {
        if (const NI_element *bad = incomplete_element(nini)) {
          PLIV_S_Err(
              "Stream %d: element %s holds %d of its %d rows\n(cut short or wrong counts). Element ignored, "
              "stream closed.",
              c, bad->name ? bad->name : "(unnamed)", bad->vec_filled, bad->vec_len);
          NI_free_element(nini);
          close_bad_link(FuncName, cf, c, sv);
          continue;
        }
        const char *tid = NI_get_attribute(nini, "Tracking_ID");
        if (cf->TrackingId[c] != 0 && tid != nullptr) {
          const int n = std::atoi(tid);
          if (n != cf->TrackingId[c] + 1) {
            std::fprintf(stderr, "Warning %s:\n Expected element %d, received element %d.\n", FuncName,
                         cf->TrackingId[c] + 1, n);
            PLIV_link_upcalls().ring_bell();
          }
          cf->TrackingId[c] = n;
        }
        if (!PLIV_process_ZARL_data(nini, sv))
          std::fprintf(stderr, "Error %s: Failed in PLIV_process_ZARL_data.\n", FuncName);
        NI_free_element(nini);
      }
    }
  }
  if (seen == 0) {
    cf->Listening = 0;
    cf->WorkProcOn = 0;
    return true;
  }
  return false;
}
