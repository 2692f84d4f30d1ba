/*
 * Keeps one process-wide pair of GIFTI reader pointers, null until set, which the two getters
 * return unchanged.
 */
#include "dataset/formats/gifti_reader_hook.h"

namespace {
THD_gifti_open_fn g_open = nullptr;
THD_gifti_load_fn g_load = nullptr;
}  // namespace

void THD_set_gifti_readers(THD_gifti_open_fn open, THD_gifti_load_fn load) {
  g_open = open;
  g_load = load;
}

THD_gifti_open_fn THD_gifti_opener(void) { return g_open; }
THD_gifti_load_fn THD_gifti_loader(void) { return g_load; }
