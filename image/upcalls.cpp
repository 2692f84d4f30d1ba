#include "image/upcalls.h"

namespace {

constinit MRI_Upcalls table = {};

}  // namespace

const MRI_Upcalls &MRI_upcalls(void) { return table; }

void MRI_install_upcalls(const MRI_Upcalls &t) { table = t; }
