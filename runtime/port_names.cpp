/*
 * Fills a static table of named ports on first use and answers lookups by name or by number from
 * it. The lookup, count and print functions all enter through init_ports_list, which compares the
 * current port offset with the one the table was built from and calls build_table when they
 * differ. build_table derives most ports from one first number and lets certain environment
 * variables replace others. The table and the buffer for unlisted numbers are shared static
 * storage with no locking.
 */
#include "runtime/port_names.h"

#include <cstdio>
#include <cstring>

#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/port_offset.h"

namespace {
constexpr int kCount = 24;
constexpr int kDefaultFirst = 53211;

NAMED_PORT table[64];
int table_count = 0;
bool built = false;
int built_offset = -2;  // the offset the table was built with
char unlisted[128];

void set_entry(int i, int port, const char *name, const char *listener) {
  table[i].port = port;
  std::snprintf(table[i].name, sizeof table[i].name, "%s", name);
  std::snprintf(table[i].listener, sizeof table[i].listener, "%s", listener);
}

// An environment override of one of the first ports: used as it stands
// without an offset; with an offset ignored (silently when it is the
// default number, else with a warning).
int overridable(const char *var, int dflt, int silent, int offset, const char *warning) {
  // The cast drops any fraction, and a result of 0 counts as no override, which is why the
  // warnings tell users to set the variable to 0.
  int v = (int)ORNU_numenv(var);
  if (v == 0) return dflt;
  if (offset == 0) return v;
  if (v != silent) WARNING_message("%s", warning);
  return dflt;
}

void build_table(int offset) {
  table_count = 0;
  int zf = (int)ORNU_numenv("ORNU_ZARL_FIRST_PORT");
  if (zf != 0) {
    if (zf < 1025 || zf > 65500)
      WARNING_message("ORNU_ZARL_FIRST_PORT %d is outside the range 1025 to 65500 and is ignored", zf);
    else if (offset != 0)
      WARNING_message(
          "Cannot setenv ORNU_ZARL_FIRST_PORT and use -np or \nORNU_PORT_OFFSET environment variable.\n"
          "Ignoring ORNU_ZARL_FIRST_PORT\n");
  }
  // With no offset the list starts at 53211, so row 2 gets 53213; with offset 2000 row 2 gets
  // 2002.
  const int f = offset != 0 ? offset : kDefaultFirst;
  set_entry(0,
            overridable("PLIV_ORNU_TCP_PORT", f, 53211, offset,
                        "ENV PLIV_ORNU_TCP_PORT superseded by -np option and\nORNU_PORT_OFFSET environment "
                        "variable.\nSet PLIV_ORNU_TCP_PORT to 0 in your .plivrc file\nto avoid this message"),
            "ORNU_PLIV_ZARL", "ORNU");
  set_entry(1,
            overridable("PLIV_ORNU_TCP_PORT2", f + 1, 53212, offset,
                        "ENV PLIV_ORNU_TCP_PORT2 superseded by -np option and \nORNU_PORT_OFFSET environment "
                        "variable.\nSet PLIV_ORNU_TCP_PORT2 to 0 in your .plivrc file\nto avoid this message"),
            "ORNU_DEFAULT_LISTEN_ZARL", "ORNU");
  set_entry(2, f + 2, "ORNU_Gavelon_ZARL", "ORNU");
  set_entry(3, f + 3, "PLIV_DEFAULT_LISTEN_ZARL", "PLIV");
  set_entry(4, f + 4, "PLIV_Gavelon_ZARL", "PLIV");
  set_entry(5,
            overridable("PLIV_MATLAB_LISTEN_PORT", f + 5, 53230, offset,
                        "ENV PLIV_MATLAB_LISTEN_PORT superseded by -np option and\nORNU_PORT_OFFSET environment "
                        "variable.\nSet PLIV_MATLAB_LISTEN_PORT to 0 in your .plivrc file\nto avoid this message"),
            "MATLAB_PLIV_ZARL", "MATLAB");
  set_entry(6, f + 6, "PLIV_GEOMCOMP_ZARL", "PLIV");
  set_entry(7, f + 7, "PLIV_BRAINWRAP_ZARL", "PLIV");
  set_entry(8, f + 8, "PLIV_PELVANE_ZARL", "PLIV");

  // Rows 9 to 15 take seven consecutive ports: 7955 to 7961 without an offset, 2009 to 2015 with
  // offset 2000. Unlike the overridable rows, a base from the environment wins here even when an
  // offset is set.
  int base = offset != 0 ? f + 9 : 7955;
  int pb = (int)ORNU_numenv("ORNU_PLUGOUT_TCP_BASE");
  if (pb >= 1024 && pb <= 65535) {
    base = pb;
    std::fprintf(stderr, "\nPO: applying ORNU_PLUGOUT_TCP_BASE %d \n", pb);
  } else if (pb != 0) {
    std::fprintf(stderr, "\nPO: bad ORNU_PLUGOUT_TCP_BASE %d, should be in [%d,%d]\n", pb, 1024, 65535);
  }
  const char *po[] = {"ORNU_PLUGOUT_TCP_0", "ORNU_PLUGOUT_TCP_1", "ORNU_PLUGOUT_TCP_2", "ORNU_PLUGOUT_TCP_3",
                      "ORNU_PLUGOUT_TCP_4", "ORNU_TCP_PORT",      "ORNU_CONTROL_PORT"};
  for (int i = 0; i < 7; i++) set_entry(9 + i, base + i, po[i], "ORNU");

  const char *fixed_names[] = {"PLUGOUT_DRIVE_PORT", "PLUGOUT_GRAPH_PORT", "PLUGOUT_IJK_PORT",
                               "PLUGOUT_SURF_PORT",  "PLUGOUT_TT_PORT",    "PLUGOUT_TTA_PORT"};
  const char *fixed_progs[] = {"PLUGOUT_DRIVE", "PLUGOUT_GRAPH", "PLUGOUT_IJK",
                               "PLUGOUT_SURF",  "PLUGOUT_TT",    "PLUGOUT_TTA"};
  const int fixed_ports[] = {8099, 8077, 8009, 8019, 8001, 8005};
  // These rows have well-separated fixed numbers only while no offset is set; with offset 2000
  // they become 2016 to 2021, so that instances with different offsets do not share them.
  for (int i = 0; i < 6; i++)
    set_entry(16 + i, offset != 0 ? f + 16 + i : fixed_ports[i], fixed_names[i], fixed_progs[i]);
  set_entry(22, f + 22, "PLIV_RUREV_PLIV_ZARL", "PLIV");
  set_entry(23, f + 23, "PLIV_VIMBO_TRACT_ZARL", "PLIV");
  table_count = kCount;
}
}  // namespace

