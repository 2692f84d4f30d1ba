// The DICOM image reader, image count and header summaries against files
// written by pydicom (pixel values, sizes and geometry computed by
// pydicom/numpy), plus the settings, the Siemens protocol parser, the
// obliquity matrix and a table of damaged files that must fail cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"
#include "tests/support/oracle.h"

namespace {

// The fixture files are written once for the suite, but the reader, the obliquity record and the
// settings are process-wide. SetUp therefore clears them before each test, or a test would
// continue the series of the one before it.
class DicomReader : public ::testing::Test {
 protected:
  static ornu_test::TempDir *dir;
  static bool made;
  static void SetUpTestSuite() {
    dir = new ornu_test::TempDir("dicomrd");
    // A failed script is only remembered here; SetUp then fails each test with a clear message
    // instead of letting it fail later on a file that is not there.
    made = dir->ok() && ornu_test::run_python_file(std::string(ORNU_SOURCE_ROOT) + "/image/tests/dicom_reader_fixtures.py",
                                                   {dir->path()})
                            .ok();
    if (!dicom_globals.init) dicom_globals_from_env();
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
    free(str_sexinfo);
    // The pointer is cleared after the free because it is a process-wide variable that outlives
    // this suite.
    str_sexinfo = nullptr;
    // the reader leaves the short header form switched on for the process;
    // the toolkit tests expect the defaults
    mri_dicom_no_descriptions(0);
    mri_dicom_decimal_values(0);
  }
  void SetUp() override {
    ASSERT_TRUE(made) << "fixtures were not written";
    // every test starts a new series
    mri_dicom_reader_reset();
    obl_info_reset();
    // Some tests switch these options on and leave them on, so they are put back here.
    dicom_globals.rescale = dicom_globals.window = 0;
    dicom_globals.verb = 1;
  }
  static std::string path(const std::string &name) { return dir->file(name); }

