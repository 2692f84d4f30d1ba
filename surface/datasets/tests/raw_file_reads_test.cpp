// Raw reads: binary stretches in both byte orders against numpy, the
// refused offsets and types, whole files as text, and byte swaps.
#include "surface/datasets/raw_file_reads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace {

// numpy writes 1000 little-endian floats; prints the first three values as
// stored from byte 1000 on, read little-endian and big-endian.
const char *kWrite = R"(
import sys, numpy as np
v = (np.arange(1000, dtype=np.float32) * 0.75 - 3).astype('<f4')
v.tofile(sys.argv[1])
b = open(sys.argv[1], 'rb').read()[1000:]
le = np.frombuffer(b, dtype='<f4'); be = np.frombuffer(b, dtype='>f4')
print(len(le), ' '.join('%.9g' % x for x in le[:3]), ' '.join('%.9g' % x for x in be[:3]))
)";

}  // namespace

TEST(RawFileReads, BinaryStretchesAndByteOrders) {
  ornu_test::TempDir dir;
  const std::string f = dir.file("vals.bin");
  auto r = ornu_test::run_python(kWrite, {f});
  ASSERT_TRUE(r.ok()) << r.err;
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 7u);
  for (int order : {0, 1, 2}) {
    int n = -5;
    auto *v = static_cast<float *>(PLIV_BinarySuck(f.c_str(), 3, order, 1000, -1, &n));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(n, static_cast<int>(want[0]));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(v[k], static_cast<float>(want[(order == 2 ? 4 : 1) + k])) << order;
    std::free(v);
  }
  // A 10-byte file as ints gives 2 values; bytes are never swapped.
  const std::string t = dir.file("ten.bin");
  ASSERT_TRUE(ornu_test::write_file(t, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10)));
  int n = 0;
  auto *iv = static_cast<int32_t *>(PLIV_BinarySuck(t.c_str(), 2, 0, 0, 0, &n));
  ASSERT_NE(iv, nullptr);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(iv[0], 0x04030201);
  std::free(iv);
  auto *bv = static_cast<unsigned char *>(PLIV_BinarySuck(t.c_str(), 0, 2, 2, 5, &n));
  ASSERT_NE(bv, nullptr);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(bv[0], 3);
  EXPECT_EQ(bv[2], 5);
  std::free(bv);
  // An end one byte below the start is no whole value back: zero values.
  n = 7;
  void *none = PLIV_BinarySuck(t.c_str(), 2, 0, 8, 7, &n);
  EXPECT_NE(none, nullptr);
  EXPECT_EQ(n, 0);
  std::free(none);
}

TEST(RawFileReads, RefusedStretchesLeaveNothing) {
  ornu_test::TempDir dir;
  const std::string t = dir.file("ten.bin");
  ASSERT_TRUE(ornu_test::write_file(t, std::string(10, 'x')));
  struct Case {
    const char *file;
    int type;
    int64_t start, end;
  } cases[] = {
      {"ten.bin", 2, 8, 4},      // end before start
      {"ten.bin", 2, -1, 0},     // negative start
      {"ten.bin", 2, 20, 0},     // start past the end
      {"ten.bin", 2, 0, 40},     // end past the end: short read
      {"ten.bin", 4, 0, 0},      // double
      {"ten.bin", 5, 0, 0},      // complex
      {"ten.bin", 9, 0, 0},      // no such type
      {"missing.bin", 2, 0, 0},  // no file
  };
  for (const Case &c : cases) {
    int n = 7;
    testing::internal::CaptureStderr();
    void *v = PLIV_BinarySuck(dir.file(c.file).c_str(), c.type, 0, c.start, c.end, &n);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(v, nullptr) << c.type << " " << c.start << " " << c.end;
    EXPECT_EQ(n, 0);
    EXPECT_NE(err.find("Error PLIV_BinarySuck (raw_file_reads.cpp:"), std::string::npos) << err;
    std::free(v);
  }
}

TEST(RawFileReads, WholeFilesAndSwaps) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(ornu_test::write_file(dir.file("empty.txt"), ""));
  ASSERT_TRUE(ornu_test::write_file(dir.file("hello.txt"), "hello"));
  int64_t n = -1;
  char *s = PLIV_file_suck(dir.file("hello.txt").c_str(), &n);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(std::memcmp(s, "hello", 6), 0);  // terminated
  std::free(s);
  for (const std::string &bad : {dir.file("empty.txt"), dir.file("nope.txt"), std::string()}) {
    n = 3;
    EXPECT_EQ(PLIV_file_suck(bad.c_str(), &n), nullptr);
    EXPECT_EQ(n, 0);
  }
  unsigned char b4[] = {1, 2, 3, 4}, b2[] = {1, 2}, b8[] = {1, 2, 3, 4, 5, 6, 7, 8};
  PLIV_swap_4bytes(b4);
  EXPECT_EQ(std::vector<int>(b4, b4 + 4), (std::vector<int>{4, 3, 2, 1}));
  PLIV_swap_4bytes(b4);
  EXPECT_EQ(b4[0], 1);
  PLIV_swap_2bytes(b2);
  EXPECT_EQ(b2[0], 2);
  PLIV_swap_8bytes(b8);
  EXPECT_EQ(b8[0], 8);
  EXPECT_EQ(b8[7], 1);
}
