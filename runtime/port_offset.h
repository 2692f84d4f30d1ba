#pragma once
// The user's port offset: the first of the 24 named TCP ports of this
// process, chosen by -np, -npb, ORNU_PORT_OFFSET or ORNU_PORT_BLOC.  One
// offset serves the argument pre-filter, the markup library's
// shared-memory keys and the named port table (runtime/port_names.h).

// Sets the offset: 0 clears it, -1 reads ORNU_PORT_BLOC (0 or more) or else
// ORNU_PORT_OFFSET (below 1024: no offset) and never leaves the offset -1;
// 1024..65500 is taken as it is.  Returns the offset now in force; another
// value is reported and gives 0.
int set_port_offset(int off);
// The offset in force (read from the environment on first use).
int get_port_offset(void);
// Sets the offset to 1024 + bloc * 24; returns it, or 0 after a message
// when bloc is above max_port_bloc() (a negative bloc draws the range error).
int set_port_bloc(int bloc);
// The largest bloc number.
int max_port_bloc(void);
// The number of named ports (24).
int get_num_ports(void);
// Keeps a copy of the -pif text (none for null); returns 1.
int set_pif_string(const char* str);
// The kept -pif text (valid until the next set_pif_string), or null.
const char* get_pif_string(void);
// The help text of the port options (static text).
const char* port_options_help(void);
// Called by exit paths just before a program ends; nothing to release
// here, returns 0.
int exit_cleanup_hook(void);
