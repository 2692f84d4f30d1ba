// TCP and shared-memory streams between two processes on this machine.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/shm.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "markup/zarl.h"
#include "runtime/port_offset.h"
#include "test_samples.h"
#include "tests/support/deadline.h"
#include "tests/support/env_guard.h"
#include "tests/support/markup_debug_trace.h"
#include "tests/support/oracle.h"

namespace {

// How long a check that expects the peer to be ready waits: it returns as
// soon as the channel is ready, and a loaded machine (forking a sanitized
// process, scheduling the peer late) may take seconds.
constexpr int kReadyMs = 30000;

int free_port() {
  int sd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in sin;
  memset(&sin, 0, sizeof sin);
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sin.sin_port = 0;
  bind(sd, (struct sockaddr *)&sin, sizeof sin);
  socklen_t len = sizeof sin;
  getsockname(sd, (struct sockaddr *)&sin, &len);
  int port = ntohs(sin.sin_port);
  close(sd);
  return port;
}

// A key name no other test's segment can have.  A segment's key is the sum
// of its name's characters (shifted by position mod 3), so random names of
// tests that ctest runs side by side can share a key: a reader then
// attaches another test's segment, and the writer finds its key taken.
// The name here spells its key instead: each of the key's three bytes is
// the sum of 11 letters of one position class, so that the key is a fixed
// base plus (process id * 256 + a serial), different for every process
// alive and every name one process takes.  A key still held by a segment
// left over from an earlier process is stepped over.
std::string free_shm_name(const char *) {
  static unsigned serial = 0;
  auto in_use = [](const std::string &n) {
    return shmget((key_t)SHM_key_from_name(n.c_str()), 0, 0) >= 0 || errno != ENOENT;
  };
  for (;;) {
    const unsigned n = (static_cast<unsigned>(getpid()) % 32768u) * 256u + (serial++ % 256u);
    std::string name = "ornukey";  // 7 characters: pad to a multiple of 3
    name += "__";
    std::string digits[3];
    for (int lane = 0; lane < 3; lane++) {
      unsigned left = (n >> (8 * lane)) & 255u;
      for (int k = 0; k < 11; k++) {
        const unsigned step = left < 25u ? left : 25u;
        digits[lane] += static_cast<char>('a' + step);
        left -= step;
      }
    }
    for (int k = 0; k < 11; k++)
      for (int lane = 0; lane < 3; lane++) name += digits[lane][static_cast<size_t>(k)];
    if (!in_use(name)) return name;
  }
}

NI_element *payload(int nrow) {
  NI_element *nel = NI_new_data_element("payload", nrow);
  std::vector<float> f(nrow);
  std::vector<int> iv(nrow);
  for (int r = 0; r < nrow; r++) {
    f[r] = r * 0.5f;
    iv[r] = r * r;
  }
  NI_add_column(nel, NI_FLOAT, f.data());
  NI_add_column(nel, NI_INT, iv.data());
  int code = NI_rowtype_define("tp_tract", "int,float[#1]");
  struct Tr {
    int n;
    float *a;
  };
  std::vector<Tr> tr(nrow);
  std::vector<float> pts = {1, 2, 3};
  for (int r = 0; r < nrow; r++) tr[r] = {r % 3, (r % 3) ? pts.data() : nullptr};
  NI_add_column(nel, code, tr.data());
  return nel;
}

void check_payload(NI_element *nel, int nrow) {
  ASSERT_NE(nel, nullptr);
  ASSERT_EQ(NI_element_type(nel), NI_ELEMENT_TYPE);
  ASSERT_EQ(nel->vec_num, 3);
  ASSERT_EQ(nel->vec_filled, nrow);
  for (int r = 0; r < nrow; r++) {
    EXPECT_EQ(((float *)nel->vec[0])[r], r * 0.5f);
    EXPECT_EQ(((int *)nel->vec[1])[r], r * r);
  }
  struct Tr {
    int n;
    float *a;
  };
  Tr *tr = (Tr *)nel->vec[2];
  EXPECT_EQ(tr[nrow - 1].n, (nrow - 1) % 3);
}

// Child side: writes the payload in the three forms and a group, then closes.
[[noreturn]] void writer_child(const std::string &name, int nrow) {
  ornu_test::end_child_after(120);
  NI_stream ns = NI_stream_open(name.c_str(), "w");
  int ok = ns && NI_stream_goodcheck(ns, 20000) > 0;
  if (ok) {
    // the reader learns the user type from the in-band typedef
    NI_element *first = payload(1);
    NI_procinst *td = NI_rowtype_typedef_procins(NI_rowtype_by_name("tp_tract"));
    if (NI_write_element(ns, td, NI_TEXT_MODE) <= 0) ok = 0;
    NI_free_element(td);
    NI_free_element(first);
    for (int mode : {NI_TEXT_MODE, NI_BINARY_MODE, NI_BASE64_MODE}) {
      NI_element *nel = payload(nrow);
      if (NI_write_element(ns, nel, mode) <= 0) ok = 0;
      NI_free_element(nel);
      // every row type, with and without a String column
      for (bool with_string : {false, true}) {
        NI_element *all = markup_test::sample_element(200, with_string);
        if (NI_write_element(ns, all, mode) <= 0) ok = 0;
        NI_free_element(all);
      }
    }
    NI_group *g = NI_new_group_element();
    NI_add_to_group(g, payload(nrow));
    if (NI_write_element(ns, g, NI_BINARY_MODE) <= 0) ok = 0;
    NI_free_element(g);
    // let the reader drain before the close instruction
    NI_stream_close(ns);
  }
  _exit(ok ? 0 : 3);
}

void read_all(NI_stream ns, int nrow) {
  for (int k = 0; k < 3; k++) {
    SCOPED_TRACE("form " + std::to_string(k));
    NI_element *nel = (NI_element *)NI_read_element(ns, 10000);
    check_payload(nel, nrow);
    NI_free_element(nel);
    for (bool with_string : {false, true}) {
      NI_element *want = markup_test::sample_element(200, with_string);
      NI_element *got = (NI_element *)NI_read_element(ns, 10000);
      ASSERT_NE(got, nullptr);
      markup_test::expect_same_data(want, got);
      NI_free_element(got);
      NI_free_element(want);
    }
  }
  NI_group *g = (NI_group *)NI_read_element(ns, 10000);
  ASSERT_EQ(NI_element_type(g), NI_GROUP_TYPE);
  ASSERT_EQ(g->part_num, 1);
  check_payload((NI_element *)g->part[0], nrow);
  NI_free_element(g);
  // The writer has closed: its close instruction (sent when its output
  // was ready within 1 ms) makes this side's stream dead, or else the
  // connection reports the peer gone.  Either way nothing more is read.
  EXPECT_EQ(NI_read_element(ns, 5000), nullptr);
  EXPECT_EQ(NI_stream_goodcheck(ns, 0), -1);
}
}  // namespace

TEST(MarkupTransport, TcpLoopbackBetweenProcesses) {
  int port = free_port();
  std::string name = "tcp:localhost:" + std::to_string(port);
  NI_stream ns = NI_stream_open(name.c_str(), "r");
  ASSERT_NE(ns, nullptr);
  EXPECT_EQ(ns->state, TCP_WAIT_ACCEPT);
  const int nrow = 5000;  // larger than one socket buffer in binary form
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) writer_child(name, nrow);
  ornu_test::ChildProcess writer(pid);
  ASSERT_EQ(NI_stream_goodcheck(ns, 10000), 1);
  EXPECT_STREQ(NI_stream_name(ns), "127.0.0.1");
  read_all(ns, nrow);
  const int status = writer.wait();
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
  NI_stream_close(ns);
}

TEST(MarkupTransport, ShmBetweenProcesses) {
  const std::string key = free_shm_name("mkt");
  std::string name = "shm:" + key + ":8K";
  const int nrow = 3000;  // more than one ring's worth: the sender must wait
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) writer_child(name, nrow);
  ornu_test::ChildProcess writer(pid);
  NI_stream ns = NI_stream_open(("shm:" + key).c_str(), "r");
  ASSERT_NE(ns, nullptr);
  ASSERT_EQ(NI_stream_goodcheck(ns, 10000), 1);
  EXPECT_EQ(ns->shm->size1, 8192);
  read_all(ns, nrow);
  const int status = writer.wait();
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
  NI_stream_close(ns);
}

// A creator held up after making its segment (before attaching it, or
// before writing the header) is waited for by the acceptor, not refused.
TEST(MarkupTransport, ShmAcceptorWaitsForASlowCreator) {
  struct {
    int attach_delay, header_delay;
  } cases[] = {{60, 0}, {0, 60}};
  for (auto &c : cases) {
    std::string key = free_shm_name("slow");
    SCOPED_TRACE(key);
    const int size = 4096;
    int id = shmget((key_t)SHM_key_from_name(key.c_str()), 2 * size + 132, 0600 | IPC_CREAT | IPC_EXCL);
    ASSERT_GE(id, 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ornu_test::end_child_after(120);
      NI_stream ns = NI_stream_open(("shm:" + key).c_str(), "r");
      int ok = ns && NI_stream_goodcheck(ns, kReadyMs) == 1 && ns->shm->size1 == size && ns->shm->size2 == size;
      _exit(ok ? 0 : 3);
    }
    ornu_test::ChildProcess acceptor(pid);
    NI_sleep(c.attach_delay);
    int *h = (int *)shmat(id, nullptr, 0);
    ASSERT_NE((void *)h, (void *)-1);
    NI_sleep(c.header_delay);
    int header[6] = {size, 0, size - 1, size, 0, size - 1};
    memcpy(h, header, sizeof header);
    const int status = acceptor.wait();
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    shmdt(h);
    shmctl(id, IPC_RMID, nullptr);
  }
}

