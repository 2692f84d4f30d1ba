/*
 * Carries byte streams between two processes, over either a TCP socket or System V shared-memory
 * ring buffers, behind one channel interface. A channel is opened by name and mode and may start
 * out waiting; its state is 0 only once the other side is there, and the check calls are what move
 * it forward. Sending and receiving refuse a channel whose state, or whose partner's state, is not
 * 0. A two-way shared-memory channel is a pair of rings linked through partner, each side writing
 * into one and reading from the other. The text of the last channel error is kept in one variable
 * shared by all channels, which most channel calls reset on entry.
 */
#include "net/io_channels.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_stream.h"
#include "net/port_registry.h"

namespace {
const char *last_error = nullptr;
bool perror_on = true;
std::string last_line;
// Lies far enough below zero that a first message at time 0 is already past the 3.333 s window.
double last_line_time = -6.66;
bool listen_muted = false;
long bind_failures = 0;
int delay_rmid = -1;  // -1 not read yet

constexpr int kSocketBuffer = 31744;
constexpr int kWaitForever = 999999999;

// System-error line, unless the same text was printed under 3.333 s ago.
void throttled(const char *text) {
  if (!perror_on) return;
  // The clock call may change errno, and perror must report the failure that brought us here, so
  // it is kept and put back.
  int saved = errno;
  double now = elapsed_seconds();
  if (text == last_line && now - last_line_time < 3.333) return;
  errno = saved;
  std::perror(text);
  last_line = text;
  last_line_time = now;
}

// A negative wait means "for ever", which the back-off loops express as a very large count:
// 999999999 ms is about eleven and a half days.
int limit_of(int ms) { return ms < 0 ? kWaitForever : ms; }

// The back-off pause after d ms: grows by a tenth, at most 99 ms.
int next_pause(int d) {
  // Starting from 0 the pauses run 1, 2, 3, 4, 5 ms; later the tenth shows, so 10 is followed by
  // 12. The added 1.01 is what lets the series leave 0.
  double v = d * 1.1 + 1.01;
  return (int)(v < 99.0 ? v : 99.0);
}

// Waits up to t ms for cond(); true when it held.
template <class F>
bool backoff_wait(int t, F cond) {
  // The condition is tested before the first pause and again after the last one, so t = 0 still
  // tests it once. With t = 5 the pauses are 1, 2 and 2 ms, the last one cut to fit. Only pauses
  // are counted: time spent inside cond() comes on top.
  int elapsed = 0, d = 0;
  while (true) {
    if (cond()) return true;
    if (elapsed >= t) return false;
    d = next_pause(d);
    if (d > t - elapsed) d = t - elapsed;
    if (d > 0) iochan_sleep_ms(d);
    elapsed += d;
  }
}

int connect_timeout_ms() {
  const char *v = std::getenv("ORNU_CONNECT_TIMEOUT");
  double s = v ? std::atof(v) : 10.0;
  // Written as !(s > 0.0) so that a NaN falls back to 10 s too, as do zero, negative values, text
  // without a number and anything above an hour. A value of "2.5" gives 2500 ms.
  if (!(s > 0.0) || s > 3600.0) s = 10.0;
  return (int)(s * 1000.0);
}

// First IPv4 address of host (false when it does not resolve).
bool resolve(const char *host, struct in_addr *out) {
  struct addrinfo hints, *res = nullptr;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  if (host == nullptr || getaddrinfo(host, nullptr, &hints, &res) != 0 || res == nullptr) return false;
  *out = ((struct sockaddr_in *)res->ai_addr)->sin_addr;
  freeaddrinfo(res);
  return true;
}

void buffer_sizes(int sd) {
  int v = kSocketBuffer;
  setsockopt(sd, SOL_SOCKET, SO_SNDBUF, &v, sizeof v);
  setsockopt(sd, SOL_SOCKET, SO_RCVBUF, &v, sizeof v);
}

IOCHAN *new_channel(int kind) {
  // calloc leaves the state 0 and the partner null. The descriptor has to be set apart, since 0 is
  // a valid socket or segment number and iochan_release would act on it.
  IOCHAN *ioc = (IOCHAN *)std::calloc(1, sizeof(IOCHAN));
  if (ioc == nullptr) return nullptr;
  ioc->kind = kind;
  ioc->descriptor = -1;
  return ioc;
}

// ---- shared-memory rings ---------------------------------------------------

// The key name of a segment: the channel's key with the user id added, so
// that two users' channels of one name never meet.
std::string segment_name(const char *key) { return std::string(key) + "_u" + std::to_string((long)getuid()); }

// Counts the unread bytes. read_index is the next byte to read and write_index the last byte
// written, so an empty ring has write_index one slot behind read_index. With n = 5, s = 0 and w =
// 4 this gives 10 % 5 = 0; after three bytes are written w is 2 and the result is 8 % 5 = 3.
int ring_held(const IOCHAN *r) {
  const int n = r->ring_size, s = *r->read_index, w = *r->write_index;
  if (n < 2 || s < 0 || s >= n || w < 0 || w >= n) return -1;  // a damaged header is a dead ring
  return (w - s + 1 + n) % n;
}

// One slot always stays free, because a completely full ring would have the same indices as an
// empty one. A ring of 5 slots holding 3 bytes has room for 1.
int ring_room(const IOCHAN *r) {
  const int h = ring_held(r);
  return h < 0 ? -1 : r->ring_size - 1 - h;
}

// The ring this side reads from and the one it writes into.
IOCHAN *read_ring(IOCHAN *ioc) { return (ioc->role == IOC_CREATOR && ioc->partner) ? ioc->partner : ioc; }
// The creator writes into its own ring and reads from the partner; the acceptor does the reverse,
// so the two sides meet. Without a partner both functions give the channel's own ring.
IOCHAN *write_ring(IOCHAN *ioc) { return (ioc->role == IOC_ACCEPTOR && ioc->partner) ? ioc->partner : ioc; }

// Accepting side: attaches an existing, initialised segment.  0 when it is
// not there yet, 1 when attached, -1 when it exists but cannot be used, -2
// when its ring would have no bytes at all.
int shm_attach_existing(IOCHAN *ioc) {
  const int id = shm_lookup(segment_name(ioc->name).c_str());
  if (id < 0) return 0;
  const int size = shm_size(id);
  // Segment sizes 0 to 8 have space for the two indices at most and give -2. A failed size query
  // (-1) does not match here and ends as -1 in the next test.
  if (size >= 0 && size - 8 <= 0) return -2;
  // A one-byte ring holds nothing (one slot always stays free): every send
  // would wait for ever, so such a segment is refused as unusable.
  if (size - 8 < 2) return -1;
  char *seg = shm_attach(id);
  if (seg == nullptr) return -1;
  int *hdr = (int *)seg;
  // A segment whose creator has not yet set the indices is not ready.
  if (!(hdr[0] == 0 && hdr[1] == size - 9)) {
    // Detaching matters because this function is called again and again while waiting: each try
    // would otherwise leave one more attachment, and the creator counts attachments to learn
    // whether somebody has joined.
    shmdt(seg);
    return 0;
  }
  ioc->descriptor = id;
  ioc->read_index = hdr;
  ioc->write_index = hdr + 1;
  ioc->ring_data = seg + 8;
  ioc->ring_size = size - 8;
  ioc->state = 0;
  return 1;
}

// Advances a waiting channel (not its partner) for up to t ms.
void advance(IOCHAN *ioc, int ms) {
  const int t = limit_of(ms);
  // State 7 listens for a client, 8 retries an outgoing connection, 9 looks for a segment not yet
  // created, and 10 has created a segment and waits for a second process to attach. Each case sets
  // the state to 0 on success and otherwise leaves it, so the next check tries again.
  switch (ioc->state) {
    case 7:
      if (tcp_readcheck(ioc->descriptor, ms) > 0) {
        char *addr = nullptr;
        int sd = tcp_accept(ioc->descriptor, nullptr, &addr);
        if (sd >= 0) {
          // A channel serves a single peer, so the listening socket is closed once a client is
          // accepted and the connected socket takes its place. The name then becomes the peer's
          // address. When tcp_accept refuses the client, the channel stays in state 7 and goes on
          // listening.
          tcp_close(ioc->descriptor);
          std::snprintf(ioc->name, sizeof ioc->name, "%s", addr ? addr : "");
          ioc->descriptor = sd;
          ioc->state = 0;
        }
        std::free(addr);
      }
      break;
    case 8: {
      int sd = -1;
      if (t > 0) backoff_wait(t, [&] { return (sd = tcp_connect(ioc->name, ioc->port)) >= 0; });
      // With t = 0 this is the only attempt; otherwise it is one more after the waiting ran out.
      // Each attempt may itself take as long as connect_timeout_ms allows, so the call can last
      // longer than ms.
      if (sd < 0) sd = tcp_connect(ioc->name, ioc->port);
      if (sd >= 0) {
        ioc->descriptor = sd;
        ioc->state = 0;
      }
      break;
    }
    case 9: {
      int r = 0;
      if (t > 0) backoff_wait(t, [&] { return (r = shm_attach_existing(ioc)) != 0; });
      if (r == 0) r = shm_attach_existing(ioc);
      if (r < 0) last_error = "iochan_goodcheck: shm_attach fails";  // stays waiting
      break;
    }
    case 10: {
      // The creator's own attachment counts as one, so two means that another one was made.
      auto both = [&] { return shm_nattach(ioc->descriptor) >= 2; };
      bool ok = t > 0 ? backoff_wait(t, both) : both();
      if (ok) ioc->state = 0;
      break;
    }
  }
}

bool shm_alive(const IOCHAN *c) { return c->descriptor >= 0 && shm_nattach(c->descriptor) >= 2; }

bool bad_io_inputs(IOCHAN *ioc, const void *buf, int n) {
  return ioc == nullptr || n < 0 || buf == nullptr || ioc->state != 0 ||
         (ioc->partner != nullptr && ioc->partner->state != 0);
}

// Reads "123", "123K", "2m" at p; -1 when there is no number.
long parse_size(const char *&p) {
  char *end = nullptr;
  long v = std::strtol(p, &end, 10);
  if (end == p) return -1;
  p = end;
  // The suffix is consumed as well, leaving p at whatever follows. For "8K+4K" the first call
  // returns 8192 with p at the '+', which init_shm then tests for.
  if (*p == 'K' || *p == 'k') {
    v *= 1024;
    p++;
  } else if (*p == 'M' || *p == 'm') {
    v *= 1048576;
    p++;
  }
  return v;
}

IOCHAN *init_tcp(const char *name, bool accepting) {
  const char *hp = name + 4;
  const char *colon = std::strchr(hp, ':');
  if (colon == nullptr) {
    last_error = "iochan_init: bad name";
    return nullptr;
  }
  std::string host(hp, (size_t)(colon - hp));
  char *end = nullptr;
  long port = std::strtol(colon + 1, &end, 10);
  // end == colon + 1 means that no digits were found. Text after the digits is not looked at.
  if (port < 1 || port > 65535 || end == colon + 1) {
    last_error = "iochan_init: bad port";
    return nullptr;
  }
  IOCHAN *ioc = new_channel(IOC_TCP);
  if (ioc == nullptr) return nullptr;
  ioc->port = (int)port;
  if (accepting) {
    ioc->role = IOC_ACCEPTOR;
    // An empty host or "localhost" becomes a null host, for which tcp_listen_on binds to the
    // loopback address only. Other names are resolved and bound as given.
    const bool loopback = host.empty() || host == "localhost";
    ioc->descriptor = tcp_listen_on(loopback ? nullptr : host.c_str(), (int)port);
    if (ioc->descriptor < 0) {
      last_error = "iochan_init: tcp_listen fails";
      std::free(ioc);
      return nullptr;
    }
    ioc->state = 7;
    advance(ioc, 1);
    return ioc;
  }
  ioc->role = IOC_CREATOR;
  struct in_addr a;
  // The address is not kept, as tcp_connect resolves the name again. The lookup is made here so
  // that an unknown host fails at once instead of being retried in state 8.
  if (!resolve(host.c_str(), &a)) {
    last_error = "iochan_init: gethostbyname fails";
    std::free(ioc);
    return nullptr;
  }
  std::snprintf(ioc->name, sizeof ioc->name, "%s", host.c_str());
  ioc->descriptor = tcp_connect(host.c_str(), (int)port);
  // A refused or timed-out first connection is no error: the channel is returned in state 8 and
  // later checks try again, so the two sides may start in either order.
  ioc->state = ioc->descriptor >= 0 ? 0 : 8;
  return ioc;
}

IOCHAN *init_shm(const char *name, bool accepting, const char *mode) {
  const char *kp = name + 4;
  const char *colon = std::strchr(kp, ':');
  if (colon == nullptr) {
    last_error = "iochan_init: bad name";
    return nullptr;
  }
  std::string key(kp, (size_t)(colon - kp));
  const char *p = colon + 1;
  // The ring's index sums (w - s + 1 + n, s + n) reach twice SIZE + 1: larger rings would overflow int.
  const long kMaxRing = INT_MAX / 2 - 1;
  long size1 = parse_size(p);
  // An accepting side may give size 0, because it takes the ring size from the segment it finds. A
  // creator has to name a real size.
  if (size1 < 0 || (size1 == 0 && !accepting) || size1 > kMaxRing) {
    last_error = "iochan_init: bad size";
    return nullptr;
  }
  std::string second;
  if (*p == '+') {
    p++;
    long size2 = parse_size(p);
    if (size2 < 0 || (size2 == 0 && !accepting) || size2 > kMaxRing) {
      last_error = "iochan_init: bad size2";
      return nullptr;
    }
    // The second ring is a channel of its own whose key has "++" added: "shm:abc:8K+4K" uses the
    // keys "abc" and "abc++" with 8192 and 4096 bytes. This name has nothing after its size, so
    // the nested iochan_init goes no deeper.
    second = "shm:" + key + "++:" + std::to_string(size2);
  }
  IOCHAN *ioc = new_channel(IOC_SHM);
  if (ioc == nullptr) return nullptr;
  std::snprintf(ioc->name, sizeof ioc->name, "%s", key.c_str());
  if (!second.empty()) {
    ioc->partner = iochan_init(second.c_str(), mode);
    if (ioc->partner == nullptr) {
      last_error = "iochan_init: can't open shm2";
      std::free(ioc);
      return nullptr;
    }
  }
  const std::string seg = segment_name(key.c_str());
  if (accepting) {
    ioc->role = IOC_ACCEPTOR;
    int r = 0;
    // Up to three looks 1 ms apart catch a creator that is just setting up. A segment still
    // missing after that is not an error but state 9.
    for (int i = 0; i < 3 && r == 0; i++) {
      if (i > 0) iochan_sleep_ms(1);
      r = shm_attach_existing(ioc);
    }
    if (r < 0) {
      iochan_release(ioc);
      last_error = r == -2 ? "iochan_init: bufsize < 0" : "iochan_init: shm_attach fails";
      return nullptr;
    }
    if (r == 0) ioc->state = 9;
    return ioc;
  }
  ioc->role = IOC_CREATOR;
  // Nine bytes are added: eight for the two indices and one for the slot that stays free. A size
  // of 8192 makes a segment of 8201 bytes and a ring of 8193 slots that can hold 8192.
  ioc->descriptor = shm_create(seg.c_str(), (int)size1 + 9);
  if (ioc->descriptor < 0) {
    iochan_release(ioc->partner);
    std::free(ioc);
    last_error = "iochan_init: shm_create fails";
    return nullptr;
  }
  char *adr = shm_attach(ioc->descriptor);
  if (adr == nullptr) {
    shmctl(ioc->descriptor, IPC_RMID, nullptr);
    // The segment is already marked for removal, so the number is cleared to keep iochan_release
    // from doing it again.
    ioc->descriptor = -1;
    iochan_release(ioc);
    last_error = "iochan_init: shm_attach fails";
    return nullptr;
  }
  // The indices sit in the first eight bytes and the ring follows. Reading starts at slot 0 and
  // the last written slot is size1, the final one, which ring_held counts as empty.
  // shm_attach_existing looks for just this pair of values, and they stay unchanged while state 10
  // keeps the creator from sending.
  ioc->read_index = (int *)adr;
  ioc->write_index = (int *)adr + 1;
  ioc->ring_data = adr + 8;
  *ioc->read_index = 0;
  *ioc->write_index = (int)size1;
  ioc->ring_size = (int)size1 + 1;
  ioc->state = shm_nattach(ioc->descriptor) >= 2 ? 0 : 10;
  return ioc;
}
}  // namespace

