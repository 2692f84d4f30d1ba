/*
 * Reports a second routine for an occupied slot on standard error and keeps a process-wide count,
 * atomic so that concurrent reports are not lost.
 */
#include "runtime/slot_owners.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<int> g_second_owners{0};

}  // namespace

void ORNU_report_second_owner(const char *installer, const char *slot) {
  std::fprintf(stderr, "Error %s: a second, different routine for %s, which already holds one.\n",
               installer ? installer : "(installer)", slot ? slot : "a slot");
  ++g_second_owners;
}

int ORNU_second_owner_count(void) { return g_second_owners.load(); }
