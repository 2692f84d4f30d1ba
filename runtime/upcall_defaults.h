#pragma once
// A module's record of routines over its headless defaults.  A module that
// a higher layer calls back into starts with a record of routines of its
// own that do what a run without that layer does; installing a record puts
// each routine it gives in place and the default back for each member it
// leaves null, so that no member of the record in force is ever null.
//
//   g_hooks = ORNU_with_defaults(hooks, kHeadless);

#include <cstddef>
#include <cstring>
#include <type_traits>

// record (null: none) with every null member taken from defaults.  Record
// holds routine pointers only (records of them nested included).
template <class Record>
Record ORNU_with_defaults(const Record *record, const Record &defaults) {
  using Slot = void (*)(void);
  static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) % sizeof(Slot) == 0,
                "a record of routines only");
  if (record == nullptr) return defaults;
  Record out = *record;
  auto *bytes = reinterpret_cast<unsigned char *>(&out);
  const auto *fallback = reinterpret_cast<const unsigned char *>(&defaults);
  for (std::size_t at = 0; at < sizeof(Record); at += sizeof(Slot)) {
    Slot slot = nullptr;
    std::memcpy(&slot, bytes + at, sizeof slot);
    if (slot == nullptr) std::memcpy(bytes + at, fallback + at, sizeof slot);
  }
  return out;
}