TEST(MarkupTransport, WriterWaitsAndSurvivesClosedPeer) {
  int port = free_port();
  std::string name = "tcp:127.0.0.1:" + std::to_string(port);
  NI_stream w = NI_stream_open(name.c_str(), "w");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->state, TCP_WAIT_CONNECT);
  EXPECT_EQ(NI_stream_write(w, "x", 1), -1);
  NI_stream r = NI_stream_open(name.c_str(), "r");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(NI_stream_goodcheck(w, kReadyMs), 1);
  EXPECT_EQ(NI_stream_goodcheck(r, kReadyMs), 1);
  EXPECT_EQ(NI_stream_reopen(w, ("tcp::" + std::to_string(port)).c_str()), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(NI_stream_reopen(w, "shm:abc"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "** NI_stream_reopen: shm not localhost!\n");
  NI_stream_closenow(r);
  // The peer is gone: writes fail with -1 instead of a SIGPIPE ending us.
  testing::internal::CaptureStderr();
  std::string block(65536, 'z');
  int last = 0;
  for (int k = 0; k < 50 && last >= 0; k++) {
    last = NI_stream_write(w, block.data(), (int)block.size());
    NI_sleep(2);
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(last, -1);
  NI_stream_closenow(w);
}

// The test names spell their keys: consecutive names of one process are
// consecutive keys, and the process id picks the block of 256.
TEST(MarkupTransport, ShmTestNamesSpellDistinctKeys) {
  const std::string a = free_shm_name("a"), b = free_shm_name("b");
  EXPECT_EQ(SHM_key_from_name(b.c_str()) - SHM_key_from_name(a.c_str()), 1) << a << " " << b;
  EXPECT_EQ(a.find(':'), std::string::npos);
  const int block = SHM_key_from_name(a.c_str()) - SHM_key_from_name("ornukey__aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
  EXPECT_EQ(block / 256, getpid() % 32768) << a;
}

TEST(MarkupTransport, ShmDataOutlivesTheWriter) {
  std::string key = "shm:" + free_shm_name("out");
  NI_free_element(payload(1));  // this side knows the user type already
  NI_stream ns = NI_stream_open(key.c_str(), "r");
  ASSERT_NE(ns, nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ornu_test::end_child_after(120);
    NI_stream w = NI_stream_open((key + ":64K").c_str(), "w");
    int ok = w && NI_stream_goodcheck(w, kReadyMs) > 0;
    NI_element *nel = payload(300);
    if (ok && NI_write_element(w, nel, NI_BINARY_MODE) <= 0) ok = 0;
    NI_free_element(nel);
    NI_stream_closenow(w);  // gone before the reader has read anything
    _exit(ok ? 0 : 3);
  }
  ornu_test::ChildProcess writer(pid);
  ASSERT_EQ(NI_stream_goodcheck(ns, 10000), 1);
  const int status = writer.wait();
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  NI_element *nel = (NI_element *)NI_read_element(ns, 5000);
  check_payload(nel, 300);
  NI_free_element(nel);
  EXPECT_EQ(NI_stream_write(ns, "x", 1), -1);  // the partner is gone
  EXPECT_EQ(NI_read_element(ns, 100), nullptr);
  NI_stream_close(ns);
}

// While a partner is inside its attach call the system counts it twice:
// a creator that reads 3 then must read again, not give the pair up.  A
// helper attaches twice as soon as the segment exists and lets one go
// 50 ms later; the creator then has its partner.
TEST(MarkupTransport, ShmCreatorRereadsABriefThirdCount) {
  const std::string key = free_shm_name("three");
  const key_t k = (key_t)SHM_key_from_name(key.c_str());
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ornu_test::end_child_after(120);
    int id = -1;
    for (int i = 0; id < 0 && i < 200000; i++) {
      id = shmget(k, 0, 0600);
      if (id < 0) usleep(50);
    }
    if (id < 0) _exit(3);
    void *a = shmat(id, nullptr, 0), *b = shmat(id, nullptr, 0);
    if (a == (void *)-1 || b == (void *)-1) _exit(4);
    NI_sleep(50);
    shmdt(b);
    NI_sleep(500);
    shmdt(a);
    _exit(0);
  }
  ornu_test::ChildProcess helper(pid);
  NI_stream w = NI_stream_open(("shm:" + key + ":4K").c_str(), "w");
  EXPECT_NE(w, nullptr) << "a passing third count ended the pair";
  const int status = helper.wait();
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  if (w != nullptr) NI_stream_closenow(w);
}

TEST(MarkupTransport, ShmRingSizesFromTheName) {
  struct {
    const char *sizes;
    int s1, s2;
  } cases[] = {{":64K", 65536, 65536}, {":1M+4K", 1048576, 4096}, {"", 196689, 196689}, {":0", 196689, 196689}};
  for (auto &c : cases) {
    std::string name = "shm:" + free_shm_name("sz") + c.sizes;
    NI_stream ns = NI_stream_open(name.c_str(), "w");
    ASSERT_NE(ns, nullptr) << name;
    EXPECT_EQ(ns->shm->state, SHM_WAIT_ACCEPT);
    EXPECT_EQ(ns->shm->size1, c.s1) << name;
    EXPECT_EQ(ns->shm->size2, c.s2) << name;
    struct shmid_ds ds;
    ASSERT_EQ(shmctl(ns->shm->id, IPC_STAT, &ds), 0);
    EXPECT_EQ((long)ds.shm_segsz, (long)c.s1 + c.s2 + 132);
    EXPECT_EQ(ds.shm_perm.mode & 0777, 0600);
    NI_stream_closenow(ns);
  }
}

TEST(MarkupTransport, KillMarksThePeerDead) {
  int port = free_port();
  std::string name = "tcp:127.0.0.1:" + std::to_string(port);
  NI_stream r = NI_stream_open(name.c_str(), "r");
  NI_stream w = NI_stream_open(name.c_str(), "w");
  ASSERT_NE(r, nullptr);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(NI_stream_goodcheck(r, kReadyMs), 1);
  ASSERT_EQ(NI_stream_goodcheck(w, kReadyMs), 1);
  NI_stream_kill(w);  // close_this and an out-of-band byte
  // the reader sees the close instruction, or the SIGURG handler has
  // already closed its socket; either way the stream ends dead
  EXPECT_EQ(NI_read_element(r, 2000), nullptr);
  EXPECT_EQ(r->state, MARKED_FOR_DEATH);
  NI_stream_close(r);
}

// A listening pair on the loopback address, connected.
struct LoopbackPair {
  NI_stream r = nullptr, w = nullptr;
  LoopbackPair() {
    const std::string name = "tcp:127.0.0.1:" + std::to_string(free_port());
    r = NI_stream_open(name.c_str(), "r");
    w = NI_stream_open(name.c_str(), "w");
  }
  bool ready() const {
    return r && w && NI_stream_goodcheck(r, kReadyMs) == 1 && NI_stream_goodcheck(w, kReadyMs) == 1;
  }
  ~LoopbackPair() {
    NI_stream_closenow(w);
    NI_stream_closenow(r);
  }
};

// The address (host order) of the socket that listens on the loopback
// port, from the system's table of TCP sockets; 0 when none listens.
uint32_t listening_address(int port) {
  FILE *t = fopen("/proc/net/tcp", "r");
  if (t == nullptr) return 0;
  char line[512];
  uint32_t found = 0;
  while (found == 0 && fgets(line, sizeof line, t) != nullptr) {
    unsigned addr = 0, lport = 0, raddr = 0, rport = 0, st = 0;
    if (sscanf(line, " %*u: %X:%X %X:%X %X", &addr, &lport, &raddr, &rport, &st) == 5 && (int)lport == port &&
        st == 0x0A)
      found = ntohl(addr);
  }
  fclose(t);
  return found;
}

// A plain socket connected to 127.0.0.1:port, or -1.
int raw_connect(int port) {
  const int sd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in sin;
  memset(&sin, 0, sizeof sin);
  sin.sin_family = AF_INET;
  sin.sin_port = htons((uint16_t)port);
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (sd >= 0 && connect(sd, (struct sockaddr *)&sin, sizeof sin) == 0) return sd;
  if (sd >= 0) close(sd);
  return -1;
}

int peer_reopen(NI_stream ns, const std::string &target) {
  NI_element *e = NI_new_data_element("ni_do", 0);
  NI_set_attribute(e, "ni_verb", "reopen_this");
  NI_set_attribute(e, "ni_object", target.c_str());
  const int rc = NI_handle_do(ns, e);
  NI_free_element(e);
  return rc;
}

// A peer's reopen_this may move a link only to another port on the
// loopback address (or to shared memory): never to every interface or to
// another host's address, which would open this side to the network.
TEST(MarkupTransport, PeerMovesALinkOnlyOnThisMachine) {
  for (const char *host : {"0.0.0.0", "192.168.1.7", "10.0.0.1", "example.invalid"}) {
    SCOPED_TRACE(host);
    LoopbackPair p;
    ASSERT_TRUE(p.ready());
    const std::string target = std::string("tcp:") + host + ":" + std::to_string(free_port());
    testing::internal::CaptureStderr();
    EXPECT_EQ(peer_reopen(p.r, target), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("reopen_this '" + target + "' refused"), std::string::npos) << err;
    // the link stays as it was: still connected to its peer
    EXPECT_EQ(p.r->state, 0);
    EXPECT_EQ(NI_stream_write(p.w, "<a>1</a>", 8), 8);
    NI_element *nel = static_cast<NI_element *>(NI_read_element(p.r, kReadyMs));
    ASSERT_NE(nel, nullptr);
    EXPECT_STREQ(nel->name, "a");
    NI_free_element(nel);
  }
  for (const char *host : {"", "localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    LoopbackPair p;
    ASSERT_TRUE(p.ready());
    const int port = free_port();
    // The peer that asked joins the new port once it listens; meanwhile the
    // address the listener is bound to is read from the system's table.
    uint32_t bound = 0;
    int joined = -1;
    std::thread peer([&] {
      const long long give_up = (long long)NI_clock_time() + kReadyMs;
      while ((bound = listening_address(port)) == 0 && NI_clock_time() < give_up) usleep(1000);
      while (joined < 0 && NI_clock_time() < give_up) {
        joined = raw_connect(port);
        if (joined < 0) usleep(1000);
      }
    });
    EXPECT_EQ(peer_reopen(p.r, std::string("tcp:") + host + ":" + std::to_string(port)), 0);
    peer.join();
    EXPECT_EQ(bound, (uint32_t)INADDR_LOOPBACK);
    EXPECT_EQ(p.r->state, 0);
    EXPECT_EQ(p.r->port, port);
    if (joined >= 0) close(joined);
  }
}

// Two processes whose port offsets differ (as two viewers' do) move their
// link to shared memory: the writer asks, the reader joins the channel as
// it reads the request, and elements then go both ways over the channel.
TEST(MarkupTransport, ALinkMovesToSharedMemoryBetweenProcessesOfOtherPortOffsets) {
  const std::string port = std::to_string(free_port());
  const std::string channel = "shm:" + free_shm_name("move") + ":64K";
  NI_free_element(payload(1));  // this side knows the user type already
  NI_stream r = NI_stream_open(("tcp:127.0.0.1:" + port).c_str(), "r");
  ASSERT_NE(r, nullptr);
  const int offset = get_port_offset() == 4000 ? 5000 : 4000;
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ornu_test::end_child_after(120);
    set_port_offset(offset);
    NI_stream w = NI_stream_open(("tcp:localhost:" + port).c_str(), "w");
    int rc = (w != nullptr && NI_stream_goodcheck(w, kReadyMs) > 0) ? 0 : 3;
    if (rc == 0 && (NI_stream_reopen(w, channel.c_str()) != 1 || w->kind != NI_SHM_TYPE)) rc = 4;
    NI_element *nel = payload(40);
    if (rc == 0 && NI_write_element(w, nel, NI_BINARY_MODE) <= 0) rc = 5;
    NI_free_element(nel);
    void *back = rc == 0 ? NI_read_element(w, kReadyMs) : nullptr;
    if (rc == 0 && (back == nullptr || strcmp(static_cast<NI_element *>(back)->name, "back") != 0)) rc = 6;
    NI_free_element(back);
    NI_stream_closenow(w);
    _exit(rc);
  }
  ornu_test::ChildProcess writer(pid);
  NI_element *nel = static_cast<NI_element *>(NI_read_element(r, kReadyMs));
  EXPECT_EQ(r->kind, NI_SHM_TYPE);
  check_payload(nel, 40);
  NI_free_element(nel);
  NI_element *back = NI_new_data_element("back", 0);
  EXPECT_GT(NI_write_element(r, back, NI_TEXT_MODE), 0);
  NI_free_element(back);
  const int status = writer.wait();
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  NI_stream_close(r);
}

// A move the reader cannot join leaves the link on its stream: a writer
// that asks for a channel nobody makes and then leaves is seen gone
// on the stream it asked over, and one that asks and stays goes on over
// TCP.
TEST(MarkupTransport, AMoveThatIsNotJoinedLeavesTheLinkOnItsStream) {
  for (const bool stays : {false, true}) {
    SCOPED_TRACE(stays ? "the writer stays" : "the writer leaves");
    LoopbackPair p;
    ASSERT_TRUE(p.ready());
    const std::string ask = "<?ni_do ni_verb='reopen_this' ni_object='shm:" + free_shm_name("nobody") + "' ?>\n";
    ASSERT_EQ(NI_stream_writestring(p.w, ask.c_str()), (int)ask.size());
    if (stays) {
      ASSERT_EQ(NI_stream_write(p.w, "<a>1</a>", 8), 8);
    } else {
      NI_stream_closenow(p.w);
      p.w = nullptr;
    }
    NI_element *nel = static_cast<NI_element *>(NI_read_element(p.r, kReadyMs));
    EXPECT_EQ(p.r->kind, NI_TCP_TYPE);
    if (stays) {
      ASSERT_NE(nel, nullptr);
      EXPECT_STREQ(nel->name, "a");
      EXPECT_EQ(NI_stream_goodcheck(p.r, 0), 1);
    } else {
      EXPECT_EQ(nel, nullptr);
      EXPECT_EQ(NI_stream_goodcheck(p.r, 0), -1);
    }
    NI_free_element(nel);
  }
}

// Move requests that no peer joins each hold the reader while it waits for
// the join: one read carries out no more of them than fit in its time (here
// one, as each waits longer than that) and leaves the rest unread, so a
// peer's many requests in one write hold the reader's loop for one wait at
// a time; the element after them is read in its turn, on the same link.
TEST(MarkupTransport, MoveRequestsInOneWriteAreCarriedOutOneReadAtATime) {
  LoopbackPair p;
  ASSERT_TRUE(p.ready());
  std::string asks;
  for (int i = 0; i < 3; i++) asks += "<?ni_do ni_verb='reopen_this' ni_object='shm:" + free_shm_name("ask") + "' ?>\n";
  const std::string bytes = asks + "<a>1</a>";
  int held = 0;
  ASSERT_EQ(send(p.w->socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), (ssize_t)bytes.size());
  ASSERT_TRUE(ornu_test::wait_until(
      [&] { return ioctl(p.r->socket, FIONREAD, &held) == 0 && held >= (int)bytes.size(); }, kReadyMs, 0));
  auto unread_requests = [&] {
    const std::string rest(p.r->buf + p.r->read_pos, (size_t)(p.r->nbuf - p.r->read_pos));
    int n = 0;
    for (size_t at = rest.find("reopen_this"); at != std::string::npos; at = rest.find("reopen_this", at + 1)) n++;
    return n;
  };
  for (int left : {2, 1, 0}) {
    SCOPED_TRACE(std::to_string(left) + " requests left");
    EXPECT_EQ(NI_read_element_within(p.r, 1), nullptr);
    EXPECT_EQ(unread_requests(), left);
    EXPECT_EQ(p.r->kind, NI_TCP_TYPE);
  }
  NI_element *a = static_cast<NI_element *>(NI_read_element_within(p.r, kReadyMs));
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->name, "a");
  NI_free_element(a);
}

// A process of another user that asks a listening side to move onto the
// channel two processes of this user already hold (its name is built from
// the public user id and port) gets nothing: the move is refused before
// attaching (the asker did not make the channel), so the pair's segment
// stays under its name and the pair goes on.  And a side that did not create a segment never removes it: once the
// acceptor has closed, the segment is still there until its creator closes.
TEST(MarkupTransport, AnotherUsersMoveOntoALivePairsChannelEndsNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "the asking peer runs as another user, which needs root";
  const std::string key = free_shm_name("pair");
  const key_t k = (key_t)SHM_key_from_name(key.c_str());
  const std::string listen = "tcp:127.0.0.1:" + std::to_string(free_port());
  NI_stream v = NI_stream_open(listen.c_str(), "r");
  ASSERT_NE(v, nullptr);
  // The asker is forked before the pair attaches its segment (a child
  // would hold the parent's attachments), and asks once told the pair is up.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ornu_test::end_child_after(120);
    close(go[1]);
    char c = 0;
    if (read(go[0], &c, 1) != 1) _exit(2);
    if (setgid(65534) != 0 || setuid(65534) != 0 || geteuid() == 0) _exit(3);
    NI_stream w = NI_stream_open(listen.c_str(), "w");
    if (w == nullptr || NI_stream_goodcheck(w, kReadyMs) <= 0) _exit(4);
    const std::string ask = "<?ni_do ni_verb='reopen_this' ni_object='shm:" + key + "' ?>\n<after/>";
    if (NI_stream_writestring(w, ask.c_str()) != (int)ask.size()) _exit(5);
    void *back = NI_read_element(w, kReadyMs);  // stays connected until told
    NI_free_element(back);
    NI_stream_closenow(w);
    _exit(back != nullptr ? 0 : 6);
  }
  ornu_test::ChildProcess asker(pid);
  close(go[0]);
  NI_stream a = NI_stream_open(("shm:" + key + ":4K").c_str(), "w");
  NI_stream b = NI_stream_open(("shm:" + key).c_str(), "r");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(NI_stream_goodcheck(a, kReadyMs), 1);
  ASSERT_EQ(NI_stream_goodcheck(b, kReadyMs), 1);
  const int id = a->shm->id;
  ASSERT_EQ(write(go[1], "g", 1), 1);
  close(go[1]);
  testing::internal::CaptureStderr();
  NI_element *after = nullptr;
  ornu_test::wait_until([&] { return (after = static_cast<NI_element *>(NI_read_element_within(v, 10))) != nullptr; },
                        kReadyMs, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(after, nullptr) << err;
  EXPECT_STREQ(after->name, "after");
  NI_free_element(after);
  EXPECT_EQ(v->kind, NI_TCP_TYPE);
  EXPECT_NE(err.find("was not made by the peer that asked for it; refused"), std::string::npos) << err;
  EXPECT_EQ(shmget(k, 0, 0600), id) << "the pair's segment was removed";
  // the pair goes on, both ways
  for (NI_stream from : {a, b}) {
    NI_stream to = from == a ? b : a;
    NI_element *e = NI_new_data_element(from == a ? "ab" : "ba", 0);
    EXPECT_GT(NI_write_element(from, e, NI_TEXT_MODE), 0);
    NI_free_element(e);
    NI_element *got = static_cast<NI_element *>(NI_read_element(to, kReadyMs));
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got->name, from == a ? "ab" : "ba");
    NI_free_element(got);
  }
  NI_element *done = NI_new_data_element("done", 0);
  EXPECT_GT(NI_write_element(v, done, NI_TEXT_MODE), 0);
  NI_free_element(done);
  const int status = asker.wait();
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  NI_stream_close(v);
  NI_stream_closenow(b);
  EXPECT_EQ(shmget(k, 0, 0600), id) << "the acceptor removed the segment";
  NI_stream_closenow(a);
  EXPECT_LT(shmget(k, 0, 0600), 0) << "the creator left its segment";
}

