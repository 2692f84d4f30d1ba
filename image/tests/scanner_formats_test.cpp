// Scanner image files (Siemens mosaics, GE 4.x slices, GE Signa 5.x images
// and containers), the DICOM mark test and the kept Siemens slice times.
// The byte layouts are written by Python's struct/numpy.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "image/image.h"
#include "tests/support/oracle.h"

// GCC 12 at -O2 reports a possible overlap in the memcpy that std::string's
// insert inlines (GCC bugs 105329 and 105651); the copies are between
// distinct buffers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

using ornu_test::parse_numbers;
using ornu_test::run_python;
using ornu_test::TempDir;

// Writes a Siemens file: N x N tiles in a k x k mosaic, tiles >= ntiles
// zero, values i*7+1 over the whole mosaic, in byte order bo ('<' or '>').
const char *kSiemensWriter = R"PY(
import sys, struct, numpy as np
path, N, k, ntiles, bo, extra = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], int(sys.argv[6])
h = bytearray(6144)
struct.pack_into(bo+'i', h, 4, 10)
struct.pack_into(bo+'d', h, 1544, 3.5)
struct.pack_into(bo+'i', h, 2864, N)
struct.pack_into(bo+'d', h, 3744, 240.0)
struct.pack_into(bo+'d', h, 3752, 200.0)
for off, ch in zip([3880,3884,3888,3892,3896,3900], "ALFPRH"):
    h[off] = ord(ch)
h[5806:5811] = b"-23.5"
m = (np.arange((k*N)**2, dtype=np.int64) * 7 + 1).reshape(k*N, k*N) % 30000
for t in range(ntiles, k*k):
    j, v = divmod(t, k)
    m[j*N:(j+1)*N, v*N:(v+1)*N] = 0
open(path, 'wb').write(bytes(h) + m.astype(bo+'i2').tobytes() + b'\0'*extra)
for t in range(ntiles):
    j, v = divmod(t, k)
    print(' '.join(str(x) for x in m[j*N:(j+1)*N, v*N:(v+1)*N].ravel()))
)PY";

// Runs the writer script and returns the pixel values it prints, one line per used tile, in mosaic
// order from left to right and then down. These serve as the expected values, independent of the
// reader under test. The argument extra appends that many zero bytes after the pixels, which makes
// the file size wrong on purpose.
std::vector<std::vector<double>> write_siemens(const std::string &path, int N, int k, int ntiles, const char *bo,
                                               int extra = 0) {
  auto r = run_python(kSiemensWriter, {path, std::to_string(N), std::to_string(k), std::to_string(ntiles), bo,
                                       std::to_string(extra)});
  // A fatal assertion cannot be used here, because those return without a value and this function
  // has a result.
  EXPECT_TRUE(r.ok());
  std::vector<std::vector<double>> tiles;
  size_t p = 0;
  while (p < r.out.size()) {
    size_t e = r.out.find('\n', p);
    // A last line without a newline ends at the end of the output.
    if (e == std::string::npos) e = r.out.size();
    tiles.push_back(parse_numbers(r.out.substr(p, e - p)));
    p = e + 1;
  }
  return tiles;
}

