#include "dataset/upcalls.h"

namespace {

constinit THD_Upcalls table = {};

}  // namespace

const THD_Upcalls &THD_upcalls(void) { return table; }

void THD_install_upcalls(const THD_Upcalls &t) { table = t; }
