// Header image formats (raw "MRI"/"MR<n>" headers, binary PGM and PPM):
// fixtures written by numpy, read back through the probes, the PPM readers
// and the reader by file name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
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

class HeaderFormats : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  // Runs python with numpy as np and D, the directory path.
  void py(const std::string &code) {
    auto r = ornu_test::run_python("import numpy as np\nD='" + dir_.path() + "'\n" + code);
    ASSERT_TRUE(r.ok()) << code;
  }
  std::string put(const std::string &name, const std::string &bytes) { return dir_.write(name, bytes); }
  ornu_test::TempDir dir_{"hdrfmt"};
};

// Probes a file with one header routine; returns the image (or null) and
// the data offset (-1 when not set).
MRI_IMAGE *probe(MRI_IMAGE *(*fn)(FILE *, int *), const std::string &path, int *offset) {
  FILE *fp = fopen(path.c_str(), "rb");
  if (fp == nullptr) return nullptr;
  *offset = -1;
  MRI_IMAGE *im = fn(fp, offset);
  fclose(fp);
  return im;
}

TEST_F(HeaderFormats, PgmAndPpmReadBackWhatNumpyWrote) {
  py("rng=np.random.default_rng(5)\n"
     "g=rng.integers(0,256,(7,9),dtype=np.uint8); g.tofile(D+'/g.raw')\n"
     "open(D+'/g.pgm','wb').write(b'P5\\n# made by a test 12 34\\n9 7\\n255\\n'+g.tobytes())\n"
     "c=rng.integers(0,256,(5,6,3),dtype=np.uint8); c.tofile(D+'/c.raw')\n"
     "open(D+'/c.ppm','wb').write(b'P6 6#comment after a number 99\\n5 255\\n'+c.tobytes())\n");
  const std::string g = ornu_test::read_file(dir_.file("g.raw"));
  const std::string c = ornu_test::read_file(dir_.file("c.raw"));

  int off = 0;
  MRI_IMAGE *pg = probe(mri_try_pgm, dir_.file("g.pgm"), &off);
  ASSERT_NE(pg, nullptr);
  EXPECT_EQ(pg->nx, 9);
  EXPECT_EQ(pg->ny, 7);
  EXPECT_EQ(off, static_cast<int>(strlen("P5\n# made by a test 12 34\n9 7\n255\n")));
  mri_free(pg);

  // Through the reader by file name (no external filter program present).
  MRI_IMARR *arr = mri_read_file(dir_.file("g.pgm").c_str());
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->num, 1);
  MRI_IMAGE *im = arr->imarr[0];
  EXPECT_EQ(im->kind, MRI_byte);
  EXPECT_EQ(0, memcmp(mri_data_pointer(im), g.data(), g.size()));
  EXPECT_STREQ(im->fname, dir_.file("g.pgm").c_str());
  mri_imarr_destroy(arr);

  // Through the reader by file name: no complaint of the text-table reader.
  testing::internal::CaptureStderr();
  MRI_IMARR *parr = mri_read_file(dir_.file("c.ppm").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(parr, nullptr);
  EXPECT_EQ(parr->imarr[0]->kind, MRI_rgb);
  EXPECT_EQ(0, memcmp(mri_data_pointer(parr->imarr[0]), c.data(), c.size()));
  mri_imarr_destroy(parr);

  MRI_IMAGE *pp = mri_read_ppm(dir_.file("c.ppm").c_str());
  ASSERT_NE(pp, nullptr);
  EXPECT_EQ(pp->kind, MRI_rgb);
  EXPECT_EQ(pp->nx, 6);
  EXPECT_EQ(pp->ny, 5);
  EXPECT_EQ(0, memcmp(mri_data_pointer(pp), c.data(), c.size()));
  mri_free(pp);

  MRI_IMARR *three = mri_read_ppm3(dir_.file("c.ppm").c_str());
  ASSERT_NE(three, nullptr);
  ASSERT_EQ(three->num, 3);
  for (int ch = 0; ch < 3; ++ch) {
    const uint8_t *b = MRI_BYTE_PTR(three->imarr[ch]);
    for (int i = 0; i < 30; ++i) ASSERT_EQ(b[i], static_cast<uint8_t>(c[3 * i + ch])) << ch << " " << i;
  }
  EXPECT_EQ(std::string(three->imarr[1]->name), dir_.file("c.ppm") + "#G");
  mri_imarr_destroy(three);

  int nx = -1, ny = -1;
  mri_read_ppm_header(dir_.file("c.ppm").c_str(), &nx, &ny);
  EXPECT_EQ(nx, 6);
  EXPECT_EQ(ny, 5);
  mri_read_ppm_header(dir_.file("g.pgm").c_str(), &nx, &ny);
  EXPECT_EQ(nx, 0);
  EXPECT_EQ(ny, 0);
}

