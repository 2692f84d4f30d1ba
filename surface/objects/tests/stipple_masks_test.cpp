// Stipple masks as data: the dithered patterns of every level, shifts,
// resets, random patterns and bad levels.
#include "surface/objects/stipple_masks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Counts the painted pixels of a whole mask: 32 rows of 4 bytes, so a fully painted one gives 128
// * 8 = 1024.
int bits_set(const unsigned char *m) {
  int n = 0;
  for (int i = 0; i < PLIV_STIPPLE_BYTES; ++i) n += __builtin_popcount(m[i]);
  return n;
}

// Row r is the 4 bytes from 4 * r on. They must all equal v, so this suits patterns that repeat
// every 8 columns.
bool row_is(const unsigned char *m, int r, unsigned char v) {
  for (int k = 0; k < 4; ++k)
    if (m[4 * r + k] != v) return false;
  return true;
}

TEST(StippleMasks, LevelPatternsAreNestedDithers) {
  // Shifts made by lookups stay in the stored masks until a reset, and the row checks below need
  // the unshifted patterns.
  PLIV_StippleMask_reset();
  for (int L = 1; L <= 17; ++L) {
    const unsigned char *m = PLIV_StippleMask_level(L);
    // One level up takes away 64 pixels: level 1 has 1024, level 16 has 64 and level 17 none.
    EXPECT_EQ(bits_set(m), (17 - L) * 64) << "level " << L;
    if (L < 17) {  // every pixel of the more transparent level is painted here too
      const unsigned char *next = PLIV_StippleMask_level(L + 1);
      for (int i = 0; i < PLIV_STIPPLE_BYTES; ++i) EXPECT_EQ(next[i] & ~m[i], 0) << "level " << L;
    }
  }
  for (int r = 0; r < 32; ++r) {
    // 0x88 paints 2 pixels a byte, so 8 a row; on 8 of the 32 rows that makes the 64 pixels of
    // level 16.
    EXPECT_TRUE(row_is(PLIV_StippleMask_level(16), r, r % 4 == 0 ? 0x88 : 0x00)) << r;
    EXPECT_TRUE(row_is(PLIV_StippleMask_level(15), r, r % 4 == 0 ? 0x88 : (r % 4 == 2 ? 0x22 : 0x00))) << r;
    EXPECT_TRUE(row_is(PLIV_StippleMask_level(13), r, r % 2 == 0 ? 0xAA : 0x00)) << r;
    EXPECT_TRUE(row_is(PLIV_StippleMask_level(9), r, r % 2 == 0 ? 0xAA : 0x55)) << r;
    EXPECT_TRUE(row_is(PLIV_StippleMask_level(2), r, r % 4 == 3 ? 0x77 : 0xFF)) << r;
  }
}

TEST(StippleMasks, BadLevelsGiveTheOpaqueMask) {
  for (int L : {0, 18, -3}) {
    testing::internal::CaptureStderr();
    const unsigned char *m = PLIV_StippleMask_level(L);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Error PLIV_StippleMask: Bad transp " + std::to_string(L) + "\n");
    // The pointers are compared: a bad level gives the stored level 1 mask itself, not a copy.
    EXPECT_EQ(m, PLIV_StippleMask_level(1));
    EXPECT_EQ(bits_set(m), 1024);
  }
}

TEST(StippleMasks, ShiftRotatesRowsAsLittleEndianWords) {
  unsigned char m[PLIV_STIPPLE_BYTES] = {0};
  // A row read as a little-endian word moves right by one bit, and bit 0 wraps round to bit 31,
  // the top bit of the row's last byte.
  m[0] = 0x01;            // row 0: 01 00 00 00 -> 00 00 00 80
  m[4] = 0x88;            // row 1: 88 00 00 00 -> 44 00 00 00
  m[8] = 0x00, m[9] = 1;  // row 2: bit 8 -> bit 7
  PLIV_StippleMask_shift(m);
  EXPECT_EQ(std::vector<int>(m, m + 12), (std::vector<int>{0, 0, 0, 0x80, 0x44, 0, 0, 0, 0x80, 0, 0, 0}));
  // Shift a copy, so that the stored mask stays as it is.
  std::vector<unsigned char> pristine(PLIV_StippleMask_level(16), PLIV_StippleMask_level(16) + 128);
  std::vector<unsigned char> copy = pristine;
  PLIV_StippleMask_shift(copy.data());
  EXPECT_TRUE(row_is(copy.data(), 0, 0x44));
  for (int i = 1; i < 4; ++i) PLIV_StippleMask_shift(copy.data());
  EXPECT_EQ(copy, pristine);  // patterns repeat every 4 columns
  std::vector<unsigned char> any(128);
  // Neighbouring bytes differ, so a row comes back only after the full 32 rotations of its 32-bit
  // word.
  for (int i = 0; i < 128; ++i) any[i] = (unsigned char)(i * 37 + 11);
  std::vector<unsigned char> orig = any;
  for (int i = 0; i < 32; ++i) PLIV_StippleMask_shift(any.data());
  EXPECT_EQ(any, orig);
}

TEST(StippleMasks, ShiftingLookupAndReset) {
  PLIV_StippleMask_reset();
  std::vector<unsigned char> level5(PLIV_StippleMask_level(5), PLIV_StippleMask_level(5) + 128);
  // Bias -1 shifts on both calls, 0x88 to 0x44 to 0x22, unlike the repeated bias 1 below.
  PLIV_StippleMask(16, -1);
  const unsigned char *m = PLIV_StippleMask(16, -1);
  EXPECT_TRUE(row_is(m, 0, 0x22));
  EXPECT_EQ(PLIV_StippleMask_shift_count(16), 2);
  EXPECT_EQ(PLIV_StippleMask_shift_mark(16), -1);
  PLIV_StippleMask(12, 1);
  PLIV_StippleMask(12, 1);  // same bias: no second shift
  EXPECT_EQ(PLIV_StippleMask_shift_count(12), 1);
  PLIV_StippleMask_reset();
  EXPECT_TRUE(row_is(PLIV_StippleMask_level(16), 0, 0x88));
  EXPECT_EQ(PLIV_StippleMask_shift_count(16), 0);
  // The mark returns to -2, which is neither bias used here, so the next lookup with bias 1 counts
  // as new.
  EXPECT_EQ(PLIV_StippleMask_shift_mark(16), -2);
  EXPECT_EQ(std::vector<unsigned char>(PLIV_StippleMask_level(5), PLIV_StippleMask_level(5) + 128), level5);
  PLIV_StippleMask(12, 1);  // after a reset the same bias shifts again
  EXPECT_EQ(PLIV_StippleMask_shift_count(12), 1);
  PLIV_StippleMask_reset();
}

TEST(StippleMasks, RandomPatternsHaveTheLevelsDensity) {
  for (int L : {1, 5, 9, 10, 16, 17}) EXPECT_EQ(bits_set(PLIV_StippleMask_rand(L)), (17 - L) * 64) << L;
}

}  // namespace
