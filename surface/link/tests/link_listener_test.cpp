// The listener over loopback TCP in one process: connections, tracking,
// unknown elements, untrusted peers, peers that leave mid-element, ports in
// use, and the element processor's refusal of engine commands.

#include "surface/link/link_listener.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/ni_memory.h"
#include "surface/link/link_incoming.h"
#include "surface/link/link_streams.h"
#include "surface/tests/link_test_support.h"
#include "surface/tests/logged_messages.h"
#include "surface/tests/upcall_scope.h"
#include "tests/support/deadline.h"
#include "tests/support/env_guard.h"
#include "tests/support/markup_debug_trace.h"

namespace {

bool has(const std::string &s, const char *w) { return s.find(w) != std::string::npos; }

int count_of(const std::string &s, const std::string &w) {
  int n = 0;
  for (size_t at = s.find(w); at != std::string::npos; at = s.find(w, at + 1)) n++;
  return n;
}

using ornu_test::kWaitMs;

class Listener : public testing::Test {
 protected:
  void SetUp() override {
    port = link_test::listen_only_on(3);
    PLIV_zarl_workproc(nullptr);  // the first pass opens the link for listening
    ASSERT_EQ(cf->StreamFlags[3], 1);
  }
  void TearDown() override {
    if (sender != nullptr) NI_stream_close(sender);
    link_test::reset_links();
  }
  // Runs listener passes until done() holds after one; false at the deadline.
  bool pump(const std::function<bool()> &done) {
    return link_test::pump_until([] { PLIV_zarl_workproc(nullptr); }, done);
  }
  // A few listener passes, whatever they find.
  void passes(int n) {
    for (int i = 0; i < n; i++) PLIV_zarl_workproc(nullptr);
  }
  // Connects a trusted sender and waits for the listener to accept it.
  void connect() {
    sender = NI_stream_open(("tcp:127.0.0.1:" + std::to_string(port)).c_str(), "w");
    ASSERT_NE(sender, nullptr);
    ASSERT_TRUE(pump([&] { return cf->StreamFlags[3] == 2 && NI_stream_writecheck(sender, 1) == 1; }));
  }
  // Sends one element or group and runs passes until the listener has
  // read all of it (and so acted on it).
  void send(void *nini) {
    ASSERT_GT(NI_write_element(sender, nini, NI_TEXT_MODE), 0);
    NI_free_element(nini);
    ASSERT_TRUE(pump([&] { return link_test::all_read(sender, cf->OpenStream[3]); }))
        << "the listener did not read the record: " << link_test::unread_report(sender, cf->OpenStream[3]);
  }
  NI_element *element(const char *name) { return NI_new_data_element(name, 0); }
  PLIV_LinkFields *cf = PLIV_link_fields();
  NI_stream sender = nullptr;
  int port = 0;
};

TEST_F(Listener, TrackingAndUnknownElements) {
  testing::internal::CaptureStderr();
  connect();
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "ZARL connection opened from 127.0.0.1"));

  NI_element *st = element("StartTracking");
  NI_set_attribute(st, "ni_stream_name", cf->ZarlStream[3]);
  send(st);
  EXPECT_EQ(cf->TrackingId[3], 1);

  // An element out of order is warned of with the viewer's bell.
  static int bells = 0;
  bells = 0;
  PLIV_UpcallScope upcalls;
  upcalls.set(&PLIV_LinkUpcalls::ring_bell, +[] { ++bells; });
  NI_element *u = element("underlay_array");
  NI_set_attribute(u, "Tracking_ID", "3");
  testing::internal::CaptureStderr();
  send(u);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Expected element 2, received element 3.")) << err;
  EXPECT_EQ(bells, 1);
  EXPECT_TRUE(has(err, "Have underlay array!"));
  EXPECT_EQ(cf->TrackingId[3], 3);

  testing::internal::CaptureStderr();
  send(element("Bogus_Element"));
  err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Unknown ZARL input: Bogus_Element")) << err;
  EXPECT_TRUE(has(err, "Failed in PLIV_process_ZARL_data."));
  EXPECT_EQ(cf->StreamFlags[3], 2);  // ignored; the link stays up

  NI_element *stop = element("StopTracking");
  NI_set_attribute(stop, "ni_stream_name", cf->ZarlStream[3]);
  send(stop);
  EXPECT_EQ(cf->TrackingId[3], 0);
}