  // Reads name.dcm and checks it against name.raw / name.txt.
  static MRI_IMARR *read_and_check(const std::string &name) {
    // The string is not const because the reader takes a plain char pointer. The array returned is
    // the caller's to destroy, also when a comparison has failed; null means that the read itself
    // gave nothing.
    std::string file = path(name + ".dcm");
    MRI_IMARR *arr = mri_read_dicom(file.data());
    EXPECT_NE(arr, nullptr) << name;
    if (arr == nullptr) return nullptr;
    // The text file holds seven numbers in this order: image count, nx, ny, dx, dy, dz, dt.
    const std::vector<double> want = ornu_test::parse_numbers(ornu_test::read_file(path(name + ".txt")));
    EXPECT_EQ(want.size(), 7u);
    if (want.size() != 7) return arr;
    EXPECT_EQ(arr->num, static_cast<int>(want[0])) << name;
    const std::string raw = ornu_test::read_file(path(name + ".raw"));
    // The raw file stores four bytes for each pixel whatever the kind of the image, so byte, short
    // and int images are all compared as 32-bit integers.
    std::vector<int32_t> pix(raw.size() / 4);
    memcpy(pix.data(), raw.data(), pix.size() * 4);
    // This index runs on across the images, since the raw file holds the pixels of all of them one
    // after another.
    size_t at = 0;
    for (int i = 0; i < arr->num; i++) {
      MRI_IMAGE *im = arr->imarr[i];
      EXPECT_EQ(im->nx, static_cast<int>(want[1])) << name;
      EXPECT_EQ(im->ny, static_cast<int>(want[2])) << name;
      EXPECT_FLOAT_EQ(im->dx, static_cast<float>(want[3])) << name;
      EXPECT_FLOAT_EQ(im->dy, static_cast<float>(want[4])) << name;
      EXPECT_FLOAT_EQ(im->dz, static_cast<float>(want[5])) << name;
      EXPECT_FLOAT_EQ(im->dt, static_cast<float>(want[6])) << name;
      EXPECT_STREQ(im->name, file.c_str());
      for (int64_t j = 0; j < im->nvox && at < pix.size(); j++, at++) {
        int32_t got = im->kind == MRI_byte ? mri_byte_ptr(im)[j] : im->kind == MRI_short ? mri_short_ptr(im)[j]
                                                                                           : mri_int_ptr(im)[j];
        EXPECT_EQ(got, pix[at]) << name << " image " << i << " pixel " << j;
        // The first wrong pixel ends the comparison, so a shifted image gives one message instead
        // of one for each pixel.
        if (got != pix[at]) return arr;
      }
    }
    // Matching pixels are not enough: images that together hold fewer pixels than the raw file
    // would pass the loop and are caught here.
    EXPECT_EQ(at, pix.size()) << name;
    // The image count comes from a separate function and has to agree with the number of images
    // really read.
    EXPECT_EQ(mri_imcount_dicom(file.data()), arr->num) << name;
    return arr;
  }
};
ornu_test::TempDir *DicomReader::dir = nullptr;
bool DicomReader::made = false;

TEST_F(DicomReader, PlainFilesMatchPydicom) {
  // The three 16-bit files differ in how they are encoded. Only the big-endian one is expected to
  // report swapped pixels, which presumes a little-endian host.
  const struct {
    const char *name;
    int kind;
    int swapped;
  } cases[] = {{"explicit_little", MRI_short, 0}, {"implicit_little", MRI_short, 0}, {"explicit_big", MRI_short, 1},
               {"byte8", MRI_byte, 0},           {"int32", MRI_int, 0}};
  for (const auto &c : cases) {
    MRI_IMARR *arr = read_and_check(c.name);
    ASSERT_NE(arr, nullptr);
    ASSERT_GT(arr->num, 0);
    EXPECT_EQ(arr->imarr[0]->kind, c.kind) << c.name;
    EXPECT_EQ(arr->imarr[0]->was_swapped, c.swapped) << c.name;
    mri_imarr_destroy(arr);
  }
  // the facts of the last file read
  EXPECT_EQ(g_image_attrs.study, 11);
  EXPECT_EQ(g_image_attrs.series, 4);
  EXPECT_EQ(g_image_attrs.instance, 9);
  EXPECT_EQ(g_sop_uid_tail[0], 12345);
  EXPECT_EQ(g_sop_uid_tail[1], 67);
  EXPECT_FLOAT_EQ(MRILIB_rep_time, 2.0f);
  EXPECT_STREQ(MRILIB_orients, "RLAPIS");
  EXPECT_EQ(g_is_oblique, 0);
}

TEST_F(DicomReader, MosaicIsCutIntoSlicesWithSliceTimes) {
  MRI_IMARR *arr = read_and_check("mosaic");
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->num, 3);  // three slices in a 2x2 mosaic: the empty tile makes no image
  EXPECT_EQ(g_image_attrs.mosaic, 1);
  EXPECT_EQ(g_image_attrs.mos_nslice, 3);
  // Tiles of 4 by 3 in a 2x2 mosaic make a stored image of 8 by 6; the images checked above are
  // the tiles, not the whole.
  EXPECT_EQ(g_image_attrs.mos_nx, 4);
  EXPECT_EQ(g_image_attrs.mos_ny, 3);
  EXPECT_EQ(obl_info.flip_slices, 0);
  // dTra rises from -10: the slice axis runs inferior to superior
  EXPECT_EQ(std::string(MRILIB_orients).substr(4, 2), "IS");
  EXPECT_TRUE(MRILIB_slice_offset_set);
  // The first slice lies at -10 and the offset is +10: on an axis running "IS" the sign is turned,
  // as the slice direction cases further down also show.
  EXPECT_FLOAT_EQ(MRILIB_slice_offset, 10.0f);
  ASSERT_NE(mri_dicom_siemens_text(), nullptr);
  EXPECT_NE(strstr(mri_dicom_siemens_text(), "### ASCCONV BEGIN"), nullptr);
  int cap = 0, count = 0;
  float *times = nullptr;
  EXPECT_EQ(siemens_slice_times_get(&cap, &count, &times), 0);
  ASSERT_EQ(count, 3);
  // the capacity grows in steps of 5 as the count reaches it (and persists)
  EXPECT_GE(cap, 5);
  EXPECT_EQ(cap % 5, 0);
  EXPECT_FLOAT_EQ(times[0], 0.0f);
  EXPECT_FLOAT_EQ(times[1], 500.0f);
  EXPECT_FLOAT_EQ(times[2], 1000.0f);
  mri_imarr_destroy(arr);

  arr = read_and_check("mosaic_flip");  // tiles taken in reverse order
  ASSERT_NE(arr, nullptr);
  // The pixel comparison shows the reversed order; this flag shows that the geometry code is told
  // of it as well.
  EXPECT_EQ(obl_info.flip_slices, 1);
  mri_imarr_destroy(arr);

  // From level 4 every item is listed with its data; the tags after the
  // slice times are listed only from level 5, and leave the store as filled.
  const int verb = siemens_slice_times_verb_get();
  for (int level : {4, 5}) {
    SCOPED_TRACE(level);
    siemens_slice_times_verb_set(level);
    // The listing goes to stderr, so the capture must start before the read and end before the
    // checks that look into the text.
    testing::internal::CaptureStderr();
    std::string file = path("mosaic.dcm");
    arr = mri_read_dicom(file.data());
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(arr, nullptr);
    mri_imarr_destroy(arr);
    EXPECT_NE(err.find("   item data : 500.0000"), std::string::npos) << err;
    // Both sides are truth values, so this demands that the tag is absent at level 4 and present
    // at level 5.
    EXPECT_EQ(err.find("EchoTrainLength") != std::string::npos, level >= 5) << err;
    // The store is fetched again after each read, because the earlier pointer may no longer be the
    // current one.
    ASSERT_EQ(siemens_slice_times_get(&cap, &count, &times), 0);
    ASSERT_EQ(count, 3);
    EXPECT_FLOAT_EQ(times[2], 1000.0f);
  }
  // The level is process-wide, so the one found at the start is put back for later tests.
  siemens_slice_times_verb_set(verb);
}

