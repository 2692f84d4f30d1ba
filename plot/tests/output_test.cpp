/*
 * Checks the plot outputs from drawing calls to finished bytes: PostScript text and its print
 * pipe, PNG and PPM files, image halving and the pixel renderer. Most tests draw a small active
 * plot, write it into a temporary directory and read the result back. Python, and in one test
 * Ghostscript, supply results computed independently of the code under test. Environment settings
 * govern overwriting, the print command and the image size, so the tests that change them hold an
 * EnvGuard.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "image/mri_image.h"
#include "plot/memplot_rgb.h"
#include "plot/png_file.h"
#include "plot/postscript.h"
#include "plot/tests/plot_fixture.h"
#include "tests/support/env_guard.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/oracle.h"

namespace {

using OutputTest = PlotTest;

// The one-line plot: black, thickness 0.002, from (0, 0) to (1, 1).
const memplot_record *one_line_plot() {
  memplot_create("p", 1.0f);
  memplot_set_color(0, 0, 0);
  memplot_set_thick(0.002f);
  memplot_line(0, 0, 1, 1);
  return memplot_get_active();
}

// Everything after the date line, the one part that differs between runs. The numbers follow from
// the plot: 468 / 4096 = 0.114258 for the scale, 0.002 * 4096 = 8.192 for the width, and the
// quarter turn that sends (0, 0) to (4096, 0) and (1, 1) to (0, 4096).
const char *const kExpectedAfterDate =
    "%%BoundingBox: 36 36 540 690\n"
    "%%Title: vandrix output\n"
    "%%Creator: vandrix 1.0\n"
    "%%Pages: (atend)\n"
    "%%DocumentFonts: Times-Roman\n"
    "%%EndComments\n"
    "/S{stroke}bind def\n/F{fill}bind def\n/NP{newpath}bind def\n/M{moveto}bind def\n"
    "/N{lineto}bind def\n/A{NP arc S}bind def\n/C{0 360 A}bind def\n/P{1 0 360 A}bind def\n"
    "/T{show}bind def\n/CL{showpage}bind def\n"
    "/SF{/Times-Roman findfont exch scalefont setfont}bind def\n"
    "%%EndProlog\n"
    "initgraphics\n1 setlinewidth\n66 72 translate\n0.114258 0.114258 scale\n[] 0 setdash\n"
    "0.000000 0.000000 0.000000 setrgbcolor\n"
    "8.192000 setlinewidth\n"
    "NP 4096 0 M\n0 4096 N\n"
    "S\nCL\n%%Trailer\n%%Pages: 1\n";

TEST_F(OutputTest, PostScriptOfOneLineMatchesTheTextAndRasterisesWhereThePlotPutIt) {
  ornu_test::TempDir dir;
  const std::string ps = dir.file("one.ps");
  ASSERT_EQ(memplot_to_postscript(ps.c_str(), one_line_plot()), 1);
  const std::string text = ornu_test::read_file(ps);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  ASSERT_EQ(text.rfind("%!PS-Adobe-2.0 EPSF-2.0\n%%CreationDate: ", 0), 0u);
  const size_t after = text.find('\n', text.find("%%CreationDate")) + 1;
  EXPECT_EQ(text.substr(after), kExpectedAfterDate);

  // Ghostscript draws it at 72 dpi on a letter page; the line runs from page
  // point (534, 72) to (66, 540), i.e. raster (column, row) (534, 720) to
  // (66, 252).
  const std::string ppm = dir.file("one.ppm");
  // The 4096 units cover 468 points, so columns run from 66 to 66 + 468 = 534. Raster rows count
  // down from the top of a 792-point page: 792 - 72 = 720 and 792 - 540 = 252.
  const ornu_test::RunResult gs = ornu_test::run_program(
      "/usr/bin/gs", {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=ppmraw", "-r72",
                      "-sPAPERSIZE=letter", "-sOutputFile=" + ppm, ps});
  ASSERT_TRUE(gs.ok()) << "ghostscript (scripts/install-deps.sh installs it) failed: " << gs.status;
  // The script skips the PPM header and prints six numbers: the count of dark pixels, their
  // greatest distance from the line, then the column and row extents. The offset 186 is 720 - 534.
  const ornu_test::RunResult r = ornu_test::run_python(R"(
import sys, numpy as np
d = open(sys.argv[1], 'rb').read()
fields, pos = [], 0
while len(fields) < 4:
    while d[pos:pos+1].isspace(): pos += 1
    if d[pos:pos+1] == b'#':
        pos = d.index(b'\n', pos) + 1
        continue
    end = pos
    while not d[end:end+1].isspace(): end += 1
    fields.append(d[pos:end]); pos = end
w, h = int(fields[1]), int(fields[2])
a = np.frombuffer(d[pos+1:pos+1+w*h*3], np.uint8).reshape(h, w, 3)
rows, cols = np.nonzero(a.max(axis=2) < 128)
# distance of each dark pixel from the line col - row = -186
dist = np.abs(cols - rows + 186) / np.sqrt(2)
print(len(rows), dist.max(), cols.min(), cols.max(), rows.min(), rows.max())
)", {ppm}, ornu_test::error_to(ornu_test::ErrorStream::merge));
  ASSERT_TRUE(r.ok()) << r.out;
  const std::vector<double> v = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(v.size(), 6u) << r.out;
  EXPECT_GT(v[0], 400);          // a drawn line, not a few specks
  EXPECT_LT(v[1], 3.0);          // every dark pixel lies on it
  // The line is about 0.94 pixels wide (8.192 * 0.114258), so 3 pixels leave room for rasterising
  // at the ends.
  EXPECT_NEAR(v[2], 66, 3);
  EXPECT_NEAR(v[3], 534, 3);
  EXPECT_NEAR(v[4], 252, 3);
  EXPECT_NEAR(v[5], 720, 3);
}

TEST_F(OutputTest, PostScriptPathsAreStrokedEvery101LinesAndTwoFilesCountTheirOwnPages) {
  ornu_test::TempDir dir;
  memplot_create("p", 1.0f);
  // Each segment starts where the last one ended, so only the count of segments can break the
  // path: 101 are stroked together and the other 49 go into a second path.
  for (int i = 0; i < 150; ++i) memplot_line(i / 150.0f, 0.5f, (i + 1) / 150.0f, 0.5f);
  const memplot_record *mp = memplot_get_active();
  ASSERT_EQ(memplot_to_postscript(dir.file("a.ps").c_str(), mp), 1);
  // The second output must again say one page, although the writer's state is shared by the whole
  // process.
  ASSERT_EQ(memplot_to_postscript(dir.file("b.ps").c_str(), mp), 1);
  for (const char *name : {"a.ps", "b.ps"}) {
    const std::string t = dir.read(name);
    EXPECT_NE(t.find("%%Pages: 1\n"), std::string::npos);
    // Searching from the first path skips the header, where the procedure definitions also contain
    // these letters.
    const size_t first_stroke = t.find("S\n", t.find("NP "));
    ASSERT_NE(first_stroke, std::string::npos);
    // After the forced stroke the path starts again with a move.
    EXPECT_EQ(t.compare(first_stroke, 5, "S\nNP "), 0);
    EXPECT_NE(t.find(" M\n", first_stroke), std::string::npos);
  }
  ps_openpl(dir.file("t.ps").c_str());
  ps_space(0, 0, 4096, 4096);
  // The argument is a(b)c followed by one backslash; all three special characters must come out
  // escaped.
  ps_text("a(b)c\\");
  ASSERT_EQ(ps_closepl(), 1);
  EXPECT_NE(dir.read("t.ps").find("(a\\(b\\)c\\\\) T\n"), std::string::npos);
}

TEST_F(OutputTest, PostScriptEntriesNothingElseCalls) {
  ornu_test::TempDir dir;
  const std::string name = dir.file("e.ps");
  const std::string text = name + " trailing words";
  ASSERT_EQ(ps_openpl_counted(text.c_str(), static_cast<int>(text.size())), 1);  // the name ends at the blank
  int x1 = 10, y1 = 20, x2 = 30, y2 = 40;
  float r = 1.0f, g = 0.0f, b = 0.0f;
  ps_setrgb_byref(&r, &g, &b);
  ps_line_byref(&x1, &y1, &x2, &y2);
  ps_stroke_if_long();  // one line pending: nothing stroked yet
  // The dot flushes the line still pending from ps_line_byref before it draws.
  ps_dot(100, 200);
  // The points lie 100 right of the centre and 100 above it, which gives radius 100 and angles 0
  // to 90.
  ps_arc_points(500, 500, 600, 500, 500, 600);
  EXPECT_EQ(ps_text_font(), 1);
  // Closing finds nothing painted after this page end, so the trailer still counts one page.
  ps_end_page2();
  ASSERT_EQ(ps_closepl_entry(), 1);
  const std::string t = dir.read("e.ps");
  EXPECT_NE(t.find("%%Pages: 1\n"), std::string::npos) << t;
  EXPECT_NE(t.find("100 200 P\n"), std::string::npos) << t;
  EXPECT_NE(t.find("500 500 100.000000 0.000000 90.000000 A\n"), std::string::npos) << t;
  EXPECT_NE(t.find(" SF\n"), std::string::npos) << t;
  EXPECT_NE(t.find("CL\n"), std::string::npos) << t;
}

TEST_F(OutputTest, PostScriptOutputsThatCannotBeWrittenAreReported) {
  ornu_test::TempDir dir;
  const memplot_record *mp = one_line_plot();
  EnvGuard env;
  // Both settings are cleared first, so values from the surrounding shell cannot change which
  // error appears.
  env.set("ORNU_PSPRINT", nullptr);
  env.set("ORNU_DECONFLICT", nullptr);
  // Each case fails at a different stage: creating the temporary in a missing directory, refusing
  // a command that is not the user's setting, and writing to a device that is always full. The
  // last needs overwriting allowed, as the device's name already exists.
  struct Case {
    std::string name;
    const char *message;
    const char *deconflict;
  } cases[] = {
      {dir.file("no/such/dir/x.ps"), "Can't open PostScript output", nullptr},
      {"|touch " + dir.file("ran"), "only the ORNU_PSPRINT setting", nullptr},
      {"/dev/full", "writing PostScript output /dev/full failed", "OVERWRITE"},  // a device is written as it is
  };
  for (const Case &c : cases) {
    env.set("ORNU_DECONFLICT", c.deconflict);
    testing::internal::CaptureStderr();
    EXPECT_EQ(memplot_to_postscript(c.name.c_str(), mp), 0) << c.name;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.name;
  }
  env.set("ORNU_DECONFLICT", nullptr);
  struct stat st;
  // The refused command would have created this file.
  EXPECT_NE(stat(dir.file("ran").c_str(), &st), 0);  // no command was started
  // An existing file is not replaced.
  dir.write("old.ps", "keep");
  testing::internal::CaptureStderr();
  EXPECT_EQ(memplot_to_postscript(dir.file("old.ps").c_str(), mp), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(dir.read("old.ps"), "keep");
  // A failed write leaves neither the file nor its temporary.
  {
    testing::internal::CaptureStderr();
    // 64 bytes are less than the header alone, so the output opens normally and fails when its
    // buffered text is written.
    const int written =
        ornu_test::under_file_size_limit(64, [&] { return memplot_to_postscript(dir.file("big.ps").c_str(), mp); });
    EXPECT_NE(testing::internal::GetCapturedStderr().find("writing PostScript output"), std::string::npos);
    EXPECT_EQ(written, 0);
    EXPECT_NE(stat(dir.file("big.ps").c_str(), &st), 0);
  }
  // With overwriting allowed, a link at the name is replaced, its target untouched.
  dir.write("target", "keep");
  ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("link.ps").c_str()), 0);
  // Without this setting the existing link would be refused like old.ps above.
  env.set("ORNU_DECONFLICT", "OVERWRITE");
  EXPECT_EQ(memplot_to_postscript(dir.file("link.ps").c_str(), mp), 1);
  env.set("ORNU_DECONFLICT", nullptr);
  EXPECT_EQ(dir.read("target"), "keep");
  // lstat looks at the name itself, so a surviving link would be seen as a link and not as its
  // target.
  ASSERT_EQ(lstat(dir.file("link.ps").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(dir.read("link.ps").compare(0, 4, "%!PS"), 0);
  size_t names = 0;
  if (DIR *d = opendir(dir.path().c_str())) {
    while (dirent *e = readdir(d)) names += e->d_name[0] != '.';
    closedir(d);
  }
  // big.ps and the refused outputs must have left nothing behind, neither under their names nor as
  // visible temporaries.
  EXPECT_EQ(names, 3u) << "old.ps, target and link.ps, no temporaries";
  // Empty plots and names write nothing.
  EXPECT_EQ(memplot_to_postscript("", mp), 0);
  EXPECT_EQ(memplot_to_postscript(dir.file("n.ps").c_str(), nullptr), 0);
}

TEST_F(OutputTest, ThePrintCommandIsTheUsersSettingRunWithoutAShell) {
  ornu_test::TempDir dir;
  const memplot_record *mp = one_line_plot();
  EnvGuard env;
  const std::string sink = dir.file("printed; echo no");
  // Splits into three words, the program, -a and the path. The name passed below has to repeat the
  // setting exactly after the bar.
  const std::string cmd = "/usr/bin/tee -a " + dir.file("printed");
  env.set("ORNU_PSPRINT", cmd.c_str());
  // tee also copies its input to standard output; capturing keeps the PostScript out of the test
  // log.
  testing::internal::CaptureStdout();
  EXPECT_EQ(memplot_to_postscript(("|" + cmd).c_str(), mp), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_NE(dir.read("printed").find("%%Pages: 1"), std::string::npos);
  // A failing print command is reported.
  env.set("ORNU_PSPRINT", "/bin/false");
  testing::internal::CaptureStderr();
  // This command exits with 1 without reading its input. Writing to the closed pipe must not kill
  // the test process, and the exit status must turn the result into 0.
  EXPECT_EQ(memplot_to_postscript("|/bin/false", mp), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("print command"), std::string::npos);
}

// The longer side gets the configured size and the other follows from the aspect, truncated: 1024
// / 1.3 = 787.7 gives 787. A setting of 100000 is held to 8192, whose height is 6301, and 50 falls
// back to 1024. With aspect 0.5 the height is the longer side.
TEST_F(OutputTest, WholePlotImageSizes) {
  EnvGuard env;
  struct Case {
    const char *imsize;
    float aspect;
    int nx, ny;
  } cases[] = {{nullptr, 1.3f, 1024, 787}, {"4000", 1.3f, 4000, 3076}, {"100000", 1.3f, 8192, 6301},
               {nullptr, 0.5f, 512, 1024}, {"50", 1.0f, 1024, 1024}};
  for (const Case &c : cases) {
    env.set("ORNU_SKERROW_IMSIZE", c.imsize);
    // The name p is reused, and creating a plot under a taken name is refused.
    memplot_delete_all();
    memplot_create("p", c.aspect);
    memplot_line(0, 0, 1, 1);
    MRI_IMAGE *im = memplot_to_RGB_image(memplot_get_active());
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->nx, c.nx) << (c.imsize ? c.imsize : "unset") << " " << c.aspect;
    EXPECT_EQ(im->ny, c.ny);
    mri_free(im);
  }
  // Impossible sizes and empty plots give no image, never a crash.
  env.set("ORNU_SKERROW_IMSIZE", nullptr);
  memplot_delete_all();
  // 1024 / 1e6 is less than one row, so the image would have no height.
  memplot_create("wide", 1e6f);
  memplot_line(0, 0, 1, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(memplot_to_RGB_image(memplot_get_active()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no pixels"), std::string::npos);
  EXPECT_EQ(memplot_to_RGB_image(nullptr), nullptr);
}

TEST_F(OutputTest, WholePlotAsAPortablePixmap) {
  EnvGuard env;
  env.set("ORNU_SKERROW_IMSIZE", nullptr);
  ornu_test::TempDir dir;
  memplot_create("p", 1.3f);
  memplot_set_color(1.0f, 0.0f, 0.0f);
  // Covers the whole plot, 1.3 wide and 1 high, so any pixel away from the border must be red.
  memplot_fill_box(0.0f, 0.0f, 1.3f, 1.0f);
  ASSERT_EQ(memplot_write_pnm(dir.file("p.ppm").c_str(), memplot_get_active()), 1);
  const std::string t = dir.read("p.ppm");
  const std::string head = "P6\n1024 787\n255\n";
  ASSERT_EQ(t.compare(0, head.size(), head), 0);
  ASSERT_EQ(t.size(), head.size() + 3u * 1024 * 787);
  // Three bytes per pixel, rows from the top: this is column 512 of row 400. The explicit length
  // keeps the two zero bytes in the expected string.
  EXPECT_EQ(t.substr(head.size() + 3 * (512 + 1024 * 400), 3), std::string("\xff\0\0", 3));  // red inside
  EXPECT_EQ(memplot_write_pnm(dir.file("q.ppm").c_str(), nullptr), 0);
}

// A PNG file is written beside its name and moved into place when whole: a
// failed write keeps the old file and leaves no temporary, and a link at
// the name is replaced (under the overwrite switch), its target untouched.
TEST_F(OutputTest, PngFilesReplaceTheNameOnlyWhenWhole) {
  ornu_test::TempDir dir;
  EnvGuard env;
  // With overwriting allowed, the failure below can come only from the size limit, not from the
  // refusal to replace old.png.
  env.set("ORNU_DECONFLICT", "OVERWRITE");
  MRI_IMAGE *im = mri_new(64, 64, MRI_rgb);
  auto *pix = static_cast<unsigned char *>(mri_data_pointer(im));
  for (int i = 0; i < 64 * 64 * 3; ++i) pix[i] = static_cast<unsigned char>(i * 37);
  dir.write("old.png", "keep");
  testing::internal::CaptureStderr();
  // The PNG framing alone takes 57 bytes: 8 of signature, 25 for IHDR, 12 around the IDAT data and
  // 12 for IEND. With the compressed pixels added it must exceed 64.
  EXPECT_EQ(ornu_test::under_file_size_limit(64, [&] { return plot_write_png_file(dir.file("old.png").c_str(), im); }),
            0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("failed"), std::string::npos);
  EXPECT_EQ(dir.read("old.png"), "keep");
  dir.write("target", "keep");
  ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("link.png").c_str()), 0);
  // The same image now fits, which shows that the earlier failure left nothing that blocks a later
  // write.
  EXPECT_EQ(plot_write_png_file(dir.file("link.png").c_str(), im), 1);
  EXPECT_EQ(dir.read("target"), "keep");
  struct stat st;
  ASSERT_EQ(lstat(dir.file("link.png").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(dir.read("link.png").compare(0, 4, "\x89PNG"), 0);
  size_t names = 0;
  if (DIR *d = opendir(dir.path().c_str())) {
    while (dirent *e = readdir(d)) names += e->d_name[0] != '.';
    closedir(d);
  }
  EXPECT_EQ(names, 3u) << "old.png, target and link.png, no temporaries";
  mri_free(im);
}

TEST_F(OutputTest, HalvingEqualsTheRoundedMeanOfEachBlock) {
  // Both sides are odd: halving drops the last column and row, so 7 by 5 becomes 3 by 2.
  MRI_IMAGE *im = mri_new(7, 5, MRI_rgb);
  uint8_t *p = static_cast<uint8_t *>(mri_data_pointer(im));
  for (int i = 0; i < 7 * 5 * 3; ++i) p[i] = (uint8_t)((i * 37 + 11) % 256);
  MRI_IMAGE *h = mri_rgb_halve(im);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->nx, 3);
  ASSERT_EQ(h->ny, 2);
  // The reference adds 1 to the sum of four pixels before dividing by 4, so an exact half goes
  // down: a sum of 6 gives 1, a sum of 7 gives 2.
  const ornu_test::RunResult r = ornu_test::run_python(R"(
import numpy as np
a = ((np.arange(7*5*3) * 37 + 11) % 256).astype(np.int64).reshape(5, 7, 3)[:4, :6]
b = (a[0::2, 0::2] + a[1::2, 0::2] + a[0::2, 1::2] + a[1::2, 1::2] + 1) >> 2
print(' '.join(str(v) for v in b.ravel()))
)");
  ASSERT_TRUE(r.ok());
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  const uint8_t *q = static_cast<const uint8_t *>(mri_data_pointer(h));
  // 3 columns by 2 rows by 3 channels.
  ASSERT_EQ(want.size(), 18u);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(q[i], want[i]) << i;
  mri_free(h);
  mri_free(im);
  EXPECT_EQ(mri_rgb_halve(nullptr), nullptr);
}

TEST_F(OutputTest, RendererPaintsShapesAndBoundingBox) {
  memplot_create("p", 1.3f);
  memplot_set_color(1, 0, 0);
  memplot_box(0.1f, 0.1f, 0.2f, 0.2f);  // outlined, painted filled here
  memplot_circle(0.5f, 0.5f, 0.1f);
  // An aspect of 1.3 on 1300 by 1000 pixels gives 1000 pixels per plot unit on both axes, so plot
  // positions convert directly.
  MRI_IMAGE *im = mri_new(1300, 1000, MRI_rgb);
  memplot_to_RGB_sef(im, memplot_get_active(), 0, 0, 0);
  const uint8_t *p = static_cast<const uint8_t *>(mri_data_pointer(im));
  // Rows hold 1300 pixels of three bytes and count from the top, while plot y points up: y = 0.15
  // is row 850.
  auto red = [&](int x, int y) { return p[3 * (x + 1300 * y)] == 255 && p[3 * (x + 1300 * y) + 1] == 0; };
  EXPECT_TRUE(red(150, 850));   // inside the rectangle: (0.15, 0.15) flipped
  EXPECT_FALSE(red(500, 500));  // inside the circle outline
  EXPECT_TRUE(red(600, 500));   // on it: radius 100 pixels
  mri_free(im);
  float b[4];
  memplot_delete_all();
  memplot_create("c", 1.0f);
  memplot_circle(0.5f, 0.5f, 0.1f);
  // The bounds come as low and high of one axis, then of the other: centre 0.5 minus and plus the
  // radius 0.1.
  memplot_bbox(memplot_get_active(), &b[0], &b[1], &b[2], &b[3]);
  EXPECT_FLOAT_EQ(b[0], 0.4f);
  EXPECT_FLOAT_EQ(b[1], 0.6f);
  EXPECT_FLOAT_EQ(b[2], 0.4f);
  EXPECT_FLOAT_EQ(b[3], 0.6f);
  mri_drawing_opacity_lock(1);
  mri_drawing_opacity_set(0.3f);
  mri_drawing_opacity_lock(0);
  // A null plot gives zero instead of leaving the 0.4 from the call above.
  memplot_bbox(nullptr, &b[0], &b[1], &b[2], &b[3]);
  EXPECT_EQ(b[0], 0.0f);
}

}  // namespace