// The record read in one piece from a fresh pair, as the reference.
void *read_whole(const std::string &msg) {
  LoopbackPair p;
  if (!p.ready() || NI_stream_write(p.w, msg.data(), (int)msg.size()) != (int)msg.size()) return nullptr;
  return NI_read_element(p.r, kReadyMs);
}

void expect_same_record(void *want, void *got) {
  ASSERT_NE(want, nullptr);
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(NI_element_type(got), NI_element_type(want));
  if (NI_element_type(want) == NI_GROUP_TYPE) {
    NI_group *a = static_cast<NI_group *>(want), *b = static_cast<NI_group *>(got);
    EXPECT_STREQ(b->name, a->name);
    ASSERT_EQ(b->part_num, a->part_num);
    for (int i = 0; i < a->part_num; i++) expect_same_record(a->part[i], b->part[i]);
  } else {
    EXPECT_STREQ(static_cast<NI_element *>(got)->name, static_cast<NI_element *>(want)->name);
    markup_test::expect_same_data(static_cast<NI_element *>(want), static_cast<NI_element *>(got));
  }
}

// A bounded read never waits past its time, also for a record that is still
// arriving (a group's opening tag alone, half a number, half a binary
// block): the unfinished record is kept and read whole once the rest has
// come, as if it had arrived at once; what follows it is read next.
TEST(MarkupTransport, BoundedReadKeepsAnUnfinishedRecord) {
  const float three[3] = {1.5f, -2.0f, 4.25f};
  const std::string bin((const char *)three, sizeof three);
  const std::string cases[] = {
      "<g ni_form=\"ni_group\"><a ni_type=\"int\" ni_dimen=\"3\">10 20 30</a>"
      "<b ni_type=\"float\" ni_dimen=\"3\" ni_form=\"binary.lsbfirst\">" + bin + "</b></g>",
      "<c ni_type=\"float,int\" ni_dimen=\"2\">1.25 7\n-3.5 8</c>",
      "<d ni_type=\"float\" ni_dimen=\"3\" ni_form=\"binary.lsbfirst\">" + bin + "</d>",
      "<e ni_type=\"float\" ni_dimen=\"3\" ni_form=\"base64\">" "AADAPwAAAMAAAIhA" "</e>",
      "<?ni_do ni_verb=\"typedef\" ni_object=\"bw_pair int,float\" ?><f ni_type=\"bw_pair\" ni_dimen=\"2\">1 2.5 3 4.5</f>",
  };
  for (const std::string &msg : cases) {
    void *want = read_whole(msg);
    const std::string after = "<next>5</next>";
    for (size_t cut : {msg.find('>') + 1, msg.size() / 3, msg.size() / 2, msg.size() - 5}) {
      SCOPED_TRACE(msg.substr(0, 30) + " cut at " + std::to_string(cut));
      LoopbackPair p;
      ASSERT_TRUE(p.ready());
      ASSERT_EQ(NI_stream_write(p.w, msg.data(), (int)cut), (int)cut);
      // wait until the first piece is here, then read it: nothing is whole
      ASSERT_EQ(NI_stream_readcheck(p.r, kReadyMs), 1);
      EXPECT_EQ(NI_read_element_within(p.r, 1), nullptr);
      EXPECT_EQ(NI_read_element_within(p.r, 1), nullptr);
      const std::string rest = msg.substr(cut) + after;
      ASSERT_EQ(NI_stream_write(p.w, rest.data(), (int)rest.size()), (int)rest.size());
      void *got = nullptr;
      ornu_test::wait_until([&] { return (got = NI_read_element_within(p.r, 10)) != nullptr; }, kReadyMs, 1);
      expect_same_record(want, got);
      NI_free_element(got);
      NI_element *next = static_cast<NI_element *>(NI_read_element_within(p.r, kReadyMs));
      ASSERT_NE(next, nullptr);
      EXPECT_STREQ(next->name, "next");
      NI_free_element(next);
    }
    NI_free_element(want);
  }
}

