#pragma once
// Changes that last for one scope to a single installable routine, a pair
// of them, or a registry of routines by key (a command code, a kind of
// object): the value in force is remembered when the scope starts and
// installed again when it ends.  Records of routines have ORNU_UpcallScope
// (runtime/upcall_scope.h).

#include <type_traits>
#include <utility>
#include <vector>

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
