#include "numeric/upcalls.h"

namespace {

constinit NUM_Upcalls table = {};

}  // namespace

const NUM_Upcalls &NUM_upcalls(void) { return table; }

void NUM_install_upcalls(const NUM_Upcalls &t) { table = t; }
