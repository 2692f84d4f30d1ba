#pragma once
// A change to a layer's upcall table that lasts for one scope.  Each layer
// that a higher one calls back into keeps one table of named routines
// (<layer>/upcalls.h) with a routine that gives the table in force and one
// that installs a whole table.  A scope remembers the table in force when
// it starts, lets its owner change members, and installs the remembered
// table again when it ends, so that a test or a nested start-up leaves the
// process as it found it.

#include <type_traits>

template <class Table, const Table &(*Current)(void), void (*Install)(const Table &)>
class ORNU_UpcallScope {
 public:
  ORNU_UpcallScope() : saved_(Current()) {}
  ~ORNU_UpcallScope() { Install(saved_); }
  ORNU_UpcallScope(const ORNU_UpcallScope &) = delete;
  ORNU_UpcallScope &operator=(const ORNU_UpcallScope &) = delete;

  // Sets one member of the table in force (null unsets it).
  template <class Member>
  void set(Member Table::*slot, std::type_identity_t<Member> value) {
    Table t = Current();
    t.*slot = value;
    Install(t);
  }

  // Changes the table in force through edit(Table &).
  template <class Edit>
  void edit(Edit &&edit) {
    Table t = Current();
    edit(t);
    Install(t);
  }

  // The table that was in force when the scope began.
  const Table &saved() const { return saved_; }

 private:
  Table saved_;
};
