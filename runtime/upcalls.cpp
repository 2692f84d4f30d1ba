/*
 * Holds the one table of runtime callbacks for the process, which starts as the headless defaults,
 * is read by reference and is replaced whole by each install.
 */
#include "runtime/upcalls.h"

#include <cstring>
#include <ctime>

#include "runtime/upcall_defaults.h"

namespace {

// What a program without the viewer and the surface library does.
void no_io_notify(int) {}
int no_pad_node_lookup(const char *, int *) { return 0; }
char *local_datetime_string() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  char text[64] = "";
  if (localtime_r(&now, &parts) != nullptr) std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &parts);
  return strdup(text);
}

constexpr ORNU_Upcalls kDefaults = {
    .io_notify = no_io_notify, .pad_node_lookup = no_pad_node_lookup, .datetime_string = local_datetime_string};
// Constant initialisation makes the table ready before dynamic initialisers run, so one of them
// may already install members.
constinit ORNU_Upcalls table = kDefaults;

}  // namespace

const ORNU_Upcalls &ORNU_upcalls(void) { return table; }

void ORNU_install_upcalls(const ORNU_Upcalls &t) { table = ORNU_with_defaults(t, kDefaults); }
