// The relay process between a shared-memory channel and a TCP channel.
#include <errno.h>
#include <signal.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/io_channels.h"

namespace {
// The two ends are globals because relay_signal gets nothing but the signal number and still has
// to reach both of them.
IOCHAN *relay_shm = nullptr;
IOCHAN *relay_tcp = nullptr;

// Only system calls here: the segments are marked for removal and the
// socket closed, then the process ends.
void drop_for_signal(IOCHAN *c) {
  // The walk follows partner links, so both segments of a two-way shared-memory channel are
  // marked. Nothing is detached here; the kernel does that when the process ends, and a marked
  // segment vanishes with its last attachment.
  for (; c != nullptr; c = c->partner) {
    if (c->kind == IOC_SHM && c->descriptor >= 0) shmctl(c->descriptor, IPC_RMID, nullptr);
    if (c->kind == IOC_TCP && c->descriptor >= 0) close(c->descriptor);
  }
}

void relay_signal(int sig) {
  if (sig != SIGTERM && sig != SIGSEGV) return;
  drop_for_signal(relay_shm);
  drop_for_signal(relay_tcp);
  const char *msg = sig == SIGSEGV ? "\n*** iochan_fork received SIGSEGV signal\n"
                                   : "\n*** iochan_fork received SIGTERM signal\n";
  ssize_t ignored = write(2, msg, std::strlen(msg));
  (void)ignored;
  _exit(1);
}

// Picks the system's error text when errno was set during the failing step, otherwise prints the
// step's own result through abort_fmt. That is why run_relay zeroes errno before each checked
// call.
[[noreturn]] void relay_fails(const char *label, const char *abort_fmt, int answer, bool had_errno) {
  if (had_errno)
    std::perror(label);
  else
    std::fprintf(stderr, abort_fmt, answer);
  if (iochan_last_error() != nullptr) std::fprintf(stderr, " ** %s\n", iochan_last_error());
  std::fprintf(stderr, "forked process fails!\n");
  iochan_release(relay_shm);
  iochan_release(relay_tcp);
  _exit(1);
}

// Accepts on the shared-memory side, connects on the TCP side, then copies in that one direction
// until a check or a send fails. It runs only in the forked child and leaves through _exit, so the
// parent's exit handlers and buffered output are not run twice.
[[noreturn]] void run_relay(const char *shm_name, const char *tcp_name) {
  relay_shm = iochan_init(shm_name, "accept");
  if (relay_shm == nullptr) _exit(1);
  relay_tcp = iochan_init(tcp_name, "create");
  if (relay_tcp == nullptr) {
    iochan_release(relay_shm);
    _exit(1);
  }
  signal(SIGTERM, relay_signal);
  signal(SIGSEGV, relay_signal);
  std::fprintf(stderr, "forked process for shm->tcp started\n");
  // Each goodcheck also moves a waiting channel forward, so this loop is what completes both
  // connections. It ends when both report 1 in the same pass; a negative answer from either gives
  // up.
  while (true) {
    int a = iochan_goodcheck(relay_shm, 1), b = iochan_goodcheck(relay_tcp, 1);
    if (a < 0 || b < 0) {
      iochan_release(relay_shm);
      iochan_release(relay_tcp);
      _exit(1);
    }
    if (a == 1 && b == 1) break;
  }
  std::fprintf(stderr, "forked process fully connected\n");
  const int kBuf = 1048576;
  char *buf = (char *)std::calloc(1, kBuf);
  if (buf == nullptr) {
    std::fprintf(stderr, "forked process can't malloc I/O buffer");
    iochan_release(relay_shm);
    iochan_release(relay_tcp);
    _exit(1);
  }
  while (true) {
    errno = 0;
    int jj = iochan_readcheck(relay_shm, 20);
    if (jj < 0) relay_fails("forked readcheck", "forked readcheck abort: jj=%d!\n", jj, errno != 0);
    if (jj == 0) continue;
    int nn = iochan_recvloop(relay_shm, buf, kBuf);
    if (nn <= 0) continue;
    errno = 0;
    int kk = iochan_writecheck(relay_tcp, 1);
    // A socket that is not ready gets up to 1000 further waits of 2 ms, about two seconds, with a
    // progress number after every 50. If kk is still 0 after that, the test below ends the relay.
    if (kk == 0) {
      std::fprintf(stderr, "forked writecheck repeat:");
      for (int i = 0; i < 1000 && kk == 0; i++) {
        if (i % 50 == 0) std::fprintf(stderr, " %d", i + 1);
        kk = iochan_writecheck(relay_tcp, 2);
      }
      std::fprintf(stderr, "\n");
    }
    if (kk < 1) relay_fails("forked writecheck", "forked writecheck abort: kk=%d!\n", kk, errno != 0);
    errno = 0;
    kk = iochan_sendall(relay_tcp, buf, nn);
    if (kk < 0) relay_fails("forked sendall", "forked sendall abort: kk=%d!\n", kk, errno != 0);
  }
}
}  // namespace

// Returns the child's process id, or -1. The short pause lets a child that fails at once, for
// example on a bad channel name, be noticed by waitpid; a later end is left for the caller to
// reap.
int iochan_fork(const char *shm_name, const char *tcp_name) {
  if (shm_name == nullptr || tcp_name == nullptr) return -1;
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("iochan_fork failed");
    return -1;
  }
  if (pid == 0) run_relay(shm_name, tcp_name);
  iochan_sleep_ms(5);
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) return -1;
  return (int)pid;
}
