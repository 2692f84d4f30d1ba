// Drawing lines, rectangles, circles and text into rgb images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "image/mri_drawing.h"
#include "image/tests/oracle.h"

namespace {

struct ImFree {
  void operator()(MRI_IMAGE *im) const { mri_free(im); }
};
using Im = std::unique_ptr<MRI_IMAGE, ImFree>;
using Pixels = std::set<std::pair<int, int>>;

// The (x, y) of every pixel that is not black.
Pixels painted(MRI_IMAGE *im) {
  Pixels s;
  const uint8_t *p = mri_rgb_bytes(im);
  for (int y = 0; y < im->ny; ++y)
    for (int x = 0; x < im->nx; ++x) {
      const uint8_t *q = p + 3 * (x + y * im->nx);
      if (q[0] || q[1] || q[2]) s.insert({x, y});
    }
  return s;
}

Im canvas(int nx, int ny) { return Im(mri_new(nx, ny, MRI_rgb)); }

TEST(ImageDrawing, LineCases) {
  struct {
    int nx, ny, x0, y0, x1, y1;
    Pixels want;
  } cases[] = {
      {5, 10, -10, 5, 10, 5, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}},
      {5, 10, -10, 2, -1, 8, {}},                       // wholly left
      {5, 10, 7, 3, 7, 3, {}},                          // one point, outside
      {5, 10, 2, 3, 2, 3, {{2, 3}}},                    // one point, inside
      {8, 8, 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {8, 8, 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {8, 8, 3, 20, 3, -5, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}}},
      {8, 8, 10, -3, 10, 30, {}},                        // vertical, right of the image
      {8, 8, 5, 10, -20, 10, {}},                        // horizontal, below the image
      {8, 8, -2000000000, -2000000000, 2000000000, 2000000000, {}},  // huge ends (diagonal: checked below)
  };
  for (const auto &c : cases) {
    Im im = canvas(c.nx, c.ny);
    mri_drawline(im.get(), c.x0, c.y0, c.x1, c.y1, 255, 255, 255);
    if (c.x0 == -2000000000) {
      EXPECT_TRUE(painted(im.get()).count({4, 4})) << "huge diagonal";
      continue;
    }
    EXPECT_EQ(painted(im.get()), c.want) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
  // Lines inside the image: one pixel per step along the longer axis, the
  // two ends included, every pixel within one pixel of the ideal segment.
  srand(5);
  for (int t = 0; t < 200; ++t) {
    const int x0 = rand() % 40, y0 = rand() % 30, x1 = rand() % 40, y1 = rand() % 30;
    Im im = canvas(40, 30);
    mri_drawline(im.get(), x0, y0, x1, y1, 1, 2, 3);
    const Pixels s = painted(im.get());
    const int len = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    ASSERT_EQ((int)s.size(), len + 1) << x0 << "," << y0 << " " << x1 << "," << y1;
    ASSERT_TRUE(s.count({x0, y0}) && s.count({x1, y1}));
    const double L = std::hypot(x1 - x0, y1 - y0);
    for (const auto &[x, y] : s) {
      const double d = L == 0 ? 0 : std::fabs((x - x0) * (double)(y1 - y0) - (y - y0) * (double)(x1 - x0)) / L;
      ASSERT_LE(d, 1.0);
    }
  }
  // The bare-array primitive.
  std::vector<uint8_t> raw(3 * 4 * 3, 0);
  rgb_array_drawline(raw.data(), 4, 3, 0, 1, 3, 1, 9, 8, 7);
  EXPECT_EQ(raw[3 * 4 + 0], 9);
  EXPECT_EQ(raw[3 * 7 + 2], 7);
  rgb_array_drawline(nullptr, 4, 3, 0, 0, 3, 3, 1, 1, 1);
}

// Filled rectangles and discs rendered by numpy from the same rules.
TEST(ImageDrawing, FilledShapesMatchNumpy) {
  Im im = canvas(30, 20);
  mri_drawfilledrectangle(im.get(), -2, 3, 5, 4, 200, 10, 20);
  mri_drawfilledrectangle(im.get(), 25, 15, 10, 10, 1, 2, 3);
  mri_drawfilledrectangle(im.get(), 5, 5, 0, 3, 9, 9, 9);  // empty
  mri_drawcircle(im.get(), 10, 10, 1, 50, 60, 70, 1);
  mri_drawcircle(im.get(), 20, 5, 2, 80, 90, 100, 1);
  mri_drawcircle(im.get(), 1, 18, 7, 110, 120, 130, 1);
  mri_drawcircle(im.get(), 15, 15, 0, 140, 150, 160, 1);
  mri_drawcircle(im.get(), 5, 15, -3, 170, 180, 190, 1);
  const std::string script = R"(
img=np.zeros((20,30,3),dtype=np.uint8)
def rect(x,y,w,h,col):
    x0,y0=max(x,0),max(y,0); x1,y1=min(x+w,30),min(y+h,20)
    if x1>x0 and y1>y0: img[y0:y1,x0:x1]=col
def disc(cx,cy,r,col):
    yy,xx=np.mgrid[0:20,0:30]
    if r<=0: m=(xx==cx)&(yy==cy)
    else: m=((xx-cx)**2+(yy-cy)**2<=r*r+0.3)&(abs(xx-cx)<=r)&(abs(yy-cy)<=r)
    img[m]=col
rect(-2,3,5,4,(200,10,20)); rect(25,15,10,10,(1,2,3)); rect(5,5,0,3,(9,9,9))
disc(10,10,1,(50,60,70)); disc(20,5,2,(80,90,100)); disc(1,18,7,(110,120,130))
disc(15,15,0,(140,150,160)); disc(5,15,-3,(170,180,190))
img.tofile(OUT)
)";
  auto want = oracle::as<uint8_t>(oracle::run(script, "", 0));
  ASSERT_EQ(want.size(), 1800u);
  const uint8_t *got = mri_rgb_bytes(im.get());
  for (size_t k = 0; k < want.size(); ++k) ASSERT_EQ(got[k], want[k]) << "pixel " << k / 3;