TEST_F(HeaderFormats, PpmMaxvalStretchesAndClips) {
  // maxval 100: 100 -> 255, 1 -> 2, 50 -> 127, and 200 (above maxval) clips.
  const std::string path = put("s.ppm", std::string("P6 2 1 100\n") + std::string("\x64\x01\x32\xc8\x00\x64", 6));
  MRI_IMAGE *im = mri_read_ppm(path.c_str());
  ASSERT_NE(im, nullptr);
  const uint8_t *b = MRI_RGB_PTR(im);
  const uint8_t want[6] = {255, 2, 127, 255, 0, 255};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b[i], want[i]) << i;
  mri_free(im);
  MRI_IMARR *three = mri_read_ppm3(path.c_str());  // never rescales
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(MRI_BYTE_PTR(three->imarr[0])[0], 100);
  EXPECT_EQ(MRI_BYTE_PTR(three->imarr[0])[1], 200);
  mri_imarr_destroy(three);
}

TEST_F(HeaderFormats, RawHeadersOfEveryKind) {
  // One "MRI" file and one "MR3" file per datum kind, values from numpy.
  py("rng=np.random.default_rng(7)\n"
     "kinds=[(0,'u1',1),(1,'<i2',1),(2,'<i4',1),(3,'<f4',1),(4,'<f8',1),(5,'<c8',1),(6,'u1',3),(7,'u1',4)]\n"
     "for k,dt,m in kinds:\n"
     "  a=(rng.standard_normal(5*4*3*m)*1000).astype(dt) if dt[-2]!='u' else rng.integers(0,256,5*4*3*m).astype(dt)\n"
     "  if dt=='<c8': a=(rng.standard_normal(60)+1j*rng.standard_normal(60)).astype(dt)\n"
     "  a.tofile(D+'/v%d.raw'%k)\n"
     "  open(D+'/m%d.img'%k,'wb').write(b'MRI%d 5 12\\n'%k+a.tobytes())\n"
     "  open(D+'/n%d.img'%k,'wb').write(b'MR3 %d\\t5 4 3 '%k+a.tobytes())\n");
  for (int k = 0; k <= 7; ++k) {
    const std::string want = ornu_test::read_file(dir_.file("v" + std::to_string(k) + ".raw"));
    for (const char *stem : {"m", "n"}) {
      const std::string path = dir_.file(stem + std::to_string(k) + ".img");
      MRI_IMAGE *im = mri_read(path.c_str());
      ASSERT_NE(im, nullptr) << path;
      EXPECT_EQ(im->kind, k);
      EXPECT_EQ(im->nx, 5);
      EXPECT_EQ(im->nvox, 60);
      if (stem[0] == 'n') {
        EXPECT_EQ(im->ny, 4);
        EXPECT_EQ(im->nz, 3);
        EXPECT_EQ(im->nt, 1);
      }
      ASSERT_EQ(static_cast<size_t>(im->nvox * im->pixel_size), want.size());
      EXPECT_EQ(0, memcmp(mri_data_pointer(im), want.data(), want.size())) << path;
      EXPECT_STREQ(im->name, path.c_str());
      mri_free(im);
    }
  }
}

