/*
 * Gives TCP links, shared memory, files, descriptors, in-memory strings and fetched URLs one
 * common stream interface. NI_stream_open chooses the transport from the name's prefix and enters
 * the stream in open_streams, which the urgent-data handler and the exit routine walk. A TCP
 * stream may begin in a waiting state; the good, read and write checks move it to state 0, which
 * reading and writing require. Closing releases the transport and sets MARKED_FOR_DEATH, after
 * which the checks report the stream as bad; the struct itself is freed in a separate step.
 * Incoming TCP peers are accepted only if their address passes the trust list.
 */
#include "markup/ni_stream.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_peer_socket.h"
#include "markup/ni_strings.h"
#include "markup/ni_url.h"
#include "runtime/ni_memory.h"
#include "runtime/port_names.h"

// The third built-in trusted prefix stands for the installing site's own
// network.  It is empty unless the build sets ORNU_SITE_TRUSTED_NET, so no
// outside network is trusted by default.
#ifndef ORNU_SITE_TRUSTED_NET
#define ORNU_SITE_TRUSTED_NET ""
#endif

namespace {
// Holds plain pointers and owns nothing, so a stream must leave the list before its struct is
// freed.
std::vector<NI_stream> open_streams;
bool atexit_registered = false;
// While set, closing a stream leaves open_streams alone, so the exit loop can walk it by index.
bool atexit_running = false;
bool urg_installed = false;
volatile sig_atomic_t urg_running = 0;
// Stands in as the name of string streams, because what follows "str:" is content and not a name.
const char kStrName[] = "UhwffCjkKxmjAdcHaxgirrd";

// A negative wait means no limit; here it becomes 999999999 ms, about eleven and a half days, so
// the loop that uses it can still count down.
int wait_limit(int msec) { return msec < 0 ? 999999999 : msec; }

// Copies at most 255 characters of src into the 256-byte name dst, zero-filled.
void copy_name(char *dst, const char *src) {
  const size_t n = src ? strnlen(src, 255) : 0;
  memset(dst, 0, 256);
  if (n > 0) memcpy(dst, src, n);
}

void remove_from_open_list(NI_stream ns) {
  for (size_t i = 0; i < open_streams.size(); i++)
    if (open_streams[i] == ns) {
      open_streams.erase(open_streams.begin() + (long)i);
      return;
    }
}

// The first variable that is set decides, even if its value is unusable: a number that is too
// small or no number at all then gives NI_BUFSIZE without a look at the next name.
int stream_bufsize(void) {
  const char *names[] = {"ORNU_ZARL_BUFSIZE", "ZARL_BUFSIZE", "BUFSIZE"};
  for (const char *n : names) {
    const char *v = getenv(n);
    if (v != nullptr) {
      double d = strtod(v, nullptr);
      // Written as a negated comparison so that a NaN from strtod also falls back to the default.
      if (!(d >= NI_BUFSIZE)) return NI_BUFSIZE;
      if (d > 1.0e9) d = 1.0e9;  // a buffer size must stay inside an int
      return (int)d;
    }
  }
  return NI_BUFSIZE;
}

// ---- TCP socket functions, private to the stream module ------------------

void tcp_buffer_settings(int sd) {
  int val;
  socklen_t len = sizeof val;
  if (getsockopt(sd, SOL_SOCKET, SO_SNDBUF, &val, &len) == 0 && val <= 64511) {
    val = 64512;
    setsockopt(sd, SOL_SOCKET, SO_SNDBUF, &val, sizeof val);
  }
  len = sizeof val;
  if (getsockopt(sd, SOL_SOCKET, SO_RCVBUF, &val, &len) == 0 && val <= 64511) {
    val = 64512;
    setsockopt(sd, SOL_SOCKET, SO_RCVBUF, &val, sizeof val);
  }
}

// Linger on with zero time makes a later close drop unsent data and reset the connection at once.
// NI_stream_close_flags turns this off again when it wants an orderly close.
void tcp_cutoff_settings(int sd) {
  struct linger lg;
  lg.l_onoff = 1;
  lg.l_linger = 0;
  setsockopt(sd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  int one = 1;
  setsockopt(sd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
}

void close_socket(int sd) {
  if (sd < 0) return;
  // The shutdown ends the connection even if another process, such as a forked child, still holds
  // a copy of the descriptor.
  shutdown(sd, SHUT_RDWR);
  close(sd);
}

const char *port_label(int port) {
  const char *n = port_name_by_number(port, 1);
  return n != nullptr ? n : "unregistered";
}

// Returns a listening descriptor or -1. The address is stored as given, so it must already be in
// network byte order.
int tcp_listen(int port, in_addr_t addr) {
  int sd = socket(AF_INET, SOCK_STREAM, 0);
  char label[512];
  if (sd < 0) {
    snprintf(label, sizeof label, "tcp_listen(socket): (Name %s, Port %d)", port_label(port), port);
    perror(label);
    return -1;
  }
  tcp_buffer_settings(sd);
  // Address reuse must be set before bind to take effect on a quick restart.
  int one = 1;
  setsockopt(sd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  struct sockaddr_in sin;
  memset(&sin, 0, sizeof sin);
  sin.sin_family = AF_INET;
  sin.sin_port = htons((unsigned short)port);
  sin.sin_addr.s_addr = addr;
  if (bind(sd, (struct sockaddr *)&sin, sizeof sin) == -1) {
    snprintf(label, sizeof label, "tcp_listen(bind) (Name %s, Port %d, sd %d)", port_label(port), port, sd);
    perror(label);
    close_socket(sd);
    return -1;
  }
  // A backlog of 1 is enough because a stream takes one partner and closes the listener
  // afterwards.
  if (listen(sd, 1) == -1) {
    snprintf(label, sizeof label, "tcp_listen(listen) (Name %s, Port %d)", port_label(port), port);
    perror(label);
    close_socket(sd);
    return -1;
  }
  tcp_cutoff_settings(sd);
  return sd;
}

// Returns 1 when readable, 0 on timeout and -1 on error; a negative msec waits without limit. On a
// listening socket, readable means that a connection is waiting to be accepted. A wait of 1500 ms
// becomes 1 second and 500000 microseconds.
int tcp_readcheck(int sd, int msec) {
  if (sd < 0) return -1;
  fd_set rfds;
  FD_ZERO(&rfds);
  FD_SET(sd, &rfds);
  struct timeval tv, *tvp = nullptr;
  if (msec >= 0) {
    tv.tv_sec = msec / 1000;
    tv.tv_usec = (msec % 1000) * 1000;
    tvp = &tv;
  }
  int ii = select(sd + 1, &rfds, nullptr, nullptr, tvp);
  if (ii == -1) perror("tcp_readcheck(select)");
  return ii;
}

int tcp_writecheck(int sd, int msec) {
  if (sd < 0) return -1;
  fd_set wfds;
  FD_ZERO(&wfds);
  FD_SET(sd, &wfds);
  struct timeval tv, *tvp = nullptr;
  if (msec >= 0) {
    tv.tv_sec = msec / 1000;
    tv.tv_usec = (msec % 1000) * 1000;
    tvp = &tv;
  }
  int ii = select(sd + 1, nullptr, &wfds, nullptr, tvp);
  if (ii == -1) {
    const int err = errno;  // the caller tells an interrupted wait from a failed one
    perror("tcp_writecheck(select)");
    errno = err;
  }
  return ii;
}

// Takes one pending connection and returns its descriptor, or -1 on failure or refusal. If
// hostaddr is given it must have room for 256 bytes.
int tcp_accept(int sd, char *hostaddr) {
  struct sockaddr_in pin;
  socklen_t addrlen = sizeof pin;
  int sd_new = accept(sd, (struct sockaddr *)&pin, &addrlen);
  if (sd_new == -1) {
    perror("tcp_accept");
    return -1;
  }
  char str[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &pin.sin_addr, str, sizeof str);
  // The peer's address is known only once accept has returned, so an untrusted host is turned away
  // here by closing the new socket; the listener stays open for another try.
  if (!NI_host_trusted(str)) {
    fprintf(stderr, "\n** ILLEGAL attempt to connect from host %s\n", str);
    close_socket(sd_new);
    return -1;
  }
  if (hostaddr != nullptr) {
    strncpy(hostaddr, str, 255);
    hostaddr[255] = '\0';
  }
  tcp_cutoff_settings(sd_new);
  return sd_new;
}

// First IPv4 address of a host in dotted form ("" when it does not resolve).
std::string resolve_host(const char *host) {
  struct addrinfo hints, *res = nullptr;
  memset(&hints, 0, sizeof hints);
  // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  if (host == nullptr || getaddrinfo(host, nullptr, &hints, &res) != 0 || res == nullptr) return "";
  char str[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &((struct sockaddr_in *)res->ai_addr)->sin_addr, str, sizeof str);
  freeaddrinfo(res);
  return str;
}

int tcp_connect(const char *host, int port) {
  if (host == nullptr || port <= 0) return -1;
  NI_debug_print("Enter tcp_connect: host=%s port=%d\n", host, port);
  int sd = socket(AF_INET, SOCK_STREAM, 0);
  if (sd == -1) {
    perror("tcp_connect(socket)");
    return -1;
  }
  tcp_buffer_settings(sd);
  std::string addr = resolve_host(host);
  if (addr.empty()) {
    perror("tcp_connect(gethostbyname)");
    NI_debug_print("      tcp_connect: can't gethostbyname(); errno=%d\n", errno);
    close_socket(sd);
    return -1;
  }
  struct sockaddr_in pin;
  memset(&pin, 0, sizeof pin);
  pin.sin_family = AF_INET;
  pin.sin_port = htons((unsigned short)port);
  inet_pton(AF_INET, addr.c_str(), &pin.sin_addr);
  if (connect(sd, (struct sockaddr *)&pin, sizeof pin) == -1) {
    // A refused connection is normal while the partner has not started listening yet. The retry
    // loop in goodcheck_within comes through here repeatedly, so reporting each refusal would
    // flood stderr.
    if (errno != ECONNREFUSED) perror("tcp_connect(connect)");
    NI_debug_print("      tcp_connect: can't connect(); errno=%d\n", errno);
    close_socket(sd);
    return -1;
  }
  NI_debug_print("      tcp_connect: connected!\n");
  tcp_cutoff_settings(sd);
  return sd;
}

// Tells a quiet connection from a closed one. Nothing to read means alive; if the socket is
// readable, one byte is peeked at: getting it means data is waiting, while a count of 0 means the
// peer has closed.
int tcp_alivecheck(int sd) {
  if (sd < 0) return 0;
  int ii = tcp_readcheck(sd, 0);
  if (ii == 0) return 1;
  if (ii < 0) return 0;
  char bbb[1];
  errno = 0;
  // MSG_PEEK leaves the byte in the socket, so the check takes nothing away from the next read.
  ii = (int)recv(sd, bbb, 1, MSG_PEEK);
  if (ii == 1) return 1;
  if (errno) perror("tcp_alivecheck");
  return 0;
}

void tcp_set_owner(int sd) {
  // The kernel sends SIGURG to the socket's owner, so without this the urgent handler would not
  // hear of out-of-band data.
  if (sd >= 0) fcntl(sd, F_SETOWN, getpid());
}

// ---- Trusted hosts --------------------------------------------------------

std::vector<std::string> trust_list;

// Tests characters, not the form of an address, so a prefix such as "192.168." passes. An empty
// string passes too, which is why the callers here rule it out first.
bool digits_and_dots(const char *s) {
  for (const char *p = s; *p; p++)
    if (!isdigit((unsigned char)*p) && *p != '.') return false;
  return true;
}

// Numeric entries are kept as text and may be prefixes. A host name is resolved once, when it is
// added, so a later change of its address is not noticed.
void trust_list_append(const char *val) {
  if (val == nullptr || *val == '\0') return;
  if (digits_and_dots(val)) {
    if (strlen(val) <= 31) trust_list.push_back(val);
    return;
  }
  std::string a = resolve_host(val);
  if (!a.empty() && a.size() <= 31) trust_list.push_back(a);
}

void trust_list_build(void) {
  // A list with entries counts as built, so the environment is read once.
  if (!trust_list.empty()) return;
  trust_list.push_back("127.0.0.1");
  trust_list.push_back("192.168.");
  // An empty site entry is kept out of the list: an empty prefix would
  // match every peer.
  if (ORNU_SITE_TRUSTED_NET[0] != '\0') trust_list.push_back(ORNU_SITE_TRUSTED_NET);
  const char *bases[] = {"ZARL_TRUSTHOST", "ORNU_TRUSTHOST"};
  for (const char *b : bases) {
    // For number 7 the names tried are ZARL_TRUSTHOST_07, then _7, then _O7 with a letter O; the
    // first one set is used. From 10 on there is only the two-digit form.
    for (int i = 0; i < 100; i++) {
      char nm[64];
      snprintf(nm, sizeof nm, "%s_%02d", b, i);
      const char *v = getenv(nm);
      if (v == nullptr && i < 10) {
        snprintf(nm, sizeof nm, "%s_%1d", b, i);
        v = getenv(nm);
      }
      if (v == nullptr && i < 10) {
        snprintf(nm, sizeof nm, "%s_O%1d", b, i);
        v = getenv(nm);
      }
      if (v != nullptr) trust_list_append(v);
    }
  }
}

// ---- Signals and exit -----------------------------------------------------

void tcp_urgent_handler(int sig) {
  if (sig != SIGURG || urg_running || open_streams.empty()) return;
  urg_running = 1;
  fd_set efds;
  FD_ZERO(&efds);
  int maxfd = -1;
  for (NI_stream ns : open_streams) {
    // FD_SET is undefined for descriptors of FD_SETSIZE or more, so these are left out here and
    // again in the loop that tests the result.
    if (ns->kind == NI_TCP_TYPE && ns->state != MARKED_FOR_DEATH && ns->socket >= 0 && ns->socket < FD_SETSIZE) {
      FD_SET(ns->socket, &efds);
      if (ns->socket > maxfd) maxfd = ns->socket;
    }
  }
  if (maxfd >= 0) {
    struct timeval tv = {0, 666};
    if (select(maxfd + 1, nullptr, nullptr, &efds, &tv) > 0) {
      for (NI_stream ns : open_streams) {
        if (ns->kind == NI_TCP_TYPE && ns->state != MARKED_FOR_DEATH && ns->socket >= 0 &&
            ns->socket < FD_SETSIZE && FD_ISSET(ns->socket, &efds)) {
          shutdown(ns->socket, SHUT_RDWR);
          close(ns->socket);
          ns->socket = -1;
          ns->state = MARKED_FOR_DEATH;
        }
      }
    }
  }
  urg_running = 0;
}

void install_urgent_handler(void) {
  if (urg_installed) return;
  // Set before the test below, so the decision is made once even when another handler is found and
  // left in place.
  urg_installed = true;
  // Only take SIGURG when nobody else has claimed it.
  struct sigaction old;
  if (sigaction(SIGURG, nullptr, &old) == 0 && old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) return;
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = tcp_urgent_handler;
  sigemptyset(&sa.sa_mask);
  // Restarts most interrupted system calls, but on Linux select still returns EINTR;
  // NI_stream_writecheck allows for that.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGURG, &sa, nullptr);
}

void ni_streams_atexit(void) {
  if (atexit_running) return;
  atexit_running = true;
  for (size_t i = 0; i < open_streams.size(); i++) {
    NI_sleep(2);
    // NI_CLOSE_KEEP leaves buffers and list entries in place, so pointers held elsewhere stay
    // valid through the rest of the exit.
    NI_stream_close_flags(open_streams[i], NI_CLOSE_TELL | NI_CLOSE_KEEP);
  }
}

void setup_debug_output(void) {
  // A debug file that is already set wins over the environment variable.
  if (NI_get_debug_file() != nullptr) return;
  const char *v = getenv("ZARL_DEBUG");
  if (v == nullptr) return;
  if (strcmp(v, "stderr") == 0) {
    NI_set_debug_file(stderr);
    fprintf(stderr, "ZARL: debug output to %s\n", v);
    return;
  }
  FILE *fp = fopen(v, "w");
  if (fp == nullptr) {
    NI_set_debug_file(stderr);
    fprintf(stderr, "ZARL: debug output to %s\n", "stderr [defaulted]");
  } else {
    NI_set_debug_file(fp);
    fprintf(stderr, "ZARL: debug output to %s\n", v);
  }
}

// Sets what the transports share. Most openers do not assign state, so they count on NI_new
// returning zeroed memory, where 0 means ready.
NI_stream new_stream(int kind, const char *open_name) {
  NI_stream ns = NI_new(NI_stream_type);
  ns->kind = kind;
  // Descriptor 0 is valid, so "none" has to be -1; in the same way a file_size of -1 means
  // unknown.
  ns->socket = -1;
  ns->file_size = -1;
  copy_name(ns->open_name, open_name);
  return ns;
}

// Expects "tcp:host:port". For "tcp:localhost:7000" hp points at "localhost:7000", which splits
// into host "localhost" and port 7000. A writer connects and a reader listens, but once linked
// either side may send and receive.
NI_stream open_tcp(const char *name, bool writer, int bufsize) {
  if (strlen(name) > 127) return nullptr;
  const char *hp = name + 4;
  const char *colon = strchr(hp, ':');
  if (colon == nullptr) return nullptr;
  int port = (int)strtol(colon + 1, nullptr, 10);
  if (port < 1 || port > 65535) return nullptr;
  std::string host(hp, colon - hp);
  NI_stream ns = new_stream(NI_TCP_TYPE, name);
  ns->port = port;
  ns->bufsize = bufsize;
  ns->buf = NI_malloc(char, bufsize);
  ns->direction = writer ? NI_OUTPUT_MODE : NI_INPUT_MODE;
  install_urgent_handler();
  if (writer) {
    // A host that does not resolve makes the open fail, whereas a failed connection to a known
    // host gives a stream that waits.
    if (resolve_host(host.c_str()).empty()) {
      NI_free(ns->buf);
      NI_free(ns);
      return nullptr;
    }
    ns->socket = tcp_connect(host.c_str(), port);
    ns->state = (ns->socket >= 0) ? 0 : TCP_WAIT_CONNECT;
    // The host must be kept in name, because later attempts to connect read it from there.
    copy_name(ns->name, host.c_str());
    if (ns->socket >= 0) tcp_set_owner(ns->socket);
  } else {
    // A listener binds the address of the host its name gives, and the
    // loopback address when it gives none (or one that does not resolve).
    in_addr_t addr = htonl(INADDR_LOOPBACK);
    if (!host.empty() && host != "localhost") {
      std::string a = resolve_host(host.c_str());
      struct in_addr ia;
      if (!a.empty() && inet_pton(AF_INET, a.c_str(), &ia) == 1) addr = ia.s_addr;
    }
    ns->socket = tcp_listen(port, addr);
    if (ns->socket < 0) {
      NI_free(ns->buf);
      NI_free(ns);
      return nullptr;
    }
    ns->state = TCP_WAIT_ACCEPT;
    // A partner may already be there, so this looks for 1 ms. If nobody came or the peer was
    // refused, the stream stays in TCP_WAIT_ACCEPT and goodcheck_within goes on from there.
    if (tcp_readcheck(ns->socket, 1) > 0) {
      char hostname[256];
      int sd = tcp_accept(ns->socket, hostname);
      if (sd >= 0) {
        // With its partner found, the stream drops the listener and carries on with the accepted
        // socket.
        close_socket(ns->socket);
        ns->socket = sd;
        copy_name(ns->name, hostname);
        ns->state = 0;
        tcp_set_owner(sd);
      }
    }
  }
  return ns;
}
}  // namespace

// Returns -1 where the amount cannot be known, as for sockets and descriptors.
int64_t NI_stream_bytes_left(NI_stream ns) {
  if (ns == nullptr || ns->state == MARKED_FOR_DEATH) return -1;
  int64_t buffered = ns->nbuf - ns->read_pos;
  switch (ns->kind) {
    case NI_STRING_TYPE:
    case NI_REMOTE_TYPE:
      return buffered;
    case NI_FILE_TYPE: {
      if (ns->file == nullptr || ns->file_size < 0) return -1;
      off_t pos = ftello(ns->file);
      if (pos < 0) return -1;
      // The file position is already past the bytes held in buf, so both parts count: with a size
      // of 1000, a position of 600 and 100 of 600 buffered bytes used, 500 + 400 = 900 are left.
      return buffered + (ns->file_size - pos);
    }
  }
  return -1;
}

// Both pointers are removed first, so newp ends up in the list exactly once even if it was there
// before. A null newp just removes oldp.
void NI_stream_list_replace(NI_stream oldp, NI_stream newp) {
  remove_from_open_list(oldp);
  remove_from_open_list(newp);
  if (newp != nullptr) open_streams.push_back(newp);
}

// Gives the next pause in milliseconds. From 0 it runs 1, 2, 3, 4 and so on, growing by at least 1
// each time until it stays at 66.
int NI_backoff_next(int p) {
  double v = 1.1 * p + 1.01;
  if (v > 66.0) v = 66.0;
  return (int)v;
}

int NI_host_trusted(const char *hostid) {
  if (trust_list.empty()) {
    // The variable is consulted only while the list is empty. If it grants trust, the list stays
    // unbuilt and the answer is yes for whatever hostid is.
    const char *ct = getenv("ZARL_COMPLETE_TRUST");
    if (ct != nullptr && (ct[0] == 'Y' || ct[0] == 'y')) return 1;
    trust_list_build();
  }
  if (hostid == nullptr || *hostid == '\0') return 0;
  std::string addr = digits_and_dots(hostid) ? std::string(hostid) : resolve_host(hostid);
  if (addr.empty()) return 0;
  // An entry matches as leading text, so "192.168." covers 192.168.1.20.
  for (const std::string &e : trust_list)
    if (!e.empty() && strncmp(addr.c_str(), e.c_str(), e.size()) == 0) return 1;
  return 0;
}

void NI_trust_add_host(const char *hostname) {
  trust_list_build();
  if (hostname == nullptr || *hostname == '\0') return;
  trust_list_append(hostname);
}

// Returns a new string that the caller must release, or null when the name is empty or does not
// resolve.
char *NI_hostname_to_address(const char *host) {
  if (host == nullptr || *host == '\0') return nullptr;
  std::string a = resolve_host(host);
  return a.empty() ? nullptr : NI_strdup(a.c_str());
}

namespace {
// An asker_socket of 0 is what ordinary opens pass; NI_stream_open_asked passes the inode of the
// peer's socket. The channel is made first, so a failure leaves nothing to free.
NI_stream open_shm(const char *name, const char *mode, unsigned long asker_socket, int bufsize) {
  NI_shm_channel *ioc = SHM_init(name, mode, asker_socket);
  if (ioc == nullptr) return nullptr;
  NI_stream ns = new_stream(NI_SHM_TYPE, name);
  ns->direction = mode[0] != 'r' ? NI_OUTPUT_MODE : NI_INPUT_MODE;
  ns->shm = ioc;
  ns->bufsize = bufsize;
  ns->buf = NI_malloc(char, bufsize);
  copy_name(ns->name, name);
  return ns;
}
}  // namespace

// Opens, for reading, a stream that the partner on ns asked for. Only a shared-memory name
// requested over TCP needs the peer lookup; other requests take the normal open.
NI_stream NI_stream_open_asked(const char *name, NI_stream ns) {
  if (name == nullptr || ns == nullptr || strncmp(name, "shm:", 4) != 0 || ns->kind != NI_TCP_TYPE)
    return NI_stream_open(name, "r");
  // (Over a shared-memory link the asking partner is this user's own
  // process: its segment was checked as this user's alone.)
  const unsigned long asker = NI_tcp_peer_socket_inode(ns->socket);
  if (asker == 0) {
    fprintf(stderr, "** NI_stream_open: '%.200s' refused: the peer that asked for it is not found on this machine\n",
            name);
    return nullptr;
  }
  NI_alloc_check();
  setup_debug_output();
  if (!atexit_registered) {
    atexit_registered = true;
    atexit(ni_streams_atexit);
  }
  return open_shm(name, "r", asker, stream_bufsize());
}

NI_stream NI_stream_open(const char *name, const char *mode) {
  NI_alloc_check();
  setup_debug_output();
  // The shortest usable name has four characters, such as "fd:3".
  if (mode == nullptr || NI_strlen(name) <= 3) return nullptr;
  char m = mode[0];
  if (m != 'r' && m != 'w' && m != 'a') return nullptr;
  bool writer = (m != 'r');
  if (!atexit_registered) {
    atexit_registered = true;
    atexit(ni_streams_atexit);
  }
  int bufsize = stream_bufsize();
  NI_stream ns = nullptr;

  if (strncmp(name, "tcp:", 4) == 0) {
    ns = open_tcp(name, writer, bufsize);
  } else if (strncmp(name, "shm:", 4) == 0) {
    ns = open_shm(name, mode, 0, bufsize);
  } else if (strncmp(name, "file:", 5) == 0) {
    const char *path = name + 5;
    // A longer name would be cut when it is copied into the 256-byte open_name.
    if (strlen(name) > 255 || *path == '\0') return nullptr;
    FILE *fp = fopen(path, m == 'r' ? "rb" : (m == 'w' ? "wb" : "ab"));
    if (fp == nullptr) return nullptr;
    ns = new_stream(NI_FILE_TYPE, name);
    ns->file = fp;
    ns->direction = writer ? NI_OUTPUT_MODE : NI_INPUT_MODE;
    // The size is taken once, at opening, so bytes added to the file later are not counted by the
    // read check or by NI_stream_bytes_left.
    ns->file_size = writer ? -1 : NI_filesize(path);
    // Writes go straight to stdio and bypass buf, so an output stream needs only a token buffer.
    ns->bufsize = writer ? 16 : bufsize;
    ns->buf = NI_malloc(char, ns->bufsize);
    copy_name(ns->name, path);
  } else if (strncmp(name, "stdin:", 6) == 0 || strncmp(name, "stdout:", 7) == 0 ||
             strncmp(name, "stderr:", 7) == 0 || strncmp(name, "fd:", 3) == 0) {
    const char *fdname = name;
    // The standard streams are rewritten to their descriptor form so that the code below handles
    // them all in one way.
    if (strncmp(name, "stdin:", 6) == 0) fdname = "fd:0";
    else if (strncmp(name, "stdout:", 7) == 0) fdname = "fd:1";
    else if (strncmp(name, "stderr:", 7) == 0) fdname = "fd:2";
    char *end = nullptr;
    long fd = strtol(fdname + 3, &end, 10);
    if (end == fdname + 3 || fd < 0 || fd > 1000000) return nullptr;
    FILE *fp;
    if (fd == 0) {
      // Descriptor 0 can only be read and 1 and 2 only written; the wrong direction fails the
      // open.
      if (writer) return nullptr;
      fp = stdin;
    } else if (fd == 1 || fd == 2) {
      if (!writer) return nullptr;
      fp = (fd == 1) ? stdout : stderr;
    } else {
      // The stream works on its own duplicate, so closing it releases what
      // it opened while the caller's descriptor stays open.
      int dd = dup((int)fd);
      if (dd < 0) return nullptr;
      // Unlike fopen, fdopen with "wb" does not truncate, so append mode needs no case of its own.
      fp = fdopen(dd, writer ? "wb" : "rb");
      if (fp == nullptr) {
        close(dd);
        return nullptr;
      }
    }
    ns = new_stream(NI_FD_TYPE, fdname);
    ns->file = fp;
    ns->direction = writer ? NI_OUTPUT_MODE : NI_INPUT_MODE;
    ns->bufsize = writer ? 16 : bufsize;
    ns->buf = NI_malloc(char, ns->bufsize);
    copy_name(ns->name, fdname);
  } else if (strncmp(name, "str:", 4) == 0) {
    ns = new_stream(NI_STRING_TYPE, name);
    ns->direction = writer ? NI_OUTPUT_MODE : NI_INPUT_MODE;
    copy_name(ns->name, kStrName);
    if (writer) {
      ns->nbuf = 0;
      ns->bufsize = 1;
      // This single byte is the NUL of an empty text, which counts on NI_malloc returning zeroed
      // memory.
      ns->buf = NI_malloc(char, 1);
      ns->buf_alloc = 1;
    } else {
      size_t len = strlen(name + 4);
      // nbuf and bufsize are ints, so longer text is refused before the casts.
      if (len > 2000000000u) {
        NI_free(ns);
        return nullptr;
      }
      ns->nbuf = (int)len;
      ns->bufsize = (int)len + 1;
      ns->buf = NI_malloc(char, len + 1);
      memcpy(ns->buf, name + 4, len);
    }
  } else if (strncmp(name, "http://", 7) == 0 || strncmp(name, "ftp://", 6) == 0) {
    if (writer) return nullptr;
    char *data = nullptr;
    int nn = NI_read_URL(name, &data);
    // A reply of fewer than 5 bytes is treated as a failed fetch.
    if (data == nullptr || nn < 5) {
      NI_free(data);
      return nullptr;
    }
    ns = new_stream(NI_REMOTE_TYPE, name);
    ns->direction = NI_INPUT_MODE;
    // The fetched block becomes the stream's own buffer without a copy and is freed when the
    // stream closes.
    ns->buf = data;
    ns->nbuf = ns->bufsize = nn;
    copy_name(ns->name, name);
  } else {
    return nullptr;
  }
  if (ns != nullptr) open_streams.push_back(ns);
  return ns;
}

namespace {
int goodcheck_within(NI_stream ns, int msec);
int readcheck_within(NI_stream ns, int msec);
}  // namespace

// The waits of a bounded read end at its deadline; a wait so shortened that
// found the stream not ready is noted as cut.
int NI_stream_goodcheck(NI_stream ns, int msec) {
  bool limited = false;
  msec = NI_stream_bound_wait(ns, msec, &limited);
  const int r = goodcheck_within(ns, msec);
  // Only 0 can be blamed on the shortened wait; 1 means ready and -1 means the stream is bad
  // however long one waits.
  if (r == 0 && limited) NI_stream_bound_mark_cut(ns);
  return r;
}

int NI_stream_readcheck(NI_stream ns, int msec) {
  bool limited = false;
  msec = NI_stream_bound_wait(ns, msec, &limited);
  const int r = readcheck_within(ns, msec);
  if (r == 0 && limited) NI_stream_bound_mark_cut(ns);
  return r;
}

namespace {
// Returns 1 when the stream is usable, 0 when it is not ready yet and -1 when it is bad. For TCP
// this is also the step that completes a pending connect or accept.
int goodcheck_within(NI_stream ns, int msec) {
  if (ns == nullptr) return -1;
  if (ns->state == MARKED_FOR_DEATH) return -1;
  switch (ns->kind) {
    case NI_TCP_TYPE: {
      if (ns->state == TCP_WAIT_CONNECT) {
        // Tries, then sleeps a growing time. With msec 10 the pauses are 1, 2, 3 and 4, so
        // attempts come after 0, 1, 3 and 6 ms of sleep, with a last one after 10. Only sleep is
        // counted, not the time spent connecting.
        int lim = wait_limit(msec), spent = 0, pause = 0, sd = -1;
        while (spent < lim) {
          sd = tcp_connect(ns->name, ns->port);
          if (sd >= 0) break;
          pause = NI_backoff_next(pause);
          int p = pause < lim - spent ? pause : lim - spent;
          NI_sleep(p);
          spent += p;
        }
        // The final attempt after the last pause; with msec 0 the loop is skipped and this is the
        // only one.
        if (sd < 0) sd = tcp_connect(ns->name, ns->port);
        if (sd < 0) return 0;
        ns->socket = sd;
        ns->state = 0;
        tcp_set_owner(sd);
        return 1;
      }
      if (ns->state == TCP_WAIT_ACCEPT) {
        if (tcp_readcheck(ns->socket, msec) > 0) {
          char hostname[256];
          int sd = tcp_accept(ns->socket, hostname);
          if (sd >= 0) {
            close_socket(ns->socket);
            copy_name(ns->name, hostname);
            ns->state = 0;
            ns->socket = sd;
            tcp_set_owner(sd);
          }
        }
        // A peer that was refused leaves the state unchanged, so the caller gets 0 and may try
        // again.
        return ns->state == 0 ? 1 : 0;
      }
      if (ns->state == 0) {
        if (tcp_alivecheck(ns->socket)) return 1;
        NI_debug_print("++ Socket %s (port %d) has gone bad!\n", ns->name, ns->port);
        return -1;
      }
      return 0;
    }
    case NI_FILE_TYPE:
      if (ns->file == nullptr) return -1;
      [[fallthrough]];
    case NI_STRING_TYPE:
      // For input, good means that something is left to read, so a stream at its end reports -1.
      return (ns->direction == NI_INPUT_MODE) ? NI_stream_readcheck(ns, 0) : 1;
    case NI_FD_TYPE:
      return 1;
    case NI_REMOTE_TYPE:
      return (ns->direction == NI_OUTPUT_MODE) ? -1 : NI_stream_readcheck(ns, 0);
    case NI_SHM_TYPE:
      return SHM_goodcheck(ns->shm, msec);
  }
  return -1;
}

int readcheck_within(NI_stream ns, int msec) {
  if (ns == nullptr || ns->state == MARKED_FOR_DEATH) return -1;
  switch (ns->kind) {
    case NI_TCP_TYPE: {
      // Asks first without waiting, so a live link costs no time here. If the link still has to be
      // made, it may use up msec, and the wait for data below may then use msec again.
      int ii = NI_stream_goodcheck(ns, 0);
      if (ii == -1) return -1;
      if (ii == 0) {
        ii = NI_stream_goodcheck(ns, msec);
        if (ii != 1) return ii;
      }
      if (!tcp_alivecheck(ns->socket)) return -1;
      return tcp_readcheck(ns->socket, msec) > 0 ? 1 : 0;
    }
    case NI_FILE_TYPE: {
      if (ns->file == nullptr || ns->direction != NI_INPUT_MODE || ns->file_size < 0) return -1;
      off_t pos = ftello(ns->file);
      // The end of a file gives -1 rather than 0, since waiting longer would bring no more data.
      return (pos >= 0 && pos < ns->file_size) ? 1 : -1;
    }
    case NI_FD_TYPE: {
      if (ns->file == nullptr) return -1;
      int fd = fileno(ns->file);
      if (fd < 0 || fd >= FD_SETSIZE) return -1;
      fd_set rfds;
      FD_ZERO(&rfds);
      FD_SET(fd, &rfds);
      struct timeval tv, *tvp = nullptr;
      if (msec >= 0) {
        tv.tv_sec = msec / 1000;
        tv.tv_usec = (msec % 1000) * 1000;
        tvp = &tv;
      }
      int ii = select(fd + 1, &rfds, nullptr, nullptr, tvp);
      if (ii == -1) perror("tcp_readcheck(select)");
      return ii;
    }
    case NI_SHM_TYPE:
      return SHM_readcheck(ns->shm, msec);
    case NI_STRING_TYPE:
    case NI_REMOTE_TYPE:
      if (ns->direction == NI_INPUT_MODE) return (ns->read_pos < ns->nbuf) ? 1 : -1;
      return -1;
  }
  return -1;
}

}  // namespace

// Returns 1 when writable, 0 when not within msec and -1 when the stream is bad or meant for
// input.
int NI_stream_writecheck(NI_stream ns, int msec) {
  if (ns == nullptr || ns->state == MARKED_FOR_DEATH) return -1;
  switch (ns->kind) {
    case NI_TCP_TYPE: {
      // A link still waiting for its partner must be completed before its socket can be tested for
      // writing.
      if (ns->state != 0) {
        int ii = NI_stream_goodcheck(ns, 0);
        if (ii == -1) return -1;
        if (ii == 0) {
          ii = NI_stream_goodcheck(ns, msec);
          if (ii != 1) return ii;
        }
      }
      if (ns->socket < 0) return -1;
      const int jj = tcp_writecheck(ns->socket, msec);
      // EINTR gives 0, not -1: an interrupted wait would report a live stream as bad and lose the write.
      if (jj == -1) return errno == EINTR ? 0 : -1;
      return jj > 0 ? 1 : 0;
    }
    case NI_SHM_TYPE: {
      int ii = SHM_writecheck(ns->shm, msec);
      return ii > 0 ? 1 : ii;
    }
  }
  // This test comes after the TCP and shared-memory cases because those carry data both ways,
  // whatever their direction field says.
  if (ns->direction == NI_INPUT_MODE) return -1;
  switch (ns->kind) {
    case NI_FILE_TYPE: return ns->file ? 1 : -1;
    case NI_STRING_TYPE: return 1;
    case NI_FD_TYPE: {
      if (ns->file == nullptr) return -1;
      int fd = fileno(ns->file);
      if (fd < 0 || fd >= FD_SETSIZE) return -1;
      fd_set wfds;
      FD_ZERO(&wfds);
      FD_SET(fd, &wfds);
      struct timeval tv, *tvp = nullptr;
      if (msec >= 0) {
        tv.tv_sec = msec / 1000;
        tv.tv_usec = (msec % 1000) * 1000;
        tvp = &tv;
      }
      int ii = select(fd + 1, nullptr, &wfds, nullptr, tvp);
      if (ii == -1) perror("tcp_writecheck(select)");
      return ii;
    }
  }
  return -1;
}

int NI_stream_hasinput(NI_stream ns, int msec) {
  if (ns == nullptr || ns->state == MARKED_FOR_DEATH) return -1;
  // Bytes already in the buffer count as input even when the transport itself has nothing more to
  // give.
  if (ns->read_pos < ns->nbuf) return 1;
  return NI_stream_readcheck(ns, msec);
}

int NI_stream_write(NI_stream ns, const void *buffer, int nbytes) {
  // A nonzero state includes the two waiting ones, so a TCP stream must pass a good or write check
  // before its first write.
  if (ns == nullptr || nbytes < 0 || buffer == nullptr || ns->state != 0) return -1;
  if (nbytes == 0) return 0;
  NI_debug_print("ENTER NI_stream_write\n");
  // A peer that stops reading ends the write after the write wait (a
  // blocking send would hold the writer for ever).
  if (ns->kind == NI_TCP_TYPE) return NI_tcp_write(ns, buffer, nbytes);
  int ii = NI_stream_writecheck(ns, 66);
  // Only a bad stream stops here; a result of 0, not ready yet, still goes on to the write.
  if (ii < 0) return ii;
  switch (ns->kind) {
    case NI_FILE_TYPE:
    case NI_FD_TYPE: {
      NI_debug_print("  file: about to write %d bytes\n", nbytes);
      size_t nw = fwrite(buffer, 1, (size_t)nbytes, ns->file);
      if ((int)nw < nbytes) perror("NI_stream_write(fwrite)");
      NI_debug_print("  file: actually wrote %d bytes\n", (int)nw);
      // A short count or a failed flush is -1, not the count: the bytes
      // never reached the file (a full disk), and callers that take any
      // count as success would keep a cut file.
      const bool flushed = fflush(ns->file) == 0;
      if (!flushed && (int)nw == nbytes) perror("NI_stream_write(fwrite)");
      return (nw == 0 || (int)nw < nbytes || !flushed) ? -1 : (int)nw;
    }
    case NI_STRING_TYPE: {
      if ((long long)ns->nbuf + nbytes > 2000000000LL) return -1;  // keep sizes inside an int
      NI_debug_print("NI_stream_write str: input=%s\n", ns->buf);
      // The text grows geometrically so that many small writes cost linear
      // time; bufsize still reports the text's length plus its NUL.
      int64_t need = (int64_t)ns->nbuf + nbytes + 1;
      if (need > ns->buf_alloc) {
        // Example: 10 bytes into an empty stream need 11, so 11 are allocated. Another 5 need 16
        // and get max(16, 22) = 22, and 6 more then fit without a new allocation.
        int64_t cap = std::max<int64_t>(need, 2 * ns->buf_alloc);
        ns->buf = NI_realloc(ns->buf, char, (size_t)cap);
        ns->buf_alloc = cap;
      }
      memcpy(ns->buf + ns->nbuf, buffer, (size_t)nbytes);
      ns->nbuf += nbytes;
      // The text stays NUL-terminated after each write, so NI_stream_getbuf can hand it out as a C
      // string.
      ns->buf[ns->nbuf] = '\0';
      ns->bufsize += nbytes;
      NI_debug_print("NI_stream_write str: output=%s\n", ns->buf);
      return nbytes;
    }
    case NI_SHM_TYPE:
      return NI_shm_write(ns, buffer, nbytes);
  }
  return -1;
}

// Sends the characters without the terminating NUL.
int NI_stream_writestring(NI_stream ns, const char *str) {
  if (str == nullptr) return -1;
  return NI_stream_write(ns, str, (int)strlen(str));
}

// Returns the count read, which may be less than nbytes. It reads directly from the transport; for
// sockets, files and descriptors it does not look at bytes already held in ns->buf.
int NI_stream_read(NI_stream ns, void *buffer, int nbytes) {
  if (ns == nullptr || nbytes < 0 || buffer == nullptr || ns->state != 0) return -1;
  if (nbytes == 0) return 0;
  NI_debug_print("ENTER NI_stream_read\n");
  switch (ns->kind) {
    case NI_TCP_TYPE: {
      int ii = NI_stream_goodcheck(ns, 1);
      // A link that is not ready gives 0 and a bad one -1. Once it is good, recv waits until
      // something arrives, so callers that must not block use NI_stream_readcheck first.
      if (ii != 1) return ii;
      errno = 0;
      ssize_t nr = recv(ns->socket, buffer, (size_t)nbytes, 0);
      if (nr == -1 || errno) perror("NI_stream_read(recv)");
      NI_debug_print("  tcp: got %d/%d bytes ***\n", (int)nr, nbytes);
      return (int)nr;
    }
    case NI_STRING_TYPE:
    case NI_REMOTE_TYPE: {
      if (ns->direction != NI_INPUT_MODE) return -1;
      int left = ns->nbuf - ns->read_pos;
      // Used-up text gives -1, unlike a file, where fread returns 0 at the end.
      if (left <= 0) return -1;
      int n = nbytes < left ? nbytes : left;
      memcpy(buffer, ns->buf + ns->read_pos, (size_t)n);
      ns->read_pos += n;
      return n;
    }
    case NI_SHM_TYPE:
      return SHM_recv(ns->shm, (char *)buffer, nbytes);
    case NI_FILE_TYPE:
    case NI_FD_TYPE:
      if (ns->file == nullptr || ns->direction != NI_INPUT_MODE) return -1;
      return (int)fread(buffer, 1, (size_t)nbytes, ns->file);
  }
  return -1;
}

// Shuts the transport down but does not free the struct; that is left to release_stream. Returns
// -1 when output to a file or descriptor failed, otherwise 0.
int NI_stream_close_flags(NI_stream ns, int flag) {
  if (ns == nullptr || !isgraph((unsigned char)ns->open_name[0])) return 0;
  int result = 0;
  if (!(flag & NI_CLOSE_KEEP) && !atexit_running) remove_from_open_list(ns);
  // The urgent handler or an earlier close may already have ended the stream, which leaves just
  // the buffer to free.
  if (ns->state == MARKED_FOR_DEATH) {
    if (ns->buf != nullptr) {
      NI_free(ns->buf);
      ns->buf = nullptr;
    }
    return 0;
  }
  if ((flag & NI_CLOSE_TELL) && (ns->kind == NI_TCP_TYPE || ns->kind == NI_SHM_TYPE)) {
    // The notice is sent only if the peer can take it within 1 ms, so a stuck partner does not
    // hold up the close for long.
    if (NI_stream_writecheck(ns, 1) >= 1) {
      NI_stream_writestring(ns, "<?ni_do ni_verb='close_this' ?>\n");
      NI_sleep(9);
    }
  }
  switch (ns->kind) {
    case NI_TCP_TYPE:
      if (ns->socket >= 0) {
        if (flag & NI_CLOSE_OBAND) {
          // The out-of-band byte raises SIGURG at a partner that owns its socket. The zero linger
          // stays in force here, so the close that follows cuts the link off.
          char xx = 'X';
          send(ns->socket, &xx, 1, MSG_OOB | MSG_NOSIGNAL);
          NI_sleep(9);
        } else {
          // An orderly close lets the bytes already written reach the peer:
          // with the zero linger of the cut-off settings the close would
          // reset the connection and the peer could lose the tail of the
          // data (and the close instruction) that it had not yet read.
          struct linger lg = {0, 0};
          setsockopt(ns->socket, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
        }
        NI_sleep(2);
        close_socket(ns->socket);
        ns->socket = -1;
      }
      break;
    // A file written through the stream is whole only when its close
    // (and an earlier write) reported no error.
    case NI_FILE_TYPE:
      if (ns->file != nullptr) {
        // The error flag has to be read before fclose, because the FILE no longer exists
        // afterwards.
        const bool bad = ns->direction == NI_OUTPUT_MODE && ferror(ns->file);
        if (fclose(ns->file) != 0 || bad) result = -1;
      }
      ns->file = nullptr;
      break;
    case NI_FD_TYPE:
      // The standard streams are not closed below, so flushing is the one chance to notice a late
      // write error on them.
      if (ns->file != nullptr && ns->direction == NI_OUTPUT_MODE && (fflush(ns->file) != 0 || ferror(ns->file)))
        result = -1;
      if (ns->file != nullptr && ns->file != stdin && ns->file != stdout && ns->file != stderr &&
          fclose(ns->file) != 0 && ns->direction == NI_OUTPUT_MODE)
        result = -1;
      ns->file = nullptr;
      break;
    case NI_SHM_TYPE:
      SHM_close(ns->shm);
      ns->shm = nullptr;
      break;
  }
  ns->state = MARKED_FOR_DEATH;
  // With NI_CLOSE_KEEP both the buffer and the struct survive, and only the transport is gone.
  if (flag & NI_CLOSE_KEEP) return result;
  NI_free(ns->buf);
  ns->buf = nullptr;
  return result;
}

namespace {
std::vector<void (*)(NI_stream)> release_watchers;

void release_stream(NI_stream ns) {
  // Watchers run before the memory is freed, so they can still use ns and drop whatever they keep
  // under its address.
  for (auto *released : release_watchers) released(ns);
  NI_free(ns);
}
}  // namespace

void NI_stream_on_release(void (*released)(NI_stream ns)) {
  // Registering the same function twice has no effect, so each watcher is called once per released
  // stream.
  if (released != nullptr && std::find(release_watchers.begin(), release_watchers.end(), released) == release_watchers.end())
    release_watchers.push_back(released);
}

// Tells the partner, closes in order and frees the struct; ns must not be used afterwards,
// whatever the result.
int NI_stream_close(NI_stream ns) {
  if (ns == nullptr) return 0;
  const int result = NI_stream_close_flags(ns, NI_CLOSE_TELL);
  release_stream(ns);
  return result;
}

// Adds the out-of-band byte to the close notice, so a partner with the urgent handler installed
// drops its end at once.
void NI_stream_kill(NI_stream ns) {
  if (ns == nullptr) return;
  NI_stream_close_flags(ns, NI_CLOSE_TELL | NI_CLOSE_OBAND);
  release_stream(ns);
}

// Closes without telling the partner, which fits streams whose link was not completed, as in
// NI_stream_reopen.
void NI_stream_closenow(NI_stream ns) {
  if (ns == nullptr) return;
  NI_stream_close_flags(ns, 0);
  release_stream(ns);
}

void NI_stream_seek(NI_stream ns, int64_t offset, int whence) {
  if (ns == nullptr || ns->state == MARKED_FOR_DEATH || ns->kind != NI_FILE_TYPE || ns->file == nullptr) return;
  fseeko(ns->file, (off_t)offset, whence);
  // The buffered bytes belong to the old position, so they are discarded to keep the next read
  // from returning them.
  ns->nbuf = ns->read_pos = 0;
}

// Answers by kind and direction, not by whether data is waiting; a TCP stream still waiting for
// its partner also gives 1.
int NI_stream_readable(NI_stream ns) {
  if (ns == nullptr || ns->state == MARKED_FOR_DEATH) return 0;
  if (ns->kind == NI_TCP_TYPE || ns->kind == NI_SHM_TYPE) return 1;
  return ns->direction == NI_INPUT_MODE ? 1 : 0;
}

int NI_stream_writeable(NI_stream ns) {
  if (ns == nullptr || ns->state == MARKED_FOR_DEATH) return 0;
  if (ns->kind == NI_TCP_TYPE || ns->kind == NI_SHM_TYPE) return 1;
  return ns->direction == NI_OUTPUT_MODE ? 1 : 0;
}

// Points into the stream itself, so it is valid only as long as the stream is.
char *NI_stream_name(NI_stream ns) { return ns ? ns->name : nullptr; }

int NI_stream_setbufsize(NI_stream ns, int bs) {
  // A size below nbuf would cut off bytes already buffered. String streams are refused because
  // their bufsize follows the length of their text.
  if (ns == nullptr || ns->kind == NI_STRING_TYPE || ns->state == MARKED_FOR_DEATH || bs < 666 || bs < ns->nbuf)
    return -1;
  if (ns->kind == NI_REMOTE_TYPE) return -1;
  if ((ns->kind == NI_FILE_TYPE || ns->kind == NI_FD_TYPE) && ns->direction != NI_INPUT_MODE) return -1;
  if (ns->kind != NI_TCP_TYPE && ns->kind != NI_SHM_TYPE && ns->kind != NI_FILE_TYPE && ns->kind != NI_FD_TYPE)
    return -1;
  // Reallocation may move the buffer, so pointers into the old one are no longer valid.
  ns->buf = NI_realloc(ns->buf, char, (size_t)bs);
  ns->bufsize = bs;
  return 1;
}

int NI_stream_getbufsize(NI_stream ns) {
  if (ns == nullptr || ns->state == MARKED_FOR_DEATH) return -1;
  return ns->bufsize;
}

// The text still belongs to the stream: the next write may move it, and clearing or closing frees
// it.
char *NI_stream_getbuf(NI_stream ns) {
  if (ns == nullptr || ns->kind != NI_STRING_TYPE || ns->direction != NI_OUTPUT_MODE ||
      ns->state == MARKED_FOR_DEATH)
    return nullptr;
  return ns->buf;
}

void NI_stream_clearbuf(NI_stream ns) {
  if (ns == nullptr || ns->kind != NI_STRING_TYPE || ns->direction != NI_OUTPUT_MODE) return;
  NI_free(ns->buf);
  ns->buf = NI_malloc(char, 1);
  // Must be reset together with the buffer. With the old capacity left in place, the next write
  // would skip the reallocation and run past this single byte.
  ns->buf_alloc = 1;
  ns->nbuf = 0;
  ns->bufsize = 1;
}

void NI_stream_setbuf(NI_stream ns, const char *str) {
  if (str != nullptr) NI_stream_setbuf(ns, str, strlen(str));
}

// Replaces the text of an input string and starts reading at its beginning. The length is given,
// so the data may contain NUL bytes.
void NI_stream_setbuf(NI_stream ns, const char *str, size_t len) {
  if (ns == nullptr || ns->kind != NI_STRING_TYPE || ns->direction != NI_INPUT_MODE || str == nullptr ||
      ns->state == MARKED_FOR_DEATH)
    return;
  if (len > 2000000000u) return;
  // The old buffer goes before the copy is made, so str must not point into it.
  NI_free(ns->buf);
  ns->buf = NI_malloc(char, len + 1);
  memcpy(ns->buf, str, len);
  ns->nbuf = (int)len;
  ns->read_pos = 0;
  ns->bufsize = (int)len + 1;
}

// Moves a working TCP stream to another port or to shared memory while callers keep the same
// handle. It returns 1 on success and 0 otherwise.
int NI_stream_reopen(NI_stream ns, const char *nname) {
  if (ns == nullptr || ns->kind != NI_TCP_TYPE || ns->state == MARKED_FOR_DEATH || nname == nullptr ||
      *nname == '\0')
    return 0;
  std::string newname;
  if (strncmp(nname, "tcp::", 5) == 0) {
    char *end = nullptr;
    long port = strtol(nname + 5, &end, 10);
    if (end == nname + 5 || port <= 0 || port > 65535) return 0;
    if (port == ns->port) return 1;
    // For "tcp::7001" on a stream whose name is "localhost" this builds "tcp:localhost:7001".
    newname = std::string("tcp:") + ns->name + ":" + std::to_string(port);
  } else if (strncmp(nname, "shm:", 4) == 0 && strpbrk(nname, "'\"<>") == nullptr) {
    // (a name with quotes or brackets could not travel inside the request)
    const char *e = getenv("ORNU_NOSHM");
    if (e != nullptr && (e[0] == 'Y' || e[0] == 'y')) {
      fprintf(stderr, "** NI_stream_reopen: shm is disabled\n");
      return 0;
    }
    // Shared memory needs both ends on one machine, which is judged from the name the stream was
    // opened with.
    if (strstr(ns->open_name, ":localhost:") == nullptr) {
      fprintf(stderr, "** NI_stream_reopen: shm not localhost!\n");
      return 0;
    }
    newname = std::string(nname).substr(0, 1023);
  } else {
    fprintf(stderr, "** NI_stream_reopen: illegal input '%s'\n", nname);
    return 0;
  }
  NI_debug_print("NI_stream_reopen: waiting for original connection to be good\n");
  bool failed = false;
  // Waits up to ten times one second for the old link, since the request to the partner has to
  // travel over it.
  for (int i = 0; i < 10; i++) {
    if (NI_stream_goodcheck(ns, 1000) > 0) {
      if (failed) fprintf(stderr, " *Good*\n");
      break;
    }
    if (i == 0)
      fprintf(stderr, "++ NI_stream_reopen: Waiting for socket connection");
    else
      fprintf(stderr, ".");
    failed = true;
    if (i == 9) {
      fprintf(stderr, " *Failed*\n");
      return 0;
    }
  }
  NI_debug_print("NI_stream_reopen: opening new stream %s\n", newname.c_str());
  // This end opens as the writer, so for TCP it connects while the partner, once told, listens. A
  // refusal now only gives a waiting stream, and the check after the message keeps retrying.
  NI_stream nsnew = NI_stream_open(newname.c_str(), "w");
  if (nsnew == nullptr) return 0;
  std::string msg = std::string("<?ni_do ni_verb='reopen_this' ni_object='") + nname + "' ?>\n";
  NI_debug_print("NI_stream_reopen: sending message %s", msg.c_str());
  int nw = NI_stream_writestring(ns, msg.c_str());
  // A request that was only partly sent cannot be acted on, so the new stream is then dropped.
  if (nw == (int)msg.size()) {
    NI_debug_print("NI_stream_reopen: waiting for new stream to be good\n");
    if (NI_stream_goodcheck(nsnew, 5000) > 0) {
      NI_debug_print("NI_stream_reopen: closing old stream\n");
      NI_stream_close_flags(ns, 0);
      NI_free(ns->buf);
      *ns = *nsnew;
      // The list still holds nsnew, but its contents now live in ns, so the entry has to be
      // switched over.
      NI_stream_list_replace(nsnew, ns);
      // Only the struct is freed. Closing nsnew instead would shut the socket or channel and free
      // the buffer that ns has just taken over.
      NI_free(nsnew);
      return 1;
    }
  }
  // On failure the new stream goes away and the old one is left open.
  NI_stream_closenow(nsnew);
  return 0;
}