TEST_F(DicomReader, ObliqueSeriesGivesOrientationAndMatrix) {
  // The three files are read as one series with no reset between them: the slice direction comes
  // from how the position moves from file to file, as the reversed pass below shows.
  for (int k = 0; k < 3; k++) {
    MRI_IMARR *arr = read_and_check("oblique" + std::to_string(k));
    ASSERT_NE(arr, nullptr);
    mri_imarr_destroy(arr);
  }
  EXPECT_EQ(g_is_oblique, 1);
  EXPECT_EQ(obl_info_state, 2);
  EXPECT_STREQ(MRILIB_orients, "RLAPIS");
  EXPECT_FLOAT_EQ(MRILIB_slice_offset, -10.0f);
  EXPECT_FLOAT_EQ(MRILIB_x_offset, 50.0f);
  EXPECT_FLOAT_EQ(MRILIB_y_offset, 60.0f);
  float tr[16];
  ComputeObliquity(tr);
  const std::vector<double> want = ornu_test::parse_numbers(ornu_test::read_file(path("oblique.tr")));
  // The matrix is stored by rows, so entry (r, c) is at 4 * r + c and the origin is in entries 3,
  // 7 and 11.
  ASSERT_EQ(want.size(), 16u);
  for (int i = 0; i < 16; i++) EXPECT_NEAR(tr[i], want[i], 1e-4) << "entry " << i;

  // the same series read in reverse: the slice axis and third column flip
  mri_dicom_reader_reset();
  // The obliquity record is kept apart from the reader's own state. Both have to be cleared, or
  // positions of the forward pass would mix with those of the reversed one.
  obl_info_reset();
  for (int k = 2; k >= 0; k--) {
    std::string f = path("oblique" + std::to_string(k) + ".dcm");
    MRI_IMARR *arr = mri_read_dicom(f.data());
    ASSERT_NE(arr, nullptr);
    mri_imarr_destroy(arr);
  }
  EXPECT_STREQ(MRILIB_orients, "RLAPSI");
  ComputeObliquity(tr);
  // Entries 2, 6 and 10 form the third column, the slice step. They must equal the forward ones
  // with the sign changed.
  for (int r = 0; r < 3; r++) EXPECT_NEAR(tr[4 * r + 2], -want[4 * r + 2], 1e-4);
}

TEST_F(DicomReader, RescaleWindowAndUnsignedOptions) {
  std::string f = path("rescale.dcm");
  MRI_IMARR *arr = mri_read_dicom(f.data());  // tags present, option off: unchanged
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(mri_short_ptr(arr->imarr[0])[0], 1000);
  mri_imarr_destroy(arr);
  dicom_globals.rescale = 1;
  arr = mri_read_dicom(f.data());
  ASSERT_NE(arr, nullptr);
  // The first stored value 1000 becomes 976. Several results are negative, so this also shows that
  // rescaled pixels stay signed.
  const int16_t want_r[6] = {976, -1024, -1034, -1018, -1010, -824};
  for (int i = 0; i < 6; i++) EXPECT_EQ(mri_short_ptr(arr->imarr[0])[i], want_r[i]) << i;
  mri_imarr_destroy(arr);

  // Rescaling is still on from the step above, so the window file is read with both options set.
  dicom_globals.window = 1;
  f = path("window.dcm");
  arr = mri_read_dicom(f.data());
  ASSERT_NE(arr, nullptr);
  // lo -0.5, hi 99.5, scale 4095/100: 99 gives (99.5 * 40.95 + 0.499)
  const int16_t want_w[6] = {20, 2068, 4095, 0, 4075, 4095};
  // By the formula above, 50 gives 50.5 * 40.95 + 0.499 = 2068.47, cut to 2068, and 0 gives 20.97,
  // cut to 20. The results are confined to the range 0 to 4095.
  for (int i = 0; i < 6; i++) EXPECT_EQ(mri_short_ptr(arr->imarr[0])[i], want_w[i]) << i;
  mri_imarr_destroy(arr);

  f = path("ushort.dcm");
  ::testing::internal::CaptureStderr();
  arr = mri_read_dicom(f.data());
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(arr, nullptr);
  // An unsigned value above 32767 is negative when held in a signed 16-bit short; the reader
  // raises this flag and reports the number of such pixels.
  EXPECT_EQ(g_ushort_negative, 1);
  EXPECT_NE(err.find("12 pixels < 0"), std::string::npos) << err;
  mri_imarr_destroy(arr);
}

