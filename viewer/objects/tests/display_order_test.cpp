// The object display order read from its short text, and the lock names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/common_fields.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/objects/object_display_order.h"

namespace {

// Each row is run three ways: into an array, with a null array, and through the _cb form. With an
// array the result counts the kinds written before the first word that cannot be taken; without
// one, the same text gives -1. For "SVS", S writes 1, V writes 15 and the second S is a repeat, so
// the results are 2 and -1.
TEST(DisplayOrder, ParsesWordsLettersAndReportsRepeats) {
  struct Case {
    const char *text;
    int with_array;           // result with an output array
    std::vector<int> kinds;   // what it writes
    int validation;           // result without one
    const char *message;      // expected on stderr with the array, or null
  } cases[] = {
      {"vol,surf,graph", 3, {15, 1, 24}, 3, nullptr},
      {"graph; surfaces", 2, {24, 1}, 2, nullptr},
      {"VSG", 3, {15, 1, 24}, 3, nullptr},
      {"GV", 2, {24, 15}, 2, nullptr},
      {"  S , V ", 2, {1, 15}, 2, nullptr},
      {"DEFAULT", 3, {15, 1, 24}, 3, nullptr},
      {"vsg", 0, {}, -1, "Object type vsg in env PLIV_ObjectDisplayOrder 'vsg'\nwas not recognized."},
      {"surf,surf", 1, {1}, -1, "Duplicate reference to surfaces in surf"},
      {"surf,xyz", 1, {1}, -1, "Object type xyz in env"},
      {"SVS", 2, {1, 15}, -1, "Duplicate reference to surfaces in SVS"},
      {"", 0, {}, -1, nullptr},
      {"   ", 0, {}, -1, nullptr},
      {"DEFAULT ", 0, {}, -1, "Object type DEFAULT in env PLIV_ObjectDisplayOrder 'DEFAULT'\n"},  // quoted trimmed
      {"vol,Volume", 1, {15}, -1, "Duplicate reference to volumes in Volume"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    int out[3] = {-7, -7, -7};
    testing::internal::CaptureStderr();
    const int n = PLIV_SetObjectDisplayOrder(c.text, out);
    const std::string err = testing::internal::GetCapturedStderr();
    // Must be an ASSERT: n bounds the loop below, and a count larger than the row's list would
    // index c.kinds past its end.
    ASSERT_EQ(n, c.with_array);
    for (int i = 0; i < n; ++i) EXPECT_EQ(out[i], c.kinds[i]);
    if (c.message)
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    else
      EXPECT_EQ(err, "");
    // The second run is captured only to keep its messages out of the test output. The text is
    // dropped, since the wording was checked above.
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_SetObjectDisplayOrder(c.text, nullptr), c.validation);
    testing::internal::GetCapturedStderr();
    // The _cb form folds the result to 1 or 0: "GV" gives 2 and so 1, "vsg" gives -1 and so 0.
    EXPECT_EQ(PLIV_SetObjectDisplayOrder_cb(c.text), c.validation >= 0 ? 1 : 0);
  }
  int out[3];
  EXPECT_EQ(PLIV_SetObjectDisplayOrder(nullptr, out), 3);
  EXPECT_EQ(out[2], 24);
  EXPECT_EQ(PLIV_SetObjectDisplayOrder_cb(nullptr), 1);  // no text is the default order
}

// The repeat and the unknown word are printed under their heads, never
// entered in the message log.
TEST(DisplayOrder, ReportsArePrintedNotLogged) {
  // The global is swapped for a fresh structure so that this test has a message list of its own.
  // It has to be put back at the end, because later tests in the same process use the same
  // pointer.
  PLIV_CommonFields *saved = PLIVg_CF;
  PLIVg_CF = PLIV_Create_CommonFields();
  ASSERT_NE(PLIVg_CF, nullptr);
  // The size is taken before the calls and compared afterwards, so the test does not depend on a
  // new list being empty.
  const int before = PLIVg_CF->MessageList->size;
  int out[3];
  testing::internal::CaptureStderr();
  PLIV_SetObjectDisplayOrder("surf,surf", out);
  PLIV_SetObjectDisplayOrder("vsg", out);
  const std::string err = testing::internal::GetCapturedStderr();
  // Both calls print into one capture: the repeated word under an Error head, the unknown word
  // under a Warning head.
  EXPECT_NE(err.find("--     Error PLIV_SetObjectDisplayOrder ("), std::string::npos) << err;
  EXPECT_NE(err.find("oo     Warning PLIV_SetObjectDisplayOrder ("), std::string::npos) << err;
  EXPECT_EQ(PLIVg_CF->MessageList->size, before);
  PLIV_Free_CommonFields(PLIVg_CF);
  PLIVg_CF = saved;
}

TEST(DisplayOrder, LockNames) {
  // Eleven bytes fit the longest name checked here, "Index Lock", with ten characters and the
  // terminator.
  char name[11];
  EXPECT_TRUE(PLIV_LockEnum_LockType(0, name));
  EXPECT_STREQ(name, "No Lock");
  EXPECT_TRUE(PLIV_LockEnum_LockType(1, name));
  EXPECT_STREQ(name, "Index Lock");
  EXPECT_TRUE(PLIV_LockEnum_LockType(2, name));
  EXPECT_STREQ(name, "XYZ Lock");
  // An unknown lock number returns false but still writes "?", so the caller's buffer holds a
  // valid string after the failure.
  EXPECT_FALSE(PLIV_LockEnum_LockType(3, name));
  EXPECT_STREQ(name, "?");
  EXPECT_FALSE(PLIV_LockEnum_LockType(-1, name));
}

}  // namespace
