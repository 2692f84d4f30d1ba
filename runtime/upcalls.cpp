#include "runtime/upcalls.h"

namespace {

constinit ORNU_Upcalls table = {};

}  // namespace

const ORNU_Upcalls &ORNU_upcalls(void) { return table; }

void ORNU_install_upcalls(const ORNU_Upcalls &t) { table = t; }