TEST(SiemensMosaic, BothByteOrdersGiveTilesGeometryAndOrientation) {
  TempDir dir;
  for (const char *bo : {"<", ">"}) {
    const std::string path = dir.file(std::string("m") + (bo[0] == '<' ? "le" : "be") + ".ima");
    // Tiles of 4 x 4 in a 2 x 2 mosaic with three used: the fourth is all zero, and the reader
    // must leave it out, hence three images.
    auto tiles = write_siemens(path, 4, 2, 3, bo);
    MRI_IMARR *arr = mri_read_siemens(path.c_str());
    ASSERT_NE(arr, nullptr) << bo;
    ASSERT_EQ(arr->num, 3);
    // The suffix gives the tile's column and then its row in the mosaic, so the third tile, first
    // in the second row, is "#0:1".
    const char *suffix[3] = {"#0:0", "#1:0", "#0:1"};
    for (int t = 0; t < 3; ++t) {
      MRI_IMAGE *im = arr->imarr[t];
      EXPECT_EQ(im->nx, 4);
      EXPECT_EQ(im->kind, MRI_short);
      EXPECT_EQ(std::string(im->name), path + suffix[t]);
      // The header holds 240 and 200 for the whole tile, and each is divided by the 4 pixels: 60
      // and 50. The 3.5 is taken as it stands.
      EXPECT_FLOAT_EQ(im->dx, 60.0f);
      EXPECT_FLOAT_EQ(im->dy, 50.0f);
      EXPECT_FLOAT_EQ(im->dz, 3.5f);
      // The flag is 1 for the '>' file, which presumes that the test runs on a little-endian host.
      EXPECT_EQ(im->was_swapped, bo[0] == '>' ? 1 : 0);
      const int16_t *pix = mri_short_ptr(im);
      // The size is checked before the loop indexes the expected values up to 15.
      ASSERT_EQ(tiles[t].size(), 16u);
      for (int i = 0; i < 16; ++i) ASSERT_EQ(pix[i], tiles[t][i]) << "tile " << t << " pixel " << i;
    }
    EXPECT_STREQ(MRILIB_orients, "LRAPIS");
    // The header holds the text "-23.5"; the stored offset has the opposite sign. These results
    // are globals, so they describe the file read last.
    EXPECT_FLOAT_EQ(MRILIB_zoff, 23.5f);
    EXPECT_EQ(use_MRILIB_zoff, 1);
    mri_imarr_destroy(arr);
  }
}

TEST(SiemensMosaic, RefusesBadSizesEmptyMosaicsAndMissingFiles) {
  TempDir dir;
  const std::string odd = dir.file("odd.ima"), zero = dir.file("zero.ima"), tiny = dir.file("tiny.ima");
  // One byte too many is enough for a refusal: the file size has to agree with the mosaic.
  write_siemens(odd, 4, 2, 3, "<", 1);
  // With no tile used the whole mosaic is zero, so there is no image to return.
  write_siemens(zero, 4, 2, 0, "<");
  // At 100 bytes the file ends long before the 6144 bytes that the writer puts ahead of the
  // pixels.
  ornu_test::write_file(tiny, std::string(100, 'x'));
  EXPECT_EQ(mri_read_siemens(odd.c_str()), nullptr);
  EXPECT_EQ(mri_read_siemens(zero.c_str()), nullptr);
  EXPECT_EQ(mri_read_siemens(tiny.c_str()), nullptr);
  EXPECT_EQ(mri_read_siemens(dir.file("absent.ima").c_str()), nullptr);
  EXPECT_EQ(mri_read_siemens(nullptr), nullptr);
}

TEST(SiemensMosaic, InterleavedOrderBecomesSpatial) {
  TempDir dir;
  // The setting lasts for the whole process, so it is removed at the end; otherwise later mosaic
  // reads would be reordered too.
  setenv("ORNU_SIEMENS_INTERLEAVE", "YES", 1);
  struct Case {
    int ntiles;
    // Entry i is the file position of the tile that belongs in slot i. With five tiles the file
    // holds slices 0, 2, 4, 1, 3, so slot 1 takes tile 3 and slot 3 takes tile 4. Two tiles are
    // already in order.
    std::vector<int> order;
  } cases[] = {{5, {0, 3, 1, 4, 2}}, {4, {0, 2, 1, 3}}, {2, {0, 1}}};
  for (const Case &c : cases) {
    const std::string path = dir.file("i" + std::to_string(c.ntiles) + ".ima");
    // The tiles are 2 x 2 in a 3 x 3 mosaic, so the unused places after the last tile are zero.
    auto tiles = write_siemens(path, 2, 3, c.ntiles, "<");
    MRI_IMARR *arr = mri_read_siemens(path.c_str());
    ASSERT_NE(arr, nullptr);
    ASSERT_EQ(arr->num, c.ntiles);
    // One pixel identifies a tile here: the first pixels of the five tiles are 1, 15, 29, 85 and
    // 99.
    for (int i = 0; i < c.ntiles; ++i)
      EXPECT_EQ(mri_short_ptr(arr->imarr[i])[0], tiles[c.order[i]][0]) << c.ntiles << " images, slot " << i;
    mri_imarr_destroy(arr);
  }
  unsetenv("ORNU_SIEMENS_INTERLEAVE");
}