TEST_F(DicomReader, DamagedFilesFailNamingTheFile) {
  const struct {
    const char *name;
    const char *message;  // part of the message ("" when the reader is silent by design)
  } cases[] = {
      {"bad_frames.dcm", "do not fit"},          {"bad_samples.dcm", "samples per pixel"},
      {"bad_rgb.dcm", "not MONOCHROME"},         {"bad_bits.dcm", "unsupported Bits Allocated = 12"},
      {"bad_truncated.dcm", "not interpretable"}, {"bad_2gb.dcm", "not interpretable"},
      {"bad_mosaic_short.dcm", "mosaic needs"},  {"bad_tiny.dcm", "not possibly DICOM"},
  };
  dicom_globals.verb = 2;  // the "not DICOM" messages print from level 2
  for (const auto &c : cases) {
    std::string f = path(c.name);
    ::testing::internal::CaptureStderr();
    MRI_IMARR *arr = mri_read_dicom(f.data());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(arr, nullptr) << c.name;
    if (arr != nullptr) mri_imarr_destroy(arr);
    EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    // A caller reading many files needs to know which one failed, so the path has to be in the
    // message along with the reason.
    EXPECT_NE(err.find(f), std::string::npos) << c.name << ": " << err;
    // the count reads no pixels: bad_frames.dcm counts its 1000 declared frames
    if (std::string(c.name) == "bad_frames.dcm") {
      EXPECT_EQ(mri_imcount_dicom(f.data()), 1000);
    } else if (std::string(c.name) != "bad_mosaic_short.dcm") {
      // The count is expected to refuse these files too. The short mosaic is left out of the
      // check, so its count is not fixed by this test.
      EXPECT_EQ(mri_imcount_dicom(f.data()), 0) << c.name;
    }
  }
  // a slice count that cannot tile the image: warned about, read as one image
  std::string f = path("bad_mosaic_dims.dcm");
  ::testing::internal::CaptureStderr();
  MRI_IMARR *arr = mri_read_dicom(f.data());
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->num, 1);
  // The width is that of the whole stored image, which shows that it was not cut into tiles.
  EXPECT_EQ(arr->imarr[0]->nx, 8);
  EXPECT_NE(err.find("bad Siemens Mosaic dims"), std::string::npos) << err;
  EXPECT_NE(err.find(f), std::string::npos) << err;
  mri_imarr_destroy(arr);
}

TEST_F(DicomReader, HeaderListingsAndSummaries) {
  std::string f = path("explicit_little.dcm");
  // The two spellings, with a blank and with a comma, are both accepted as tags. The third tag is
  // not in the file and must be printed as "null".
  char *tags[] = {(char *)"0028 0010", (char *)"0028,0011", (char *)"0018 9999"};
  char comma[] = ",";
  // A negative name_pos puts the file name first, a positive one puts it last, and 0 leaves it
  // out, except that with no tags the name is printed anyway. A null separator means a blank. In
  // the short form the name is set off by a blank even when the values are joined by commas; the
  // full form uses the comma there too.
  const struct {
    bool full;
    int ntag, name_pos;
    char *sep;
    std::string want;
  } cases[] = {
      {false, 2, -1, nullptr, f + " 4 5"},
      {false, 2, 1, comma, "4,5 " + f},
      {true, 2, 1, comma, " 4, 5," + f},  // whole values keep their leading blank
      {false, 3, 0, nullptr, "4 5 null"},
      {false, 0, 0, nullptr, f},
  };
  for (const auto &c : cases) {
    char *t = c.full ? mri_dicom_hdrinfo_full(f.data(), c.ntag, tags, c.name_pos, c.sep)
                     : mri_dicom_hdrinfo(f.data(), c.ntag, tags, c.name_pos, c.sep);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t), c.want);
    free(t);
  }

  // The summaries below are built from the header text in this form. TearDownTestSuite switches
  // both settings off again.
  mri_dicom_decimal_values(1);
  mri_dicom_no_descriptions(1);
  const struct {
    const char *file;
    int code;
    const char *maker;
    int nimage;
  } sums[] = {{"explicit_little.dcm", 7532002, "GE", 3}, {"mosaic.dcm", 7532001, "Siemens", 1}};
  for (const auto &s : sums) {
    char *text = mri_dicom_header(path(s.file).c_str());
    ASSERT_NE(text, nullptr);
    dicom_summary_t *rec = dicom_summary_from_header(text);
    // The text is freed before the record is read, so the record must not point into it.
    free(text);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->manufacturer_code, s.code);
    EXPECT_STREQ(rec->Manufacturer, s.maker);
    EXPECT_EQ(rec->NImage, s.nimage);
    EXPECT_FLOAT_EQ(rec->DeltaX, 0.5f);
    EXPECT_FLOAT_EQ(rec->DeltaY, 0.75f);
    EXPECT_FLOAT_EQ(rec->TR, 2.0f);
    EXPECT_FLOAT_EQ(rec->SliceSpacing, 3.5f);
    EXPECT_FLOAT_EQ(rec->SliceThickness, 3.0f);
    EXPECT_EQ(rec->NBits, 16);
    char *out = dicom_summary_text(rec);
    ASSERT_NE(out, nullptr);
    const std::string o = out;
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the tag.
    EXPECT_EQ(o.rfind("<DICOM_summary>\n", 0), 0u);
    // The closing tag is part of the string sought, which fixes the manufacturer as the last line
    // of the summary.
    EXPECT_NE(o.find(std::string(" Manufacturer:   ") + s.maker + "\n</DICOM_summary>"), std::string::npos) << o;
    EXPECT_NE(o.find(" DeltaX:         0.500\n"), std::string::npos) << o;
    EXPECT_NE(o.find(" DataOffset:     0\n"), std::string::npos) << o;
    free(out);
    dicom_summary_free(rec);
  }
  // The lookup ignores case. An unknown name and null share the code 7532000, and in the other
  // direction that code and 0 both give "UNKNOWN".
  EXPECT_EQ(dicom_manufacturer_code("philips"), 7532003);
  EXPECT_EQ(dicom_manufacturer_code("Acme"), 7532000);
  EXPECT_EQ(dicom_manufacturer_code(nullptr), 7532000);
  EXPECT_STREQ(dicom_manufacturer_name(7532011), "Varian");
  EXPECT_STREQ(dicom_manufacturer_name(7532000), "UNKNOWN");
  EXPECT_STREQ(dicom_manufacturer_name(0), "UNKNOWN");
}