TEST_F(Listener, UntrustedPeerIsRefused) {
  const int sd = link_test::raw_peer("127.0.0.2", port);
  if (sd < 0) GTEST_SKIP() << "cannot bind 127.0.0.2 here";
  testing::internal::CaptureStderr();
  const bool refused = pump([&] { return link_test::closed_by_other_end(sd); });
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "ILLEGAL attempt to connect from host 127.0.0.2"));
  EXPECT_TRUE(refused);
  EXPECT_EQ(cf->StreamFlags[3], 1);  // still waiting for a trusted peer
  close(sd);
  testing::internal::CaptureStderr();
  connect();
  testing::internal::GetCapturedStderr();
}

TEST_F(Listener, PeerLeavingMidElementClosesTheLink) {
  const int sd = link_test::raw_peer("127.0.0.1", port);
  ASSERT_GE(sd, 0);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(pump([&] { return cf->StreamFlags[3] == 2; }));
  const std::string part = "<Node_XYZ ni_type=\"float\" ni_dimen=\"9\" ni_form=\"binary.lsbfirst\">abcd";
  ASSERT_EQ(write(sd, part.data(), part.size()), (ssize_t)part.size());
  close(sd);
  EXPECT_TRUE(pump([&] { return cf->OpenStream[3] == nullptr; }));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Stream 3: element Node_XYZ holds 1 of its 9 rows")) << err;
  EXPECT_EQ(cf->StreamFlags[3], 0);
  EXPECT_FALSE(has(err, "No viewer to receive Node_XYZ"));  // the partial element was never acted on
}

TEST_F(Listener, WrongCountsAndVanishedPeersTurnTheLinkOff) {
  connect();
  // A text element declaring 9 rows but holding 3.
  const std::string bad = "<Node_XYZ ni_type=\"float\" ni_dimen=\"9\">1 2 3</Node_XYZ>";
  testing::internal::CaptureStderr();
  ASSERT_GT(NI_stream_write(sender, bad.data(), (int)bad.size()), 0);
  EXPECT_TRUE(pump([&] { return cf->OpenStream[3] == nullptr; }));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "element Node_XYZ holds 3 of its 9 rows")) << err;
  EXPECT_FALSE(has(err, "No viewer to receive"));
  NI_stream_close(sender);
  sender = nullptr;

  // The next pass listens again.  A peer that leaves, politely or with a
  // reset, ends the link with the error of a stream gone bad, and the pass
  // after it listens again on the port.
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "polite close");
    ASSERT_TRUE(pump([&] { return cf->StreamFlags[3] == 1; }));
    const int sd = link_test::raw_peer("127.0.0.1", port);
    ASSERT_GE(sd, 0);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(pump([&] { return cf->StreamFlags[3] == 2; }));
    const linger lg{reset ? 1 : 0, 0};
    ASSERT_EQ(setsockopt(sd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg), 0);
    close(sd);
    EXPECT_TRUE(pump([&] { return cf->OpenStream[3] == nullptr; }));
    err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(has(err, "--     Error PLIV_zarl_workproc")) << err;
    EXPECT_TRUE(has(err, "Stream 3 gone bad. Stream closed.")) << err;
  }
  EXPECT_TRUE(pump([&] { return cf->StreamFlags[3] == 1; }));
}

