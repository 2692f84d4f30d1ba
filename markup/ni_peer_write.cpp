// Writes to a peer (tcp and shm streams) that give up when the peer takes
// none of the bytes for the write wait, or has not taken them all by the
// deadline the writes were given: a peer that stops reading, or reads
// slowly, would otherwise hold the writer, and a viewer's event loop, for
// ever or for as long as it likes.
#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "markup/ni_stream.h"
#include "runtime/ni_memory.h"

namespace {
constexpr int kDefaultWriteWaitMs = 10000;
constexpr int kNoLimit = 999999999;

NI_write_clock clock_for(NI_stream ns) {
  NI_write_clock c;
  c.ns = ns;
  c.wait_ms = NI_peer_write_wait();
  c.taken_at = NI_clock_time();
  return c;
}

// A write that gave up has left its record cut on the way: the stream is
// closed (its socket or shared-memory channel released) and marked dead,
// so every later write and check on it fails at once.
void cut_off(NI_stream ns, const NI_write_clock &c) {
  const bool idle = NI_clock_time() - c.taken_at >= c.wait_ms;
  if (idle || !ns->write_by_on)
    fprintf(stderr, "** ERROR: ZARL stream '%s': the peer took no bytes for %.1f s: the stream is closed\n",
            ns->open_name, c.wait_ms / 1000.0);
  else
    fprintf(stderr,
            "** ERROR: ZARL stream '%s': the peer did not take all that was sent within %.1f s (it took %lld "
            "bytes after it first made a write wait): the stream is closed\n",
            ns->open_name, c.wait_ms / 1000.0, (long long)ns->write_by_taken_after);
  if (ns->kind == NI_TCP_TYPE && ns->socket >= 0) {
    shutdown(ns->socket, SHUT_RDWR);
    close(ns->socket);
    ns->socket = -1;
  } else if (ns->kind == NI_SHM_TYPE && ns->shm != nullptr) {
    SHM_close(ns->shm);
    ns->shm = nullptr;
  }
  const bool slow = !idle && ns->write_by_on && ns->write_by_taken_after > NI_WRITE_SLOW_BYTES;
  ns->write_stalled = slow ? NI_WRITE_TOO_SLOW : NI_WRITE_NOT_TAKEN;
  ns->state = MARKED_FOR_DEATH;
}
}  // namespace

int NI_write_clock::left(void) const {
  const int now = NI_clock_time();
  int l = wait_ms < 0 ? kNoLimit : wait_ms - (now - taken_at);
  if (ns != nullptr && ns->write_by_on && ns->write_by - now < l) l = ns->write_by - now;
  return l < 0 ? 0 : l;
}

void NI_write_clock::taken(long long n) {
  taken_at = NI_clock_time();
  if (ns != nullptr && ns->write_by_held) ns->write_by_taken_after += n;
}

void NI_write_clock::held(void) {
  if (ns != nullptr && ns->write_by_on) ns->write_by_held = 1;
}

void NI_stream_write_by(NI_stream ns, int deadline) {
  if (ns == nullptr) return;
  if (!ns->write_by_on || ns->write_by != deadline) {
    ns->write_by_held = 0;
    ns->write_by_taken_after = 0;
  }
  ns->write_by_on = 1;
  ns->write_by = deadline;
}

void NI_stream_write_by_clear(NI_stream ns) {
  if (ns != nullptr) ns->write_by_on = 0;
}

int NI_peer_write_wait(void) {
  const char *v = getenv("ORNU_ZARL_WRITE_WAIT");
  if (v != nullptr) {
    char *end = nullptr;
    const double s = strtod(v, &end);
    if (end != v && s > 0.0 && s <= 86400.0) return s * 1000.0 < 1.0 ? 1 : (int)(s * 1000.0);
  }
  return kDefaultWriteWaitMs;
}

int NI_tcp_write(NI_stream ns, const void *buffer, int nbytes) {
  // MSG_NOSIGNAL, not SIGPIPE ignored process-wide: that would keep a
  // program whose output pipe closes from ending quietly.
  // The bytes go in pieces as the peer takes them, each send taking what
  // fits (a blocking send would wait for all of them however long the
  // peer does not read); a signal that cuts a send short loses nothing.
  const char *bytes = static_cast<const char *>(buffer);
  NI_write_clock clock = clock_for(ns);
  int failure = 0;
  bool stalled = false;
  ssize_t nsent = 0;
  while (nsent < nbytes) {
    ssize_t n = send(ns->socket, bytes + nsent, (size_t)(nbytes - nsent), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      nsent += n;
      clock.taken(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      clock.held();
      const int left = clock.left();
      if (left <= 0) {
        stalled = true;
        break;
      }
      struct pollfd pfd = {ns->socket, POLLOUT, 0};
      (void)poll(&pfd, 1, left);
      continue;
    }
    failure = n < 0 ? errno : 0;
    break;
  }
  if (stalled) {
    cut_off(ns, clock);
    return -1;
  }
  // (EAGAIN and EINTR along the way are waits, not errors: no error text
  // follows a write that went whole.)
  if (nsent < nbytes) {
    errno = failure;
    perror("NI_stream_write(send)");
    if (nsent <= 0) {
      fprintf(stderr, "tcp send: 0/%d\n", nbytes);
      return -1;
    }
    return (int)nsent;
  }
  return (int)nsent;
}

int NI_shm_write(NI_stream ns, const void *buffer, int nbytes) {
  NI_write_clock clock = clock_for(ns);
  bool stalled = false;
  const int n = SHM_send(ns->shm, static_cast<const char *>(buffer), nbytes, &clock, &stalled);
  if (stalled) cut_off(ns, clock);
  return n;
}