TEST(DicomFrameInfo, PerFrameValues) {
  // The text imitates a header listing: tag, length, offset in brackets, then the value after
  // "//". The first line declares three frames; after it come a stack position, a temporal index
  // and a position for each frame, and frames are told apart by the order of the lines.
  const std::string text =
      "0028 0008 2 [10 ] // 3\n"
      "0020 9057 4 [20 ] // 1\n0020 9128 4 [30 ] // 1\n0020 0032 8 [40 ] //1.5\\-2\\3\n"
      "0020 9057 4 [50 ] // 2\n0020 9128 4 [60 ] // 1\n0020 0032 8 [70 ] //1.5\\-2\\6\n"
      "0020 9057 4 [80 ] // 3\n0020 9128 4 [90 ] // 2\n0020 0032 8 [99 ] //1.5\\-2\\9\n";
  dicom_frame_info_t *fi = dicom_frame_info(text.c_str());
  ASSERT_NE(fi, nullptr);
  ASSERT_EQ(fi->nframes, 3);
  const int sp[3] = {1, 2, 3}, ti[3] = {1, 1, 2};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(fi->stack_pos[i], sp[i]);
    EXPECT_EQ(fi->temporal_index[i], ti[i]);
    ASSERT_NE(fi->pos_z, nullptr);
    EXPECT_FLOAT_EQ(fi->pos_x[i], 1.5f);
    EXPECT_FLOAT_EQ(fi->pos_y[i], -2.0f);
    // The third coordinate goes 3, 6, 9, so a value stored under the wrong frame is noticed, while
    // x and y are the same in all three.
    EXPECT_FLOAT_EQ(fi->pos_z[i], 3.0f * (i + 1));
  }
  dicom_frame_info_free(fi);
  // no positions: the position arrays are null; one frame: no record
  std::string nopos = text;
  // The position tag is changed to an unrelated one of the same length, so the rest of the text
  // stays as it was. The replacement does not contain the text sought, so the loop ends.
  for (size_t at; (at = nopos.find("0020 0032")) != std::string::npos;) nopos.replace(at, 9, "0020 0099");
  fi = dicom_frame_info(nopos.c_str());
  ASSERT_NE(fi, nullptr);
  EXPECT_EQ(fi->pos_x, nullptr);
  dicom_frame_info_free(fi);
  EXPECT_EQ(dicom_frame_info("0028 0008 2 [10 ] // 1\n"), nullptr);
  // a frame count far beyond what the text holds is refused, not allocated
  EXPECT_EQ(dicom_frame_info("0028 0008 2 [10 ] // 2000000000\n"), nullptr);
}

