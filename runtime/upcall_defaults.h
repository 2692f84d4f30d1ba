#pragma once
// Records of routines through which a module is called upward, each member
// of which always holds a routine: the module starts with its headless
// default for every member (what a run without windows does), and
// installing a record whose member is null puts that member's default
// back, so that no caller tests a member for null.
//
//   void PLIV_install_keys(const PLIV_KeyHooks &hooks) {
//     g_hooks = ORNU_with_defaults(hooks, kHeadless);
//   }

#include "runtime/upcall_scope.h"

// record with each null member replaced by the member of defaults.  A
// record holds routine pointers only (records of them nested included).
template <class Record>
Record ORNU_with_defaults(Record record, const Record &defaults) {
  ORNU_fill_upcall_defaults(record, defaults);
  return record;
}
