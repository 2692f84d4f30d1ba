// I/O channels: a TCP pair and shared-memory pairs passing data both ways
// (messages larger than the buffers included), ring wrap-around, the
// refusals of bad names, and channels to closed ports.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/io_channels.h"
#include "net/port_registry.h"

namespace {

// How long a check that expects the peer to be ready waits: it returns as
// soon as the channel is ready, and a loaded machine (forking a sanitized
// process, scheduling the peer late) may take seconds.
constexpr int kReadyMs = 30000;

// A loopback port that nothing listens on right now.
int free_port() {
  int sd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in sin;
  std::memset(&sin, 0, sizeof sin);
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(sd, (struct sockaddr *)&sin, sizeof sin);
  socklen_t len = sizeof sin;
  getsockname(sd, (struct sockaddr *)&sin, &len);
  close(sd);
  return ntohs(sin.sin_port);
}

std::vector<char> pattern(size_t n, int seed) {
  std::vector<char> v(n);
  for (size_t i = 0; i < n; i++) v[i] = (char)((i * 131 + (size_t)seed * 7 + i / 977) & 0xff);
  return v;
}

// Sends a to the other side while it sends b back; both arrive whole.
void exchange(IOCHAN *one, IOCHAN *two, size_t na, size_t nb) {
  const std::vector<char> a = pattern(na, 1), b = pattern(nb, 2);
  std::vector<char> got_a(na), got_b(nb);
  int r_two_recv = 0, r_two_send = 0;
  std::thread peer([&] {
    r_two_recv = iochan_recvall(two, got_a.data(), (int)na);
    r_two_send = iochan_sendall(two, b.data(), (int)nb);
  });
  EXPECT_EQ(iochan_sendall(one, a.data(), (int)na), (int)na);
  EXPECT_EQ(iochan_recvall(one, got_b.data(), (int)nb), (int)nb);
  peer.join();
  EXPECT_EQ(r_two_recv, (int)na);
  EXPECT_EQ(r_two_send, (int)nb);
  EXPECT_TRUE(got_a == a);
  EXPECT_TRUE(got_b == b);
}

// A key name whose segments (the ring and a second ring "++") are not in use.
// Keys are sums of the name's characters, so names made of similar numbers
// (process ids of tests run side by side) can share one: the name is drawn
// at random and checked free.
std::string uniq(const char *tag) {
  static std::mt19937 rng(std::random_device{}());
  auto in_use = [](const std::string &key) {
    const std::string segment = key + "_u" + std::to_string((long)getuid());
    return shmget((key_t)shm_key_of_name(segment.c_str()), 0, 0) >= 0 || errno != ENOENT;
  };
  for (;;) {
    std::string key = tag;
    for (int i = 0; i < 9; i++) key += "abcdefghijklmnopqrstuvwxyz"[rng() % 26];
    if (!in_use(key) && !in_use(key + "++")) return key;
  }
}
}  // namespace

TEST(IoChannels, TcpPairPassesDataBothWays) {
  const int port = free_port();
  const std::string p = std::to_string(port);
  IOCHAN *server = iochan_init(("tcp:localhost:" + p).c_str(), "accept");
  ASSERT_NE(server, nullptr) << iochan_last_error();
  EXPECT_EQ(server->state, 7);
  IOCHAN *client = iochan_init(("tcp:127.0.0.1:" + p).c_str(), "create");
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->state, 0);
  EXPECT_EQ(iochan_goodcheck(server, kReadyMs), 1);
  EXPECT_STREQ(server->name, "127.0.0.1");
  exchange(client, server, 3u << 20, 5000);  // far beyond the 31744-byte socket buffers
  // the peer leaving is seen, not waited for
  iochan_release(server);
  EXPECT_EQ(iochan_goodcheck(client, 0), -1);
  EXPECT_STREQ(iochan_last_error(), "iochan_goodcheck: no longer alive");
  iochan_release(client);
}

// True once thread tid sleeps (a receive waiting for data), or after 10 s.
bool wait_until_sleeping(pid_t tid) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
  for (int i = 0; i < 10000; i++) {
    std::FILE *f = std::fopen(path.c_str(), "r");
    char buf[512] = {0};
    const size_t n = f != nullptr ? std::fread(buf, 1, sizeof buf - 1, f) : 0;
    if (f != nullptr) std::fclose(f);
    const char *paren = std::strrchr(buf, ')');
    if (n > 0 && paren != nullptr && paren[1] == ' ' && paren[2] == 'S') return true;
    iochan_sleep_ms(1);
  }
  return false;
}

