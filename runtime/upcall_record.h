#pragma once
// The storage of an upcall record whose members have defaults (the module's
// own headless routines): one accessor gives the record in force, another
// the defaults, and installing a record never leaves a member null where a
// default stands.

#include "runtime/upcall_scope.h"

// A record of routines with a default in every member that has one: the
// record in force starts as the defaults, and installing a record puts the
// default back in each member it leaves null.  Constant-initialised where it
// is declared constinit, so that routines installing members while the
// program's objects are initialised find it ready.
template <class Table>
class ORNU_UpcallRecord {
 public:
  constexpr explicit ORNU_UpcallRecord(const Table &defaults) : defaults_(defaults), current_(defaults) {}
  const Table &current() const { return current_; }
  const Table &defaults() const { return defaults_; }
  void install(const Table &record) {
    current_ = record;
    ORNU_fill_upcall_defaults(current_, defaults_);
  }

 private:
  Table defaults_;
  Table current_;
};