// A GE 4.x file written most significant byte first.
const char *kGe4Writer = R"PY(
import sys, struct, numpy as np
path, fov, pulse, size = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
b = bytearray(145408)
b[3072:3088] = b"STUDY HEADER  04"
b[4096:4112] = b"SERIES HEADER 04"
b[5120:5136] = b"IMAGE HEADER  04"
b[3180:3185] = b"Smith"
struct.pack_into('>h', b, 4372, 2)
struct.pack_into('>h', b, 4390, 1)
struct.pack_into('>h', b, 4394, pulse)
struct.pack_into('>f', b, 4398, fov)
struct.pack_into('>hh', b, 4494, 256, 256)
struct.pack_into('>f', b, 5266, -12.5)
struct.pack_into('>f', b, 5284, 2000.0)
pix = (np.arange(65536) % 4000 - 1000).astype('>i2')
b[14336:] = pix.tobytes()
open(path, 'wb').write(bytes(b[:size]) if size <= len(b) else bytes(b) + b'\0' * (size - len(b)))
)PY";

TEST(Ge4Files, BigEndianHeaderIsSwappedAndSpacingsFollowTheFieldOfView) {
  TempDir dir;
  const std::string path = dir.file("slice.ge4");
  // The size 145408 is the whole file: 14336 bytes ahead of the pixels plus 256 * 256 pixels of
  // two bytes, 131072.
  ASSERT_TRUE(run_python(kGe4Writer, {path, "240", "5", "145408"}).ok());
  ge4_info_t info;
  // With 0 as the last argument only the header is read, so the image pointer stays null and the
  // byte count 0.
  ASSERT_EQ(ge4_read_header(&info, path.c_str(), 0), 0);
  EXPECT_EQ(info.image, nullptr);
  EXPECT_EQ(info.im_bytes, 0);
  EXPECT_EQ(info.swap, 1);  // written big-endian, read on a little-endian host
  EXPECT_STREQ(info.std_h.pat_name, "Smith");
  EXPECT_EQ(info.ser_h.pulse_seq, 5);

  MRI_IMAGE *im = mri_read_ge4(path.c_str());
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->nx, 256);
  EXPECT_EQ(im->ny, 256);
  EXPECT_FLOAT_EQ(im->dx, 1.875f);
  EXPECT_FLOAT_EQ(im->dz, 1.875f);
  EXPECT_FLOAT_EQ(im->zo, -12.5f);
  // The time is passed on as the file holds it, unlike in the GE 5.x reader, where 2000000 becomes
  // 2.
  EXPECT_FLOAT_EQ(im->dt, 2000.0f);
  EXPECT_EQ(im->was_swapped, 1);
  const int16_t *p = mri_short_ptr(im);
  // The picks sit at the ends and around the wrap of the ramp: pixel 3999 is 2999 and pixel 4000
  // is -1000 again. Negative values show that the swapped bytes are read as signed numbers.
  for (int i : {0, 1, 3999, 4000, 65535}) EXPECT_EQ(p[i], i % 4000 - 1000);
  mri_free(im);
}