using ornu_test::DebugTrace;

// Sends bytes on the writer's socket (no library call, so it may run
// inside the reader's own debug trace) and waits until the reader's
// socket holds them all.
bool send_and_wait(const LoopbackPair &p, const std::string &bytes) {
  int held = 0;
  ioctl(p.r->socket, FIONREAD, &held);
  if (send(p.w->socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) != (ssize_t)bytes.size()) return false;
  const int want = held + (int)bytes.size();
  return ornu_test::wait_until([&] { return ioctl(p.r->socket, FIONREAD, &held) == 0 && held >= want; }, kReadyMs, 0);
}

// Sends bytes, as the reader's bounded reads take them (the writer's socket
// may hold less), until the reader keeps at least kept_at_least of them as
// an unfinished record; false at the deadline.
bool send_until_kept(const LoopbackPair &p, const std::string &bytes, size_t kept_at_least) {
  size_t sent = 0;
  return ornu_test::wait_until([&] {
    if (sent < bytes.size()) {
      const ssize_t k = send(p.w->socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (k > 0) sent += (size_t)k;
    }
    EXPECT_EQ(NI_read_element_within(p.r, 1), nullptr);
    return sent == bytes.size() && p.r->kept_bytes >= (int)kept_at_least;
  });
}

// A large record whose rest trickles in a byte at a time is not read again
// for each byte: what comes is looked at once, and the record is read
// again only when a byte that could end it has come (here its closing tag;
// a '>' in a comment of its text data cannot).  It is then read whole, as
// if it had come at once.
TEST(MarkupTransport, ARecordTricklingInIsNotReadAgainForEachByte) {
  const int n = 20000;
  std::string head = "<e ni_type=\"float\" ni_dimen=\"" + std::to_string(n + 2) + "\">";
  for (int i = 0; i < n; i++) head += std::to_string(i % 977) + ".5 ";
  const std::string trickle = "123.25 # x>y\n7", tail = " </e>";
  void *want = read_whole(head + trickle + tail);
  LoopbackPair p;
  ASSERT_TRUE(p.ready());
  // the writer's socket holds less than the whole head: it goes as it is read
  ASSERT_TRUE(send_until_kept(p, head, head.size()));
  for (char c : trickle) {
    SCOPED_TRACE(std::string("byte '") + c + "'");
    const int kept = p.r->kept_bytes;
    ASSERT_TRUE(send_and_wait(p, std::string(1, c)));
    long lines = 0;
    {
      DebugTrace trace;
      EXPECT_EQ(NI_read_element_within(p.r, 1), nullptr);
      lines = trace.lines;
    }
    EXPECT_EQ(p.r->kept_bytes, kept + 1);
    // reading the record again would trace a line for each of its numbers
    ASSERT_LT(lines, 100);
  }
  ASSERT_TRUE(send_and_wait(p, tail));
  void *got = nullptr;
  ornu_test::wait_until([&] { return (got = NI_read_element_within(p.r, 10)) != nullptr; }, kReadyMs, 1);
  expect_same_record(want, got);
  NI_free_element(got);
  NI_free_element(want);
}

// A record kept unfinished and the pieces that come after it, one by one:
// none may read it again (counted by the reader's trace of its entries),
// nor may a read after it that finds no new input, until `last` comes,
// which ends it; it is then read as if it had come at once, and what
// follows it is read next.
struct KeptCase {
  const char *what;
  std::string first;                   // what comes before the first cut
  std::vector<std::string> no_reread;  // pieces that come after, one by one
  std::string last;                    // the piece that ends the record
};

void expect_read_again_only_at_its_end(const KeptCase &c) {
  SCOPED_TRACE(c.what);
  std::string all = c.first;
  for (const std::string &piece : c.no_reread) all += piece;
  void *want = read_whole(all + c.last + "<next/>");
  LoopbackPair p;
  ASSERT_TRUE(p.ready());
  ASSERT_TRUE(send_until_kept(p, c.first, c.first.size() - 2));
  for (const std::string &piece : c.no_reread) {
    SCOPED_TRACE("piece " + std::to_string(&piece - c.no_reread.data()));
    const int kept = p.r->kept_bytes;
    ASSERT_TRUE(send_and_wait(p, piece));
    int reads = 0;
    {
      ornu_test::ReadCounter counter;
      EXPECT_EQ(NI_read_element_within(p.r, 1), nullptr);
      EXPECT_EQ(NI_read_element_within(p.r, 1), nullptr);  // no new input
      reads = counter.reads;
    }
    EXPECT_EQ(p.r->kept_bytes, kept + (int)piece.size());
    ASSERT_EQ(reads, 0);
  }
  ASSERT_TRUE(send_and_wait(p, c.last + "<next/>"));
  void *got = nullptr;
  ornu_test::wait_until([&] { return (got = NI_read_element_within(p.r, 10)) != nullptr; }, kReadyMs, 1);
  expect_same_record(want, got);
  NI_free_element(got);
  NI_free_element(want);
  NI_element *next = static_cast<NI_element *>(NI_read_element_within(p.r, kReadyMs));
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next->name, "next");
  NI_free_element(next);
}