TEST(DicomSettings, EnvironmentAndLookup) {
  // With the variable unset the level is 1. "Y" gives 3, a digit gives that level, and "N" is the
  // same as "0".
  const struct {
    const char *value;
    int verb;
  } verbs[] = {{nullptr, 1}, {"Y", 3}, {"4", 4}, {"0", 0}, {"N", 0}};
  for (const auto &v : verbs) {
    if (v.value != nullptr) setenv("ORNU_DICOM_VERBOSE", v.value, 1);
    else unsetenv("ORNU_DICOM_VERBOSE");
    dicom_globals_from_env();
    EXPECT_EQ(dicom_globals.verb, v.verb) << (v.value ? v.value : "unset");
  }
  unsetenv("ORNU_DICOM_VERBOSE");
  dicom_globals_t *g = dicom_globals_set_verb(2);
  EXPECT_EQ(g, &dicom_globals);
  EXPECT_EQ(dicom_globals.verb, 2);
  // The variable is unset by now, so this brings the level back from 2 to the default.
  dicom_globals_from_env();
  setenv("ORNU_DICOM_USE_LAST_ELEMENT", "YES", 1);
  dicom_globals_from_env();
  EXPECT_EQ(dicom_globals.use_last_elem, 1);
  unsetenv("ORNU_DICOM_USE_LAST_ELEMENT");
  dicom_globals_from_env();
  EXPECT_EQ(dicom_globals.use_last_elem, 0);

  // The same tag appears three times with different values, to tell the first match from the last,
  // and the final line has no value part.
  const char *text = "0028 0010 2 [1 ] // 10\n0028 0010 2 [2 ] // 20\n0028 0010 2 [3 ] //30\n0028 0011 x\n";
  char *tags[] = {(char *)"0028 0010", (char *)"0028,0011", (char *)"0028-0011"};
  char *posns[3];
  get_posns_from_elist(posns, tags, text, 3);
  // The results are pointers into the text and not copies, so the text has to outlive them. By
  // default the first match is taken, and the tag written with a hyphen is not recognised.
  EXPECT_EQ(posns[0], text);
  EXPECT_NE(posns[1], nullptr);
  EXPECT_EQ(posns[2], nullptr);
  EXPECT_EQ(dicom_value_text(posns[1]), nullptr);  // no "//" on its line: absent
  dicom_globals.use_last_elem = 1;
  get_posns_from_elist(posns, tags, text, 1);
  // With the option on, the last of the three lines is chosen, whose value is 30. The number ends
  // at the line break, so strtol does not run into the next line.
  EXPECT_EQ(strtol(dicom_value_text(posns[0]), nullptr, 10), 30);
  dicom_globals.use_last_elem = 0;
  // at verb > 2 the count line is printed for an empty request too
  const int verb = dicom_globals.verb;
  dicom_globals.verb = 3;
  for (int n : {2, 0}) {
    ::testing::internal::CaptureStderr();
    get_posns_from_elist(posns, tags, text, n);
    const std::string line = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(line.find(n == 2 ? "-- get_posns: set 2 of 2 fields\n" : "-- get_posns: set 0 of 0 fields\n"),
              std::string::npos)
        << line;
  }
  dicom_globals.verb = verb;

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dicom_globals_print(nullptr), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("-- dicom_globals_t : \n", 0), 0u);
}

TEST(DicomSettings, QuickDicomTest) {
  ornu_test::TempDir d("dicomq");
  std::string dicm(300, '\0');
  // A DICOM file starts with 128 bytes of preamble followed by "DICM", which alone is enough for
  // the quick test.
  dicm.replace(128, 4, "DICM");
  std::string tag(5000, 'x');
  // These are the bytes of the pixel data tag (7FE0,0010) in little-endian order. They fill
  // positions 4094 to 4097, so a search that treats each 4096-byte block by itself would miss
  // them. The length is given because the last byte is NUL.
  tag.replace(4094, 4, std::string("\xE0\x7F\x10\x00", 4));  // across the first buffer's end
  // Each byte here looks like the start of the tag but is never followed by its second byte, so a
  // search that stops at a partial match would wrongly accept it.
  std::string notag(5000, '\xE0');
  const struct {
    std::string bytes;
    int want;
  } cases[] = {{std::string(200, '\0'), 0}, {dicm, 1}, {tag, 1}, {notag, 0}};
  int i = 0;
  for (const auto &c : cases) {
    char name[16];
    snprintf(name, sizeof(name), "q%d", i++);
    const std::string f = d.file(name);
    ASSERT_TRUE(ornu_test::write_file(f, c.bytes));
    EXPECT_EQ(dicom_file_is_possible(f.c_str()), c.want) << i;
  }
  EXPECT_EQ(dicom_file_is_possible(d.file("missing").c_str()), 0);
  EXPECT_EQ(dicom_file_is_possible(nullptr), 0);
}