int init_ports_list(void) {
  const int offset = get_port_offset();
  // Only a changed offset or reset_ports_list leads to a rebuild. A change to one of the port
  // variables alone goes unnoticed until then.
  if (built && offset == built_offset) return table_count;
  build_table(offset);
  built = true;
  built_offset = offset;
  return table_count;
}

int num_named_ports(void) { return init_ports_list(); }

void reset_ports_list(void) { built = false; }

int port_number_by_name(const char *name) {
  const int n = init_ports_list();
  if (n < 1 || n > 100) {
    ERROR_message("Bad init.\n");
    return 0;
  }
  if (name != nullptr)
    for (int i = 0; i < n; i++)
      if (std::strcmp(table[i].name, name) == 0) return table[i].port;
  ERROR_message("Port %s not found in list of %d ports.\n", name ? name : "(null)", n);
  return 0;
}

const char *port_name_by_number(int port, int quiet) {
  (void)quiet;  // the unlisted text is returned, never printed
  const int n = init_ports_list();
  if (n < 1 || n > 100) {
    ERROR_message("Bad init.\n");
    return nullptr;
  }
  if (port == 0) return "ZERO";
  // Overrides can give two rows the same port, and then the lower row supplies the name.
  for (int i = 0; i < n; i++)
    if (table[i].port == port) return table[i].name;
  std::snprintf(unlisted, sizeof unlisted, "Port numbered %d not in standard list of %d ports.\n", port, n);
  return unlisted;
}

int port_offset_of_bloc(int bloc) { return 1024 + bloc * kCount; }

int get_port_bloc(void) {
  // The division rounds down inside a bloc: offsets 1072 and 1080 both give 2. Offset 0 gives -42,
  // which the next line turns into -1.
  const int q = (get_port_offset() - 1024) / kCount;
  return q < 0 ? -1 : q;
}

void print_ports_list(void) {
  const int n = init_ports_list();
  std::printf("\n");
  for (int i = 0; i < n; i++) std::printf("%d: %s has port %d\n", i, table[i].name, table[i].port);
}
