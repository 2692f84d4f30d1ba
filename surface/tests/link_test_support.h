// Loopback helpers of the link tests: a free port, raw peers bound to a
// chosen source address, a clean link state with only one listening link,
// and listener passes run until what was sent has been read, each wait
// with a deadline.
#pragma once

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>

#include "markup/ni_stream.h"
#include "surface/link/link_streams.h"
#include "tests/support/deadline.h"

namespace link_test {

// A loopback port that nothing listens on right now.
inline int free_port() {
  int sd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sin.sin_port = 0;
  bind(sd, reinterpret_cast<sockaddr *>(&sin), sizeof sin);
  socklen_t len = sizeof sin;
  getsockname(sd, reinterpret_cast<sockaddr *>(&sin), &len);
  close(sd);
  return ntohs(sin.sin_port);
}

// A listening socket on 127.0.0.1:port that takes few bytes at a time
// (a small receive buffer, which the connection it accepts inherits); -1 on
// failure.
inline int small_listener(int port) {
  int sd = socket(AF_INET, SOCK_STREAM, 0);
  int small = 4096;
  setsockopt(sd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_port = htons(static_cast<unsigned short>(port));
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(sd, reinterpret_cast<sockaddr *>(&sin), sizeof sin) != 0 || listen(sd, 1) != 0) {
    close(sd);
    return -1;
  }
  return sd;
}

// A child process, playing a peer, that accepts one connection on a
// small listener (above) of a free loopback port and then does what peer
// does with it, ending when peer returns (or after 120 s); the child's pid
// as fork gave it (-1 on failure), its port in *port.
inline pid_t child_peer(int *port, void (*peer)(int connection)) {
  *port = free_port();
  const int sd = small_listener(*port);
  if (sd < 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    ornu_test::end_child_after(120);
    peer(accept(sd, nullptr, nullptr));
    _exit(0);
  }
  close(sd);
  return pid;
}

// A peer that reads about 100 kB a second until its link ends.
inline void reads_slowly(int connection) {
  static char buf[4096];
  while (read(connection, buf, sizeof buf) > 0) usleep(40000);
}

// A socket bound to source address src and connected to 127.0.0.1:port;
// -1 on failure.
inline int raw_peer(const char *src, int port) {
  int sd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in me{};
  me.sin_family = AF_INET;
  inet_pton(AF_INET, src, &me.sin_addr);
  if (bind(sd, reinterpret_cast<sockaddr *>(&me), sizeof me) != 0) {
    close(sd);
    return -1;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<unsigned short>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(sd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
    close(sd);
    return -1;
  }
  return sd;
}

// Closes every open link and zeroes the state.
inline void reset_links() {
  PLIV_LinkFields *cf = PLIV_link_fields();
  for (int k = 0; k < PLIV_N_LINKS; k++)
    if (cf->OpenStream[k] != nullptr) NI_stream_close(cf->OpenStream[k]);
  std::memset(cf, 0, sizeof *cf);
}

// Fresh link state in which only link `only` listens, on a free port.
inline int listen_only_on(int only) {
  reset_links();
  PLIV_LinkFields *cf = PLIV_link_fields();
  PLIV_init_ports_assignments(cf);
  PLIV_Assign_HostName(cf, nullptr, -1);
  cf->Port[only] = free_port();
  PLIV_Assign_HostName(cf, nullptr, only);
  for (int k = 0; k < PLIV_N_LINKS; k++)
    if (k != only) cf->StreamFlags[k] = 4;
  return cf->Port[only];
}

// True when the receiving stream's reads have taken every byte the sender
// wrote: none waits in the sender's socket or the receiver's, and the
// stream's buffer holds nothing unread but white space (no record begun
// and left for a later pass).  A receiver that is closed (null) takes no
// more.
inline bool all_read(NI_stream sender, NI_stream receiver) {
  if (receiver == nullptr) return true;
  int n = 0;
  if (sender != nullptr && sender->socket >= 0 && (ioctl(sender->socket, SIOCOUTQ, &n) != 0 || n > 0)) return false;
  if (receiver->socket >= 0 && (ioctl(receiver->socket, FIONREAD, &n) != 0 || n > 0)) return false;
  if (receiver->kept_bytes > 0) return false;
  for (int k = receiver->read_pos; k < receiver->nbuf; ++k)
    if (!std::isspace(static_cast<unsigned char>(receiver->buf[k]))) return false;
  return true;
}

// What all_read looks at, for the message of a failed wait.
inline std::string unread_report(NI_stream sender, NI_stream receiver) {
  if (receiver == nullptr) return "receiver closed";
  int out = -1, in = -1;
  if (sender != nullptr && sender->socket >= 0) ioctl(sender->socket, SIOCOUTQ, &out);
  if (receiver->socket >= 0) ioctl(receiver->socket, FIONREAD, &in);
  std::string unread(receiver->buf + receiver->read_pos,
                     static_cast<size_t>(receiver->nbuf > receiver->read_pos ? receiver->nbuf - receiver->read_pos : 0));
  if (unread.size() > 200) unread = unread.substr(0, 200) + "...";
  return "unsent " + std::to_string(out) + ", in the receiver's socket " + std::to_string(in) + ", kept " +
         std::to_string(receiver->kept_bytes) + ", unread in the buffer " +
         std::to_string(receiver->nbuf - receiver->read_pos) + ": \"" + unread + "\"";
}

// True once the peer at the other end of the raw socket sd has closed it.
inline bool closed_by_other_end(int sd) {
  char c;
  return recv(sd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// Runs pass() and then asks done(), again and again, until done() holds or
// the deadline passes; false at the deadline.
inline bool pump_until(const std::function<void()> &pass, const std::function<bool()> &done,
                       int ms = ornu_test::kWaitMs) {
  return ornu_test::wait_until(
      [&] {
        pass();
        return done();
      },
      ms);
}

}  // namespace link_test
