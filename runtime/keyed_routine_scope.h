#pragma once
// Changes to a registry of routines by key that last for one scope.  A
// registry holds one routine for each key it knows (a command code of the
// engine, a kind of object, a menu's setter), each installed by the module
// that answers for that key; records of routines have ORNU_UpcallScope
// (runtime/upcall_scope.h).

#include <type_traits>
#include <utility>
#include <vector>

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