// A peer that sends a group a piece at a time never holds a pass of the
// listener past its own wait: each pass leaves the unfinished group for a
// later one, and the group is acted on whole once its closing tag has come.
TEST_F(Listener, AGroupArrivingSlowlyIsReadWholeLater) {
  connect();
  testing::internal::CaptureStderr();
  const std::string pieces[] = {"<Whatever ni_form=\"ni_group\">",
                                "<underlay_array ni_type=\"int\" ni_dimen=\"2\">4 ", "5</underlay_array>",
                                "</Whatever>"};
  for (const std::string &piece : pieces) {
    ASSERT_EQ(NI_stream_write(sender, piece.data(), (int)piece.size()), (int)piece.size());
    ASSERT_EQ(NI_stream_readcheck(cf->OpenStream[3], kWaitMs), 1);
    passes(3);
  }
  EXPECT_TRUE(pump([&] { return link_test::all_read(sender, cf->OpenStream[3]); }));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Have underlay array!")) << err;
  EXPECT_FALSE(has(err, "refused")) << err;
  EXPECT_EQ(cf->StreamFlags[3], 2);
}

// A record kept unfinished is not read again by the passes that follow,
// with or without new input, until a byte that could end it has come: a
// group whose part declares more columns than are granted without their
// bytes, a closing tag inside a quoted string, the '>' bytes of binary rows
// of variable size.  Once its rest has come it is read and acted on.
TEST_F(Listener, PassesDoNotReadAKeptRecordAgainUntilItCanEnd) {
  connect();
  std::string rows(reinterpret_cast<const char *>("\x02\0\0\0"), 4);
  rows += std::string(8, '>');  // a count of 2 and two floats of '>' bytes
  const struct {
    const char *what;
    std::string first;
    std::vector<std::string> pieces;
    std::string last;
  } cases[] = {
      {"a part of many columns", "<Whatever ni_form=\"ni_group\"><w ni_type=\"70000*byte\"></w></Whatever>", {},
       std::string(70000, ' ')},
      {"a quoted string", "<s ni_type=\"String\" ni_dimen=\"1\">\"a </s> b", {" </s>", "<x>"}, "\"</s>"},
      {"binary rows of variable size",
       "<?ni_do ni_verb=\"typedef\" ni_object=\"counted_floats int,float[#1]\" ?>"
       "<r ni_type=\"counted_floats\" ni_dimen=\"2\" ni_form=\"binary.lsbfirst\">" + rows.substr(0, 6),
       {rows.substr(6), rows.substr(0, 9)}, rows.substr(9) + "</r>"},
  };
  testing::internal::CaptureStderr();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ornu_test::StepDeadline deadline(60, "a pass of the listener held the loop past its deadline");
    NI_stream &in = cf->OpenStream[3];
    auto arrived = [&](size_t bytes) { return pump([&] { return in != nullptr && in->kept_bytes == (int)bytes; }); };
    ASSERT_EQ(NI_stream_write(sender, c.first.data(), (int)c.first.size()), (int)c.first.size());
    const size_t before = c.first.find("<?") == 0 ? c.first.find("?>") + 2 : 0;  // an instruction is done with
    ASSERT_TRUE(arrived(c.first.size() - before));
    size_t kept = c.first.size() - before;
    {
      ornu_test::ReadCounter counter;
      passes(20);  // without new input
      EXPECT_EQ(counter.reads, 0);
    }
    for (const std::string &piece : c.pieces) {
      SCOPED_TRACE(piece);
      ASSERT_EQ(NI_stream_write(sender, piece.data(), (int)piece.size()), (int)piece.size());
      kept += piece.size();
      ornu_test::ReadCounter counter;
      ASSERT_TRUE(arrived(kept));
      passes(20);  // and without new input
      EXPECT_EQ(counter.reads, 0);
    }
    ASSERT_EQ(NI_stream_write(sender, c.last.data(), (int)c.last.size()), (int)c.last.size());
    EXPECT_TRUE(pump([&] { return link_test::all_read(sender, in); }))
        << link_test::unread_report(sender, in);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(has(err, "refused")) << err;
  EXPECT_EQ(cf->StreamFlags[3], 2);
}

