#pragma once
// A change to a layer's upcall table that lasts for one scope.  Each layer
// that a higher one calls back into keeps one table of named routines
// (<layer>/upcalls.h) with a routine that gives the table in force and one
// that installs a whole table.  A scope remembers the table in force when
// it starts, lets its owner change members, and installs the remembered
// table again when it ends, so that a test or a nested start-up leaves the
// process as it found it.

#include <cstddef>
#include <cstring>
#include <tuple>
#include <vector>
#include <type_traits>
#include <utility>

namespace ornu_upcall_detail {

// The record in force, whether its accessor gives a reference, a copy or a
// pointer (a null pointer: an empty record).
template <class Table, auto Current>
Table current() {
  if constexpr (std::is_pointer_v<decltype(Current())>) {
    const Table *t = Current();
    return t != nullptr ? *t : Table{};
  } else {
    return Current();
  }
}

// Installs a record through an installer that takes it by reference or by
// pointer.
template <class Table, auto Install>
void install(const Table &t) {
  if constexpr (std::is_invocable_v<decltype(Install), const Table &>)
    Install(t);
  else
    Install(&t);
}

}  // namespace ornu_upcall_detail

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

// Current() gives the record in force (a reference, a copy or a pointer);
// Install installs a whole record (by reference or by pointer).
template <class Table, auto Current, auto Install>
class ORNU_UpcallScope {
 public:
  using table_type = Table;

  ORNU_UpcallScope() : saved_(ornu_upcall_detail::current<Table, Current>()) {}
  ~ORNU_UpcallScope() { ornu_upcall_detail::install<Table, Install>(saved_); }
  ORNU_UpcallScope(const ORNU_UpcallScope &) = delete;
  ORNU_UpcallScope &operator=(const ORNU_UpcallScope &) = delete;

  // Sets one member of the table in force (null unsets it, or puts its
  // default back in a table with defaults).
  template <class Member>
  void set(Member Table::*slot, std::type_identity_t<Member> value) {
    Table t = ornu_upcall_detail::current<Table, Current>();
    t.*slot = value;
    ornu_upcall_detail::install<Table, Install>(t);
  }

  // Installs a whole record.
  void set(const Table &t) { ornu_upcall_detail::install<Table, Install>(t); }

  // Changes the table in force through edit(Table &).
  template <class Edit>
  void edit(Edit &&edit) {
    Table t = ornu_upcall_detail::current<Table, Current>();
    edit(t);
    ornu_upcall_detail::install<Table, Install>(t);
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

// A change to one installable routine (or any value of a module) that lasts
// for one scope: Current() gives the value in force, Install(value)
// installs one.
//
//   PLIV_DrawingPassScope pass;
//   pass.set(count_frames);
template <auto Current, auto Install>
class ORNU_RoutineScope {
 public:
  using value_type = std::remove_cvref_t<decltype(Current())>;

  ORNU_RoutineScope() : saved_(Current()) {}
  explicit ORNU_RoutineScope(value_type value) : ORNU_RoutineScope() { set(value); }
  ~ORNU_RoutineScope() { Install(saved_); }
  ORNU_RoutineScope(const ORNU_RoutineScope &) = delete;
  ORNU_RoutineScope &operator=(const ORNU_RoutineScope &) = delete;

  void set(value_type value) { Install(value); }
  // The value that was in force when the scope began.
  const value_type &saved() const { return saved_; }

 private:
  value_type saved_;
};

// Changes to a registry of routines by key (a command code, a kind of
// object) that last for one scope: Current(key) gives the routine in force,
// Install(key, routine) installs one (an installer with a further argument
// for the previous routine is called with null there).  Each key set is
// remembered the first time and installed again when the scope ends.
//
//   PLIV_EngineHandlerScope handlers;
//   handlers.set(SE_Redisplay, count_redraws);
template <auto Current, auto Install>
class ORNU_KeyedRoutineScope {
 public:
  using value_type = std::remove_cvref_t<decltype(Current(0))>;

  ORNU_KeyedRoutineScope() = default;
  ~ORNU_KeyedRoutineScope() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) install(it->first, it->second);
  }
  ORNU_KeyedRoutineScope(const ORNU_KeyedRoutineScope &) = delete;
  ORNU_KeyedRoutineScope &operator=(const ORNU_KeyedRoutineScope &) = delete;

  void set(int key, value_type value) {
    bool seen = false;
    for (const auto &s : saved_) seen = seen || s.first == key;
    if (!seen) saved_.emplace_back(key, Current(key));
    install(key, value);
  }
  // The routine of key when the scope began (the one in force for a key
  // not set through the scope).
  value_type saved(int key) const {
    for (const auto &s : saved_)
      if (s.first == key) return s.second;
    return Current(key);
  }

 private:
  static void install(int key, value_type value) {
    if constexpr (std::is_invocable_v<decltype(Install), int, value_type>)
      (void)Install(key, value);
    else
      (void)Install(key, value, nullptr);
  }
  std::vector<std::pair<int, value_type>> saved_;
};

namespace ornu_upcall_detail {

template <class F>
struct pair_installer;
template <class R, class A, class B>
struct pair_installer<R (*)(A, B)> {
  using first = A;
  using second = B;
};

}  // namespace ornu_upcall_detail

// A change to a pair of routines installed together (Install(a, b), and
// Current(&a, &b) gives the pair in force) that lasts for one scope.
template <auto Current, auto Install>
class ORNU_RoutinePairScope {
 public:
  using first_type = typename ornu_upcall_detail::pair_installer<decltype(Install)>::first;
  using second_type = typename ornu_upcall_detail::pair_installer<decltype(Install)>::second;

  ORNU_RoutinePairScope() { Current(&first_, &second_); }
  ORNU_RoutinePairScope(first_type a, second_type b) : ORNU_RoutinePairScope() { Install(a, b); }
  ~ORNU_RoutinePairScope() { Install(first_, second_); }
  ORNU_RoutinePairScope(const ORNU_RoutinePairScope &) = delete;
  ORNU_RoutinePairScope &operator=(const ORNU_RoutinePairScope &) = delete;

  void set(first_type a, second_type b) { Install(a, b); }
  first_type saved_first() const { return first_; }
  second_type saved_second() const { return second_; }

 private:
  first_type first_ = nullptr;
  second_type second_ = nullptr;
};