  // Pixel counts of the small discs.
  for (auto [r, n] : {std::pair{1, 5}, std::pair{2, 13}}) {
    Im d = canvas(9, 9);
    mri_drawcircle(d.get(), 4, 4, r, 1, 1, 1, 1);
    EXPECT_EQ(painted(d.get()).size(), (size_t)n) << r;
  }
}

TEST(ImageDrawing, OutlinesAndOpacity) {
  Im im = canvas(12, 8);
  mri_drawemptyrectangle(im.get(), -2, 1, 5, 3, 255, 0, 0);
  const Pixels s = painted(im.get());
  int xmax = 0;
  for (const auto &p : s) xmax = std::max(xmax, p.first);
  EXPECT_EQ(xmax, 5);  // the outline spans width + 1 columns from column 0
  EXPECT_TRUE(s.count({0, 1}) && s.count({5, 4}) && !s.count({2, 2}));

  Im c1 = canvas(9, 9);
  mri_drawcircle(c1.get(), 4, 4, 1, 1, 1, 1, 0);
  Pixels want1;
  for (auto [dx, dy] : {std::pair{1, 0}, {2, -1}, {0, -2}, {-1, 0}, {-2, 1}, {0, 2}}) want1.insert({4 + dx, 4 + dy});
  EXPECT_EQ(painted(c1.get()), want1);
  Im c2 = canvas(11, 11);
  mri_drawcircle(c2.get(), 5, 5, 2, 1, 1, 1, 0);
  EXPECT_EQ(painted(c2.get()).size(), 11u);
  Im big = canvas(8, 8);
  mri_drawcircle(big.get(), 0, 0, 20000, 1, 1, 1, 0);  // ends; paints nothing inside
  EXPECT_TRUE(painted(big.get()).empty());

  // Half opacity: red over blue.
  Im blend = canvas(2, 1);
  mri_rgb_ptr(blend.get())[0] = rgbyte{0, 0, 255};
  mri_drawing_set_opacity(0.5f);
  mri_drawing_set_opacity(1.5f);  // ignored
  mri_drawing_set_opacity(NAN);   // ignored
  EXPECT_EQ(mri_drawing_opacity(), 0.5f);
  mri_drawline(blend.get(), 0, 0, 0, 0, 255, 0, 0);
  mri_drawing_set_opacity(1.0f);
  const rgbyte v = mri_rgb_ptr(blend.get())[0];
  EXPECT_EQ(v.r, 127);
  EXPECT_EQ(v.g, 0);
  EXPECT_EQ(v.b, 127);

  // Other kinds and null images are left alone.
  for (int kind : {MRI_byte, MRI_rgba}) {
    Im other(mri_new(6, 6, kind));
    mri_drawline(other.get(), 0, 0, 5, 5, 255, 255, 255);
    mri_drawfilledrectangle(other.get(), 0, 0, 6, 6, 255, 255, 255);
    mri_drawemptyrectangle(other.get(), 0, 0, 4, 4, 255, 255, 255);
    mri_drawcircle(other.get(), 3, 3, 2, 255, 255, 255, 1);
    mri_drawtext(other.get(), 0, 5, 5, 0, "A", 255, 255, 255);
    const uint8_t *p = static_cast<uint8_t *>(mri_data_pointer(other.get()));
    for (int k = 0; k < 36 * other->pixel_size; ++k) ASSERT_EQ(p[k], 0);
  }
  mri_drawline(nullptr, 0, 0, 1, 1, 1, 1, 1);
  mri_drawcircle(nullptr, 0, 0, 1, 1, 1, 1, 0);
  mri_drawtext(nullptr, 0, 0, 5, 0, "x", 1, 1, 1);
}

