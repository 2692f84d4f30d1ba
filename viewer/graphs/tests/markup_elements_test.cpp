// Elements of markup-described objects: numbers, position keywords,
// alignment, box sizes against their pixels, image loading, label overlap.

#include "viewer/graphs/markup_elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "tests/support/oracle.h"

namespace {

// Exercises the helpers that turn attributes of markup elements into numbers, positions, box
// sizes, pixels and label visibility. Element owns one NI_element for the length of a scope, so a
// failed assertion that leaves a test early still frees it. Most tests walk a table of inputs, set
// an attribute on such an element and compare the return value, the filled array and, where a
// message matters, the captured stderr. Box sizes are read first and compared with the element's
// pixel bytes only if the reading succeeded.
struct Element {
  NI_element *nel;
  explicit Element(const char *name, int rows = 0) : nel(NI_new_data_element(name, rows)) {}
  ~Element() { NI_free_element(nel); }
};

TEST(MarkupElements, NumbersFromAttributesAreCheckedForFiniteness) {
  const struct {
    // The return value is the count of numbers stored, at most the 3 asked for, or -2 when one is
    // not finite. 1e999 is too large even for a double, while -1e40 fits a double and overflows
    // only as a float. After a refusal the first value is 0 even if it was good, as in "2 -1e40".
    const char *value;
    int got;
    float first;
  } cases[] = {{"1 2.5 3", 3, 1}, {" 4", 1, 4}, {"nan 1 2", -2, 0}, {"1 inf", -2, 0}, {"1e999", -2, 0},
               {"2 -1e40", -2, 0}, {"red", 0, 0}, {"1 2 3 4 5", 3, 1}};
  Element e("S");
  for (const auto &c : cases) {
    NI_set_attribute(e.nel, "coord", c.value);
    // Starting from 9 makes a 0 in the results proof that the function cleared the array, as it
    // does for "red".
    float xyz[3] = {9, 9, 9};
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_NIDO_ReadFloats(e.nel, "coord", xyz, 3, "test"), c.got) << c.value;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(xyz[0], c.first) << c.value;
    EXPECT_EQ(err.find("Non-finite value in coord") != std::string::npos, c.got == -2) << c.value;
  }
  float v = 7;
  // An absent attribute gives -1, which keeps it apart from 0, an attribute without a number.
  EXPECT_EQ(PLIV_NIDO_ReadFloats(e.nel, "rad", &v, 1, "test"), -1);
}

TEST(MarkupElements, PositionKeywordsAndAlignment) {
  const struct {
    // The first letter sets the height and the second the side: "tl" is y = 1, x = 0. An optional
    // third letter sets the depth, so the r of "tlr" gives z = 1. A single letter or a leading
    // digit is no keyword and leaves the outputs as they were.
    const char *p;
    bool keyword;
    float x, y, z;
    const char *h, *v;
  } cases[] = {{"tl", true, 0, 1, 0, "left", "top"},       {"br", true, 1, 0, 0, "right", "bot"},
               {"ccm", true, 0.5f, 0.5f, 0.5f, "center", "center"}, {"tlr", true, 0, 1, 1, "left", "top"},
               {"t", false, 0, 0, 0, "", ""},               {"3b", false, 0, 0, 0, "", ""}};
  for (const auto &c : cases) {
    float xyz[3] = {0, 0, 0};
    const char *h = "", *v = "";
    EXPECT_EQ(PLIV_NIDO_PositionKeyword(c.p, xyz, &h, &v), c.keyword) << c.p;
    EXPECT_EQ(xyz[0], c.x) << c.p;
    EXPECT_EQ(xyz[1], c.y) << c.p;
    EXPECT_EQ(xyz[2], c.z) << c.p;
    EXPECT_STREQ(h, c.h) << c.p;
    EXPECT_STREQ(v, c.v) << c.p;
  }
  // text of 2 lines, 30 pixels high: a line is 15 of the viewport's 300
  float xyz[3] = {0.5f, 1, 0};
  // The nonzero 60 replaces the width of 100 for centring: half of it, 30 of 400 pixels, moves x
  // from 0.5 to 0.425.
  PLIV_NIDO_Align(xyz, "c", "t", true, 100, 30, 2, 60, 400, 300);
  EXPECT_FLOAT_EQ(xyz[0], 0.5f - 30.0f / 400);
  EXPECT_FLOAT_EQ(xyz[1], 1 - 15.0f / 300);
  float half[3] = {0, 0.5f, 0};
  // The drop of one line is scaled by the position itself: 0.5 * (1 - 0.05) = 0.475, not 0.5 -
  // 0.05.
  PLIV_NIDO_Align(half, "l", "t", true, 100, 30, 2, 0, 400, 300);
  EXPECT_FLOAT_EQ(half[1], 0.5f * (1 - 15.0f / 300));
  // a text box of no lines (from a file) does not divide by its count
  float none[3] = {0, 0.5f, 0};
  PLIV_NIDO_Align(none, "r", "t", true, 100, 30, 0, 0, 400, 300);
  EXPECT_TRUE(std::isfinite(none[1]));
  // With 0 in place of the 60, the width of 100 counts, and right alignment moves x by all of it:
  // -0.25.
  EXPECT_FLOAT_EQ(none[0], -100.0f / 400);
}