// ---- clocks and pauses -------------------------------------------------------

double elapsed_seconds(void) {
  // The first call sets the zero point and returns 0; later calls measure from there.
  static bool started = false;
  static struct timeval t0;
  struct timeval t;
  gettimeofday(&t, nullptr);
  if (!started) {
    started = true;
    t0 = t;
    return 0.0;
  }
  return (t.tv_sec - t0.tv_sec) + 1.0e-6 * (t.tv_usec - t0.tv_usec);
}

// User time only; time spent in the kernel for this process is not included.
double cpu_seconds(void) {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + 1.0e-6 * ru.ru_utime.tv_usec;
}

void iochan_sleep_ms(int ms) {
  if (ms < 1) return;
  struct timeval tv = {ms / 1000, (ms % 1000) * 1000};
  select(0, nullptr, nullptr, nullptr, &tv);
}

const char *iochan_last_error(void) { return last_error; }
void iochan_set_perror(int flag) { perror_on = flag != 0; }

// ---- TCP ---------------------------------------------------------------------

int tcp_connect(const char *host, int port) {
  if (host == nullptr || port < 1) return -1;
  int sd = socket(AF_INET, SOCK_STREAM, 0);
  if (sd < 0) {
    throttled("Can't create? tcp_connect[socket]");
    return -1;
  }
  buffer_sizes(sd);
  struct sockaddr_in sin;
  std::memset(&sin, 0, sizeof sin);
  sin.sin_family = AF_INET;
  sin.sin_port = htons((unsigned short)port);
  if (!resolve(host, &sin.sin_addr)) {
    throttled("Can't lookup? tcp_connect[gethostbyname]");
    tcp_close(sd);
    return -1;
  }
  // A non-blocking connect bounded in time: a host that never answers
  // must not hold the caller.
  int fl = fcntl(sd, F_GETFL, 0);
  fcntl(sd, F_SETFL, fl | O_NONBLOCK);
  int rc = connect(sd, (struct sockaddr *)&sin, sizeof sin);
  // The connect goes on in the background. poll reports the socket writable both when it succeeded
  // and when it failed, so SO_ERROR has to be read to tell the two apart.
  if (rc != 0 && errno == EINPROGRESS) {
    struct pollfd pf = {sd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    if (poll(&pf, 1, connect_timeout_ms()) == 1 && getsockopt(sd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
        err == 0) {
      rc = 0;
    } else {
      // Without a socket error the wait itself ran out, so errno is set to a value that makes the
      // printed message fit.
      errno = err != 0 ? err : ETIMEDOUT;
    }
  }
  if (rc != 0) {
    throttled("Can't connect? tcp_connect[connect]");
    tcp_close(sd);
    return -1;
  }
  // Back to the earlier flags, because iochan_send and iochan_recv count on a blocking socket.
  fcntl(sd, F_SETFL, fl);
  return sd;
}

int tcp_listen(int port) { return tcp_listen_on(nullptr, port); }

int tcp_listen_on(const char *host, int port) {
  if (port < 1) return -1;
  int sd = socket(AF_INET, SOCK_STREAM, 0);
  char line[512];
  if (sd < 0) {
    std::snprintf(line, sizeof line, "Can't create? (socket): (Name %s, Port %d)", port_name_by_number(port, 1),
                  port);
    throttled(line);
    return -1;
  }
  buffer_sizes(sd);
  struct sockaddr_in sin;
  std::memset(&sin, 0, sizeof sin);
  sin.sin_family = AF_INET;
  sin.sin_port = htons((unsigned short)port);
  // Loopback is the default; a given host overwrites it through resolve below.
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (host != nullptr && *host != '\0' && !resolve(host, &sin.sin_addr)) {
    throttled("Can't lookup? tcp_listen[gethostbyname]");
    tcp_close(sd);
    return -1;
  }
  if (bind(sd, (struct sockaddr *)&sin, sizeof sin) != 0) {
    // A caller may retry in a loop, so only the first failure and then every 10000th is reported.
    // Failures are counted while muted as well.
    if (bind_failures++ % 10000 == 0 && !listen_muted) {
      std::snprintf(line, sizeof line, "\nCan't bind? tcp_listen[bind] (Name %s, Port %d, sd %d)",
                    port_name_by_number(port, 1), port, sd);
      throttled(line);
    }
    tcp_close(sd);
    return -1;
  }
  if (listen(sd, 1) != 0) {
    if (!listen_muted) {
      std::snprintf(line, sizeof line, "Can't listen? tcp_listen[listen] (Name %s, Port %d)",
                    port_name_by_number(port, 1), port);
      throttled(line);
    }
    tcp_close(sd);
    return -1;
  }
  return sd;
}

void tcp_listen_mute(int flag) { listen_muted = flag != 0; }
int tcp_listen_is_muted(void) { return listen_muted ? 1 : 0; }

int tcp_accept(int sd, char **hostname, char **hostaddr) {
  struct sockaddr_in pin;
  socklen_t len = sizeof pin;
  int nsd = accept(sd, (struct sockaddr *)&pin, &len);
  if (nsd < 0) {
    throttled("Can't accept? tcp_accept[accept]");
    return -1;
  }
  char addr[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &pin.sin_addr, addr, sizeof addr);
  // The check comes before any name lookup or copy, so a refused connection is just closed and
  // neither output is set.
  if (!NI_host_trusted(addr)) {
    std::fprintf(stderr, "** ERROR: tcp_accept: connection from untrusted host %s refused\n", addr);
    tcp_close(nsd);
    return -1;
  }
  if (hostname != nullptr) {
    char host[NI_MAXHOST];
    // NI_NAMEREQD makes the lookup fail instead of returning the numeric address, so a host
    // without a name is given as "UNKNOWN". Both strings are strdup copies that the caller frees.
    if (getnameinfo((struct sockaddr *)&pin, len, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
      std::strcpy(host, "UNKNOWN");
    *hostname = strdup(host);
  }
  if (hostaddr != nullptr) *hostaddr = strdup(addr);
  return nsd;
}

// Returns 1 when ready, 0 on timeout and -1 on failure; a negative ms waits without limit. The
// event flags are not looked at, so a hang-up or a socket error also counts as ready.
static int select_one(int sd, int ms, bool for_write, const char *label) {
  if (sd < 0) return -1;
  struct pollfd pf = {sd, (short)(for_write ? POLLOUT : POLLIN), 0};
  int r = poll(&pf, 1, ms < 0 ? -1 : ms);
  if (r < 0) {
    throttled(label);
    return -1;
  }
  return r;
}

int tcp_readcheck(int sd, int ms) { return select_one(sd, ms, false, "Socket gone bad? tcp_readcheck[select]"); }
int tcp_writecheck(int sd, int ms) { return select_one(sd, ms, true, "Socket gone bad? tcp_writecheck[select]"); }

int tcp_alivecheck(int sd) {
  int r = tcp_readcheck(sd, 0);
  if (r == 0) return 1;
  if (r < 0) return 0;
  char b;
  errno = 0;
  // An orderly close makes a socket readable too, so one byte is peeked at: 1 means data is
  // waiting, 0 that the peer has closed. The peek leaves the byte for the next real read, and a
  // closed connection counts as alive until its last data has been read.
  ssize_t n = recv(sd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n == 1) return 1;
  if (n < 0 && errno != 0 && errno != EAGAIN) throttled("Socket gone bad? tcp_alivecheck[tcp_recv]");
  return 0;
}

void tcp_set_abortive_close(int sd) {
  // Linger switched on with a time of zero makes close() drop unsent data and reset the connection
  // instead of ending it in order.
  struct linger lg = {1, 0};
  setsockopt(sd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  int one = 1;
  setsockopt(sd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
}

void tcp_close(int sd) {
  if (sd < 0) return;
  // shutdown ends the connection even if another process still holds a copy of the descriptor,
  // which close alone would not do.
  shutdown(sd, SHUT_RDWR);
  close(sd);
}

// ---- shared-memory segments ----------------------------------------------------

int shm_key_of_name(const char *key_name) {
  // Adds up the characters, shifted by 0, 8 and 16 bits in turn. With a port offset of 0 the name
  // "ab" gives 666 + 97 + 98 * 256 = 25851. The cast to signed char yields the same key on
  // platforms where plain char is unsigned, so both processes agree.
  uint32_t k = (uint32_t)(get_port_offset() + 666);
  if (key_name != nullptr)
    for (int i = 0; key_name[i] != '\0'; i++) k += (uint32_t)(int32_t)(signed char)key_name[i] << (8 * (i % 3));
  int32_t v = (int32_t)k;
  if (v < 0) v = (int32_t)(0u - (uint32_t)v);
  // Key 0 is IPC_PRIVATE, with which shmget makes a new segment on every call, so two processes
  // would never meet on it.
  if (v == 0) v = 314159265;
  return v;
}

// Without IPC_CREAT this only finds a segment and never makes one; size 0 accepts whatever size it
// has.
int shm_lookup(const char *key_name) { return shmget((key_t)shm_key_of_name(key_name), 0, 0600); }

int shm_create(const char *key_name, int size) {
  const key_t key = (key_t)shm_key_of_name(key_name);
  // IPC_EXCL makes an existing segment an error, so one with an old size or old indices is not
  // silently reused.
  int id = shmget(key, (size_t)size, IPC_CREAT | IPC_EXCL | 0600);
  if (id < 0 && errno == EEXIST) {
    // A segment left by an earlier run of this user that nobody holds any
    // more is removed and made anew; one in use is never taken over.
    int old = shmget(key, 0, 0600);
    struct shmid_ds ds;
    if (old >= 0 && shmctl(old, IPC_STAT, &ds) == 0 && ds.shm_nattch == 0 && ds.shm_perm.uid == getuid()) {
      shmctl(old, IPC_RMID, nullptr);
      id = shmget(key, (size_t)size, IPC_CREAT | IPC_EXCL | 0600);
    } else {
      // The calls in between may have changed errno; the message below should still name the real
      // reason.
      errno = EEXIST;
    }
  }
  if (id < 0) {
    throttled("Can't create? shm_create[shmget]");
    if (perror_on) std::fprintf(stderr, "key_string=%s key=%d size=%d\n", key_name, (int)key, size);
  }
  return id;
}

char *shm_attach(int shmid) {
  void *adr = shmat(shmid, nullptr, 0);
  // shmat reports failure as the pointer value -1, not as null.
  if (adr == (void *)-1) {
    throttled("Can't attach? shm_attach[shmat]");
    return nullptr;
  }
  return (char *)adr;
}

int shm_size(int shmid) {
  if (shmid < 0) return -1;
  struct shmid_ds ds;
  if (shmctl(shmid, IPC_STAT, &ds) != 0) {
    throttled("Can't check? shm_size[shmctl]");
    return -1;
  }
  return (int)ds.shm_segsz;
}

int shm_nattach(int shmid) {
  if (shmid < 0) return -1;
  struct shmid_ds ds;
  if (shmctl(shmid, IPC_STAT, &ds) != 0) {
    throttled("Has shared memory buffer gone bad? shm_nattach[shmctl]");
    return -1;
  }
  return (int)ds.shm_nattch;
}

int shm_is_shared(int shmid) { return (shmid >= 0 && shm_nattach(shmid) >= 2) ? 1 : 0; }

// ---- channels ------------------------------------------------------------------

IOCHAN *iochan_init(const char *name, const char *mode) {
  // The environment is read on the first call only; a later change of the variable has no effect.
  if (delay_rmid < 0) {
    const char *v = std::getenv("IOCHAN_DELAY_RMID");
    delay_rmid = (v != nullptr && (v[0] == 'Y' || v[0] == 'y')) ? 1 : 0;
  }
  last_error = nullptr;
  if (name == nullptr || std::strlen(name) < 6 || std::strlen(name) > 127) {
    last_error = "iochan_init: bad name";
    return nullptr;
  }
  if (mode == nullptr || (std::strcmp(mode, "create") != 0 && std::strcmp(mode, "w") != 0 &&
                          std::strcmp(mode, "accept") != 0 && std::strcmp(mode, "r") != 0)) {
    last_error = "iochan_init: bad mode";
    return nullptr;
  }
  // After the test above the first letter is enough: "accept" and "r" take the accepting role,
  // "create" and "w" the creating one.
  const bool accepting = mode[0] == 'a' || mode[0] == 'r';
  if (std::strncmp(name, "tcp:", 4) == 0) return init_tcp(name, accepting);
  if (std::strncmp(name, "shm:", 4) == 0) return init_shm(name, accepting, mode);
  return nullptr;
}

// Returns 1 for a connected channel, 0 while it still waits and -1 when it is dead. A connected
// channel is tested without waiting; ms applies only to one that is not yet connected.
int iochan_goodcheck(IOCHAN *ioc, int ms) {
  last_error = nullptr;
  if (ioc == nullptr) {
    last_error = "iochan_goodcheck: bad input";
    return -1;
  }
  IOCHAN *p = ioc->partner;
  if (ioc->state == 0 && (p == nullptr || p->state == 0)) {
    if (ioc->kind == IOC_SHM) {
      // Both rings need two attachments each, so the count falling to one shows that the other
      // process has gone.
      if (!shm_alive(ioc) || (p != nullptr && !shm_alive(p))) {
        last_error = "iochan_goodcheck: no longer alive";
        return -1;
      }
      return 1;
    }
    if (tcp_alivecheck(ioc->descriptor)) return 1;
    last_error = "iochan_goodcheck: no longer alive";
    return -1;
  }
  // The two halves are advanced one after the other, each with the full ms, so a pair may wait
  // twice as long.
  if (ioc->state != 0) advance(ioc, ms);
  if (p != nullptr && p->state != 0) advance(p, ms);
  return (ioc->state == 0 && (p == nullptr || p->state == 0)) ? 1 : 0;
}

// A positive result is the number of waiting bytes for shared memory but just 1 for a socket, so
// it should not be used as a length. A channel that is still connecting gets ms for that and then
// ms again for the data.
int iochan_readcheck(IOCHAN *ioc, int ms) {
  int g = iochan_goodcheck(ioc, 0);
  if (g < 0) return -1;
  if (g == 0 && iochan_goodcheck(ioc, ms) != 1) return 0;
  last_error = nullptr;
  if (ioc->kind == IOC_TCP) {
    if (!tcp_alivecheck(ioc->descriptor)) return -1;
    int r = tcp_readcheck(ioc->descriptor, ms);
    if (r < 0) last_error = "iochan_readcheck: socket is bad";
    return r;
  }
  IOCHAN *r = read_ring(ioc);
  int held = 0;
  bool broken = false;
  backoff_wait(limit_of(ms), [&] {
    held = ring_held(r);
    if (held != 0) return true;
    // Liveness is tested only while the ring is empty, so a peer that goes away ends even an
    // unlimited wait.
    if (iochan_goodcheck(r, 0) == -1) broken = true;
    return broken;
  });
  if (held < 0 || broken) return -1;
  return held;
}

// Mirrors iochan_readcheck for the sending side: the free bytes for shared memory, 1 for a socket
// that can take data, 0 when the time ran out and -1 on failure.
int iochan_writecheck(IOCHAN *ioc, int ms) {
  int g = iochan_goodcheck(ioc, 0);
  if (g < 0) return -1;
  if (g == 0) {
    g = iochan_goodcheck(ioc, ms);
    if (g != 1) return g;
  }
  last_error = nullptr;
  if (ioc->kind == IOC_TCP) {
    int r = tcp_writecheck(ioc->descriptor, ms);
    if (r < 0) last_error = "iochan_writecheck: socket not ready";
    return r;
  }
  IOCHAN *w = write_ring(ioc);
  int room = 0;
  bool broken = false;
  backoff_wait(limit_of(ms), [&] {
    room = ring_room(w);
    if (room != 0) return true;
    if (iochan_goodcheck(w, 0) == -1) broken = true;
    return broken;
  });
  if (room < 0 || broken) return -1;
  return room;
}

int iochan_sentcheck(IOCHAN *ioc, int ms) {
  int g = iochan_goodcheck(ioc, 0);
  if (g < 0) return -1;
  // Nothing can have been sent on a channel that is not yet connected, so nothing is pending.
  if (g == 0) return 1;
  if (ioc->kind == IOC_TCP) return tcp_readcheck(ioc->descriptor, ms) == 0 ? 1 : 0;
  IOCHAN *w = write_ring(ioc);
  bool broken = false;
  bool empty = backoff_wait(limit_of(ms), [&] {
    if (ring_held(w) == 0) return true;
    if (iochan_goodcheck(w, 0) == -1) broken = true;
    return broken;
  });
  if (broken) return -1;
  return (empty && ring_held(w) == 0) ? 1 : 0;
}

int iochan_recv(IOCHAN *ioc, char *buf, int size) {
  last_error = nullptr;
  if (bad_io_inputs(ioc, buf, size)) {
    last_error = "iochan_recv: bad inputs";
    return -1;
  }
  if (size == 0) return 0;
  if (iochan_goodcheck(ioc, 0) != 1) return -1;
  if (ioc->kind == IOC_TCP) {
    ssize_t n;
    do n = recv(ioc->descriptor, buf, (size_t)size, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      throttled("Can't read from socket? tcp[recv]");
      last_error = "iochan_recv: tcp recv fails";
      return -1;
    }
    return (int)n;
  }
  IOCHAN *r = read_ring(ioc);
  const int w = ring_held(r);
  if (w <= 0) return w;
  const int n = w < size ? w : size, s = *r->read_index, rs = r->ring_size;
  // The piece runs past the last slot and is copied in two parts. With rs = 5, s = 3 and n = 3,
  // two bytes come from slots 3 and 4 and one from slot 0, and the new read index is 3 + 3 - 5 =
  // 1.
  if (s + n > rs) {
    std::memcpy(buf, r->ring_data + s, (size_t)(rs - s));
    std::memcpy(buf + (rs - s), r->ring_data, (size_t)(n - (rs - s)));
    // The index is moved only after the copy, since moving it hands the slots back to the writer,
    // which may then overwrite them.
    __atomic_store_n(r->read_index, s + n - rs, __ATOMIC_RELEASE);
  } else {
    std::memcpy(buf, r->ring_data + s, (size_t)n);
    __atomic_store_n(r->read_index, (s + n) % rs, __ATOMIC_RELEASE);
  }
  return n;
}

int iochan_send(IOCHAN *ioc, const char *buf, int len) {
  last_error = nullptr;
  if (bad_io_inputs(ioc, buf, len)) {
    last_error = "iochan_send: bad inputs";
    return -1;
  }
  if (len == 0) return 0;
  int g = iochan_goodcheck(ioc, 0);
  if (g != 1) {
    if (last_error == nullptr) last_error = "iochan_send: iochan_goodcheck fails";
    return g;
  }
  // Waits 1 ms at most, so a full ring gives 0 rather than holding the caller; iochan_sendall does
  // the repeating.
  g = iochan_writecheck(ioc, 1);
  if (g <= 0) {
    if (last_error == nullptr) last_error = "iochan_send: iochan_writecheck fails";
    return g;
  }
  if (ioc->kind == IOC_SHM) {
    IOCHAN *w = write_ring(ioc);
    const int room = ring_room(w);
    if (room <= 0) return room < 0 ? -1 : 0;
    const int n = room < len ? room : len, rs = w->ring_size;
    // write_index names the last byte written, so new data starts one slot further on, at 0 after
    // the final slot. With rs = 5 and write_index 2, three bytes start at slot 3, fill 3, 4 and 0,
    // and end becomes 3 + 3 - 5 - 1 = 0.
    int s = *w->write_index + 1;
    if (s == rs) s = 0;
    int end;
    if (s + n > rs) {
      std::memcpy(w->ring_data + s, buf, (size_t)(rs - s));
      std::memcpy(w->ring_data, buf + (rs - s), (size_t)(n - (rs - s)));
      end = s + n - rs - 1;
    } else {
      std::memcpy(w->ring_data + s, buf, (size_t)n);
      end = s + n - 1;
    }
    // Publishing the index last, with release order, keeps the reader from being shown bytes that
    // are not yet stored.
    __atomic_store_n(w->write_index, end, __ATOMIC_RELEASE);
    return n;
  }
  // MSG_NOSIGNAL, not SIGPIPE ignored process-wide, which would stop a closed output pipe ending a program quietly.
  if (ioc->send_chunk <= 0 || ioc->send_chunk >= len) {
    ssize_t n = send(ioc->descriptor, buf, (size_t)len, MSG_NOSIGNAL);
    if (n < 0) {
      throttled("Can't use socket? tcp[send]");
      last_error = "iochan_send: tcp send fails";
      return -1;
    }
    return (int)n;
  }
  int sent = 0;
  ssize_t n = 0;
  // Chunked sending waits until the socket is writable before each piece. If a piece fails after
  // others went out, the number of bytes already sent is returned, so the caller has to compare it
  // with len.
  while (sent < len) {
    while (tcp_writecheck(ioc->descriptor, 1) == 0) {
    }
    int piece = len - sent < ioc->send_chunk ? len - sent : ioc->send_chunk;
    n = send(ioc->descriptor, buf + sent, (size_t)piece, MSG_NOSIGNAL);
    if (n < 0) throttled("Can't use socket? tcp[send]");
    if (n <= 0) break;
    sent += (int)n;
  }
  if (sent == len) return len;
  last_error = "iochan_send: tcp send fails";
  return sent > 0 ? sent : (int)n;
}

int iochan_sendall(IOCHAN *ioc, const char *buf, int len) {
  last_error = nullptr;
  if (bad_io_inputs(ioc, buf, len)) {
    last_error = "iochan_sendall: bad inputs";
    return -1;
  }
  if (len == 0) return 0;
  // Repeats until everything is sent or an error occurs; there is no time limit. The pause after
  // each incomplete send grows up to 99 ms, giving the reader time to empty the ring.
  int done = 0, d = 0;
  while (true) {
    int n = iochan_send(ioc, buf + done, len - done);
    if (n < 0) {
      if (last_error == nullptr) last_error = "iochan_sendall: iochan_send fails";
      return -1;
    }
    done += n;
    if (done >= len) return len;
    d = next_pause(d);
    iochan_sleep_ms(d);
  }
}

int iochan_recvall(IOCHAN *ioc, char *buf, int size) {
  last_error = nullptr;
  if (bad_io_inputs(ioc, buf, size)) {
    last_error = "iochan_recvall: bad inputs";
    return -1;
  }
  if (size == 0) return 0;
  int got = 0, d = 0;
  while (true) {
    int n = iochan_recv(ioc, buf + got, size - got);
    if (n < 0) return -1;
    got += n;
    if (got >= size) return size;
    // The pause grows only after pieces below 4096 bytes, so a fast stream is read without slowing
    // down while a trickle is polled less and less often.
    if (n <= 4095) d = next_pause(d);
    if (d > 0) iochan_sleep_ms(d);
  }
}

int iochan_recvloop(IOCHAN *ioc, char *buf, int size) {
  last_error = nullptr;
  if (bad_io_inputs(ioc, buf, size)) {
    last_error = "iochan_recvloop: bad inputs";
    return -1;
  }
  if (iochan_goodcheck(ioc, 0) != 1) return -1;
  if (size == 0) return 0;
  int got = 0;
  while (got < size) {
    int n = iochan_recv(ioc, buf + got, size - got);
    // Takes what is there instead of waiting for a full buffer. An error here also just ends the
    // loop, and the bytes read so far are returned.
    if (n <= 0) break;
    got += n;
    iochan_sleep_ms(1);
  }
  return got;
}

int iochan_discard_input(IOCHAN *ioc) {
  char junk[1024];
  int count = 0;
  while (true) {
    // Checking with no wait first keeps the recv below from blocking on a silent socket.
    int r = iochan_readcheck(ioc, 0);
    if (r < 0) return -1;
    if (r == 0) return count;
    int n = iochan_recv(ioc, junk, sizeof junk);
    if (n < 0) return -1;
    if (n == 0) return count;
    count += n;
  }
}

void iochan_release(IOCHAN *ioc) {
  if (ioc == nullptr) return;
  // The partner is owned by its channel and freed with it, so a caller releases only the first
  // one.
  iochan_release(ioc->partner);
  if (ioc->kind == IOC_SHM && ioc->descriptor >= 0) {
    const int id = ioc->descriptor;
    // read_index points to the start of the segment, which is the address shmdt needs.
    if (ioc->read_index != nullptr) shmdt(ioc->read_index);
    // Normally the segment is marked for removal at once and lives on until the last process
    // detaches. With IOCHAN_DELAY_RMID set to yes, it is marked only when nobody is attached any
    // more, so the last side to release removes it.
    if (delay_rmid != 1 || shm_nattach(id) < 1) shmctl(id, IPC_RMID, nullptr);
  } else if (ioc->kind == IOC_TCP && ioc->descriptor >= 0) {
    tcp_close(ioc->descriptor);
  }
  std::free(ioc);
}

// The only control is the piece size used by iochan_send on sockets; 0 goes back to one send call
// for the whole length.
int iochan_control(IOCHAN *ioc, int code, int value) {
  if (ioc == nullptr || code != IOC_CONTROL_SEND_CHUNK || value < 0) return -1;
  ioc->send_chunk = value;
  return 0;
}

void iochan_set_abortive_close(IOCHAN *ioc) {
  if (ioc != nullptr && ioc->kind == IOC_TCP && ioc->descriptor >= 0) tcp_set_abortive_close(ioc->descriptor);
}
