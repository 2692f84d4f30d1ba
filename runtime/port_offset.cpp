#include "runtime/port_offset.h"

#include <climits>
#include <string>

#include "runtime/environ.h"
#include "runtime/messages.h"

namespace {
constexpr int kNumPorts = 24;
int port_offset = -1;
std::string pif_text;
bool have_pif = false;  // a text was given (set_pif_string with non-null)

// A port variable as an integer (default -1), truncated; values beyond the
// int range are clamped and NaN reads as unset, so no cast overflows.
int port_env(const char* name) {
  const double v = ORNU_numenv_def(name, -1);
  if (!(v == v)) return -1;
  if (v <= (double)INT_MIN) return INT_MIN;
  if (v >= (double)INT_MAX) return INT_MAX;
  return (int)v;
}
}  // namespace

int set_port_offset(int off) {
  if (off == 0) {
    port_offset = 0;
    return 0;
  }
  if (off == -1) {
    // The environment: a bloc of 0 or more wins; else an offset of 1024 or
    // more; anything less means no offset.  The offset is never left -1, so
    // a refused bloc is reported once and the table is built from 53211.
    port_offset = 0;
    const int bloc = port_env("ORNU_PORT_BLOC");
    if (bloc >= 0) return set_port_bloc(bloc);
    const int env_off = port_env("ORNU_PORT_OFFSET");
    if (env_off < 1024) return port_offset;
    return set_port_offset(env_off);
  }
  if (off >= 1024 && off <= 65500) {
    port_offset = off;
    return off;
  }
  ERROR_message("User -np, or ORNU_PORT_OFFSET environment variable\nOutside of range 1024..65500. Have %d\n", off);
  port_offset = 0;
  return 0;
}

int get_port_offset(void) {
  if (port_offset == -1) set_port_offset(-1);
  return port_offset;
}

int get_num_ports(void) { return kNumPorts; }
int max_port_bloc(void) { return 64511 / kNumPorts - 1; }

int set_port_bloc(int bloc) {
  // A negative bloc passes this test and is refused by set_port_offset with
  // the range error; the offset is computed wide so no bloc overflows it.
  if (bloc < 64511 / kNumPorts) {
    const long long off = 1024LL + (long long)bloc * kNumPorts;
    return set_port_offset(off < INT_MIN ? INT_MIN : (int)off);
  }
  ERROR_message("** Port bloc %d is not an integer between 0 and %d\n", bloc, max_port_bloc());
  return 0;
}

int set_pif_string(const char* str) {
  pif_text = str ? str : "";
  have_pif = str != nullptr;
  return 1;
}

const char* get_pif_string(void) { return have_pif ? pif_text.c_str() : nullptr; }

const char* port_options_help(void) {
  return "   -np PORT_OFFSET: Provide a port offset to allow multiple instances of\n"
         "                    ORNU <--> PLIV, ORNU <--> MATLAB, etc. to run at the\n"
         "                    same time on one machine. All ports are numbered\n"
         "                    relative to PORT_OFFSET, and every program that talks\n"
         "                    to another must be given the same value\n"
         "                    (1024 <= PORT_OFFSET <= 65500).\n"
         "                    Offsets of different instances should differ by about\n"
         "                    50; -npb is the better way to keep them apart.\n"
         "   -npq PORT_OFFSET: Like -np, but more quiet in the face of adversity.\n"
         "   -npb PORT_OFFSET_BLOC: Like -np, but specify an offset bloc number\n"
         "                    between 0 and the value -max_port_bloc prints. The\n"
         "                    largest bloc shrinks as more ports are assigned;\n"
         "                    staying under 2000 is safe.\n"
         "        The offset can also be given with the environment variable\n"
         "        ORNU_PORT_OFFSET; -np overrides it.\n"
         "   -max_port_bloc: Print the current value of the maximum bloc number\n"
         "                   and exit.\n"
         "   -max_port_bloc_quiet: Spit the number only, without a message, and exit.\n"
         "   -num_assigned_ports: Print the number of assigned ports and exit.\n"
         "   -num_assigned_ports_quiet: Print the number only and exit.\n"
         "\n"
         "   Example: three pairs of communicating viewers on one machine:\n"
         "        ornu -npb 0 &  pliv -npb 0 &\n"
         "        ornu -npb 1 &  pliv -npb 1 &\n"
         "        ornu -npb 2 &  pliv -npb 2 &\n"
         "   Each viewer then shows its bloc number in its window's title bar.\n";
}

int exit_cleanup_hook(void) { return 0; }