// A record whose header fills the link's buffer to its cap (the storage
// limit of one element, here made small) and goes on cannot be read: it is
// dropped, once, with every byte of it that came, and the passes after that
// neither read it again nor grow the buffer past the cap; the link goes on
// with what comes next.
TEST_F(Listener, AHeaderPastTheBufferCapIsDroppedOnceWithItsBytes) {
  EnvGuard env;
  const int cap = 2 * NI_BUFSIZE;
  env.set("ORNU_ZARL_MAXBYTES", std::to_string(cap).c_str());
  connect();
  std::string head = "<w ni_type=\"int\" x=\"";
  head += std::string(static_cast<size_t>(cap) + 1 - head.size(), 'a');
  NI_stream &in = cf->OpenStream[3];
  size_t sent = 0;
  testing::internal::CaptureStderr();
  const bool read = pump([&] {
    if (sent < head.size()) {
      const ssize_t k = ::send(sender->socket, head.data() + sent, head.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (k > 0) sent += static_cast<size_t>(k);
    }
    return sent == head.size() && link_test::all_read(sender, in);
  });
  EXPECT_TRUE(read) << link_test::unread_report(sender, in);
  {
    ornu_test::ReadCounter counter;
    passes(20);
    EXPECT_EQ(counter.reads, 0) << "the dropped record was read again";
  }
  EXPECT_LE(in->bufsize, cap);
  send(element("underlay_array"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_of(err, "is dropped"), 1) << err;
  EXPECT_TRUE(has(err, "Have underlay array!")) << err;
  EXPECT_EQ(cf->StreamFlags[3], 2);
}

TEST_F(Listener, PortInUseIsAClearError) {
  // Something else already listens on the link's port.
  link_test::reset_links();
  port = link_test::listen_only_on(3);
  int sd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_port = htons(static_cast<unsigned short>(port));
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(sd, reinterpret_cast<sockaddr *>(&sin), sizeof sin), 0);
  ASSERT_EQ(listen(sd, 1), 0);
  cf->Listening = 1;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_zarl_workproc(nullptr));  // nothing left to watch
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Address already in use")) << err;
  EXPECT_TRUE(has(err, ("Stream 3, " + std::string(cf->ZarlStream[3]) + " open returned NULL").c_str()));
  EXPECT_EQ(cf->StreamFlags[3], 4);
  EXPECT_EQ(cf->Listening, 0);
  EXPECT_EQ(cf->WorkProcOn, 0);
  close(sd);
}

// The volume viewer's link (link 0) gone bad with automatic recovery on:
// the recovery notice is printed, not entered in the message log.
TEST_F(Listener, RecoveryOfLinkZeroIsToldWithoutLogging) {
  connect();
  cf->OpenStream[0] = cf->OpenStream[3];  // the accepted peer, as link 0's stream
  cf->OpenStream[3] = nullptr;
  cf->StreamFlags[3] = 4;
  NI_stream_close(sender);
  sender = nullptr;
  setenv("PLIV_AttemptTalkRecover", "y", 1);
  InstalledLog log;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(pump([&] { return cf->OpenStream[0] == nullptr; }));
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("PLIV_AttemptTalkRecover");
  EXPECT_TRUE(has(err, "++     Notice PLIV_zarl_workproc")) << err;
  EXPECT_TRUE(has(err, "Attempting recovery...")) << err;
  for (const std::string &t : log.texts()) EXPECT_EQ(t.find("Attempting recovery"), std::string::npos) << t;
}