// A peer that closes while a full receive waits ends it through the liveness
// check of the next receive, with its error text.
TEST(IoChannels, FullReceiveEndsWhenThePeerCloses) {
  const int port = free_port();
  const std::string p = std::to_string(port);
  IOCHAN *server = iochan_init(("tcp:localhost:" + p).c_str(), "accept");
  ASSERT_NE(server, nullptr) << iochan_last_error();
  IOCHAN *client = iochan_init(("tcp:127.0.0.1:" + p).c_str(), "create");
  ASSERT_NE(client, nullptr);
  ASSERT_EQ(iochan_goodcheck(server, kReadyMs), 1);
  const pid_t me = (pid_t)syscall(SYS_gettid);
  std::thread closer([&] {
    wait_until_sleeping(me);
    iochan_release(server);
  });
  char buf[10];
  EXPECT_EQ(iochan_recvall(client, buf, 10), -1);
  EXPECT_STREQ(iochan_last_error(), "iochan_goodcheck: no longer alive");
  closer.join();
  iochan_release(client);
}

TEST(IoChannels, ListeningChannelBindsLoopbackOnly) {
  const int port = free_port();
  int sd = tcp_listen(port);
  ASSERT_GE(sd, 0);
  struct sockaddr_in sin;
  socklen_t len = sizeof sin;
  getsockname(sd, (struct sockaddr *)&sin, &len);
  EXPECT_EQ(ntohl(sin.sin_addr.s_addr), (uint32_t)INADDR_LOOPBACK);
  int reuse = -1;
  len = sizeof reuse;
  ASSERT_EQ(getsockopt(sd, SOL_SOCKET, SO_REUSEADDR, &reuse, &len), 0);
  EXPECT_EQ(reuse, 0);  // address reuse is the abortive close's alone
  tcp_close(sd);
}

TEST(IoChannels, ClosedPortsFailWithoutHanging) {
  const int port = free_port();
  iochan_set_perror(0);
  IOCHAN *c = iochan_init(("tcp:127.0.0.1:" + std::to_string(port)).c_str(), "create");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->state, 8);                 // still waiting for a server
  EXPECT_EQ(iochan_goodcheck(c, 150), 0);  // gives up when the time is spent
  EXPECT_EQ(iochan_readcheck(c, 50), 0);
  char b[4];
  EXPECT_EQ(iochan_recv(c, b, 4), -1);
  EXPECT_STREQ(iochan_last_error(), "iochan_recv: bad inputs");
  iochan_release(c);
  EXPECT_EQ(tcp_connect("127.0.0.1", port), -1);
  iochan_set_perror(1);
}

TEST(IoChannels, BadNamesAreRefusedWithTheirTexts) {
  struct Case {
    const char *name, *mode, *error;
  } cases[] = {
      {"tcp:localhost:0", "create", "iochan_init: bad port"},
      {"tcp:x", "create", "iochan_init: bad name"},
      {"tcp:localhost", "create", "iochan_init: bad name"},
      {"shm:abc:0", "create", "iochan_init: bad size"},
      {"shm:abc:10+0", "create", "iochan_init: bad size2"},
      {"shm:abc:1073741823", "create", "iochan_init: bad size"},
      {"shm:abc:10+1073741823", "accept", "iochan_init: bad size2"},
      {"shm:abc:1048576K", "accept", "iochan_init: bad size"},
      {"shm:abc:10", "sideways", "iochan_init: bad mode"},
      {"tcp:no.such.host.invalid:80", "create", "iochan_init: gethostbyname fails"},
      {"udp:localhost:80", "create", nullptr},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(iochan_init(c.name, c.mode), nullptr) << c.name;
    if (c.error)
      EXPECT_STREQ(iochan_last_error(), c.error) << c.name;
    else
      EXPECT_EQ(iochan_last_error(), nullptr) << c.name;
  }
  EXPECT_EQ(iochan_control(nullptr, 501, 1), -1);
  // An empty key, and sizes up to the largest ring the index sums allow, are
  // taken (an accepting side finds no segment yet and keeps waiting).
  for (const std::string &name : {std::string("shm::4"), "shm:" + uniq("big") + ":1073741822+1073741822"}) {
    IOCHAN *c = iochan_init(name.c_str(), "accept");
    ASSERT_NE(c, nullptr) << name << ": " << iochan_last_error();
    EXPECT_EQ(c->state, 9) << name;
    iochan_release(c);
  }
}

// An accepting side finding a segment without room for a ring: a segment of
// 8 bytes (no data area) gives "bufsize < 0", one of 9 (a ring that holds
// nothing) is refused as unusable.
TEST(IoChannels, AcceptorRefusesSegmentsWithoutARing) {
  for (const auto &[bytes, error] : {std::pair<int, const char *>{8, "iochan_init: bufsize < 0"},
                                     std::pair<int, const char *>{9, "iochan_init: shm_attach fails"}}) {
    const std::string key = uniq("tiny") + std::to_string(bytes);
    const std::string seg = key + "_u" + std::to_string((long)getuid());
    const int id = shm_create(seg.c_str(), bytes);
    ASSERT_GE(id, 0);
    EXPECT_EQ(iochan_init(("shm:" + key + ":4").c_str(), "accept"), nullptr) << bytes;
    EXPECT_STREQ(iochan_last_error(), error) << bytes;
    shmctl(id, IPC_RMID, nullptr);
  }
}