TEST(Ge4Files, RejectsWrongSizesMissingTagsAndInvalidHeaders) {
  TempDir dir;
  struct Case {
    const char *fov, *pulse, *size;
    // The first two cases are one byte short and one byte long. The third has the right size, so
    // only its pulse sequence number 26 can cause the refusal.
    int expect;
  } cases[] = {{"240", "5", "145407", 1}, {"240", "5", "145409", 1}, {"240", "26", "145408", 1}};
  for (const Case &c : cases) {
    const std::string path = dir.file(std::string("c") + c.size + c.pulse);
    ASSERT_TRUE(run_python(kGe4Writer, {path, c.fov, c.pulse, c.size}).ok());
    ge4_info_t info;
    EXPECT_EQ(ge4_read_header(&info, path.c_str(), 1), c.expect) << c.size << " " << c.pulse;
    EXPECT_EQ(mri_read_ge4(path.c_str()), nullptr);
  }
  const std::string zeros = dir.file("zeros");
  // This file has the right size but none of the header marks.
  ornu_test::write_file(zeros, std::string(145408, '\0'));
  ge4_info_t info;
  EXPECT_EQ(ge4_read_header(&info, zeros.c_str(), 1), 1);
  // A null info pointer gives -1, apart from the 1 returned for a file that is refused.
  EXPECT_EQ(ge4_read_header(nullptr, zeros.c_str(), 1), -1);

  // A field of view of 0 leaves the default spacings.
  const std::string nofov = dir.file("nofov");
  ASSERT_TRUE(run_python(kGe4Writer, {nofov, "0", "5", "145408"}).ok());
  MRI_IMAGE *im = mri_read_ge4(nofov.c_str());
  ASSERT_NE(im, nullptr);
  // The defaults are taken from a new image, so the test does not repeat their values.
  MRI_IMAGE *fresh = mri_new(2, 2, MRI_short);
  EXPECT_FLOAT_EQ(im->dx, fresh->dx);  // a new image's defaults
  EXPECT_FLOAT_EQ(im->dw, fresh->dw);
  mri_free(fresh);
  mri_free(im);
}

// A GE Signa 5.x image: IMGF at base (inside a GEMS container when base >
// 0), image header at 1000, pixels at 2000; corners TL, TR, BR at slice S.
const char *kGe5Writer = R"PY(
import sys, struct, numpy as np
path, bo, base, s, bits, thick = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6])
nx, ny = 8, 6
b = bytearray(base + 2000 + nx*ny*2)
if base > 0:
    b[0:4] = b"GEMS"
b[base:base+4] = b"IMGF"
struct.pack_into(bo+'5i', b, base+4, 2000, nx, ny, bits, 1)
struct.pack_into(bo+'i', b, base+148, 1000)
h = base + 1000
struct.pack_into(bo+'f', b, h+26, thick)
struct.pack_into(bo+'ff', b, h+50, 0.9375, 0.9375)
struct.pack_into(bo+'9f', b, h+154, -120, 120, s, 120, 120, s, 120, -120, s)
struct.pack_into(bo+'i', b, h+194, 2000000)
pix = (np.arange(nx*ny) * 3 - 20).astype(bo+'i2')
b[base+2000:] = pix.tobytes()
open(path, 'wb').write(bytes(b))
)PY";

