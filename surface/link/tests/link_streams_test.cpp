// Link names, settings, opening with a bounded wait and closing; the
// work-procedure registry.

#include "surface/link/link_streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "markup/ni_stream.h"
#include "runtime/port_names.h"
#include "surface/link/link_upcalls.h"
#include "surface/link/work_procedures.h"
#include "surface/tests/link_test_support.h"

namespace {

bool has(const std::string &s, const char *w) { return s.find(w) != std::string::npos; }

// Gives the tests one pointer to the shared link table and resets that table before and after each
// of them, so no port, wait or open stream passes from one to the next.
class LinkStreams : public testing::Test {
 protected:
  void SetUp() override { link_test::reset_links(); }
  void TearDown() override {
    link_test::reset_links();
    // The waits are read from this variable at initialisation, so a value left behind would change
    // the links of later tests.
    unsetenv("PLIV_PelvaneMaxWait");
  }
  // Fetched when the fixture is built, before SetUp resets the links; the tests count on the reset
  // keeping the table in place.
  PLIV_LinkFields *cf = PLIV_link_fields();
};

TEST_F(LinkStreams, DefaultNamesAndLookup) {
  // A null host asks for the default and -1 for all links. The table has just been reset, so the
  // call also has to fill in the ports, which the loop checks.
  ASSERT_TRUE(PLIV_Assign_HostName(cf, nullptr, -1));
  EXPECT_EQ(std::string(cf->ZarlStream[0]), "tcp:localhost:" + std::to_string(port_number_by_name("ORNU_PLIV_ZARL")));
  for (int k = 1; k < PLIV_N_LINKS; k++) {
    EXPECT_GT(cf->Port[k], 0);
    EXPECT_EQ(std::string(cf->ZarlStream[k]), "tcp:127.0.0.1:" + std::to_string(cf->Port[k])) << k;
  }
  EXPECT_EQ(PLIV_which_stream_index(cf, cf->ZarlStream[3]), 3);
  EXPECT_EQ(PLIV_which_stream_index(cf, "tcp:nowhere:1"), -1);
  EXPECT_EQ(PLIV_which_stream_index(cf, nullptr), -1);
  EXPECT_EQ(cf->ConnectWait[4], 2000);
  EXPECT_EQ(cf->CloseWait[4], 2000);
  const int p3 = cf->Port[3];
  testing::internal::CaptureStderr();
  // A second initialisation counts as success but changes nothing: port and host stay as they
  // were.
  EXPECT_TRUE(PLIV_init_ports_assignments(cf));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Looks like ports have been initialized. Returning."));
  EXPECT_EQ(cf->Port[3], p3);
  EXPECT_EQ(std::string(cf->HostName[3]), "127.0.0.1");
}

TEST_F(LinkStreams, HostLengthAndWaitsFromEnvironment) {
  // The two lengths on either side of the limit: 480 characters are taken, 481 refused.
  std::string h480(480, 'h'), h481(481, 'h');
  EXPECT_TRUE(PLIV_Assign_HostName(cf, h480.c_str(), 4));
  EXPECT_EQ(std::string(cf->HostName[4]), h480);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Assign_HostName(cf, h481.c_str(), 4));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "too long a host name (> 480 chars)"));
  EXPECT_FALSE(PLIV_Assign_HostName(cf, nullptr, 10));
  // Any other host is taken: it only names the stream to open.
  EXPECT_TRUE(PLIV_Assign_HostName(cf, "a/b", 4));
  EXPECT_EQ(std::string(cf->ZarlStream[4]), "tcp:a/b:" + std::to_string(cf->Port[4]));
  EXPECT_TRUE(PLIV_Assign_HostName(cf, "viewer-1.example_org", 4));

  // The variable is in seconds and the wait in milliseconds, so "60000" becomes 60000000. Values
  // out of range, here 70000 and -1, bring a warning and a wait of 300000 instead, while 0 is
  // accepted as it stands.
  const struct {
    const char *value;
    int wait;
    bool warns;
  } cases[] = {{"0", 0, false}, {"60000", 60000000, false}, {"70000", 300000, true}, {"-1", 300000, true}};
  for (const auto &c : cases) {
    // Needed in each round, because the initialisation returns early on a filled table and would
    // not read the new value.
    link_test::reset_links();
    setenv("PLIV_PelvaneMaxWait", c.value, 1);
    testing::internal::CaptureStderr();
    PLIV_init_ports_assignments(cf);
    EXPECT_EQ(has(testing::internal::GetCapturedStderr(), "PLIV_PelvaneMaxWait"), c.warns) << c.value;
    EXPECT_EQ(cf->ConnectWait[6], c.wait) << c.value;
    EXPECT_EQ(cf->ConnectWait[7], c.wait) << c.value;
    EXPECT_EQ(cf->CloseWait[6], 5000);
  }
  // 0 selects the default of 2000 ms and does not mean no wait; a positive value is taken as
  // given.
  EXPECT_EQ(PLIV_set_connect_wait(0), 2000);
  EXPECT_EQ(PLIV_get_connect_wait(), 2000);
  EXPECT_EQ(PLIV_set_connect_wait(700), 700);
}