TEST(IoChannels, SegmentKeysFollowTheNameHash) {
  set_port_offset(0);
  EXPECT_EQ(shm_key_of_name("abc"), 6513915);
  EXPECT_EQ(shm_key_of_name("abc++"), 6524966);
  set_port_offset(1048);
  EXPECT_EQ(shm_key_of_name("abc"), 6514963);
  set_port_offset(0);
}

TEST(IoChannels, SharedMemoryRingHoldsItsSizeAndWraps) {
  const std::string name = "shm:" + uniq("ring") + ":10";
  IOCHAN *w = iochan_init(name.c_str(), "create");
  ASSERT_NE(w, nullptr) << iochan_last_error();
  EXPECT_EQ(w->state, 10);
  struct shmid_ds ds;
  ASSERT_EQ(shmctl(w->descriptor, IPC_STAT, &ds), 0);
  EXPECT_EQ(ds.shm_perm.mode & 0777, 0600);  // owner only
  EXPECT_EQ(ds.shm_segsz, 19u);
  IOCHAN *r = iochan_init(name.c_str(), "accept");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->state, 0);
  EXPECT_EQ(iochan_goodcheck(w, kReadyMs), 1);
  EXPECT_EQ(w->ring_size, 11);
  char buf[32] = {0};
  // 8 in and out, then 6 that wrap: 3 at the end of the data area, 3 at its start
  EXPECT_EQ(iochan_send(w, "abcdefgh", 8), 8);
  EXPECT_EQ(iochan_recv(r, buf, 32), 8);
  EXPECT_EQ(iochan_send(w, "UVWXYZ", 6), 6);
  EXPECT_EQ(*w->write_index, 2);
  EXPECT_EQ(std::string(w->ring_data + 8, 3), "UVW");
  EXPECT_EQ(iochan_recv(r, buf, 32), 6);
  EXPECT_EQ(std::string(buf, 6), "UVWXYZ");
  // it holds 10 bytes at most
  EXPECT_EQ(iochan_send(w, "0123456789ABCDE", 15), 10);
  EXPECT_EQ(iochan_send(w, "X", 1), 0);
  EXPECT_EQ(iochan_sentcheck(w, 0), 0);
  EXPECT_EQ(iochan_recv(r, buf, 32), 10);
  EXPECT_EQ(std::string(buf, 10), "0123456789");
  EXPECT_EQ(iochan_sentcheck(w, 0), 1);
  iochan_release(r);
  EXPECT_EQ(iochan_goodcheck(w, 0), -1);
  iochan_release(w);
}

TEST(IoChannels, SharedMemoryPairPassesLargeMessagesBothWays) {
  const std::string key = uniq("pair");
  const std::string name = "shm:" + key + ":1000+1K";
  // the accepting side may come first and wait for the segment
  IOCHAN *b = iochan_init(name.c_str(), "accept");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->state, 9);
  IOCHAN *a = iochan_init(name.c_str(), "create");
  ASSERT_NE(a, nullptr) << iochan_last_error();
  ASSERT_NE(a->partner, nullptr);
  EXPECT_EQ(a->partner->ring_size, 1025);
  EXPECT_EQ(iochan_goodcheck(b, kReadyMs), 1);
  EXPECT_EQ(iochan_goodcheck(a, kReadyMs), 1);
  exchange(a, b, 200000, 70001);  // each far beyond its ring
  iochan_release(a);
  iochan_release(b);
  // the segments are gone with the channels
  EXPECT_LT(shm_lookup((key + "_u" + std::to_string(getuid())).c_str()), 0);
}

TEST(IoChannels, RelayCopiesSharedMemoryToTcp) {
  const int port = free_port();
  const std::string tcp = "tcp:127.0.0.1:" + std::to_string(port);
  const std::string shm = "shm:" + uniq("relay") + ":4000";
  IOCHAN *listener = iochan_init(("tcp:localhost:" + std::to_string(port)).c_str(), "accept");
  ASSERT_NE(listener, nullptr);
  IOCHAN *feed = iochan_init(shm.c_str(), "create");
  ASSERT_NE(feed, nullptr);
  testing::internal::CaptureStderr();
  int pid = iochan_fork(shm.c_str(), tcp.c_str());
  ASSERT_GT(pid, 0);
  EXPECT_EQ(iochan_goodcheck(listener, kReadyMs), 1);
  EXPECT_EQ(iochan_goodcheck(feed, kReadyMs), 1);
  const std::vector<char> msg = pattern(100000, 3);
  std::vector<char> got(msg.size());
  int received = 0;
  std::thread reader([&] { received = iochan_recvall(listener, got.data(), (int)got.size()); });
  EXPECT_EQ(iochan_sendall(feed, msg.data(), (int)msg.size()), (int)msg.size());
  reader.join();
  EXPECT_EQ(received, (int)msg.size());
  EXPECT_TRUE(got == msg);
  kill(pid, SIGTERM);
  int st = 0;
  waitpid(pid, &st, 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << err;
  EXPECT_NE(err.find("forked process fully connected"), std::string::npos) << err;
  EXPECT_NE(err.find("iochan_fork received SIGTERM signal"), std::string::npos) << err;
  iochan_release(feed);
  iochan_release(listener);
}
