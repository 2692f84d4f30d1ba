// The listener with several links at once: what one pass may take, and
// which link a move to a shared-memory channel is carried out on.

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "surface/link/link_listener.h"
#include "surface/link/link_streams.h"
#include "surface/tests/link_test_support.h"
#include "tests/support/deadline.h"
#include "tests/support/markup_debug_trace.h"

namespace {

using ornu_test::kWaitMs;

constexpr int kFirst = 3, kLast = 9;  // the listening links

bool has(const std::string &s, const char *w) { return s.find(w) != std::string::npos; }

int count(const std::string &s, const std::string &w) {
  int n = 0;
  for (size_t at = s.find(w); at != std::string::npos; at = s.find(w, at + 1)) n++;
  return n;
}

// A channel name whose segment key nothing holds now.
std::string unused_channel(const char *what, int k) {
  for (int serial = 0;; serial++) {
    const std::string name = std::string("PlivLinks") + what + std::to_string(getpid()) + "x" + std::to_string(k) +
                             "x" + std::to_string(serial);
    if (shmget((key_t)SHM_key_from_name(name.c_str()), 0, 0) < 0 && errno == ENOENT) return name;
  }
}

std::string move_request(const std::string &channel) {
  return "<?ni_do ni_verb='reopen_this' ni_object='shm:" + channel + "' ?>\n";
}

class Links : public testing::Test {
 protected:
  void SetUp() override {
    link_test::reset_links();
    PLIV_init_ports_assignments(cf);
    PLIV_Assign_HostName(cf, nullptr, -1);
    for (int k = 0; k < PLIV_N_LINKS; k++) {
      if (k < kFirst || k > kLast) {
        cf->StreamFlags[k] = 4;
        continue;
      }
      cf->Port[k] = link_test::free_port();
      PLIV_Assign_HostName(cf, nullptr, k);
    }
    PLIV_zarl_workproc(nullptr);  // the first pass opens the links for listening
    for (int k = kFirst; k <= kLast; k++) ASSERT_EQ(cf->StreamFlags[k], 1) << k;
  }
  void TearDown() override {
    for (NI_stream s : senders)
      if (s != nullptr) NI_stream_close(s);
    link_test::reset_links();
  }
  bool pump(const std::function<bool()> &done) {
    return link_test::pump_until([] { PLIV_zarl_workproc(nullptr); }, done);
  }
  // A trusted sender on link k, once the listener has accepted it.
  NI_stream connect(int k) {
    NI_stream s = NI_stream_open(("tcp:127.0.0.1:" + std::to_string(cf->Port[k])).c_str(), "w");
    EXPECT_NE(s, nullptr);
    if (s == nullptr) return nullptr;
    senders.push_back(s);
    EXPECT_TRUE(pump([&] { return cf->StreamFlags[k] == 2 && NI_stream_writecheck(s, 1) == 1; })) << k;
    return s;
  }
  // The bytes link k has not read yet: unread in its buffer and waiting in
  // its socket.
  std::string unread(int k) {
    NI_stream in = cf->OpenStream[k];
    if (in == nullptr) return "";
    std::string s(in->buf + in->read_pos, static_cast<size_t>(in->nbuf - in->read_pos));
    if (in->kind == NI_TCP_TYPE && in->socket >= 0) {
      char peek[65536];
      const ssize_t n = recv(in->socket, peek, sizeof peek, MSG_PEEK | MSG_DONTWAIT);
      if (n > 0) s.append(peek, static_cast<size_t>(n));
    }
    return s;
  }
  PLIV_LinkFields *cf = PLIV_link_fields();
  std::vector<NI_stream> senders;
};

// Move requests that no peer joins wait on every link at once.  One pass
// carries out those of one link only, as each waits longer than a whole
// pass may take, and the next pass goes on with the next link: the loop
// that runs the passes gets its turn after each wait, whatever the number
// of links, and every link is served in turn.  The element after each
// request is read and acted on once its link's request is done with.
TEST_F(Links, OnePassIsBoundedWhateverTheNumberOfLinks) {
  const std::string element = "<underlay_array ni_type=\"int\" ni_dimen=\"1\">7</underlay_array>\n";
  for (int k = kFirst; k <= kLast; k++) ASSERT_NE(connect(k), nullptr);
  for (int k = kFirst; k <= kLast; k++) {
    const std::string bytes = move_request(unused_channel("wait", k)) + element;
    NI_stream s = senders[static_cast<size_t>(k - kFirst)];
    ASSERT_EQ(NI_stream_write(s, bytes.data(), (int)bytes.size()), (int)bytes.size());
  }
  for (int k = kFirst; k <= kLast; k++)
    ASSERT_TRUE(ornu_test::wait_until([&] { return count(unread(k), "</underlay_array>") == 1; })) << k;
  auto waiting = [&](int k) { return count(unread(k), "reopen_this"); };
  testing::internal::CaptureStderr();
  std::set<int> served;
  for (int pass = 1; pass <= kLast - kFirst + 1; pass++) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    std::vector<int> before;
    for (int k = kFirst; k <= kLast; k++) before.push_back(waiting(k));
    PLIV_zarl_workproc(nullptr);
    int done = 0;
    for (int k = kFirst; k <= kLast; k++) {
      const int now = waiting(k);
      if (now < before[static_cast<size_t>(k - kFirst)]) {
        done++;
        served.insert(k);
      }
      EXPECT_EQ(cf->OpenStream[k]->kind, NI_TCP_TYPE);
    }
    EXPECT_EQ(done, 1) << "requests carried out by one pass";
  }
  EXPECT_EQ(served.size(), static_cast<size_t>(kLast - kFirst + 1)) << "a link was passed over";
  EXPECT_TRUE(pump([&] {
    for (int k = kFirst; k <= kLast; k++)
      if (!link_test::all_read(senders[static_cast<size_t>(k - kFirst)], cf->OpenStream[k])) return false;
    return true;
  }));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(err, "Have underlay array!"), kLast - kFirst + 1) << err;
}

