// The named port table (runtime/port_names.h) with what needs sockets:
// whether a bloc of ports is free to listen on now.
#pragma once

#include "runtime/port_names.h"

// 1 when every port of the bloc can be bound on the loopback address now.
int port_bloc_is_free(int bloc);
// Lowest free bloc, or -1.
int first_free_port_bloc(void);
// No embedded web view in this system: 0; showing one does nothing.
int web_view_available(void);
int web_view_show(const char *url);
