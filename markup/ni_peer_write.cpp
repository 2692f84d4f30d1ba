// Writes to a peer (tcp and shm streams) that give up when the peer takes
// none of the bytes for the write wait: a peer that stops reading would
// otherwise hold the writer, and a viewer's event loop, for ever.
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

// A write that gave up has left its record cut on the way: the stream is
// closed (its socket or shared-memory channel released) and marked dead,
// so every later write and check on it fails at once.
void cut_off(NI_stream ns, int wait_ms) {
  fprintf(stderr, "** ERROR: ZARL stream '%s': the peer took no bytes for %.1f s: the stream is closed\n",
          ns->open_name, wait_ms / 1000.0);
  if (ns->kind == NI_TCP_TYPE && ns->socket >= 0) {
    shutdown(ns->socket, SHUT_RDWR);
    close(ns->socket);
    ns->socket = -1;
  } else if (ns->kind == NI_SHM_TYPE && ns->shm != nullptr) {
    SHM_close(ns->shm);
    ns->shm = nullptr;
  }
  ns->write_stalled = 1;
  ns->state = MARKED_FOR_DEATH;
}
}  // namespace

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
  // MSG_NOSIGNAL: a peer that has gone away gives EPIPE here instead of
  // a SIGPIPE that would end the process; no signal setting is touched.
  // The bytes go in pieces as the peer takes them, each send taking what
  // fits (a blocking send would wait for all of them however long the
  // peer does not read); a signal that cuts a send short loses nothing.
  const char *bytes = static_cast<const char *>(buffer);
  const int wait_ms = NI_peer_write_wait();
  int idle_since = NI_clock_time();
  int failure = 0;
  bool stalled = false;
  ssize_t nsent = 0;
  while (nsent < nbytes) {
    ssize_t n = send(ns->socket, bytes + nsent, (size_t)(nbytes - nsent), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      nsent += n;
      idle_since = NI_clock_time();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int left = wait_ms - (NI_clock_time() - idle_since);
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
    cut_off(ns, wait_ms);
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
  const int wait_ms = NI_peer_write_wait();
  bool stalled = false;
  const int n = SHM_send(ns->shm, static_cast<const char *>(buffer), nbytes, wait_ms, &stalled);
  if (stalled) cut_off(ns, wait_ms);
  return n;
}