TEST_F(LinkStreams, CallAndHangup) {
  PLIV_Assign_HostName(cf, nullptr, -1);
  for (int bad : {-1, 10}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_zarl_call(cf, bad, 0));
    EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Bad value for stream index."));
  }
  // Nobody listens: the wait is bounded, the link stays closed and its
  // Connected flag is inverted.
  cf->Port[5] = link_test::free_port();
  // The stream name contains the port, so it has to be built again after the port has changed.
  PLIV_Assign_HostName(cf, nullptr, 5);
  cf->ConnectWait[5] = 800;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_zarl_call(cf, 5, 0));
  // Fetching the text also ends the capture, which must happen before the next one can begin.
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "WriteCheck timed out (> 800 ms)."));
  EXPECT_EQ(cf->OpenStream[5], nullptr);
  EXPECT_EQ(cf->StreamFlags[5], 0);
  // The flag was 0 before the call, so inverting it gives 1 although nothing is connected.
  EXPECT_EQ(cf->Connected[5], 1);
  // On the loopback host name the move to shared memory is tried as soon
  // as the stream is open, before the wait (here refused at once).
  cf->Port[0] = link_test::free_port();
  PLIV_Assign_HostName(cf, nullptr, 0);
  cf->ConnectWait[0] = 400;
  setenv("ORNU_NOSHM", "Y", 1);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_zarl_call(cf, 0, 0));
  testing::internal::GetCapturedStdout();
  const std::string local = testing::internal::GetCapturedStderr();
  unsetenv("ORNU_NOSHM");
  EXPECT_TRUE(has(local, "PLIV_zarl_call: Trying local connection...")) << local;
  EXPECT_TRUE(has(local, "Warning PLIV_zarl_call: Shared memory communication failed.")) << local;
  EXPECT_LT(local.find("Trying local connection"), local.find("WriteCheck timed out (> 400 ms).")) << local;

  // A stream name the markup library cannot open: the call fails and rings
  // the viewer's bell once.
  static int bells = 0;
  // The counter is static because the upcall is a plain function pointer, and a lambda can become
  // one only without captures. It is set here again for the case that the test runs more than
  // once.
  bells = 0;
  PLIV_LinkUpcallScope upcalls;
  upcalls.set(&PLIV_LinkUpcalls::ring_bell, +[] { ++bells; });
  // Written straight into the table, since PLIV_Assign_HostName would build a name that starts
  // with "tcp:".
  std::snprintf(cf->ZarlStream[6], sizeof cf->ZarlStream[6], "%s", "nosuchkind:127.0.0.1:1");
  cf->Connected[6] = 0;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_zarl_call(cf, 6, 0));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "NI_stream_open failed (1)."));
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(cf->Connected[6], 1);

  // A listener of the test's own: the call connects.
  cf->Port[4] = link_test::free_port();
  PLIV_Assign_HostName(cf, nullptr, 4);
  // No thread serves this listener: the system completes a TCP connection to a listening socket
  // before the program accepts it, so the call below can succeed within one thread.
  NI_stream lis = NI_stream_open(cf->ZarlStream[4], "r");
  ASSERT_NE(lis, nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_zarl_call(cf, 4, 0));
  EXPECT_TRUE(has(testing::internal::GetCapturedStdout(), "Contacting on"));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(cf->StreamFlags[4], 2);
  EXPECT_NE(cf->OpenStream[4], nullptr);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(PLIV_zarl_call(cf, 4, 0));  // already open
  EXPECT_TRUE(has(testing::internal::GetCapturedStdout(), "PLIV_zarl_call: Connected."));

  PLIV_COMM_STRUCT *cs = PLIV_Create_CommSrtuct();
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(cs->ZarlMode, 1);
  EXPECT_EQ(cs->Kth, 1);
  EXPECT_EQ(cs->ViewerStream, -1);
  cs->ViewerStream = 4;
  testing::internal::CaptureStderr();
  // With a limit of 0 ms the function gives up at once. The link is still sound, so it reports
  // that no closing was seen.
  PLIV_Wait_Till_Stream_Goes_Bad(cs, 100, 0, 1);  // no wait at all
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Failed to detect closed stream after 0 ms."));
  PLIV_Free_CommSrtuct(cs);

  EXPECT_TRUE(PLIV_zarl_hangup(cf, cf->ZarlStream[4], 0, 0));
  EXPECT_EQ(cf->OpenStream[4], nullptr);
  EXPECT_EQ(cf->StreamFlags[4], 0);
  // The test's own end is not in the link table, so the hangup does not close it.
  NI_stream_close(lis);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_zarl_hangup(cf, "tcp:nowhere:1", 0, 0));
  EXPECT_FALSE(PLIV_zarl_hangup(cf, nullptr, 0, 0));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Stream not found"));
  EXPECT_TRUE(has(err, "NULL stream name"));
}

