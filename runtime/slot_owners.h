#pragma once
// One owner per slot in the registries of routines by key (the engine's
// command codes, the kinds of object, the dataset settings, the plot
// savers' suffixes).  A module installs its keys' routines at start-up;
// when a second module installs a different routine for a key that
// already holds one of its own (neither being the slot's default), the
// installer says so on standard error and counts it, so that a test of
// the start-ups fails on the double write.  The installer then does what
// it always did with the slot (the record installed takes it).  A scope
// of a test (ORNU_UpcallScope) that changes or restores slots is not a
// second owner.
//
//   void PLIV_install_engine_handlers(const PLIV_EngineHandlers &r) {
//     ORNU_check_slot_owners("PLIV_install_engine_handlers", "command code", &PLIV_EngineHandlers::by_code,
//                            handlers, r, kRefusals);
//     ...
//   }

#include <cstddef>
#include <cstdio>

#include "runtime/upcall_scope.h"

// Prints "Error <installer>: a second, different routine for <slot>, which
// already holds one." and counts it.
void ORNU_report_second_owner(const char *installer, const char *slot);
// Second owners reported in this process so far.
int ORNU_second_owner_count(void);

// Checks each slot of incoming against the record in force: a slot that
// holds a routine other than its default in both, a different one in
// each, is reported as "<what> <key>".  Nothing is reported while a scope
// installs (ornu_upcall_detail::scope_installs).
template <class Table, class Routine, std::size_t N>
void ORNU_check_slot_owners(const char *installer, const char *what, Routine (Table::*slots)[N],
                            const Table &in_force, const Table &incoming, const Table &defaults) {
  if (ornu_upcall_detail::scope_installs > 0) return;
  for (std::size_t k = 0; k < N; ++k) {
    const Routine now = (in_force.*slots)[k], next = (incoming.*slots)[k], dflt = (defaults.*slots)[k];
    if (now == nullptr || next == nullptr || now == dflt || next == dflt || now == next) continue;
    char slot[96];
    std::snprintf(slot, sizeof slot, "%s %zu", what, k);
    ORNU_report_second_owner(installer, slot);
  }
}