// A large record whose every row has come, but not its closing tag, is
// read again only for a '>' that closes a tag beginning "</": other tags
// (also one holding "</" after its start), and '>' bytes outside any tag,
// each cost no reading of the record.  A closing tag begun before the cut
// ends it with its '>'.
TEST(MarkupTransport, AKeptRecordIsReadAgainOnlyForTheGreaterThanOfAClosingTag) {
  const int n = 20000;
  std::string rows = "<e ni_type=\"float\" ni_dimen=\"" + std::to_string(n) + "\">";
  for (int i = 0; i < n; i++) rows += std::to_string(i % 977) + ".5 ";
  const KeptCase cases[] = {
      {"cut in the tag search", rows + "<>", {">", ">", "<x", ">", "> >", "</e"}, ">"},
      {"cut in the text data", rows.substr(0, rows.size() - 1), {" ", ">", "<>", ">", "<y z='>'", ">"}, "</e>"},
      {"cut inside the closing tag", rows + "</e", {" ", "x"}, ">"},
      {"tags after the rows", rows, {"<x </y>", " <x </y>\n", "<a b='</c>'>", "<!-- </e> -->"}, "</e>"},
  };
  for (const KeptCase &c : cases) expect_read_again_only_at_its_end(c);
}

// The bytes of a binary block are data whatever they hold ('>', "</e>"),
// and between a group's parts only the group's own closing tag ends it:
// none of them reads the kept record again, in a record of its own or as
// a group's part, nor does a part's own closing tag or a later part's
// header.
TEST(MarkupTransport, AKeptRecordIsNotReadAgainForBytesThatCannotEndIt) {
  // A block of n floats whose bytes are '>' or "</e>".  Each record comes
  // at once up to its cut (the socket holds it) and the pieces after it
  // stay below its bytes, which would otherwise have doubled.
  auto block_of = [](int n) {
    std::string b;
    for (int i = 0; i < n; i++) b += i % 7 == 0 ? std::string("</e>") : std::string(4, '>');
    return b;
  };
  auto binary = [](int n) {
    return "<e ni_form=\"binary.lsbfirst\" ni_type=\"float\" ni_dimen=\"" + std::to_string(n) + "\">";
  };
  const std::string big = block_of(12000), small = block_of(2000);
  const std::string text = "<t ni_type=\"int\" ni_dimen=\"3\">1 2 3</t>";
  std::string rows = "<r ni_type=\"int\" ni_dimen=\"6000\">";
  for (int i = 0; i < 6000; i++) rows += std::to_string(10000 + i) + " ";
  rows += "</r>";
  const std::vector<std::string> tail = {big.substr(36000, 4000), big.substr(40000, 4000), big.substr(44000)};
  std::vector<std::string> part_tail = tail;
  part_tail.push_back("</e>");
  const KeptCase cases[] = {
      {"a binary record", binary(12000) + big.substr(0, 36000), tail, "</e>"},
      {"a group's binary part", "<g ni_form=\"ni_group\">" + text + binary(12000) + big.substr(0, 36000), part_tail,
       "</g>"},
      {"between a group's parts", "<g ni_form=\"ni_group\">" + rows,
       {" ", text, "<!-- </g> -->", binary(2000), small.substr(0, 3000), small.substr(3000) + "</e>\n", text},
       "</g>"},
  };
  for (const KeptCase &c : cases) expect_read_again_only_at_its_end(c);
}

// Data that the reader reads value by value are followed so: a '<' or a
// closing tag inside a quoted string is data, and so is a quote of the
// other kind; every byte of a binary row of variable size is data (its
// length told by its count, also one that comes in two pieces).  A part
// whose many columns the reader grants only as their bytes come is no end
// either: the kept group is read again only once its closing tag and those
// bytes are here.  And parts of each kind, every byte a piece of its own,
// end a group only at its closing tag's '>'.
TEST(MarkupTransport, AKeptRecordIsFollowedValueByValue) {
  const std::string strings = "<s ni_type=\"String,int,String\" ni_dimen=\"3\">\"a</s>\" 1 'it\"s";
  // A row of the type below: its count, then that many floats whose bytes
  // are '>' or "</e>".
  auto row = [](int n) {
    std::string r(reinterpret_cast<const char *>(&n), 4);
    for (int k = 0; k < n; k++) r += k % 2 ? std::string("</e>") : std::string(4, '>');
    return r;
  };
  ASSERT_GT(NI_rowtype_define("kept_counted_row", "int,float[#1]"), 0);
  const std::string rows_head = "<e ni_type=\"kept_counted_row\" ni_dimen=\"4\" ni_form=\"binary.lsbfirst\">";
  const std::string r5 = row(5), r0 = row(0), r3 = row(3), r2 = row(2);
  // A part of 70000 columns and no rows after one of 40000 rows (so the
  // bytes after it stay below the group's): the reader waits for 70000
  // bytes after the part's header, whatever they are.
  std::string wide_head = "<g ni_form=\"ni_group\"><t ni_type=\"int\" ni_dimen=\"40000\">";
  for (int i = 0; i < 40000; i++) wide_head += std::to_string(i % 10) + " ";
  wide_head += "</t><w ni_type=\"70000*byte\">";
  // Parts of each kind after a large one, every byte a piece of its own:
  // no cut among them ends the group before its closing tag's '>'.
  std::string large = "<g ni_form=\"ni_group\"><e ni_type=\"float\" ni_dimen=\"20000\">";
  for (int i = 0; i < 20000; i++) large += std::to_string(i % 977) + ".5 ";
  large += "</e>";
  const std::string parts = "<s ni_type=\"String,int\" ni_dimen=\"2\">\"x</s>y\" 5 'a>b<c' 6</s>" +
                            std::string("<r ni_type=\"kept_counted_row\" ni_dimen=\"2\" ni_form=\"binary.lsbfirst\">") +
                            row(1) + row(2) + "</r><t ni_type=\"int\" ni_dimen=\"2\"># c>m\n 1 2</t> <!-- </g> --></g";
  std::vector<std::string> bytes;
  for (char b : parts) bytes.emplace_back(1, b);
  const KeptCase cases[] = {
      {"every cut of a group's parts", large, bytes, ">"},
      {"quoted strings", strings, {"'", " \"<x> ", "</s>", "\" 2 \"p'q", "\"", " word 3 \"last</s", ">", "\""}, " </s>"},
      {"binary rows of variable size", rows_head + r5.substr(0, 10),
       {r5.substr(10), r0, r3.substr(0, 2), r3.substr(2, 6), r3.substr(8)}, r2 + "</e>"},
      {"a group's part of many columns", wide_head,
       {"</w>", "</g>", std::string(30000, ' '), std::string(39000, ' ')}, std::string(992, ' ')},
      // cut while the reader waits for the columns' bytes, its closing tag
      // already here: it ends once those bytes have come
      {"a record of many columns", "<w ni_type=\"70000*byte\"></w>" + std::string(60000, ' '),
       {std::string(5000, ' ')}, std::string(5000, ' ')},
  };
  for (const KeptCase &c : cases) expect_read_again_only_at_its_end(c);
}

// The search for an element's closing tag takes at most 98 other tags:
// the 98th ends the element as soon as it has come, by itself, and the
// tags before it do not (after 97 the element waits for its closing tag;
// a 99th that comes with the 98th is the next record).
TEST(MarkupTransport, AKeptRecordEndsAtThe98thTagOfItsClosingSearch) {
  const int n = 20000;
  std::string rows = "<e ni_type=\"float\" ni_dimen=\"" + std::to_string(n) + "\">";
  for (int i = 0; i < n; i++) rows += std::to_string(i % 977) + ".5 ";
  void *want = read_whole(rows + "</e>");
  const struct {
    int tags;           // tags sent one by one after the rows, the last with those after it
    std::string after;  // what comes with the last tag
    const char *next;   // the record read after the element (null: none yet)
  } cases[] = {{97, "", nullptr}, {98, "", nullptr}, {99, "<next/>", "next"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.tags) + " tags");
    LoopbackPair p;
    ASSERT_TRUE(p.ready());
    ASSERT_TRUE(send_until_kept(p, rows, rows.size()));
    void *got = nullptr;
    for (int k = 1; k <= std::min(c.tags, 98) && got == nullptr; k++) {
      SCOPED_TRACE("tag " + std::to_string(k));
      ASSERT_TRUE(send_and_wait(p, "<t" + std::to_string(k) + ">" + (k == std::min(c.tags, 98) ? c.after : "")));
      got = NI_read_element_within(p.r, 1);
      EXPECT_EQ(got != nullptr, k == 98);
    }
    if (c.tags < 98) {
      ASSERT_TRUE(send_and_wait(p, "</e>"));
      ornu_test::wait_until([&] { return (got = NI_read_element_within(p.r, 10)) != nullptr; }, kReadyMs, 1);
    }
    expect_same_record(want, got);
    NI_free_element(got);
    NI_element *next = static_cast<NI_element *>(NI_read_element_within(p.r, c.next ? kReadyMs : 1));
    EXPECT_EQ(next != nullptr, c.next != nullptr);
    if (next != nullptr && c.next != nullptr) {
      EXPECT_STREQ(next->name, c.next);
    }
    NI_free_element(next);
  }
  NI_free_element(want);
}