TEST(ImageDrawing, StrokedText) {
  Im a = canvas(40, 80);
  mri_drawtext(a.get(), 10, 30, 21, 0, "A", 255, 255, 255);
  const Pixels s = painted(a.get());
  for (auto p : {std::pair{19, 9}, {11, 30}, {27, 30}, {14, 23}, {24, 23}}) EXPECT_TRUE(s.count(p)) << p.first << "," << p.second;
  int x0 = 99, x1 = -1, y0 = 99, y1 = -1;
  for (const auto &[x, y] : s) {
    x0 = std::min(x0, x); x1 = std::max(x1, x); y0 = std::min(y0, y); y1 = std::max(y1, y);
  }
  EXPECT_EQ(x0, 11);
  EXPECT_EQ(x1, 27);
  EXPECT_EQ(y0, 9);
  EXPECT_EQ(y1, 30);

  // A newline starts the next line 30 units lower at the same x; bytes
  // outside 32..126 leave no trace and do not move the pen.
  Im two = canvas(40, 80);
  mri_drawtext(two.get(), 10, 30, 21, 0, "A\n\x01\x7f" "A", 255, 255, 255);
  Pixels both = s;
  for (const auto &[x, y] : s) both.insert({x, y + 30});
  EXPECT_EQ(painted(two.get()), both);

  // At 90 degrees the writing runs towards row 0: the apex of 'A' is 21
  // columns left of the baseline start and 9 rows above it.
  Im up = canvas(60, 60);
  mri_drawtext(up.get(), 30, 30, 21, 90, "A", 255, 255, 255);
  EXPECT_TRUE(painted(up.get()).count({9, 21}));
  // Text partly outside the image is clipped without harm.
  Im small = canvas(5, 5);
  mri_drawtext(small.get(), -3, 4, 40, 33, "Hello, world! ~{}", 255, 255, 255);
}

}  // namespace
