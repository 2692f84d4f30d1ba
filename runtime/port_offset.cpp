#include "runtime/port_offset.h"

#include <cstdlib>
#include <string>

#include "runtime/messages.h"

namespace {
constexpr int kNumPorts = 24;
int port_offset = -1;
std::string pif_text;
bool have_pif = false;  // a text was given (set_pif_string with non-null)
}  // namespace

int set_port_offset(int off) {
  if (off == 0) {
    port_offset = 0;
    return 0;
  }
  if (off == -1) {
    const char* b = std::getenv("ORNU_PORT_BLOC");
    const char* o = std::getenv("ORNU_PORT_OFFSET");
    if (b != nullptr) return set_port_bloc(std::atoi(b));
    if (o != nullptr) return set_port_offset(std::atoi(o));
    port_offset = 0;
    return 0;
  }
  if (off >= 1024 && off <= 65500) {
    port_offset = off;
    return off;
  }
  ERROR_message("Port offset %d is not between 1024 and 65500", off);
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
  if (bloc >= 0 && bloc < 64511 / kNumPorts) return set_port_offset(1024 + bloc * kNumPorts);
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
         "                    same time (1024 <= PORT_OFFSET <= 65500).\n"
         "   -npq PORT_OFFSET: Like -np, but more quiet in the face of adversity.\n"
         "   -npb PORT_OFFSET_BLOC: Like -np, but specify an offset bloc number.\n"
         "   -max_port_bloc: Print the current value of the maximum bloc number.\n"
         "   -max_port_bloc_quiet: Spit the number only, without a message.\n"
         "   -num_assigned_ports: Print the number of assigned ports.\n"
         "   -num_assigned_ports_quiet: Print the number only.\n";
}

int exit_cleanup_hook(void) { return 0; }
