/*
 * Tests port blocs by opening and closing a loopback listener on each port, stopping at the first
 * failure.
 */
#include "net/port_registry.h"

#include "net/io_channels.h"

int port_bloc_is_free(int bloc) {
  tcp_listen_mute(1);
  bool ok = true;
  for (int p = port_offset_of_bloc(bloc); ok && p < port_offset_of_bloc(bloc) + get_num_ports(); p++) {
    int sd = tcp_listen(p);
    if (sd < 0)
      ok = false;
    else
      tcp_close(sd);
  }
  tcp_listen_mute(0);
  return ok ? 1 : 0;
}

int first_free_port_bloc(void) {
  // With 100 ports per bloc q is 645, so blocs 0 to 643 are tried.
  const int q = 64511 / get_num_ports();
  if (q < 2) return -1;
  for (int b = 0; b < q - 1; b++)
    if (port_bloc_is_free(b)) return b;
  return -1;
}

int web_view_available(void) { return 0; }
int web_view_show(const char *url) {
  (void)url;
  return 0;
}
