// A registry of routines by key whose installer checks its slots: a second,
// different routine for a slot that holds one of its own is reported and
// counted; the same routine again, a slot's default on either side, and a
// scope that changes or restores slots are not.
#include "runtime/slot_owners.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/upcall_defaults.h"

namespace {

int refuse(void) { return 0; }
int mine(void) { return 1; }
int theirs(void) { return 2; }

struct Registry {
  int (*by_key[4])(void);
};

constexpr Registry kDefaults = ORNU_record_filled_with(&Registry::by_key, &refuse);
Registry g_registry = kDefaults;

const Registry &registry(void) { return g_registry; }
void install(const Registry &r) {
  const Registry next = ORNU_with_defaults(r, kDefaults);
  ORNU_check_slot_owners("install", "key", &Registry::by_key, g_registry, next, kDefaults);
  g_registry = next;
}
using RegistryScope = ORNU_UpcallScope<Registry, registry, install>;

// Installs routine for key over the record in force; the errors printed.
std::string put(int key, int (*routine)(void)) {
  Registry r = registry();
  r.by_key[key] = routine;
  testing::internal::CaptureStderr();
  install(r);
  return testing::internal::GetCapturedStderr();
}

TEST(SlotOwners, ASecondDifferentRoutineForASlotIsReported) {
  g_registry = kDefaults;
  const int before = ORNU_second_owner_count();
  const struct {
    const char *what;
    int key;
    int (*routine)(void);
    bool reported;
  } steps[] = {
      {"first owner", 1, mine, false},
      {"the same routine again", 1, mine, false},
      {"the default back", 1, nullptr, false},
      {"an owner after the default", 1, theirs, false},
      {"a second owner", 1, mine, true},
      {"another slot", 2, theirs, false},
  };
  int reported = 0;
  for (const auto &s : steps) {
    SCOPED_TRACE(s.what);
    const std::string err = put(s.key, s.routine);
    if (s.reported) {
      ++reported;
      EXPECT_EQ(err, "Error install: a second, different routine for key 1, which already holds one.\n");
    } else {
      EXPECT_EQ(err, "");
    }
    EXPECT_EQ(ORNU_second_owner_count(), before + reported);
  }
  EXPECT_EQ(registry().by_key[1], mine);  // the record installed takes the slot
}

TEST(SlotOwners, AScopeChangesAndRestoresSlotsWithoutAReport) {
  g_registry = kDefaults;
  (void)put(3, mine);
  const int before = ORNU_second_owner_count();
  testing::internal::CaptureStderr();
  {
    RegistryScope scope;
    scope.set(&Registry::by_key, 3, theirs);
    EXPECT_EQ(registry().by_key[3], theirs);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(registry().by_key[3], mine);
  EXPECT_EQ(ORNU_second_owner_count(), before);
}

}  // namespace