TEST(DicomSettings, SliceSpacingRule) {
  // Builds a header listing with the slice thickness (0018 0050) and the spacing between slices
  // (0018 0088), leaving out the one passed as null. The positions point into the local text, so
  // the value is worked out before the lambda returns.
  auto spacing = [](const char *th, const char *sp) {
    std::string text;
    if (th) text += std::string("0018 0050 2 [1 ] //") + th + "\n";
    if (sp) text += std::string("0018 0088 2 [2 ] //") + sp + "\n";
    char *posns[NUM_ELIST];
    get_posns_from_elist(posns, elist, text.c_str(), NUM_ELIST);
    return dicom_slice_spacing(posns);
  };
  unsetenv("ORNU_SLICE_SPACING_IS_GAP");
  ::testing::internal::CaptureStderr();  // the warning (printed twice per process)
  // With the variable unset, a spacing smaller than the thickness is taken as the gap between
  // slices, so the result is 5 + 1 = 6.
  EXPECT_FLOAT_EQ(spacing("5", "1"), 6.0f);
  (void)::testing::internal::GetCapturedStderr();
  // A spacing not below the thickness is used as it is, and with neither value present the result
  // is 1.
  EXPECT_FLOAT_EQ(spacing("3", "3.5"), 3.5f);
  EXPECT_FLOAT_EQ(spacing(nullptr, nullptr), 1.0f);
  setenv("ORNU_SLICE_SPACING_IS_GAP", "no", 1);
  // "no" forces the spacing to be taken literally, even though 1 is less than the thickness of 5.
  EXPECT_FLOAT_EQ(spacing("5", "1"), 1.0f);
  setenv("ORNU_SLICE_SPACING_IS_GAP", "Yes", 1);
  // "Yes" forces the gap reading where the sizes alone would not suggest it: 3 + 3.5 = 6.5.
  EXPECT_FLOAT_EQ(spacing("3", "3.5"), 6.5f);
  unsetenv("ORNU_SLICE_SPACING_IS_GAP");
}

// A protocol text with slice lines for `n` slices from `first`.
std::string slices(int first, int n, const char *sep = "\n") {
  std::string s;
  // Slice 1, for example, gets the position line ending in "= 2" and then a thickness line ending
  // in "= 3", so positions rise by 2 from slice to slice.
  for (int i = first; i < first + n; i++)
    s += "sSliceArray.asSlice[" + std::to_string(i) + "].sPosition.dTra = " + std::to_string(i * 2) + sep +
         "sSliceArray.asSlice[" + std::to_string(i) + "].dThickness = 3" + sep;
  return s;
}