TEST_F(HeaderFormats, HeaderSyntaxCases) {
  struct Case {
    const char *text;  // header
    int extra;         // pixel bytes appended
    int probe;         // 0 mri, 1 7D, 2 pgm
    bool ok;
    int nx, ny, offset;
  };
  const Case cases[] = {
      {"MRI 3 64 64\n", 16384, 0, true, 64, 64, 12},
      {"MRI3 64 64\n", 16384, 0, true, 64, 64, 11},
      {"MRI 1 -4 2 ", 16, 0, true, 4, 2, 11},  // a minus sign is a separator
      {"MRI 1 4 ", 0, 0, false, 0, 0, 0},      // ends before ny: ny reads 0
      {"MRI 1 4 4 ", 31, 0, false, 0, 0, 0},   // one pixel byte short
      {"MRI 9 4 4 ", 64, 0, false, 0, 0, 0},   // unknown kind: refused, not fatal
      {"MRI 8 4 4 ", 64, 0, true, 4, 4, 10},   // float vectors of length 1
      {"MRI 8 4 4 ", 128, 0, false, 0, 0, 0},  // vectors of another length
      {"MR2 8 4 4 ", 64, 1, true, 4, 4, 10},
      {"MR1 8 4 ", 32, 1, false, 0, 0, 0},
      {"MRI 0 99999 99999 ", 16, 0, false, 0, 0, 0},        // impossible size for the file
      {"MRI 0 4294967296 1 ", 16, 0, false, 0, 0, 0},       // beyond 32 bits
      {"MRI 0 000000000000004 1 ", 16, 0, false, 0, 0, 0},  // over ten digits
      {"MR3 1 99999 99999 99999 ", 16, 1, false, 0, 0, 0},  // product overflows the record
      {"MR8 1 2 2 ", 8, 1, false, 0, 0, 0},
      {"MR0 1 2 ", 4, 1, false, 0, 0, 0},
      {"MRI 1 2 2 ", 8, 1, false, 0, 0, 0},  // "MRI" is never the n-axis form
      {"MR2 1 2 0 ", 8, 1, false, 0, 0, 0},
      {"P5 4 4 256\n", 16, 2, false, 0, 0, 0},
      {"P5 4 4 0\n", 16, 2, false, 0, 0, 0},
      {"P5 4 4 100\n", 16, 2, true, 4, 4, 11},
      {"P5\n#4 4 255\n2 2 255\n", 4, 2, true, 2, 2, 20},
      {"P5 0 4 255\n", 16, 2, false, 0, 0, 0},
      {"P5 -4 4 255\n", 16, 2, true, 4, 4, 12},  // a signed size is read without its sign
  };
  MRI_IMAGE *(*fns[3])(FILE *, int *) = {mri_try_mri, mri_try_7D, mri_try_pgm};
  int i = 0;
  for (const Case &c : cases) {
    const std::string path = put("h" + std::to_string(i++), std::string(c.text) + std::string(c.extra, '\1'));
    int off = -1;
    MRI_IMAGE *im = probe(fns[c.probe], path, &off);
    EXPECT_EQ(im != nullptr, c.ok) << c.text;
    if (im != nullptr && c.ok) {
      if (strstr(c.text, " 8 ") != nullptr) {
        EXPECT_EQ(im->kind, MRI_fvect) << c.text;
        EXPECT_EQ(im->vdim, 1) << c.text;
        EXPECT_EQ(im->pixel_size, 4) << c.text;
      }
      EXPECT_EQ(im->nx, c.nx) << c.text;
      EXPECT_EQ(im->ny, c.ny) << c.text;
      EXPECT_EQ(off, c.offset) << c.text;
    }
    if (im == nullptr) {
      EXPECT_EQ(off, -1) << c.text;
    }
    mri_free(im);
  }
  // A kind no image has is reported by the kind's number.
  for (const char *text : {"MRI 9 4 4 ", "MR2 12 4 4 "}) {
    const std::string path = put("k", std::string(text) + std::string(64, '\1'));
    int off = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(probe(text[2] == 'I' ? mri_try_mri : mri_try_7D, path, &off), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(text[2] == 'I' ? "mri_new: unrecognized image kind 9" : "mri_new: unrecognized image kind 12"),
              std::string::npos)
        << err;
  }
  int off = 0;
  MRI_IMAGE *im = probe(mri_try_7D, put("mr3", "MR3 1 32 32 10\n" + std::string(20480, '\0')), &off);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->kind, MRI_short);
  EXPECT_EQ(im->nz, 10);
  EXPECT_EQ(im->nt, 1);
  EXPECT_EQ(im->nw, 1);
  mri_free(im);
}

TEST_F(HeaderFormats, BadFilesGiveErrorsNamingTheFile) {
  // A truncated PGM, a 16-bit PGM (not this form) and an unknown binary
  // file: no image, and the file's name in the message.
  const std::string trunc = put("t.pgm", "P5 8 8 255\n" + std::string(10, 'x'));
  const std::string deep = put("d.pgm", "P5 2 2 65535\n" + std::string(8, 'x'));
  const std::string junk = put("junk.dat", std::string("\x01\x02\x03\xff\xfe", 5) + std::string(100, '\x07'));
  for (const std::string &path : {trunc, deep, junk}) {
    testing::internal::CaptureStderr();
    MRI_IMARR *arr = mri_read_file(path.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(arr, nullptr) << path;
    if (arr != nullptr) mri_imarr_destroy(arr);
    EXPECT_NE(err.find(path), std::string::npos) << err;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_read_ppm(dir_.file("missing.ppm").c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("mri_read_ppm: couldn't open file"), std::string::npos);
  // An empty name is a file that cannot be opened.
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_read_ppm(""), nullptr);
  EXPECT_EQ(mri_read_ppm3(""), nullptr);
  const std::string empty_err = testing::internal::GetCapturedStderr();
  EXPECT_NE(empty_err.find("mri_read_ppm: couldn't open file"), std::string::npos) << empty_err;
  EXPECT_NE(empty_err.find("mri_read_ppm3: couldn't open file"), std::string::npos) << empty_err;
  EXPECT_EQ(mri_read_ppm(trunc.c_str()), nullptr);  // a PGM is not a PPM
  EXPECT_EQ(mri_read_ppm(put("s.ppm", "P6 4 4 255\nabc").c_str()), nullptr);
}

}  // namespace
