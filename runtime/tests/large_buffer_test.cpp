// Large buffers: usable over their whole length, aligned as promised, and
// null (never a crash) for sizes that cannot be given.
#include "runtime/large_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(LargeBuffer, BlocksAreAlignedAndUsableOverTheirWholeLength) {
  const size_t page = ORNU_LARGE_BUFFER_PAGE;
  for (size_t bytes : {size_t(1), size_t(100), page - 1, page, page + 1, 3 * page + 12345}) {
    auto *p = static_cast<unsigned char *>(ORNU_large_buffer_alloc(bytes));
    ASSERT_NE(p, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (bytes >= page ? page : 64), 0u) << bytes;
    std::memset(p, 0xa5, bytes);
    EXPECT_EQ(p[0], 0xa5);
    EXPECT_EQ(p[bytes - 1], 0xa5);
    ORNU_large_buffer_free(p);
  }
}

TEST(LargeBuffer, ImpossibleSizesGiveNull) {
  EXPECT_EQ(ORNU_large_buffer_alloc(0), nullptr);
  EXPECT_EQ(ORNU_large_buffer_alloc(SIZE_MAX), nullptr);
  EXPECT_EQ(ORNU_large_buffer_alloc(SIZE_MAX - ORNU_LARGE_BUFFER_PAGE + 2), nullptr);
  ORNU_large_buffer_free(nullptr);
}