TEST(Ge5Images, PlainSwappedAndContainedFilesWithTheirGeometry) {
  mri_ge5_new_series();  // the series state of earlier reads in this process
  TempDir dir;
  const std::string a = dir.file("a.ge5"), b = dir.file("b.ge5"), c = dir.file("c.ge5");
  // The three files hold slices at 30, 34 and 38 in three forms: little-endian, big-endian, and
  // inside a container with the image starting at byte 3080. Their order of reading matters,
  // because the reader keeps state across a series.
  ASSERT_TRUE(run_python(kGe5Writer, {a, "<", "0", "30", "16", "4"}).ok());
  ASSERT_TRUE(run_python(kGe5Writer, {b, ">", "0", "34", "16", "4"}).ok());
  ASSERT_TRUE(run_python(kGe5Writer, {c, "<", "3080", "38", "16", "4"}).ok());
  MRI_IMAGE *ia = mri_read_ge5(a.c_str());
  ASSERT_NE(ia, nullptr);
  EXPECT_STREQ(MRILIB_orients, "LRAPIS");  // provisional slice letters
  // The file holds 2000000, which the reader scales to 2.
  EXPECT_FLOAT_EQ(ia->dt, 2.0f);
  EXPECT_FLOAT_EQ(MRILIB_tr, 2.0f);
  // The second slice settles the direction and the spacing: from 30 to 34 is upwards by 4. The
  // offset comes from the first slice, with its sign reversed.
  MRI_IMAGE *ib = mri_read_ge5(b.c_str());
  ASSERT_NE(ib, nullptr);
  EXPECT_EQ(ib->was_swapped, 1);
  MRI_IMAGE *fresh = mri_new(2, 2, MRI_short);
  EXPECT_FLOAT_EQ(ib->dt, fresh->dt);  // only the first image gets the repetition time
  mri_free(fresh);
  EXPECT_STREQ(MRILIB_orients, "LRAPIS");
  EXPECT_FLOAT_EQ(MRILIB_zoff, -30.0f);
  EXPECT_EQ(use_MRILIB_slicespacing, 1);
  EXPECT_FLOAT_EQ(MRILIB_slicespacing, 4.0f);
  // x offset: centre of the first voxel, (7.5*-120 + 0.5*120)/8 = -105, negated
  EXPECT_FLOAT_EQ(MRILIB_xoff, 105.0f);
  EXPECT_EQ(use_MRILIB_xoff, 1);
  // Offsets within a contained image count from its own start, so the reader must add 3080 to find
  // the header and the pixels.
  MRI_IMAGE *ic = mri_read_ge5(c.c_str());
  ASSERT_NE(ic, nullptr);
  EXPECT_FLOAT_EQ(ic->zo, 38.0f);
  // All three forms must give the same size, spacing and pixels. Each image is freed at the end of
  // its pass, so none may be used after the loop.
  for (MRI_IMAGE *im : {ia, ib, ic}) {
    EXPECT_EQ(im->nx, 8);
    EXPECT_EQ(im->ny, 6);
    EXPECT_FLOAT_EQ(im->dx, 0.9375f);
    EXPECT_FLOAT_EQ(im->dz, 4.0f);
    const int16_t *p = mri_short_ptr(im);
    for (int i = 0; i < 48; ++i) ASSERT_EQ(p[i], i * 3 - 20);
    mri_free(im);
  }
}

TEST(Ge5Images, SlicesGoingDownFlipTheSliceLetters) {
  mri_ge5_new_series();  // the series state of earlier reads in this process
  TempDir dir;
  const std::string a = dir.file("a.ge5"), b = dir.file("b.ge5");
  // The slices go from 30 down to 26, and the thickness is 0 in both.
  ASSERT_TRUE(run_python(kGe5Writer, {a, "<", "0", "30", "16", "0"}).ok());
  ASSERT_TRUE(run_python(kGe5Writer, {b, "<", "0", "26", "16", "0"}).ok());
  MRI_IMAGE *ia = mri_read_ge5(a.c_str());
  MRI_IMAGE *ib = mri_read_ge5(b.c_str());
  ASSERT_NE(ia, nullptr);
  ASSERT_NE(ib, nullptr);
  // Downward slices turn the last two letters from IS to SI, and the offset is then +30 where the
  // upward series gave -30.
  EXPECT_STREQ(MRILIB_orients, "LRAPSI");
  EXPECT_FLOAT_EQ(MRILIB_zoff, 30.0f);
  MRI_IMAGE *fresh = mri_new(2, 2, MRI_short);
  // The in-plane size 0.9375 is in the file, but with a thickness of 0 it is not used either.
  EXPECT_FLOAT_EQ(ia->dw, fresh->dw);  // thickness 0: spacings not known
  EXPECT_FLOAT_EQ(ia->dx, fresh->dx);
  mri_free(fresh);
  mri_free(ia);
  mri_free(ib);
}

TEST(Ge5Images, NotThisFormatOrCutShort) {
  TempDir dir;
  const std::string eight = dir.file("eight.ge5"), cut = dir.file("cut.ge5"), gems = dir.file("gems.ge5");
  // The only difference from a good file is 8 bits per pixel instead of 16.
  ASSERT_TRUE(run_python(kGe5Writer, {eight, "<", "0", "30", "8", "4"}).ok());
  ASSERT_TRUE(run_python(kGe5Writer, {cut, "<", "0", "30", "16", "4"}).ok());
  // The pixels start at byte 2000 and take 8 * 6 * 2 = 96 bytes, so a cut at 2010 leaves the
  // header whole and only five pixels.
  ASSERT_TRUE(truncate(cut.c_str(), 2010) == 0);
  // The container mark is there, but no image mark follows it.
  ornu_test::write_file(gems, "GEMS" + std::string(5000, 'x'));
  EXPECT_EQ(mri_read_ge5(eight.c_str()), nullptr);
  EXPECT_EQ(mri_read_ge5(gems.c_str()), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_read_ge5(cut.c_str()), nullptr);
  // The message for a file cut short must name the file.
  EXPECT_NE(testing::internal::GetCapturedStderr().find(cut), std::string::npos);
}

