// Loopback helpers of the link tests: a free port, raw peers bound to a
// chosen source address, and a clean link state with only one listening
// link.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "surface/link/link_streams.h"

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

}  // namespace link_test
