// A record installed over a module's headless defaults: the routines it
// gives stay, every member it leaves null (nested records' included) takes
// the default, and an empty record is the defaults.
#include "runtime/upcall_defaults.h"

#include <gtest/gtest.h>

namespace {

int one(void) { return 1; }
int two(void) { return 2; }
int three(void) { return 3; }
void nothing(int) {}
void given(int) {}

struct Inner {
  int (*value)(void);
};
struct Record {
  int (*first)(void);
  void (*second)(int);
  Inner inner;
};

constexpr Record kDefaults = {one, nothing, {two}};

TEST(UpcallDefaults, NullMembersTakeTheDefaultAndGivenOnesStay) {
  const Record none = ORNU_with_defaults(Record{}, kDefaults);
  EXPECT_EQ(none.first, one);
  EXPECT_EQ(none.second, nothing);
  EXPECT_EQ(none.inner.value, two);

  const Record part = {three, nullptr, {nullptr}};
  const Record r = ORNU_with_defaults(part, kDefaults);
  EXPECT_EQ(r.first, three);
  EXPECT_EQ(r.second, nothing);
  EXPECT_EQ(r.inner.value, two);

  const Record all = {three, given, {one}};
  const Record s = ORNU_with_defaults(all, kDefaults);
  EXPECT_EQ(s.first, three);
  EXPECT_EQ(s.second, given);
  EXPECT_EQ(s.inner.value, one);
}

}  // namespace