TEST(MarkupElements, BoxSizesAreCheckedAgainstThePixels) {
  Element e("I", 16);  // 2 x 2 RGBA pixels
  NI_add_column(e.nel, NI_BYTE, nullptr);
  const struct {
    // A pixel takes 4 bytes, so 2 x 2 fills the 16 exactly and 4000 x 4000 would need 64,000,000.
    // For -3 x -3 the product is positive, 36 bytes, and is refused. The two largest ints multiply
    // to about 4.6e18, and the factor 4 takes that past a signed 64-bit integer, so the comparison
    // must not wrap. 99999999999 does not fit an int and already fails in the reading.
    const char *box;
    bool ok, fits;
    const char *warning;
  } cases[] = {{" 2 2", true, true, ""},
               {" 2 1", true, true, ""},
               {" 4000 4000", true, false, ""},
               {" 3", true, true, "Fewer values in field"},
               {" 1 1 1", true, true, "More values in field"},
               {" -2 2", true, true, ""},  // taken as read: the drawing refuses a negative size itself
               {" -3 -3", true, false, ""},
               {" 2147483647 2147483647", true, false, ""},
               {" 99999999999 1", false, false, ""}};
  for (const auto &c : cases) {
    NI_set_attribute(e.nel, "box_size", c.box);
    int box[2];
    testing::internal::CaptureStderr();
    const bool ok = PLIV_NIDO_BoxSize(e.nel, box, 2, "test");
    // The short circuit keeps box from being used when the reading has failed.
    const bool fits = ok && PLIV_NIDO_BoxFitsPixels(e.nel, box, "test");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.ok) << c.box;
    EXPECT_EQ(fits, c.fits) << c.box;
    if (*c.warning) {
      EXPECT_NE(err.find(c.warning), std::string::npos) << c.box;
    }
    if (ok && !fits) {
      EXPECT_NE(err.find("is beyond its 16 bytes of pixels"), std::string::npos) << c.box;
    }
  }
  Element w("Tex");
  NI_set_attribute(w.nel, "width", "5");
  NI_set_attribute(w.nel, "height", "3");
  int box[2];
  ASSERT_TRUE(PLIV_NIDO_BoxSize(w.nel, box, 2, "test"));
  EXPECT_EQ(box[0], 5);
  // Without a box_size, the size comes from width and height and is written back as box_size,
  // leading blank included.
  EXPECT_STREQ(NI_get_attribute(w.nel, "box_size"), " 5 3");
  EXPECT_FALSE(PLIV_NIDO_BoxFitsPixels(w.nel, box, "test"));  // no pixels at all
}

