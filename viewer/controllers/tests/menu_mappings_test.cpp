// Display settings, menu items and their words.
#include "viewer/controllers/menu_mappings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Each row gives a mapper, an input, the menu item expected and the message expected on stderr.
// Rows without a message are accepted values, some of them negative: show mode -2 gives item 4,
// while 0, 7 and -7 all fall back to item 1. Limits differ between mappers, as 19 is refused for
// TransMode but accepted for ATransMode, where 20 is the first refused value tested. The number in
// a message need not be the item: "returning 0" comes with item 2 in one mapper and item 3 in the
// other.
TEST(MenuMappings, CodesAndItemsWithTheirMessages) {
  const struct {
    int (*mapper)(int);
    int value, item;
    const char *message;  // null: none
  } cases[] = {
      {PLIV_RenderMode2RenderModeMenuItem, 0, 2, "Bad mode, returning FILL"},
      {PLIV_RenderMode2RenderModeMenuItem, 6, 2, "Bad mode, returning FILL"},
      {PLIV_RenderMode2RenderModeMenuItem, 5, 5, nullptr},
      {PLIV_TransMode2TransModeMenuItem, 19, 2, "Bad mode, returning 0"},
      {PLIV_ATransMode2ATransModeMenuItem, 19, 19, nullptr},
      {PLIV_ATransMode2ATransModeMenuItem, 20, 3, "Bad mode, returning 0"},
      {PLIV_ShowMode2ShowModeMenuItem, -2, 4, nullptr},
      {PLIV_ShowMode2ShowModeMenuItem, 3, 3, nullptr},
      {PLIV_ShowMode2ShowModeMenuItem, 0, 1, "Bad mode, returning FULL"},
      {PLIV_ShowMode2ShowModeMenuItem, 7, 1, "Bad mode, returning FULL"},
      {PLIV_ShowMode2ShowModeMenuItem, -7, 1, "Bad mode, returning FULL"},
      {PLIV_Through2ThroughMenuItem, -5, 5, nullptr},
      {PLIV_Through2ThroughMenuItem, 6, 1, "Bad mode, returning Edge"},
      {PLIV_Font2FontMenuItem, 9, 2, "Bad mode, returning Font 9"},
      {PLIV_Font2FontMenuItem, -1, 8, nullptr},
      {PLIV_NodeRad2NodeRadMenuItem, -2, 3, nullptr},
      {PLIV_NodeRad2NodeRadMenuItem, 3, 3, nullptr},
      {PLIV_NodeRad2NodeRadMenuItem, 4, 1, "Bad mode, returning Const"},
      {PLIV_NodeCol2NodeColMenuItem, -4, 1, "No hide mode for color, returning Const"},
      {PLIV_NodeCol2NodeColMenuItem, 10, 1, "Bad mode, returning Const"},
      {PLIV_NodeCol2NodeColMenuItem, 9, 9, nullptr},
  };
  for (const auto &c : cases) {
    // Googletest allows one stderr capture at a time, so each pass must end its capture before the
    // next begins.
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.mapper(c.value), c.item) << c.value;
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.message == nullptr) {
      // A row without a message demands complete silence, while a row with one only needs the text
      // to occur somewhere in the output.
      EXPECT_EQ(err, "") << c.value;
    } else {
      EXPECT_NE(err.find(c.message), std::string::npos) << c.value << ": " << err;
    }
  }
}

// Words match whatever their case, as "c&C" and "RADIUS" show. An unknown word falls back to a
// default item with a message that quotes it, and null has a message of its own.
TEST(MenuMappings, WordsInAnyCase) {
  const struct {
    int (*mapper)(const char *);
    const char *word;
    int item;
    const char *message;
  } cases[] = {
      {PLIV_ShowModeStr2ShowModeMenuItem, "XXX", 4, nullptr},
      {PLIV_ShowModeStr2ShowModeMenuItem, "c&C", 3, nullptr},
      {PLIV_ShowModeStr2ShowModeMenuItem, "colour", 1, "'colour' is not a valid show mode, returning view col"},
      {PLIV_ShowModeStr2ShowModeMenuItem, nullptr, 1, "NULL str, returning view color"},
      {PLIV_ThroughStr2ThroughMenuItem, "RADIUS", 3, nullptr},
      {PLIV_ThroughStr2ThroughMenuItem, "c&r", 4, nullptr},
      {PLIV_NodeRadStr2NodeRadMenuItem, "Const", 1, nullptr},
      {PLIV_NodeRadStr2NodeRadMenuItem, "big", 1, "'big' is not a valid show mode, returning Const"},
      {PLIV_NodeColStr2NodeColMenuItem, "gray50", 7, nullptr},
      {PLIV_NodeColStr2NodeColMenuItem, nullptr, 1, "NULL str, returning White"},
      {PLIV_FontStr2FontMenuItem, "he12", 5, nullptr},
      {PLIV_FontStr2FontMenuItem, "F9", 2, nullptr},
      {PLIV_FontStr2FontMenuItem, "tr24", 7, nullptr},
      {PLIV_FontStr2FontMenuItem, nullptr, 2, "NULL str, returning Font 9"},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.mapper(c.word), c.item) << (c.word ? c.word : "null");
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.message == nullptr) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
  }
}

TEST(MenuMappings, NodeColoursAndTheirRing) {
  const struct {
    int code;
    float r, g, b;
  } cases[] = {{7, 0.5f, 0.5f, 0.5f}, {3, 1, 0, 0}, {2, 0, 0, 0}, {8, 1, 1, 1}, {0, 1, 1, 1}, {-3, 1, 1, 1}};
  for (const auto &c : cases) {
    // Starting from -1, which no row expects, exposes any component the call leaves unset. Codes 0
    // and -3 give the same white as 8, without a message.
    float rgba[4] = {-1, -1, -1, -1};
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_NodeCol2Col(c.code, rgba), rgba);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(rgba[0], c.r);
    EXPECT_EQ(rgba[1], c.g);
    EXPECT_EQ(rgba[2], c.b);
    EXPECT_EQ(rgba[3], 1.0f);
  }
  std::set<float *> seen;
  // Without a buffer the function returns storage of its own. This call and the nine in the loop
  // must yield ten different addresses.
  float *first = PLIV_NodeCol2Col(4, nullptr);
  seen.insert(first);
  for (int i = 1; i < 10; ++i) seen.insert(PLIV_NodeCol2Col(4, nullptr));
  EXPECT_EQ(seen.size(), 10u);
  // The eleventh call comes back to the first address, so a pointer kept that long has its colour
  // replaced.
  EXPECT_EQ(PLIV_NodeCol2Col(5, nullptr), first);
  // Read after the reuse, this is the blue component of code 5 and no longer that of code 4.
  EXPECT_EQ(first[2], 1.0f);
}

}  // namespace