// A move asked for on one link is carried out on that link only when the
// process that made the channel asked for it there.  Here another process
// (this one) asks for the channel on link 3 before its creator asks on
// link 8: link 3 stays where it is, and link 8 moves and carries the pair's
// elements.
TEST_F(Links, AMoveIsCarriedOutOnlyOnTheLinkTheChannelsCreatorAskedOn) {
  const std::string channel = unused_channel("pair", 8);
  const key_t key = (key_t)SHM_key_from_name(channel.c_str());
  const std::string link8 = "tcp:127.0.0.1:" + std::to_string(cf->Port[8]);
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The pair's other side: it connects on link 8, makes the channel, and
    // asks for the move once told; it ends with 0 once an element has come
    // to it over the channel.
    ornu_test::end_child_after(120);
    close(go[1]);
    NI_stream w = NI_stream_open(link8.c_str(), "w");
    if (w == nullptr || NI_stream_goodcheck(w, kWaitMs) <= 0) _exit(2);
    NI_stream ch = NI_stream_open(("shm:" + channel + ":64K").c_str(), "w");
    if (ch == nullptr) _exit(3);
    char c = 0;
    if (read(go[0], &c, 1) != 1) _exit(4);
    const std::string ask = move_request(channel);
    if (NI_stream_writestring(w, ask.c_str()) != (int)ask.size()) _exit(5);
    void *got = NI_read_element(ch, kWaitMs);
    const bool ok = got != nullptr && NI_element_type(got) == NI_ELEMENT_TYPE &&
                    std::strcmp(static_cast<NI_element *>(got)->name, "pair_ok") == 0;
    NI_free_element(got);
    NI_stream_closenow(ch);
    NI_stream_closenow(w);
    _exit(ok ? 0 : 6);
  }
  ornu_test::ChildProcess creator(pid);
  close(go[0]);
  ASSERT_TRUE(pump([&] { return cf->StreamFlags[8] == 2; }));
  ASSERT_TRUE(ornu_test::wait_until([&] { return shmget(key, 0, 0600) >= 0; })) << "the channel was not made";

  NI_stream other = connect(3);
  ASSERT_NE(other, nullptr);
  const std::string ask = move_request(channel);
  testing::internal::CaptureStderr();
  ASSERT_EQ(NI_stream_writestring(other, ask.c_str()), (int)ask.size());
  const bool read3 = pump([&] { return link_test::all_read(other, cf->OpenStream[3]); });
  ASSERT_EQ(write(go[1], "g", 1), 1);
  close(go[1]);
  const bool moved8 = pump([&] { return cf->OpenStream[8] != nullptr && cf->OpenStream[8]->kind == NI_SHM_TYPE; });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(read3);
  EXPECT_TRUE(has(err, "was not made by the peer that asked for it; refused")) << err;
  ASSERT_NE(cf->OpenStream[3], nullptr);
  EXPECT_EQ(cf->OpenStream[3]->kind, NI_TCP_TYPE) << "another process took the pair's channel";
  ASSERT_TRUE(moved8) << err;
  NI_element *ok = NI_new_data_element("pair_ok", 0);
  EXPECT_GT(NI_write_element(cf->OpenStream[8], ok, NI_TEXT_MODE), 0);
  NI_free_element(ok);
  const int status = creator.wait();
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