TEST(MarkupElements, ImagesLoadWithTheirRowsReversed) {
  ornu_test::TempDir tmp;
  // 2 x 2 RGB: row 0 red, green; row 1 blue, white
  const std::string ppm = std::string("P6\n2 2\n255\n") + std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
  const std::string pgm = std::string("P5\n2 1\n255\n") + std::string("\x10\x80", 2);
  Element rgb("I"), grey("Tex"), missing("I"), wrong("S");
  NI_set_attribute(rgb.nel, "filename", tmp.write("rgb.ppm", ppm).c_str());
  NI_set_attribute(grey.nel, "filename", tmp.write("grey.pgm", pgm).c_str());
  NI_set_attribute(missing.nel, "filename", tmp.file("none.ppm").c_str());
  ASSERT_TRUE(PLIV_LoadImageNIDOnel(rgb.nel));
  EXPECT_STREQ(NI_get_attribute(rgb.nel, "read_status"), "read");
  EXPECT_STREQ(NI_get_attribute(rgb.nel, "width"), "2");
  // 2 x 2 pixels of 4 bytes. The assertion stops the test before the comparison below could read
  // past a shorter column.
  ASSERT_EQ(rgb.nel->vec_len, 16);
  const auto *px = static_cast<const unsigned char *>(rgb.nel->vec[0]);
  // The file's last row, blue and white, comes first. RGB pixels get a fourth byte of 200.
  const unsigned char want[16] = {0, 0, 255, 200, 255, 255, 255, 200, 255, 0, 0, 200, 0, 255, 0, 200};
  EXPECT_EQ(std::memcmp(px, want, 16), 0);
  EXPECT_TRUE(PLIV_LoadImageNIDOnel(rgb.nel));  // already read
  ASSERT_TRUE(PLIV_LoadImageNIDOnel(grey.nel));
  const auto *g = static_cast<const unsigned char *>(grey.nel->vec[0]);
  // A grey value is repeated in all four bytes, the fourth included, so 0x10 becomes 0x10 four
  // times.
  const unsigned char gwant[8] = {0x10, 0x10, 0x10, 0x10, 0x80, 0x80, 0x80, 0x80};
  EXPECT_EQ(std::memcmp(g, gwant, 8), 0);
  EXPECT_FALSE(PLIV_LoadImageNIDOnel(missing.nel));
  EXPECT_STREQ(NI_get_attribute(missing.nel, "read_status"), "fail");
  EXPECT_FALSE(PLIV_LoadImageNIDOnel(wrong.nel));
}

TEST(MarkupElements, LaterLabelsCoverEarlierOnes) {
  // three labels 10 wide, 4 high on a 40 x 20 canvas: the second half
  // covered by the third, the first free
  const int widths[3] = {10, 10, 10};
  const float pos[9] = {0, 0, 0, 20, 10, 0, 25, 10, 0};
  const struct {
    // Labels two and three span x 20 to 30 and 25 to 35, so half of the second is covered and 255
    // * 0.5 is cut to 127. A limit of 0 drops that label to 0, while 0.6 tolerates the covered
    // half; -1 only reports the visible share.
    float keep;
    std::vector<unsigned char> want;
  } cases[] = {{-1, {255, 127, 255}}, {0, {255, 0, 255}}, {0.6f, {255, 127, 255}}};
  for (int round = 0; round < 2; ++round)  // the kept canvas starts clean every time
    for (const auto &c : cases) EXPECT_EQ(PLIV_BoxOverlapMask(40, 20, 3, widths, 4, pos, c.keep, nullptr), c.want);
  const unsigned char flags[3] = {1, 1, 0};
  // A label whose flag is 0 gets 0 and covers nothing, so the second label is fully visible again.
  EXPECT_EQ(PLIV_BoxOverlapMask(40, 20, 3, widths, 4, pos, -1, flags), (std::vector<unsigned char>{255, 255, 0}));
  const int empty[3] = {0, 10, 10};
  // A label without area yields 0 rather than a share of zero pixels.
  EXPECT_EQ(PLIV_BoxOverlapMask(40, 20, 3, empty, 4, pos, -1, nullptr)[0], 0);
  EXPECT_EQ(PLIV_BoxOverlapMask(40, 20, 3, widths, 0, pos, -1, nullptr), (std::vector<unsigned char>{0, 0, 0}));
  // a label past the canvas edge is cut, off the canvas it shows nothing
  const float off[3] = {35, 18, 0};
  // 10 of 40 pixels remain, and 255 * 0.25 = 63.75 is cut to 63.
  EXPECT_EQ(PLIV_BoxOverlapMask(40, 20, 1, widths, 4, off, -1, nullptr)[0], 63);  // 5 x 2 of 10 x 4
}

}  // namespace