TEST(DicomSiemens, ProtocolParsing) {
  // The slice count is the highest stored index plus one, not the number of lines: slices 0, 1 and
  // 5 give 6. Slices 254 to 257 give 256, since only 254 and 255 fit. When nothing is stored,
  // `good` is 0 and the count keeps its earlier value.
  const struct {
    std::string text;
    int good, nslice;
  } cases[] = {
      {slices(0, 36), 1, 36},
      {slices(0, 2) + std::string(17, ' ') + slices(2, 3), 1, 2},  // a long gap ends the run
      {slices(0, 2) + "sSliceArray.asSlice[5].sPosition.dTra = 1\n", 1, 6},
      {slices(254, 4), 1, 256},       // index 256 and more are not stored
      {slices(300, 2) + "padding padding", 0, 1},
      {"no slices in this text at all, none", 0, 1},
  };
  // One record serves all the cases, so the parser must also clear what the case before it left
  // behind.
  auto *mi = static_cast<Siemens_extra_info *>(calloc(1, sizeof(Siemens_extra_info)));
  for (const auto &c : cases) {
    // Preset to 1 so that a text without usable slices can be seen to leave the count alone.
    mi->mos_nslice = 1;
    // The parser takes a writable, terminated text, so it is given a copy and the table itself
    // stays unchanged.
    std::vector<char> buf(c.text.begin(), c.text.end());
    buf.push_back('\0');
    EXPECT_EQ(get_siemens_extra_info(buf.data(), mi, nullptr), 0);
    EXPECT_EQ(mi->good, c.good) << c.text.substr(0, 60);
    EXPECT_EQ(mi->mos_nslice, c.nslice) << c.text.substr(0, 60);
  }
  EXPECT_EQ(get_siemens_extra_info(nullptr, nullptr, nullptr), 1);

  // slice direction along z
  char orients[8] = "RLAP";
  const struct {
    // Falling positions (10 to 5) give "SI", a negative axis code and the first position as
    // offset. Rising ones (5 to 10) give "IS", a positive code and the first position with its
    // sign turned.
    float z0, z1;
    int kor;
    const char *letters;
    float zoff;
  } dirs[] = {{10.0f, 5.0f, -3, "SI", 10.0f}, {5.0f, 10.0f, 3, "IS", -5.0f}};
  for (const auto &d : dirs) {
    mi->good = 1;
    mi->have_data[2] = 1;
    mi->slice_xyz[0][2] = d.z0;
    mi->slice_xyz[1][2] = d.z1;
    // Clears the letters of the previous case and also leaves the terminator in place after the
    // two that are written.
    memset(orients + 4, 0, 4);
    int kor = 3;
    float zoff = 0.0f;
    EXPECT_EQ(apply_z_orient(mi, orients, &kor, &zoff), 0);
    EXPECT_EQ(kor, d.kor);
    EXPECT_EQ(std::string(orients + 4), d.letters);
    EXPECT_FLOAT_EQ(zoff, d.zoff);
  }
  free(mi);

  // a declared text length beyond the file is cut to what the file holds
  ornu_test::TempDir d("dicoms");
  const std::string f = d.write("t", std::string("abc\0def", 7));
  FILE *fp = fopen(f.c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  char *t = read_file_bytes_as_text(fp, 1, 2000000000L);
  ASSERT_NE(t, nullptr);
  // The file has 7 bytes. Reading from byte 1 leaves 6 of the requested two billion, and the NUL
  // among them comes back as a blank, so the text is not cut short there.
  EXPECT_STREQ(t, "bc def");
  free(t);
  EXPECT_EQ(read_file_bytes_as_text(fp, 0, 0), nullptr);
  fclose(fp);
}

TEST(DicomSiemens, ProtocolBlockTrimKeepsTheLastBeginMarker) {
  const std::string text = "junk ### ASCCONV BEGIN one ### ASCCONV BEGIN two\nx = 1\n### ASCCONV END ### and the rest";
  // Allocated with malloc and passed by address, because the trim may replace the block; what is
  // freed afterwards is the pointer as the function left it.
  char *str = static_cast<char *>(malloc(text.size() + 1));
  memcpy(str, text.c_str(), text.size() + 1);
  testing::internal::CaptureStderr();
  ASSERT_EQ(dicom_siemens_trim_protocol(&str, 4), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  // The text starts at the later of the two begin markers and stops right after the end marker, so
  // both the leading junk and the trailing rest are gone.
  EXPECT_STREQ(str, "### ASCCONV BEGIN two\nx = 1\n### ASCCONV END ###");
  free(str);
  // The first marker is at 5. It has 17 characters and " one " has 5, so the second is at 27, and
  // the end marker follows at 55.
  EXPECT_NE(err.find("sexi_start 5 sexi_start2 27 sexi_end 55\n"), std::string::npos) << err;
  EXPECT_NE(err.find("str_sexinfo now moved to "), std::string::npos) << err;
  // The 47 characters kept plus the terminator make 48.
  EXPECT_NE(err.find("sexi_size 48\n"), std::string::npos) << err;
}

TEST(DicomObliquity, MosaicOrigin) {
  for (int flip = 0; flip <= 1; flip++) {
    obl_info_reset();
    // The record is filled by hand instead of by reading files, and this marks it as complete
    // enough for the matrix to be computed.
    obl_info_state = 2;
    oblique_info &o = obl_info;
    o.xvec[0] = 1.0f;
    o.yvec[1] = 1.0f;
    o.dfpos1[0] = -10.0f;
    o.dfpos1[1] = -20.0f;
    o.dfpos1[2] = 5.0f;
    o.del[0] = o.del[1] = o.del[2] = 3.0f;
    o.mosaic = 1;
    o.mos_ix = 6;
    o.mos_nx = o.mos_ny = 64;
    o.mos_nslice = 36;
    o.nx = o.ny = 384;
    o.flip_slices = flip;
    float tr[16];
    ComputeObliquity(tr);
    // The stored position belongs to the corner of the whole 384-pixel mosaic and has to move to
    // the corner of one 64-pixel tile: (384 - 64) / 2 = 160 pixels of 3 mm, which is 480.
    EXPECT_FLOAT_EQ(tr[3], -10.0f + 480.0f);
    EXPECT_FLOAT_EQ(tr[7], -20.0f + 480.0f);
    // With the slices reversed the origin moves to the other end of the stack, (36 - 1) * 3 = 105
    // back along the slice axis. The slice step in entry 10 is the same either way.
    EXPECT_FLOAT_EQ(tr[11], 5.0f + (flip ? -105.0f : 0.0f));
    EXPECT_FLOAT_EQ(tr[0], 3.0f);
    EXPECT_FLOAT_EQ(tr[10], 3.0f);
  }
  obl_info_reset();
  float tr[16];
  ComputeObliquity(tr);
  // After a reset there is no geometry to work from, and the result must be all zeros and not an
  // identity matrix or old values.
  for (float t : tr) EXPECT_EQ(t, 0.0f);
}

}  // namespace
