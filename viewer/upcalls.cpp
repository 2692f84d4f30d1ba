/*
 * Keeps the single process-wide hook table, which each install replaces whole.
 */
#include "viewer/upcalls.h"

namespace {

constinit PLIV_ViewerUpcalls table = {};

}  // namespace

const PLIV_ViewerUpcalls &PLIV_viewer_upcalls(void) { return table; }

void PLIV_install_viewer_upcalls(const PLIV_ViewerUpcalls &t) { table = t; }
