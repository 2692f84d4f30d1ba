// In-memory zlib streams: round trips, truncation, limits and Base64 text.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "image/zz_compress.h"

namespace {

// Mixes 50 bytes of a repeating letter pattern with 47 random bytes in each block of 97, so the
// data compress but do not vanish. The same seed gives the same bytes.
std::vector<char> patterned(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<char> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<char>((i % 97 < 50) ? 'a' + (i % 7) : (rng() & 0xff));
  return v;
}

// Decompresses with zlib itself (the independent check).
std::vector<char> zlib_inflate(const char *z, int nz, size_t expect) {
  // The spare 16 bytes let a stream that holds slightly more than expected show up as a wrong
  // length. A failed inflation returns an empty vector, which then fails the comparison.
  std::vector<char> out(expect + 16);
  uLongf n = out.size();
  if (uncompress(reinterpret_cast<Bytef *>(out.data()), &n, reinterpret_cast<const Bytef *>(z), nz) != Z_OK)
    return {};
  out.resize(n);
  return out;
}

TEST(ZzCompress, PiecewiseStreamRoundTrips) {
  const char data[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // With keep on, the finishing call hands over the compressed bytes. The first argument steers
  // the stream: 0 starts it, a positive count adds that many bytes and -1 finishes it and returns
  // the total size.
  zz_compress_keep(1);
  ASSERT_EQ(zz_compress_some(0, nullptr), 0);
  EXPECT_GE(zz_compress_some(10, const_cast<char *>(data)), 0);
  char *z = nullptr;
  int nz = zz_compress_some(-1, &z);
  ASSERT_GT(nz, 0);
  auto back = zlib_inflate(z, nz, 10);
  EXPECT_EQ(std::string(back.begin(), back.end()), std::string(data, 10));
  // The stream handed over belongs to the caller and is released with free.
  free(z);

  ASSERT_EQ(zz_compress_some(9, nullptr), 0);  // level 9
  zz_compress_some(10, const_cast<char *>(data));
  // Finishing with a null pointer still returns the size. Ten different digits offer nothing to
  // shorten, so level 9 gives the same length as before.
  int total = zz_compress_some(-1, nullptr);
  EXPECT_EQ(total, nz);

  zz_compress_keep(0);
  zz_compress_some(0, nullptr);
  zz_compress_some(10, const_cast<char *>(data));
  // A marker address that is never read through; it only shows whether the finishing call wrote to
  // the pointer. With keep off it must not, though the size is still returned.
  char *untouched = reinterpret_cast<char *>(0x1);
  EXPECT_EQ(zz_compress_some(-1, &untouched), nz);
  EXPECT_EQ(untouched, reinterpret_cast<char *>(0x1));
  zz_compress_keep(1);
}

TEST(ZzCompress, StateErrors) {
  testing::internal::CaptureStderr();
  char c = 'x';
  // No stream has been started, so adding data, finishing and aborting must each fail with their
  // own message.
  EXPECT_EQ(zz_compress_some(1, &c), -1);
  EXPECT_EQ(zz_compress_some(-1, nullptr), -1);
  char out[8];
  EXPECT_EQ(zz_uncompress_some(-666, nullptr, 8, out), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("zz_compress_some: Continue from non-busy state!"), std::string::npos);
  EXPECT_NE(err.find("zz_compress_some: not busy during Finish!"), std::string::npos);
  EXPECT_NE(err.find("zz_uncompress_some: non-Start call in non-busy state!"), std::string::npos);
  // Levels 0 and 10 fall outside the range and come back as 6, while 3 is accepted; the last call
  // puts 6 back for the tests that follow.
  EXPECT_EQ(zz_compress_level(0), 6);
  EXPECT_EQ(zz_compress_level(10), 6);
  EXPECT_EQ(zz_compress_level(3), 3);
  zz_compress_level(6);
}

TEST(ZzCompress, WholeRoundTripInChunks) {
  auto data = patterned(600000, 1);
  char *z = nullptr;
  int nz = zz_compress_whole(static_cast<int>(data.size()), data.data(), &z);
  ASSERT_GT(nz, 0);
  // Without a place for the result the call just measures, and the size must match the real run.
  EXPECT_EQ(zz_compress_whole(static_cast<int>(data.size()), data.data(), nullptr), nz);
  char *out = nullptr;
  int n = zz_uncompress_whole(nz, z, &out);
  ASSERT_EQ(n, 600000);
  EXPECT_EQ(std::memcmp(out, data.data(), data.size()), 0);
  free(out);

  // Aborting a started stream.
  char buf[16];
  // The small buffer fills while most of the stream is still waiting, which leaves the stream
  // busy. The code -666 then ends it, so that a later test finds no stream in progress.
  EXPECT_EQ(zz_uncompress_some(nz, z, 16, buf), 16);
  EXPECT_EQ(zz_uncompress_some(-666, nullptr, 16, buf), 0);
  free(z);
}

TEST(ZzCompress, TruncatedAndCorruptStreamsAreErrors) {
  auto data = patterned(100000, 2);
  char *z = nullptr;
  int nz = zz_compress_whole(static_cast<int>(data.size()), data.data(), &z);
  ASSERT_GT(nz, 100);
  char *out = reinterpret_cast<char *>(0x1);
  testing::internal::CaptureStderr();
  // On failure the output pointer must stay as it was, which the marker address shows after each
  // group of failures.
  EXPECT_EQ(zz_uncompress_whole(nz / 2, z, &out), -1);
  EXPECT_EQ(out, reinterpret_cast<char *>(0x1));
  EXPECT_EQ(zz_uncompress_whole(nz - 4, z, &out), -1);  // Adler trailer missing
  // Two bytes of 0x55 are no zlib header: the low four bits do not name the deflate method, and
  // 0x5555 is not a multiple of 31. Inflation therefore stops with -3, zlib's data error.
  std::string garbage(200, '\x55');
  EXPECT_EQ(zz_uncompress_whole(200, garbage.data(), &out), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("truncated"), std::string::npos) << err;
  EXPECT_NE(err.find("zz_uncompress_some: inflation fails: -3"), std::string::npos) << err;
  EXPECT_EQ(out, reinterpret_cast<char *>(0x1));
  // A stream whose first step yields nothing (its two header bytes alone) fails without a word.
  testing::internal::CaptureStderr();
  EXPECT_EQ(zz_uncompress_whole(2, z, &out), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(out, reinterpret_cast<char *>(0x1));

  // A declared size limit stops decompression.
  int64_t old = zz_uncompress_limit(50000);
  testing::internal::CaptureStderr();
  EXPECT_EQ(zz_uncompress_whole(nz, z, &out), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exceeds the limit of 50000 bytes"), std::string::npos);
  // The limit is inclusive: 100000 bytes pass under a limit of 100000. The former limit is put
  // back afterwards because the setting outlives the call.
  zz_uncompress_limit(100000);
  EXPECT_EQ(zz_uncompress_whole(nz, z, &out), 100000);
  free(out);
  zz_uncompress_limit(old);
  free(z);
}

TEST(ZzCompress, Base64Text) {
  auto data = patterned(5000, 3);
  char *t = zz_compress_b64(static_cast<int>(data.size()), data.data(), 72);
  ASSERT_NE(t, nullptr);
  std::string text = t;
  ASSERT_EQ(text.back(), '\n');
  size_t pos = 0, nlines = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    ASSERT_NE(nl, std::string::npos);
    size_t len = nl - pos;
    // Only the last line may be shorter than the width asked for; the newline is not counted in
    // it.
    if (nl + 1 < text.size()) EXPECT_EQ(len, 72u);
    else EXPECT_LE(len, 72u);
    pos = nl + 1;
    ++nlines;
  }
  EXPECT_GT(nlines, 1u);
  char *out = nullptr;
  int n = zz_uncompress_b64(t, &out);
  ASSERT_EQ(n, 5000);
  EXPECT_EQ(std::memcmp(out, data.data(), 5000), 0);
  free(out);
  free(t);

  // A width of 0 gives one unbroken line, without even a newline at the end.
  t = zz_compress_b64(static_cast<int>(data.size()), data.data(), 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::string(t).find('\n'), std::string::npos);
  free(t);
  EXPECT_EQ(zz_compress_b64(0, data.data(), 72), nullptr);
  EXPECT_EQ(zz_uncompress_b64(nullptr, &out), 0);
  zz_compress_level(6);
}

}  // namespace