// A peer that closes cleanly sends its close notice first; the close wait
// drops it and sees the closed stream, instead of waiting out its limit.
TEST_F(LinkStreams, CloseWaitSeesACleanlyClosedPeerAndHangupByNumber) {
  PLIV_init_ports_assignments(cf);
  cf->Port[4] = link_test::free_port();
  PLIV_Assign_HostName(cf, nullptr, 4);
  NI_stream lis = NI_stream_open(cf->ZarlStream[4], "r");
  ASSERT_NE(lis, nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const bool called = PLIV_zarl_call(cf, 4, 0);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(called);
  // Takes up the connection on the listening side before closing it; otherwise there would be no
  // accepted peer to close cleanly.
  for (int tries = 0; tries < 100 && NI_stream_goodcheck(lis, 100) != 1; ++tries) {
  }
  NI_stream_close(lis);

  PLIV_COMM_STRUCT *cs = PLIV_Create_CommSrtuct();
  ASSERT_NE(cs, nullptr);
  cs->ViewerStream = 4;
  testing::internal::CaptureStderr();
  PLIV_Wait_Till_Stream_Goes_Bad(cs, 50, 10000, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Done.")) << err;
  EXPECT_FALSE(has(err, "Failed to detect closed stream")) << err;
  PLIV_Free_CommSrtuct(cs);

  // Set by hand so that the check below shows the hangup clearing it.
  cf->Connected[4] = 1;
  PLIV_zarl_hangup_link(cf, 4);
  EXPECT_EQ(cf->OpenStream[4], nullptr);
  EXPECT_EQ(cf->StreamFlags[4], 0);
  EXPECT_EQ(cf->Connected[4], 0);
  // Hanging up a closed link or a number outside the table does nothing, so callers need not check
  // first.
  PLIV_zarl_hangup_link(cf, 4);  // closed already
  PLIV_zarl_hangup_link(cf, -1);
  PLIV_zarl_hangup_link(cf, 10);
  // The name outlives the hangup, so the link can be called again.
  EXPECT_EQ(std::string(cf->ZarlStream[4]), "tcp:127.0.0.1:" + std::to_string(cf->Port[4]));
}

// ---- work procedures

int calls_f = 0, calls_g = 0;
// A procedure reports itself finished from this call on: proc_f with its first, proc_g with its
// third. Counters and limits are at file level because the procedures ignore their argument.
int f_done_after = 1, g_done_after = 3;
bool proc_f(void *) { return ++calls_f >= f_done_after; }
bool proc_g(void *) { return ++calls_g >= g_done_after; }

TEST(WorkProcedures, FinishedEntriesAndRemoval) {
  calls_f = calls_g = 0;
  PLIV_register_workproc(proc_f, nullptr);
  PLIV_register_workproc(proc_g, nullptr);
  // Finished entries keep their place, so the count stays 2 while g is live, but f is not called
  // again. The callback returns true, and the registry is emptied, when the last live entry
  // finishes on the third round.
  EXPECT_FALSE(PLIV_workproc_callback(nullptr));  // f done, g live
  EXPECT_EQ(PLIV_workproc_count(), 2);
  EXPECT_FALSE(PLIV_workproc_callback(nullptr));
  EXPECT_TRUE(PLIV_workproc_callback(nullptr));  // g done: registry emptied
  EXPECT_EQ(calls_f, 1);
  EXPECT_EQ(calls_g, 3);
  EXPECT_EQ(PLIV_workproc_count(), 0);

  testing::internal::CaptureStderr();
  PLIV_remove_workproc(proc_f);  // empty registry
  // On an empty registry this variant stays silent, while PLIV_remove_workproc complains; the
  // checks below tell the two apart.
  PLIV_remove_workproc2(proc_f, nullptr);
  PLIV_register_workproc(nullptr, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Error PLIV_remove_workproc: *** illegal parameters!"));
  EXPECT_FALSE(has(err, "PLIV_remove_workproc2"));
  EXPECT_TRUE(has(err, "func=NULL on entry!"));

  // (f, d), (g, e), (f, d): removing (f, d) moves the last entry into slot
  // 0 without examining it again.
  int d = 0, e = 0;
  PLIV_register_workproc(proc_f, &d);
  PLIV_register_workproc(proc_g, &e);
  PLIV_register_workproc(proc_f, &d);
  PLIV_remove_workproc2(proc_f, &d);
  EXPECT_EQ(PLIV_workproc_count(), 2);
  // Matches the function whatever its data, and so removes the (f, d) that was moved into slot 0,
  // leaving (g, e).
  PLIV_remove_workproc(proc_f);
  EXPECT_EQ(PLIV_workproc_count(), 1);
  PLIV_remove_workproc(proc_g);
  EXPECT_EQ(PLIV_workproc_count(), 0);
  // With no entries there is nothing left to do, and the callback says so by returning true.
  EXPECT_TRUE(PLIV_workproc_callback(nullptr));
}

}  // namespace
