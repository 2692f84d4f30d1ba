#pragma once
// A change to a layer's upcall table that lasts for one scope.  Each layer
// that a higher one calls back into keeps one table of named routines
// (<layer>/upcalls.h), and each module that a higher one completes keeps a
// record of them: each with a default in every member, a routine that
// gives the record in force by const reference and one that installs a
// whole record taken by const reference (a null member: its default).  A
// registry of routines by key (the engine's command codes, the kinds of
// object) is such a record too, with one array member holding a slot per
// key; a module installs its keys by copying the record in force, setting
// their slots and installing the copy.  A
// scope remembers the table in force when it starts, lets its owner change
// members, and installs the remembered table again when it ends, so that a
// test or a nested start-up leaves the process as it found it.

#include <cstddef>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

// Gives each null member of record (a record of routines only) the member
// of defaults, so that a record installed never holds null: installing a
// record with a member unset puts that member's default back.
template <class Table>
void ORNU_fill_upcall_defaults(Table &record, const Table &defaults) {
  using Slot = void (*)(void);
  static_assert(sizeof(Table) % sizeof(Slot) == 0, "a record of routines only");
  static_assert(std::is_trivially_copyable_v<Table>);
  for (std::size_t at = 0; at < sizeof(Table); at += sizeof(Slot)) {
    Slot slot = nullptr;
    std::memcpy(&slot, reinterpret_cast<const char *>(&record) + at, sizeof slot);
    if (slot == nullptr)
      std::memcpy(reinterpret_cast<char *>(&record) + at, reinterpret_cast<const char *>(&defaults) + at, sizeof slot);
  }
}

// A record of routines by key (one array member, slots) whose every slot
// holds routine: the defaults of a registry whose keys share one default.
template <class Table, class Routine, std::size_t N>
constexpr Table ORNU_record_filled_with(Routine (Table::*slots)[N], Routine routine) {
  Table record{};
  for (auto &slot : record.*slots) slot = routine;
  return record;
}

namespace ornu_upcall_detail {

// Installs made by scopes under way: a scope that changes or restores a
// registry's slots is no second owner of them (runtime/slot_owners.h).
inline int scope_installs = 0;

template <class Table, void (*Install)(const Table &)>
void install_from_scope(const Table &t) {
  ++scope_installs;
  Install(t);
  --scope_installs;
}

}  // namespace ornu_upcall_detail

// Current() gives the record in force, Install(record) installs a whole
// record: const Table &Current(void), void Install(const Table &).
template <class Table, const Table &(*Current)(void), void (*Install)(const Table &)>
class ORNU_UpcallScope {
 public:
  using table_type = Table;

  ORNU_UpcallScope() : saved_(Current()) {}
  ~ORNU_UpcallScope() { ornu_upcall_detail::install_from_scope<Table, Install>(saved_); }
  ORNU_UpcallScope(const ORNU_UpcallScope &) = delete;
  ORNU_UpcallScope &operator=(const ORNU_UpcallScope &) = delete;

  // Sets one member of the table in force (null puts its default back).
  template <class Member>
  void set(Member Table::*slot, std::type_identity_t<Member> value) {
    Table t = Current();
    t.*slot = value;
    ornu_upcall_detail::install_from_scope<Table, Install>(t);
  }

  // Sets the slot of key in an array member of the table in force (a
  // record of routines by key: a command code, a kind of object; null puts
  // the slot's default back).  A key outside the array changes nothing.
  template <class Routine, std::size_t N>
  void set(Routine (Table::*slots)[N], int key, std::type_identity_t<Routine> value) {
    if (key < 0 || std::size_t(key) >= N) return;
    Table t = Current();
    (t.*slots)[key] = value;
    ornu_upcall_detail::install_from_scope<Table, Install>(t);
  }

  // Installs a whole record.
  void set(const Table &t) { ornu_upcall_detail::install_from_scope<Table, Install>(t); }

  // Changes the table in force through edit(Table &).
  template <class Edit>
  void edit(Edit &&edit) {
    Table t = Current();
    edit(t);
    ornu_upcall_detail::install_from_scope<Table, Install>(t);
  }

  // The table that was in force when the scope began.
  const Table &saved() const { return saved_; }

 private:
  Table saved_;
};

namespace ornu_upcall_detail {

// The record type that an editing routine takes by reference.
template <class F>
struct edited;
template <class C, class R, class A>
struct edited<R (C::*)(A) const> {
  using type = std::remove_cvref_t<A>;
};
template <class C, class R, class A>
struct edited<R (C::*)(A)> {
  using type = std::remove_cvref_t<A>;
};
template <class F>
using edited_t = typename edited<decltype(&std::remove_cvref_t<F>::operator())>::type;

template <class Table, class First, class... Rest>
constexpr std::size_t index_of() {
  if constexpr (std::is_same_v<Table, typename First::table_type>)
    return 0;
  else
    return 1 + index_of<Table, Rest...>();
}

}  // namespace ornu_upcall_detail

// Scopes over several records of one layer at once: each record is
// remembered when the scope starts and installed again when it ends; set
// and edit go to the record whose member or reference they name.
//
//   ORNU_UpcallScopes<LogScope, ColourScope> s;
//   s.set(&Colour::mix_mode, f);
//   s.edit([](Log &u) { u.engine = g; });
template <class... Scopes>
class ORNU_UpcallScopes {
 public:
  ORNU_UpcallScopes() = default;
  ORNU_UpcallScopes(const ORNU_UpcallScopes &) = delete;
  ORNU_UpcallScopes &operator=(const ORNU_UpcallScopes &) = delete;

  template <class Table, class Member>
  void set(Member Table::*slot, std::type_identity_t<Member> value) {
    scope<Table>().set(slot, value);
  }

  template <class Edit>
  void edit(Edit &&edit) {
    scope<ornu_upcall_detail::edited_t<Edit>>().edit(std::forward<Edit>(edit));
  }

  // The scope of one record.
  template <class Table>
  auto &scope() {
    return std::get<ornu_upcall_detail::index_of<Table, Scopes...>()>(scopes_);
  }

 private:
  std::tuple<Scopes...> scopes_;
};
