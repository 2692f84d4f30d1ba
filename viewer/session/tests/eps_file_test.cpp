// EPS text of pixel pictures: the header and image lines, 32 bytes of
// hexadecimal text to a line, and a picture that ghostscript renders
// upright with its colours.
#include "viewer/session/eps_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "runtime/prefilter.h"
#include "tests/support/oracle.h"
#include "viewer/session/output_names.h"

namespace {

// getline drops the newline and adds no empty entry for a final one, so the last element is the
// last line of text.
std::vector<std::string> lines_of(const std::string &t) {
  std::vector<std::string> v;
  std::istringstream in(t);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// The lines after "colorimage" up to "grestore".
std::vector<std::string> hex_lines(const std::string &t) {
  // The flag is raised after the push, which keeps the "colorimage" line itself out of the result.
  auto v = lines_of(t);
  std::vector<std::string> h;
  bool in = false;
  for (const auto &l : v) {
    if (l == "grestore") break;
    if (in) h.push_back(l);
    if (l == "colorimage") in = true;
  }
  return h;
}

// A 3 x 2 picture, bottom row first: red green blue / white black grey.
const unsigned char k3x2[18] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};

// The arguments after the pixels are channels, width and height: 3 bytes a pixel, 3 wide, 2 high.
TEST(EpsFile, HeaderAndImageLinesOfAThreeByTwoPicture) {
  const std::string t = PLIV_eps_text(k3x2, 3, 3, 2);
  const auto v = lines_of(t);
  ASSERT_GE(v.size(), 6u);
  EXPECT_EQ(v[0], "%!PS-Adobe-2.0 EPSF-1.2");
  EXPECT_EQ(v[1], "%%Creator: OpenGL pixmap render output");
  EXPECT_EQ(v[2], "%%BoundingBox: 0 0 3 2");
  EXPECT_EQ(v[3], "%%EndComments");
  EXPECT_EQ(v[4], "gsave");
  // The string length 9 is one row, 3 pixels of 3 bytes. The matrix has a positive height, so the
  // first row of the data is drawn at the bottom.
  const std::string image_lines =
      "/picstr 9 string def\n3 2 scale\n3 2 8\n[3 0 0 2 0 0]\n"
      "{currentfile picstr readhexstring pop}\nfalse 3\ncolorimage\n";
  EXPECT_NE(t.find(image_lines), std::string::npos);
  // All 18 bytes fit in one line of 36 digits; rows do not start a new line.
  EXPECT_EQ(hex_lines(t), (std::vector<std::string>{"ff000000ff000000ffffffff000000808080"}));
  EXPECT_EQ(v.back(), "grestore");
}

// A byte takes two digits: 40 bytes split into 32 and 8, giving widths 64 and 16. The cases of 32
// and 64 check that an exact multiple leaves no empty line behind.
TEST(EpsFile, HexadecimalLinesHoldThirtyTwoBytes) {
  struct Case {
    int bytes;
    std::vector<size_t> widths;
  } cases[] = {{40, {64, 16}}, {32, {64}}, {1, {2}}, {64, {64, 64}}};
  for (const Case &c : cases) {
    std::vector<unsigned char> pix(c.bytes, 0xab);
    const auto h = hex_lines(PLIV_eps_text(pix.data(), 1, c.bytes, 1));
    std::vector<size_t> w;
    for (const auto &l : h) w.push_back(l.size());
    EXPECT_EQ(w, c.widths) << c.bytes;
  }
}

// Reads a binary PPM (P6, maxval 255; comment lines in the header).
bool read_ppm(const std::string &path, int *w, int *h, std::vector<unsigned char> *rgb) {
  const std::string s = ornu_test::read_file(path);
  std::istringstream in(s);
  std::string magic;
  int maxval = 0;
  auto skip_comments = [&] {
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
  };
  in >> magic;
  // Comments may stand between any two header fields, so they are skipped before each number.
  skip_comments();
  in >> *w;
  skip_comments();
  in >> *h;
  skip_comments();
  in >> maxval;
  if (magic != "P6" || maxval != 255) return false;
  // Exactly one whitespace byte ends the header. Skipping more could eat pixel bytes that happen
  // to have a whitespace value.
  in.get();
  const size_t n = static_cast<size_t>(*w) * *h * 3;
  rgb->resize(n);
  in.read(reinterpret_cast<char *>(rgb->data()), static_cast<std::streamsize>(n));
  // A file with fewer pixel bytes than its header promises is refused.
  return static_cast<size_t>(in.gcount()) == n;
}

TEST(EpsFile, GhostscriptRendersThePictureUpright) {
  if (access("/usr/bin/gs", X_OK) != 0) GTEST_SKIP() << "ghostscript is not installed";
  ornu_test::TempDir dir("eps");
  const std::string eps = dir.file("scene.eps"), ppm = dir.file("scene.ppm");
  ASSERT_EQ(PLIV_write_eps_file(eps.c_str(), k3x2, 3, 3, 2), 0);
  // An existing file is not replaced.
  testing::internal::CaptureStderr();
  // A result of 2 means the name was taken and not replaced, where 0 means written.
  EXPECT_EQ(PLIV_write_eps_file(eps.c_str(), k3x2, 1, 3, 2), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists; not replaced"), std::string::npos);
  // At 72 dots an inch a point is one pixel, and the crop option takes the page size from the
  // bounding box, so the output should be 3 by 2 again.
  const auto r = ornu_test::run_program(
      "/usr/bin/gs",
      {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-r72", "-sDEVICE=ppmraw", "-sOutputFile=" + ppm, eps},
      ornu_test::error_to(ornu_test::ErrorStream::capture));
  ASSERT_TRUE(r.ok()) << r.err;
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  ASSERT_TRUE(read_ppm(ppm, &w, &h, &rgb));
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 2);
  // The rendered image's top row is the picture's second (top) row.
  const std::vector<unsigned char> top(k3x2 + 9, k3x2 + 18), bottom(k3x2, k3x2 + 9);
  EXPECT_EQ(std::vector<unsigned char>(rgb.begin(), rgb.begin() + 9), top);
  EXPECT_EQ(std::vector<unsigned char>(rgb.begin() + 9, rgb.end()), bottom);
}

// Under the overwrite switch a link at the name is replaced by the
// picture, never written through; a dangling one is a taken name.
TEST(EpsFile, ALinkAtTheNameIsReplacedNotWrittenThrough) {
  ornu_test::TempDir dir("eps");
  const std::string target = dir.file("target.eps"), link = dir.file("link.eps");
  // The target does not exist yet, so the link dangles.
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_write_eps_file(link.c_str(), k3x2, 3, 3, 2), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists; not replaced"), std::string::npos);
  // The refused write must not have created the target through the link.
  EXPECT_NE(access(target.c_str(), F_OK), 0);
  ornu_test::write_file(target, "precious");
  // The switch holds for the whole process, so it is turned off again right after the write.
  THD_set_overwrite(1);
  EXPECT_EQ(PLIV_write_eps_file(link.c_str(), k3x2, 3, 3, 2), 0);
  THD_set_overwrite(0);
  EXPECT_EQ(ornu_test::read_file(target), "precious");
  // The name now yields the picture while the target keeps its old text, so the link itself was
  // replaced.
  EXPECT_EQ(ornu_test::read_file(link), PLIV_eps_text(k3x2, 3, 3, 2));
}

// In the path case the slashes become '_' first, giving ".._.._etc_passwd", and then the leading
// dot is replaced too.
TEST(OutputNames, SafeComponentsAndNextFreeNames) {
  struct Case {
    const char *in, *out;
  } cases[] = {{"lh.white", "lh.white"}, {"../../etc/passwd", "_._.._etc_passwd"},
               {"a b;c", "a_b_c"},       {"", "unnamed"},
               {nullptr, "unnamed"},     {".hidden", "_hidden"}};
  for (const Case &c : cases) EXPECT_EQ(PLIV_safe_name_component(c.in), c.out) << (c.in ? c.in : "(null)");
  ornu_test::TempDir dir("names");
  const std::string p = dir.file("snap.");
  EXPECT_EQ(PLIV_next_free_name(p, ".ppm"), p + "00000.ppm");
  // With 00000 and 00001 taken, the search goes on to 00002.
  dir.write("snap.00000.ppm", "x");
  dir.write("snap.00001.ppm", "x");
  EXPECT_EQ(PLIV_next_free_name(p, ".ppm"), p + "00002.ppm");
}

}  // namespace
