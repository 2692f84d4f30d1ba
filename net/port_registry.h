// The named TCP port table: 24 communication links of the package, each
// with a name, its listening program and a port number derived from one
// first port (53211, or the user's port offset from -np, -npb,
// ORNU_PORT_OFFSET or ORNU_PORT_BLOC).
//
// The port offset itself is kept by the runtime (set_port_offset,
// get_port_offset, set_port_bloc, max_port_bloc in runtime/stand_ins.h),
// so the argument pre-filter, the markup library's shared-memory keys and
// this table all see one offset; the table is rebuilt whenever that offset
// has changed since it was last built.
#pragma once

#include "runtime/stand_ins.h"

typedef struct {
  int port;           // port number
  char name[64];      // port name, e.g. "ORNU_PLIV_ZARL"
  char listener[64];  // program that listens on it
} NAMED_PORT;

// Builds the table when needed; returns the number of named ports (24).
int init_ports_list(void);
int num_named_ports(void);
// The next use rebuilds the table and reads its environment again.
void reset_ports_list(void);
// Port of the entry named exactly name; 0 after an error message when
// there is none.
int port_number_by_name(const char *name);
// Name of the first entry with that port; "ZERO" for 0; for other numbers
// a "not in standard list" text in a static buffer (overwritten by the
// next such call).  Never null once the table is built.
const char *port_name_by_number(int port, int quiet);
// 1024 + bloc * count (unchecked).
int port_offset_of_bloc(int bloc);
// Bloc of the current offset, -1 when no offset is set.
int get_port_bloc(void);
// Prints the table on standard output.
void print_ports_list(void);
// 1 when every port of the bloc can be bound on the loopback address now.
int port_bloc_is_free(int bloc);
// Lowest free bloc, or -1.
int first_free_port_bloc(void);
// No embedded web view in this system: 0; showing one does nothing.
int web_view_available(void);
int web_view_show(const char *url);