// The volume viewer's link (link 0) going bad twice without automatic
// recovery: the recovery notices come the first time only, the link is
// closed with the error of a stream gone bad both times, and its connected
// flag stays on, so that of the two 't' presses the notice asks for the
// first cleans up and the second connects again.
TEST_F(Listener, LinkZeroGoneBadIsLeftForTheConnectKey) {
  EnvGuard env;
  env.set("PLIV_AttemptTalkRecover", "No");
  env.set("ORNU_NOSHM", "YES");  // this volume viewer takes no move to shared memory
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const int p0 = link_test::free_port();
    NI_stream volume_viewer = NI_stream_open(("tcp:127.0.0.1:" + std::to_string(p0)).c_str(), "r");
    ASSERT_NE(volume_viewer, nullptr);
    cf->Port[0] = p0;
    ASSERT_TRUE(PLIV_Assign_HostName(cf, nullptr, 0));
    cf->Connected[0] = 1;  // as the connect command sets it before the call
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool called = PLIV_zarl_call(cf, 0, 0);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(called);
    ASSERT_EQ(NI_stream_goodcheck(volume_viewer, kWaitMs), 1);
    NI_stream_close(volume_viewer);  // the volume viewer leaves
    testing::internal::CaptureStderr();
    EXPECT_TRUE(pump([&] { return cf->OpenStream[0] == nullptr; }));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(has(err, "Stream 0 gone bad. Stream closed.")) << err;
    EXPECT_EQ(has(err, "Ornu connection stream gone bad."), round == 0) << err;
    EXPECT_EQ(cf->Connected[0], 1);
  }
}

// ---- the processor without a link

int engine_groups = 0;
bool count_engine(void *, void *) { return ++engine_groups > 0; }

TEST(LinkIncoming, EngineCommandRefusedUnlessEnabled) {
  PLIV_UpcallScope upcalls;
  upcalls.edit([](PLIV_LinkUpcalls &u) { u.zarl_handlers.EngineCommand = count_engine; });
  NI_group *g = NI_new_group_element();
  NI_rename_group(g, "EngineCommand");
  engine_groups = 0;
  unsetenv("PLIV_AllowEngineCommand");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_process_ZARL_data(g, nullptr));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "EngineCommand from a peer refused."));
  EXPECT_EQ(engine_groups, 0);
  setenv("PLIV_AllowEngineCommand", "YES", 1);
  EXPECT_TRUE(PLIV_process_ZARL_data(g, nullptr));
  EXPECT_EQ(engine_groups, 1);
  unsetenv("PLIV_AllowEngineCommand");
  NI_free_element(g);
}

TEST(LinkIncoming, GroupsOfElementsAndLinkElements) {
  link_test::reset_links();
  NI_group *g = NI_new_group_element();
  NI_rename_group(g, "Whatever");
  NI_add_to_group(g, NI_new_data_element("NoSuchThing", 0));
  NI_add_to_group(g, NI_new_data_element("underlay_array", 0));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_process_ZARL_data(g, nullptr));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Unknown ZARL input: NoSuchThing"));
  EXPECT_TRUE(has(err, "group Whatever's element NoSuchThing"));
  EXPECT_TRUE(has(err, "Have underlay array!"));
  EXPECT_LT(err.find("NoSuchThing"), err.find("Have underlay array!"));
  NI_free_element(g);

  PLIV_LinkFields *cf = PLIV_link_fields();
  PLIV_Assign_HostName(cf, nullptr, -1);
  NI_element *st = NI_new_data_element("StartTracking", 0);
  NI_set_attribute(st, "ni_stream_name", cf->ZarlStream[8]);
  NI_set_attribute(st, "Tracking_ID", "3");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_process_ZARL_data(st, nullptr));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "First tracking element is not 1."));
  EXPECT_EQ(cf->TrackingId[8], 0);
  NI_set_attribute(st, "ni_stream_name", "tcp:nowhere:1");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_process_ZARL_data(st, nullptr));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Failed to find stream!"));
  NI_free_element(st);

  cf->Connected[0] = 1;
  NI_element *bye = NI_new_data_element("AuRevoir", 0);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_process_ZARL_data(bye, nullptr));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "ORNU has bid us farewell"));
  EXPECT_EQ(cf->Connected[0], 0);
  NI_free_element(bye);
  link_test::reset_links();
}

}  // namespace