// A word among a kept record's numbers refuses it without any byte that
// could end it: the record is read again (and the word found) once its
// bytes have doubled, not for each byte; its closing tag then ends it, and
// what follows is read.
TEST(MarkupTransport, AKeptRecordIsReadAgainOnceItsBytesHaveDoubled) {
  const std::string head = "<e ni_type=\"int\" ni_dimen=\"5\">1 2 x";
  LoopbackPair p;
  ASSERT_TRUE(p.ready());
  ASSERT_TRUE(send_and_wait(p, head));
  EXPECT_EQ(NI_read_element_within(p.r, 1), nullptr);
  ASSERT_EQ(p.r->kept_bytes, (int)head.size());
  const std::string refused = "'x' in the text data is not a number";
  struct Step {
    std::string bytes;
    bool said;
  };
  const Step steps[] = {{std::string(head.size() - 1, ' '), false}, {" ", true}, {" 4 5</e><next>5</next>", true}};
  for (const Step &step : steps) {
    SCOPED_TRACE(step.bytes);
    ASSERT_TRUE(send_and_wait(p, step.bytes));
    testing::internal::CaptureStderr();
    EXPECT_EQ(NI_read_element_within(p.r, 1), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find(refused) != std::string::npos, step.said) << err;
  }
  EXPECT_EQ(p.r->kept_bytes, 0);
  NI_element *next = static_cast<NI_element *>(NI_read_element_within(p.r, kReadyMs));
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next->name, "next");
  NI_free_element(next);
}

// A kept record that fills the stream's buffer to its cap (the storage
// limit of one element, here made small) is not read again on every pass
// while no input comes: the buffer holds nothing the follower has not seen.
// Once the rest comes it is read whole, and what follows it next.
TEST(MarkupTransport, AKeptRecordThatFillsTheBufferIsNotReadAgainWithoutInput) {
  EnvGuard env;
  const int cap = 2 * NI_BUFSIZE;
  env.set("ORNU_ZARL_MAXBYTES", std::to_string(cap).c_str());
  std::string first = "<e ni_type=\"int\" ni_dimen=\"2\">1 ";
  first += std::string((size_t)cap - first.size(), ' ');
  const std::string last = "2</e>";
  void *want = NI_read_element_fromstring((first + last).c_str());
  LoopbackPair p;
  ASSERT_TRUE(p.ready());
  ASSERT_TRUE(send_until_kept(p, first, first.size()));
  ASSERT_EQ(p.r->kept_bytes, cap);
  ASSERT_EQ(p.r->bufsize, cap);
  int reads = 0;
  {
    ornu_test::ReadCounter counter;
    EXPECT_EQ(NI_read_element_within(p.r, 1), nullptr);
    EXPECT_EQ(NI_read_element_within(p.r, 1), nullptr);
    reads = counter.reads;
  }
  EXPECT_EQ(reads, 0) << "the full buffer was read again without new input";
  ASSERT_TRUE(send_and_wait(p, last + "<next/>"));
  void *got = nullptr;
  ornu_test::wait_until([&] { return (got = NI_read_element_within(p.r, 10)) != nullptr; }, kReadyMs, 1);
  expect_same_record(want, got);
  NI_free_element(got);
  NI_free_element(want);
  NI_element *next = static_cast<NI_element *>(NI_read_element_within(p.r, kReadyMs));
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next->name, "next");
  NI_free_element(next);
}

// Bytes that wait behind a kept record filling the buffer to its cap, and
// cannot end it, are no new input: no pass reads the record again for
// them.  A byte that can end it, among them, has it read whole; a record
// that goes on for a buffer's worth past the cap is dropped, said once,
// without being read again, and what follows it is read.
TEST(MarkupTransport, BytesWaitingBehindAKeptRecordAtTheCapAreNoNewInput) {
  EnvGuard env;
  const int cap = 2 * NI_BUFSIZE;
  env.set("ORNU_ZARL_MAXBYTES", std::to_string(cap).c_str());
  std::string first = "<e ni_type=\"int\" ni_dimen=\"2\">1 ";
  first += std::string((size_t)cap - first.size(), ' ');
  const std::string dropped = "a record longer than";
  const struct {
    const char *what;
    size_t waiting;    // bytes that cannot end the record, sent in pieces
    bool read_whole;   // the record is read once "2</e>" comes
  } cases[] = {
      {"one byte", 1, true},
      {"less than a buffer past the cap", NI_BUFSIZE - 5, true},
      {"a buffer past the cap", NI_BUFSIZE + 1, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackPair p;
    ASSERT_TRUE(p.ready());
    ASSERT_TRUE(send_until_kept(p, first, first.size()));
    ASSERT_EQ(p.r->kept_bytes, cap);
    std::string err;
    int reads = 0;
    for (size_t sent = 0; sent < c.waiting;) {
      const size_t k = std::min<size_t>(c.waiting - sent, 8192);
      ASSERT_TRUE(send_and_wait(p, std::string(k, ' ')));
      sent += k;
      for (int pass = 0; pass < 2; pass++) {
        // passes after a drop read what follows
        const bool held = p.r->kept_bytes > 0;
        ornu_test::ReadCounter counter;
        testing::internal::CaptureStderr();
        EXPECT_EQ(NI_read_element_within(p.r, 1), nullptr);
        err += testing::internal::GetCapturedStderr();
        if (held) reads += counter.reads;
      }
    }
    EXPECT_EQ(reads, 0) << "the record at the cap was read again for bytes that cannot end it";
    const std::string rest = "2</e>";
    std::string whole = first + std::string(c.waiting, ' ') + rest;
    if (c.read_whole) {
      EXPECT_EQ(err, "");
      EXPECT_EQ(p.r->kept_bytes, cap + (int)c.waiting);
    } else {
      EXPECT_NE(err.find(dropped), std::string::npos) << err;
      EXPECT_EQ(err.find(dropped), err.rfind(dropped)) << err;
      EXPECT_EQ(p.r->kept_bytes, 0);
    }
    ASSERT_TRUE(send_and_wait(p, rest + "<next/>"));
    if (c.read_whole) {
      void *want = NI_read_element_fromstring(whole.c_str());
      void *got = nullptr;
      ornu_test::wait_until([&] { return (got = NI_read_element_within(p.r, 10)) != nullptr; }, kReadyMs, 1);
      expect_same_record(want, got);
      NI_free_element(got);
      NI_free_element(want);
    }
    NI_element *next = nullptr;
    testing::internal::CaptureStderr();
    ornu_test::wait_until([&] {
      return (next = static_cast<NI_element *>(NI_read_element_within(p.r, 10))) != nullptr;
    }, kReadyMs, 1);
    (void)testing::internal::GetCapturedStderr();
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->name, "next");
    NI_free_element(next);
  }
}

// A kept record whose header alone fills the buffer to its cap can never be
// kept whole: once more comes it is dropped, said once, and never read as a
// record past the storage limit; what follows it is read.
TEST(MarkupTransport, AKeptRecordWhoseHeaderFillsTheBufferAtTheCapIsDropped) {
  EnvGuard env;
  const int cap = 2 * NI_BUFSIZE;
  env.set("ORNU_ZARL_MAXBYTES", std::to_string(cap).c_str());
  std::string head = "<e ni_type=\"int\" ni_dimen=\"2\" pad=\"";
  head += std::string((size_t)cap - 1 - head.size(), 'x');
  LoopbackPair p;
  ASSERT_TRUE(p.ready());
  ASSERT_TRUE(send_until_kept(p, head, head.size()));
  ASSERT_TRUE(send_and_wait(p, "xx\">1 2</e><next/>"));
  bool read_whole = false;
  NI_element *next = nullptr;
  testing::internal::CaptureStderr();
  ornu_test::wait_until([&] {
    next = static_cast<NI_element *>(NI_read_element_within(p.r, 10));
    if (next != nullptr && strcmp(next->name, "e") == 0) {
      read_whole = true;
      NI_free_element(next);
      next = nullptr;
    }
    return next != nullptr;
  }, kReadyMs, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(read_whole) << "a record whose header passes the cap was read whole";
  const std::string dropped = "a record whose header is longer than";
  EXPECT_NE(err.find(dropped), std::string::npos) << err;
  EXPECT_EQ(err.find(dropped), err.rfind(dropped)) << err;
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next->name, "next");
  NI_free_element(next);
}

