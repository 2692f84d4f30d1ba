// The named TCP port table: 24 communication links of the package, each
// with a name, its listening program and a port number derived from one
// first port (53211, or the user's port offset, runtime/port_offset.h).
// The table is rebuilt whenever that offset has changed since it was last
// built.
#pragma once

#include "runtime/port_offset.h"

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
