#include "markup/ni_peer_socket.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
// An address as the system's TCP tables print it: each 32-bit word of the
// address in network order, printed in hexadecimal as the machine holds it,
// and the port in hexadecimal.
std::string table_form(const sockaddr_storage &sa, bool v6_table) {
  char out[64];
  if (sa.ss_family == AF_INET && !v6_table) {
    const sockaddr_in *a = reinterpret_cast<const sockaddr_in *>(&sa);
    std::snprintf(out, sizeof out, "%08X:%04X", a->sin_addr.s_addr, ntohs(a->sin_port));
    return out;
  }
  in6_addr addr{};
  unsigned port = 0;
  if (sa.ss_family == AF_INET6) {
    const sockaddr_in6 *a = reinterpret_cast<const sockaddr_in6 *>(&sa);
    addr = a->sin6_addr;
    port = ntohs(a->sin6_port);
  } else if (sa.ss_family == AF_INET) {  // seen by an IPv6 socket as ::ffff:a.b.c.d
    const sockaddr_in *a = reinterpret_cast<const sockaddr_in *>(&sa);
    addr.s6_addr[10] = addr.s6_addr[11] = 0xff;
    std::memcpy(addr.s6_addr + 12, &a->sin_addr.s_addr, 4);
    port = ntohs(a->sin_port);
  } else {
    return "";
  }
  uint32_t w[4];
  std::memcpy(w, addr.s6_addr, sizeof w);
  std::snprintf(out, sizeof out, "%08X%08X%08X%08X:%04X", w[0], w[1], w[2], w[3], port);
  return out;
}

// The inode of the socket listed in table with local address `local` and
// remote address `remote` (0: none).
unsigned long find_in_table(const char *table, const std::string &local, const std::string &remote) {
  FILE *f = std::fopen(table, "r");
  if (f == nullptr) return 0;
  char line[512];
  unsigned long found = 0;
  if (std::fgets(line, sizeof line, f) != nullptr) {  // the column titles
    while (found == 0 && std::fgets(line, sizeof line, f) != nullptr) {
      char l[64], r[64];
      unsigned long inode = 0;
      if (std::sscanf(line, " %*d: %63s %63s %*x %*x:%*x %*x:%*x %*x %*u %*d %lu", l, r, &inode) == 3 &&
          local == l && remote == r)
        found = inode;
    }
  }
  std::fclose(f);
  return found;
}
}  // namespace

unsigned long NI_tcp_peer_socket_inode(int sd) {
  sockaddr_storage me{}, peer{};
  socklen_t n1 = sizeof me, n2 = sizeof peer;
  if (sd < 0 || getsockname(sd, reinterpret_cast<sockaddr *>(&me), &n1) != 0 ||
      getpeername(sd, reinterpret_cast<sockaddr *>(&peer), &n2) != 0 || me.ss_family != peer.ss_family)
    return 0;
  // The peer's socket has this side's remote address as its local one.
  unsigned long inode = 0;
  if (me.ss_family == AF_INET) inode = find_in_table("/proc/net/tcp", table_form(peer, false), table_form(me, false));
  if (inode == 0) inode = find_in_table("/proc/net/tcp6", table_form(peer, true), table_form(me, true));
  return inode;
}

bool NI_process_holds_socket(pid_t pid, unsigned long inode) {
  if (pid <= 0 || inode == 0) return false;
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return false;
  const std::string want = "socket:[" + std::to_string(inode) + "]";
  bool held = false;
  while (!held) {
    const dirent *e = readdir(d);
    if (e == nullptr) break;
    if (e->d_name[0] == '.') continue;
    char target[64];
    const ssize_t k = readlinkat(dirfd(d), e->d_name, target, sizeof target - 1);
    if (k <= 0) continue;
    target[k] = '\0';
    held = want == target;
  }
  closedir(d);
  return held;
}