// An instruction cut by a read, before a record of more columns than are
// granted without their bytes: the read that finishes the instruction
// carries it out and keeps the record from its own first byte, which the
// follower then follows from its start (not from where it stood in the
// bytes kept before, which began at the instruction).  The record is read
// as soon as its last bytes come, before its bytes have doubled.
TEST(MarkupTransport, AKeptRecordAfterAnInstructionIsReadWhenItsLastBytesCome) {
  const std::string instruction = "<?ni_do ni_verb='typedef' ni_object='kept_after_pair int,float' ?>";
  const std::string head = "<w ni_type=\"70000*byte\">", body = std::string(69000, ' ');
  const std::string last = std::string(1000, ' ') + "</w>";
  void *want = read_whole(instruction + head + body + last);
  LoopbackPair p;
  ASSERT_TRUE(p.ready());
  const size_t cut = instruction.size() / 2;
  ASSERT_TRUE(send_until_kept(p, instruction.substr(0, cut), cut));
  ASSERT_TRUE(send_and_wait(p, instruction.substr(cut) + head + body));
  EXPECT_EQ(NI_read_element_within(p.r, 1), nullptr);  // the instruction is carried out, the record kept
  EXPECT_NE(NI_rowtype_by_name("kept_after_pair"), nullptr);
  ASSERT_EQ(p.r->kept_bytes, (int)(head.size() + body.size()));
  ASSERT_TRUE(send_and_wait(p, last + "<next/>"));
  NI_element *got = static_cast<NI_element *>(NI_read_element_within(p.r, 10));
  ASSERT_NE(got, nullptr) << "the record was not read when its last bytes came";
  expect_same_record(want, got);
  NI_free_element(got);
  NI_free_element(want);
  NI_element *next = static_cast<NI_element *>(NI_read_element_within(p.r, kReadyMs));
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next->name, "next");
  NI_free_element(next);
}

