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

#include <cstddef>
#include <cstring>
#include <type_traits>

// record with each null member replaced by the member of defaults.  A
// record holds routine pointers only.
template <class Record>
Record ORNU_with_defaults(Record record, const Record &defaults) {
  using Slot = void (*)(void);
  static_assert(std::is_trivially_copyable_v<Record>);
  static_assert(sizeof(Record) % sizeof(Slot) == 0, "a record of routines only");
  auto *at = reinterpret_cast<unsigned char *>(&record);
  const auto *fallback = reinterpret_cast<const unsigned char *>(&defaults);
  for (std::size_t off = 0; off < sizeof(Record); off += sizeof(Slot)) {
    Slot s = nullptr;
    std::memcpy(&s, at + off, sizeof s);
    if (s == nullptr) std::memcpy(at + off, fallback + off, sizeof s);
  }
  return record;
}