TEST(ScannerGeometry, TheDicomReaderWritesTheSameRecord) {
  // Comparing addresses shows that both names share one variable; equal values would not prove
  // that.
  EXPECT_EQ(&MRILIB_slice_offset, &MRILIB_zoff);
  EXPECT_EQ(&MRILIB_slice_offset_set, &use_MRILIB_zoff);
  EXPECT_EQ(&MRILIB_x_offset, &MRILIB_xoff);
  EXPECT_EQ(&MRILIB_y_offset_set, &use_MRILIB_yoff);
  EXPECT_EQ(&MRILIB_rep_time, &MRILIB_tr);
}

TEST(DicomMark, OnlyUpperCaseAtOffset128) {
  TempDir dir;
  const std::string yes = dir.write("yes", std::string(128, '\0') + "DICM" + std::string(20, 'x'));
  const std::string no = dir.write("no", std::string(128, '\0') + "dicm" + std::string(20, 'x'));
  // The file ends two bytes into the place where the four-byte mark would be.
  const std::string shortf = dir.write("short", std::string(130, '\0'));
  EXPECT_EQ(check_dicom_magic_num(yes.c_str()), 1);
  EXPECT_EQ(check_dicom_magic_num(no.c_str()), 0);
  EXPECT_EQ(check_dicom_magic_num(shortf.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(check_dicom_magic_num(dir.file("absent").c_str()), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't open file"), std::string::npos);
}

TEST(SiemensTimes, RangeChecksAndTheEmptyReport) {
  // No slice times kept from DICOM files read earlier in this process.
  testing::internal::CaptureStderr();
  // Reading a file that does not exist drops any times kept from before. The result goes straight
  // to free, which accepts null, and the capture hides the messages.
  free(mri_dicom_header("/nonexistent/no-such-file.dcm"));
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(populate_g_siemens_times(77001), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_and_display_siemens_times(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "-- no Siemens timing found\n");

  // The global list is filled by hand here. The test does not free the block itself; the fetch at
  // the end must leave the pointer null.
  g_siemens_times.times = static_cast<float *>(std::malloc(3 * sizeof(float)));
  g_siemens_times.nused = 3;
  g_siemens_times.times[0] = 0.0f;
  g_siemens_times.times[1] = 0.5f;
  g_siemens_times.times[2] = 1.2f;
  testing::internal::CaptureStdout();
  // With the third argument 1, each time must lie within the repetition time, and 1.2 is beyond
  // 1.0. The next call passes 0 there and accepts the same times; the one after it keeps the check
  // but allows 2.0.
  EXPECT_EQ(test_g_siemens_times(3, 1.0f, 1, 1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "** max slice time 1.200 outside TR range [0.0, 1.000]\n");
  EXPECT_EQ(test_g_siemens_times(3, 1.0f, 0, 0), 1);
  EXPECT_EQ(test_g_siemens_times(3, 2.0f, 1, 0), 1);
  testing::internal::CaptureStderr();
  // The count must match even when the times are in range. This message goes to stderr, while the
  // one about the range goes to stdout.
  EXPECT_EQ(test_g_siemens_times(4, 2.0f, 1, 1), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("have 3 siemens times but 4 slices"), std::string::npos);
  // A fetch with nothing found empties the kept list.
  EXPECT_EQ(populate_g_siemens_times(77002), 0);
  EXPECT_EQ(g_siemens_times.nused, 0);
  EXPECT_EQ(g_siemens_times.times, nullptr);
}

}  // namespace