// A header that the reader refuses as soon as it has it ends a kept record
// with its '>': the refusal is said at once, not when a block declared
// beyond every limit (or a group nested too deep) would have come, and
// what follows is read.
TEST(MarkupTransport, AKeptRecordWhoseHeaderIsRefusedEndsAtOnce) {
  std::string deep;  // 256 groups and the header of a 257th cut short
  for (int i = 0; i < 257; i++) deep += "<g ni_form=\"ni_group\">";
  const struct {
    const char *what;
    std::string head, rest, said;
  } cases[] = {
      {"rows beyond the limit", "<e ni_form=\"binary.lsbfirst\" ni_type=\"float\" ni_dimen=\"2000000000\"", "> >>>>",
       "exceed the limit"},
      {"a type that does not exist", "<g ni_form=\"ni_group\"><e ni_form=\"binary\" ni_type=\"nosuchtype\"",
       " ni_dimen=\"9\">>>>", "ni_type 'nosuchtype'"},
      {"groups nested too deep", deep.substr(0, deep.size() - 2), "\">", "groups nest deeper than 256 levels"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackPair p;
    ASSERT_TRUE(p.ready());
    ASSERT_TRUE(send_and_wait(p, c.head));
    EXPECT_EQ(NI_read_element_within(p.r, 1), nullptr);
    ASSERT_EQ(p.r->kept_bytes, (int)c.head.size());
    ASSERT_TRUE(send_and_wait(p, c.rest));
    testing::internal::CaptureStderr();
    EXPECT_EQ(NI_read_element_within(p.r, 1), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_EQ(p.r->kept_bytes, 0);
  }
}

// The rest of a record that comes while the read that kept it is still
// going, after that read was cut, is read at once: the next read takes the
// record without any more input.  The rest is sent from inside the read,
// at the wait where it runs out of input (the trace line of that wait).
TEST(MarkupTransport, ARecordWhoseRestCameDuringTheCutReadIsReadWithoutMoreInput) {
  const std::string msg = "<c ni_type=\"float,int\" ni_dimen=\"2\">1.25 7\n-3.5 8</c>";
  const size_t cut = msg.find("8</c>");
  void *want = read_whole(msg);
  LoopbackPair p;
  ASSERT_TRUE(p.ready());
  ASSERT_TRUE(send_and_wait(p, msg.substr(0, cut)));
  bool rest_sent = false;
  {
    DebugTrace trace;
    trace.on_text = [&](const std::string &text) {
      if (!rest_sent && text.find("NI_stream_fillbuf gets readcheck = 0") != std::string::npos) {
        rest_sent = true;
        EXPECT_TRUE(send_and_wait(p, msg.substr(cut)));
      }
    };
    // no time of its own: the read is cut at its first wait for input
    EXPECT_EQ(NI_read_element_within(p.r, 0), nullptr);
  }
  ASSERT_TRUE(rest_sent);
  ASSERT_GT(p.r->kept_bytes, 0);
  EXPECT_EQ(NI_stream_readcheck(p.r, 0), 0);  // all that was sent is in the buffer
  void *got = NI_read_element_within(p.r, kReadyMs);
  expect_same_record(want, got);
  NI_free_element(got);
  NI_free_element(want);
}

// A write to a peer that takes none of its bytes gives up after the write
// wait: -1, with a message naming the stream, which is closed and dead, so
// later writes fail at once (over a socket and over shared memory).
// Runs body with a connected reader and writer over a socket, then over
// shared memory of the given ring size, with the given write wait; the
// streams are closed after it.
void over_socket_and_shm(const char *wait, const char *ring, const std::function<void(NI_stream r, NI_stream w)> &body) {
  EnvGuard env;
  env.set("ORNU_ZARL_WRITE_WAIT", wait);
  const std::string tcp = "tcp:127.0.0.1:" + std::to_string(free_port());
  const std::string shm = "shm:" + free_shm_name("peer") + ring;
  for (const std::string &name : {tcp, shm}) {
    SCOPED_TRACE(name);
    NI_stream r = NI_stream_open(name.c_str(), "r");
    NI_stream w = NI_stream_open(name.c_str(), "w");
    EXPECT_NE(r, nullptr);
    EXPECT_NE(w, nullptr);
    if (r != nullptr && w != nullptr && NI_stream_goodcheck(r, kReadyMs) == 1 && NI_stream_goodcheck(w, kReadyMs) == 1)
      body(r, w);
    else
      ADD_FAILURE() << "the streams did not connect";
    if (w != nullptr) NI_stream_close(w);
    if (r != nullptr) NI_stream_closenow(r);
  }
}

TEST(MarkupTransport, AWriteToAPeerThatDoesNotReadGivesUp) {
  over_socket_and_shm("0.2", ":8K", [](NI_stream, NI_stream w) {
    const std::string block(8 << 20, 'z');  // more than the socket buffers or the ring hold
    testing::internal::CaptureStderr();
    EXPECT_EQ(NI_stream_write(w, block.data(), (int)block.size()), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("** ERROR: ZARL stream '" + std::string(w->open_name) +
                       "': the peer took no bytes for 0.2 s: the stream is closed"),
              std::string::npos)
        << err;
    EXPECT_EQ(w->write_stalled, 1);
    EXPECT_EQ(w->state, MARKED_FOR_DEATH);
    EXPECT_EQ(NI_stream_goodcheck(w, 0), -1);
    EXPECT_EQ(NI_stream_write(w, "x", 1), -1);
  });
}

// Outside writes given a deadline, a write to a peer that reads slowly
// but steadily goes whole, however long it takes in all: the wait runs
// from the last byte the peer took, never from the write's start.  The
// socket's buffers are kept small so that the peer's reading paces it.
TEST(MarkupTransport, AWriteToASlowButSteadyPeerGoesWhole) {
  over_socket_and_shm("0.5", ":64K", [](NI_stream r, NI_stream w) {
    if (w->kind == NI_TCP_TYPE) {
      const int small = 32 << 10;
      setsockopt(w->socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
      setsockopt(r->socket, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    const std::string block(6 << 20, 'z');  // some 1.5 s at the reader's pace, three write waits
    std::atomic<long long> got{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {  // at most 4 kB a millisecond
      static char buf[4096];
      for (int c = 0; !stop && c >= 0; usleep(1000)) {
        if ((c = NI_stream_readcheck(r, 10)) <= 0) continue;
        const int n = NI_stream_read(r, buf, sizeof buf);
        if (n < 0) break;
        got += n;
      }
    });
    NI_stream_write_by_clear(w);
    testing::internal::CaptureStderr();
    const int sent = NI_stream_write(w, block.data(), (int)block.size());
    const std::string err = testing::internal::GetCapturedStderr();
    if (sent == (int)block.size()) {
      EXPECT_TRUE(ornu_test::wait_until([&] { return got >= (long long)block.size(); }, kReadyMs));
    }
    stop = true;
    reader.join();
    EXPECT_EQ(sent, (int)block.size()) << err;
    EXPECT_EQ(got, (long long)block.size());
    EXPECT_EQ(w->write_stalled, 0) << err;
  });
}

// Writes given a deadline end there as a whole, over a socket and over
// shared memory, when the peer keeps reading but too slowly for all of
// them: each write goes well within the write wait, the one the deadline
// meets fails, and the stream is closed as too slow.  The deadline cleared,
// writes have only the wait.
TEST(MarkupTransport, WritesGivenADeadlineEndThereWhenThePeerReadsTooSlowly) {
  over_socket_and_shm("0.5", ":64K", [](NI_stream r, NI_stream w) {
    // about 4 MB a second, until the stream goes
    std::atomic<bool> stop{false};
    std::thread reader([&] {
      static char buf[4096];
      for (int c = 0; !stop && c >= 0; usleep(1000))
        if ((c = NI_stream_readcheck(r, 10)) > 0 && NI_stream_read(r, buf, sizeof buf) < 0) break;
    });
    const std::string piece(64 << 10, 'z');
    NI_stream_write_by_clear(w);
    EXPECT_EQ(NI_stream_write(w, piece.data(), (int)piece.size()), (int)piece.size());
    NI_stream_write_by(w, NI_clock_time() + NI_peer_write_wait());
    testing::internal::CaptureStderr();
    int written = 0, failed_at = -1;
    // 64 MB would take the reader some 16 s
    for (int k = 0; k < 1024 && failed_at < 0; k++) {
      if (NI_stream_write(w, piece.data(), (int)piece.size()) == (int)piece.size())
        written++;
      else
        failed_at = k;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    stop = true;
    reader.join();
    EXPECT_GE(failed_at, 0) << written << " pieces went";
    EXPECT_GT(written, 2);  // the peer was reading
    EXPECT_EQ(w->write_stalled, NI_WRITE_TOO_SLOW) << err;
    EXPECT_NE(err.find("** ERROR: ZARL stream '" + std::string(w->open_name) +
                       "': the peer did not take all that was sent within 0.5 s"),
              std::string::npos)
        << err;
  });
}

// A shared-memory reader joins only a segment this user made for itself:
// one that others may open too is refused, even when it is laid out and
// held as a creator would hold it.
TEST(MarkupTransport, ShmReaderJoinsOnlyAPrivateSegment) {
  const std::string key = free_shm_name("own");
  const int size = 4096;
  const int id = shmget((key_t)SHM_key_from_name(key.c_str()), 2 * size + 132, 0666 | IPC_CREAT | IPC_EXCL);
  ASSERT_GE(id, 0);
  int *h = static_cast<int *>(shmat(id, nullptr, 0));
  ASSERT_NE(h, (int *)-1);
  const int header[6] = {size, 0, size - 1, size, 0, size - 1};
  memcpy(h, header, sizeof header);
  testing::internal::CaptureStderr();
  NI_stream ns = NI_stream_open(("shm:" + key).c_str(), "r");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ns, nullptr);
  EXPECT_NE(err.find("is not this user's own; refused"), std::string::npos) << err;
  if (ns != nullptr) NI_stream_closenow(ns);
  shmdt(h);
  shmctl(id, IPC_RMID, nullptr);
}

TEST(MarkupTransport, TrustedHostsAndRingArithmetic) {
  EXPECT_EQ(NI_host_trusted("127.0.0.1"), 1);
  EXPECT_EQ(NI_host_trusted("192.168.3.4"), 1);
  EXPECT_EQ(NI_host_trusted("10.1.2.3"), 0);
  EXPECT_EQ(NI_host_trusted(""), 0);
  NI_trust_add_host("10.1.");
  EXPECT_EQ(NI_host_trusted("10.1.2.3"), 1);
  EXPECT_EQ(NI_host_trusted("10.2.2.3"), 0);
  EXPECT_EQ(SHM_ring_held(8, 0, 7), 0);
  EXPECT_EQ(SHM_ring_free(8, 0, 7), 7);
  EXPECT_EQ(SHM_ring_held(8, 0, 6), 7);
  EXPECT_EQ(SHM_ring_free(8, 0, 6), 0);
  EXPECT_EQ(SHM_key_from_name("a"), 987654321 + 97);
  EXPECT_EQ(SHM_key_from_name("abcd"), 987654321 + 97 + 98 * 256 + 99 * 65536 + 100);
}

// A peer may declare far more rows than it sends.  Over a socket the
// length of what follows is unknown, so the storage grows with the rows
// that arrive: the element holds those rows, and the declared count costs
// no memory.
TEST(MarkupTransport, DeclaredRowsCostOnlyWhatArrives) {
  struct Case {
    const char *form;
    std::string data;
  };
  const float three[3] = {1.5f, -2.0f, 4.25f};
  const Case cases[] = {
      {" ni_form=\"binary.lsbfirst\"", std::string((const char *)three, sizeof three)},
      {"", "1.5 -2 4.25"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.form);
    int port = free_port();
    std::string name = "tcp:127.0.0.1:" + std::to_string(port);
    NI_stream r = NI_stream_open(name.c_str(), "r");
    NI_stream w = NI_stream_open(name.c_str(), "w");
    ASSERT_NE(r, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(NI_stream_goodcheck(r, kReadyMs), 1);
    ASSERT_EQ(NI_stream_goodcheck(w, kReadyMs), 1);
    // 268,435,456 float rows: 1 GiB if granted at once
    std::string msg = std::string("<big ni_type=\"float\" ni_dimen=\"268435456\"") + c.form + ">" + c.data;
    ASSERT_EQ(NI_stream_write(w, msg.data(), (int)msg.size()), (int)msg.size());
    NI_stream_closenow(w);
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    NI_element *nel = (NI_element *)NI_read_element(r, 5000);
    getrusage(RUSAGE_SELF, &after);
    ASSERT_NE(nel, nullptr);
    EXPECT_EQ(nel->vec_filled, 3);
    EXPECT_EQ(nel->vec_len, 3);
    EXPECT_EQ(nel->vec_axis_len[0], 3);
    for (int i = 0; i < 3; i++) EXPECT_EQ(((float *)nel->vec[0])[i], three[i]);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200L * 1024);  // kilobytes
    NI_free_element(nel);
    NI_stream_close(r);
  }
}

// A header may declare millions of columns: each costs storage of its own,
// so a count beyond the modest one is granted only as far as the bytes of
// input hold one per column; from a file (whose length is known) and over
// a socket (as the bytes arrive).  Columns whose bytes do come are read.
TEST(MarkupTransport, DeclaredColumnsCostOnlyWhatArrives) {
  struct rusage before, after;
  ornu_test::TempDir td;
  const std::string f = td.file("cols.zarl");
  FILE *fp = fopen(f.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  fputs("<d ni_type=\"16000000*float\" ni_dimen=\"1\">1.5 -2 4.25</d>\n", fp);
  fclose(fp);
  getrusage(RUSAGE_SELF, &before);
  testing::internal::CaptureStderr();
  void *fromfile = NI_read_element_fromfile(f.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(fromfile, nullptr);
  NI_free_element(fromfile);
  EXPECT_NE(err.find("ni_type declares 16000000 columns"), std::string::npos) << err;
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 20L * 1024);  // kilobytes

  const std::string wide(70000, '\x07');
  const struct {
    std::string msg;
    bool whole;
  } cases[] = {
      {"<big ni_type=\"16000000*float\" ni_dimen=\"1\">1.5 -2 4.25", false},
      {"<big ni_type=\"70000*byte\" ni_dimen=\"1\" ni_form=\"binary\">" + wide + "</big>", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.msg.substr(0, 40));
    int port = free_port();
    std::string name = "tcp:127.0.0.1:" + std::to_string(port);
    NI_stream r = NI_stream_open(name.c_str(), "r");
    NI_stream w = NI_stream_open(name.c_str(), "w");
    ASSERT_NE(r, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(NI_stream_goodcheck(r, kReadyMs), 1);
    ASSERT_EQ(NI_stream_goodcheck(w, kReadyMs), 1);
    ASSERT_EQ(NI_stream_write(w, c.msg.data(), (int)c.msg.size()), (int)c.msg.size());
    NI_stream_closenow(w);
    getrusage(RUSAGE_SELF, &before);
    testing::internal::CaptureStderr();
    NI_element *nel = (NI_element *)NI_read_element(r, 5000);
    err = testing::internal::GetCapturedStderr();
    getrusage(RUSAGE_SELF, &after);
    if (c.whole) {
      ASSERT_NE(nel, nullptr) << err;
      EXPECT_EQ(nel->vec_num, 70000);
      EXPECT_EQ(nel->vec_filled, 1);
      EXPECT_EQ(((unsigned char *)nel->vec[69999])[0], 7);
    } else {
      EXPECT_EQ(nel, nullptr);
      EXPECT_NE(err.find("ni_type declares 16000000 columns"), std::string::npos) << err;
      EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 20L * 1024);  // kilobytes
    }
    NI_free_element(nel);
    NI_stream_close(r);
  }
}

namespace {
void on_alarm(int) {}
}  // namespace

// A failed wait for room to write reports a bad stream; a wait that a signal
// cuts short reports "not yet", so that the caller tries again.
TEST(MarkupTransport, WriteCheckTellsAFailedSelectFromAnInterruptedOne) {
  LoopbackPair p;
  ASSERT_TRUE(p.ready());
  NI_stream r = p.r, w = p.w;
  ASSERT_EQ(NI_stream_writecheck(w, 0), 1);

  // Fill the send buffers (the reader never reads): select then blocks until
  // the alarm, which is installed without SA_RESTART.
  const int small = 4096;  // fixed sizes: the kernel then does not grow the buffers
  setsockopt(w->socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(r->socket, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  const std::string block(1 << 16, 'q');
  while (send(w->socket, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
  }
  struct sigaction sa {}, old {};
  sa.sa_handler = on_alarm;
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &sa, &old), 0);
  struct itimerval t {};
  t.it_value.tv_usec = 100000;
  setitimer(ITIMER_REAL, &t, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(NI_stream_writecheck(w, 20000), 0);
  const std::string interrupted = testing::internal::GetCapturedStderr();
  EXPECT_NE(interrupted.find("tcp_writecheck(select)"), std::string::npos) << interrupted;
  sigaction(SIGALRM, &old, nullptr);

  // A descriptor that select refuses (closed behind the stream's back).
  const int keep = dup(w->socket);
  ASSERT_GE(keep, 0);
  testing::internal::CaptureStderr();  // before the close: it takes a descriptor of its own
  close(w->socket);
  EXPECT_EQ(NI_stream_writecheck(w, 0), -1);
  const std::string failed = testing::internal::GetCapturedStderr();
  EXPECT_NE(failed.find("tcp_writecheck(select)"), std::string::npos) << failed;
  ASSERT_EQ(dup2(keep, w->socket), w->socket);
  close(keep);
}
