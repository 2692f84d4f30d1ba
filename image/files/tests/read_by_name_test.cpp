// The reader by file name, the image-size table, image counting and the
// multi-file readers, on fixtures written by numpy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"
#include "tests/support/oracle.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

// Each test gets a temporary directory of its own, which py() or dir_.write() fills; the readers
// are then given file names or raw specifications built from its path. Where numpy made the
// fixture, the expected bytes also come from numpy, so the readers are not checked against
// themselves.
class ReadByName : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  // Runs code after a preamble that binds D to the test's directory, so a script writes its files
  // as D+'/name'. The return type has to be void because ASSERT_TRUE leaves the function with a
  // plain return.
  void py(const std::string &code) {
    auto r = ornu_test::run_python("import numpy as np, struct\nD='" + dir_.path() + "'\n" + code);
    ASSERT_TRUE(r.ok()) << code;
  }
  std::string file(const std::string &name) const { return dir_.file(name); }
  // The raw pixel bytes, nvox * pixel_size of them, let one comparison serve every pixel kind and
  // make it exact to the bit for floats as well.
  static std::string bytes(MRI_IMAGE *im) {
    return std::string(static_cast<const char *>(mri_data_pointer(im)), static_cast<size_t>(im->nvox * im->pixel_size));
  }
  ornu_test::TempDir dir_{"byname"};
};

// The size table is read once per process, so its cases run in a fresh
// copy of this test program (the test SizeTableChild below) with the
// variables set; returns the rewritten names, one a line.
std::string in_child(const std::vector<std::pair<const char *, const char *>> &env,
                     const std::vector<std::string> &names, std::string *err_out) {
  // The child gets a whole replacement environment. Size variables set in the developer's own
  // shell are dropped from it, else they would add entries to the table under test; 12 and 11 are
  // the lengths of the two prefixes.
  std::vector<std::string> envv;
  for (char **e = environ; *e != nullptr; ++e)
    if (strncmp(*e, "ORNU_IMSIZE_", 12) != 0 && strncmp(*e, "KDX_IMSIZE_", 11) != 0) envv.emplace_back(*e);
  for (auto [k, v] : env) envv.push_back(std::string(k) + "=" + v);
  // Each name is ended by '|', the last one too, because the child takes a name only when it finds
  // its bar. A name must therefore not contain that character.
  std::string list;
  for (const std::string &n : names) list += n + "|";
  envv.push_back("ORNU_SIZE_TABLE_CHILD=" + list);
  ornu_test::RunOptions opt;
  opt.err = ornu_test::ErrorStream::capture;
  opt.env = &envv;
  char self[4096];
  // readlink does not end the path with a null byte, so one byte of the buffer is kept back for
  // it.
  const ssize_t len = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (len <= 0) return "no self";
  self[len] = '\0';
  const auto r = ornu_test::run_program(self, {"--gtest_filter=ReadByNameChild.SizeTableChild"}, opt);
  if (err_out != nullptr) *err_out = r.err;
  std::string out;
  size_t pos = 0;
  // The child's standard output also holds the test framework's own lines; only text from "@@" to
  // the end of the line is a result.
  while ((pos = r.out.find("@@", pos)) != std::string::npos) {
    const size_t eol = r.out.find('\n', pos);
    out += r.out.substr(pos + 2, eol - pos - 2) + "\n";
    pos = eol;
  }
  return out;
}

// This is the child half of in_child(). In an ordinary run the list variable is absent and the
// test skips itself; the parent selects it by this exact suite and test name, so a rename must be
// made in the filter string as well.
TEST(ReadByNameChild, SizeTableChild) {
  const char *list = getenv("ORNU_SIZE_TABLE_CHILD");
  if (list == nullptr) GTEST_SKIP() << "runs only as the child of ImageSizeTable";
  std::string all(list);
  size_t a = 0, b;
  while ((b = all.find('|', a)) != std::string::npos) {
    // The returned name belongs to the caller and is freed after printing, even when it is the
    // same text as the input.
    char *r = imsized_fname(all.substr(a, b - a).c_str());
    printf("@@%s\n", r != nullptr ? r : "(null)");
    free(r);
    a = b + 1;
  }
  fflush(stdout);
}

// The file sizes are chosen against the table entries below: the contents do not matter, only the
// byte counts.
TEST_F(ReadByName, ImageSizeTable) {
  const std::string f1000 = dir_.write("a1000", std::string(1000, 'x'));
  const std::string f3100 = dir_.write("a3100", std::string(3100, 'x'));
  const std::string f3099 = dir_.write("a3099", std::string(3099, 'x'));
  const std::string f100 = dir_.write("a100", std::string(100, 'x'));
  const std::string f8192 = dir_.write("a8192", std::string(8192, 'x'));
  const std::string f450 = dir_.write("a450", std::string(450, 'x'));
  std::string err;
  // The entries are deliberately out of order. The 1000-byte file matches both number 7 and number
  // 4, and the lower number must win; KDX_IMSIZE_3 would match it too, but must give way to
  // ORNU_IMSIZE_3. The leading zero in 05 is accepted.
  const std::string out = in_child({{"ORNU_IMSIZE_3", "8192=3D:0:0:64:64:1:"},
                                    {"KDX_IMSIZE_3", "1000=never:"},
                                    {"ORNU_IMSIZE_05", "%1000+100=3D:100:0:10:50:"},
                                    {"ORNU_IMSIZE_7", "1000=3Db:0:0:10:100:1:"},
                                    {"ORNU_IMSIZE_4", "%1000+0=lower:"},
                                    {"ORNU_IMSIZE_1", "1=ab"},
                                    {"ORNU_IMSIZE_2", "100=x"},
                                    {"ORNU_IMSIZE_6", "%100+-1=abc"},
                                    // each number skips white space before it; "%" is the value's own first character
                                    {"ORNU_IMSIZE_8", "% 200+\t50= pre:"},
                                    {"ORNU_IMSIZE_9", " %300+0=zz:"}},
                                   {f8192, f3100, f3099, f100, f1000, file("missing"), f450}, &err);
  // A "%size+offset" entry inserts the image count after its prefix: (3100 - 100) / 1000 = 3 and
  // (450 - 50) / 200 = 2. For 3099 bytes the remainder is not zero, and for 100 bytes the count
  // would be 0, so both names come back unchanged, as does the name of a missing file.
  const std::string want = "3D:0:0:64:64:1:" + f8192 + "\n" + "3D:100:0:10:50:3:" + f3100 + "\n" + f3099 + "\n" + f100 +
                           "\n" + "lower:1:" + f1000 + "\n" + file("missing") + "\n" + "pre:2:" + f450 + "\n";
  EXPECT_EQ(out, want);
  // A refused entry is reported with its value exactly as set, which is why number 9 shows two
  // spaces after the equals sign.
  for (const char *bad : {"bad environment ORNU_IMSIZE_1 = 1=ab", "bad environment ORNU_IMSIZE_2 = 100=x",
                          "bad environment ORNU_IMSIZE_6 = %100+-1=abc", "bad environment ORNU_IMSIZE_9 =  %300+0=zz:"})
    EXPECT_NE(err.find(bad), std::string::npos) << err;
  // With nothing set, every name comes back unchanged.
  EXPECT_EQ(in_child({}, {f8192, "3D:1:2:3"}, nullptr), f8192 + "\n3D:1:2:3\n");
}

TEST_F(ReadByName, FixedSizeRawFilesAndSpecsOfEveryKind) {
  // x.raw holds 8048 shorts, and x.want is the tail from short 3952, which is byte 7904. Each
  // s?.bin has 16 zero bytes and then two 6 x 5 slices, with three bytes a pixel for rgb; the
  // matching .want holds the slices alone. The empty tag of the short kind becomes "s" in the file
  // name.
  py("rng=np.random.default_rng(11)\n"
     "a=rng.integers(-3000,3000,8048).astype('<i2'); a.tofile(D+'/x.raw'); a[3952:].tofile(D+'/x.want')\n"
     "open(D+'/t512','w').write(('1 2 3 4 5 6 7\\n'*40)[:512])\n"
     "for c,dt in [('b','u1'),('','<i2'),('i','<i4'),('f','<f4'),('d','<f8'),('c','<c8'),('r','u1')]:\n"
     "  m=3 if c=='r' else 1\n"
     "  v=(rng.standard_normal(6*5*2*m)*900).astype(dt) if dt[-2] not in 'ui' or dt=='<i2' or dt=='<i4' else "
     "rng.integers(0,255,6*5*2*m).astype(dt)\n"
     "  if dt=='<c8': v=(rng.standard_normal(60)+1j*rng.standard_normal(60)).astype(dt)\n"
     "  open(D+'/s%s.bin'%(c or 's'),'wb').write(b'\\0'*16+v.tobytes()); v.tofile(D+'/s%s.want'%(c or 's'))\n");
  // 16096 bytes: a 64 x 64 short image from byte 7904.
  MRI_IMARR *arr = mri_read_file(file("x.raw").c_str());
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->num, 1);
  EXPECT_EQ(arr->imarr[0]->nx, 64);
  EXPECT_EQ(arr->imarr[0]->kind, MRI_short);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing thousands of binary bytes.
  EXPECT_TRUE(bytes(arr->imarr[0]) == ornu_test::read_file(file("x.want")));
  mri_imarr_destroy(arr);
  // 512 bytes of text are still a 16 x 16 short image.
  MRI_IMAGE *t = mri_read(file("t512").c_str());
  // 512 = 16 * 16 * 2, so the size alone decides the kind here, before the text readers get a
  // chance.
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->nx, 16);
  EXPECT_EQ(t->kind, MRI_short);
  mri_free(t);

  const struct {
    const char *tag;
    const char *prefix;
    int kind;
  } kinds[] = {{"b", "3Db", MRI_byte},   {"s", "3D", MRI_short},    {"i", "3Di", MRI_int}, {"f", "3Df", MRI_float},
               {"d", "3Dd", MRI_double}, {"c", "3Dc", MRI_complex}, {"r", "3Dr", MRI_rgb}};
  for (const auto &k : kinds) {
    // The numbers are a 16-byte file header, no header before each slice, then nx = 6, ny = 5 and
    // two slices.
    const std::string spec = std::string(k.prefix) + ":16:0:6:5:2:" + file(std::string("s") + k.tag + ".bin");
    MRI_IMARR *s = mri_read_file(spec.c_str());
    ASSERT_NE(s, nullptr) << spec;
    ASSERT_EQ(s->num, 2) << spec;
    EXPECT_EQ(s->imarr[0]->kind, k.kind);
    // Joining both slices and comparing them with the whole file checks the slice offset and the
    // slice order together.
    EXPECT_TRUE(bytes(s->imarr[0]) + bytes(s->imarr[1]) ==
                ornu_test::read_file(file(std::string("s") + k.tag + ".want")))
        << spec;
    EXPECT_EQ(mri_imcount(spec.c_str()), 2);
    mri_imarr_destroy(s);
  }
}

TEST_F(ReadByName, DispatchCases) {
  // A text table: one image through the fallback, fname the caller's name.
  const std::string m = dir_.write("m.1D", "1 2 3\n4 5 6\n");
  MRI_IMARR *arr = mri_read_file(m.c_str());
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->num, 1);
  EXPECT_STREQ(arr->imarr[0]->fname, m.c_str());
  EXPECT_EQ(arr->imarr[0]->nx, 3);
  mri_imarr_destroy(arr);

  // A file of three slices is not "just one"; a file of one is.
  const std::string three = dir_.write("three", "MR3 0 2 2 3 " + std::string(12, '\5'));
  const std::string spec = "3Db:12:0:2:2:3:" + three;
  EXPECT_EQ(mri_read_just_one(spec.c_str()), nullptr);
  MRI_IMAGE *one = mri_read_just_one(dir_.write("one.pgm", "P5 3 2 255\nabcdef").c_str());
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->nx, 3);
  mri_free(one);

  // A nine-character name is not a raw specification; no such file.
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_read_file("3D:1:2:34"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("mri_read: couldn't open file 3D:1:2:34"), std::string::npos);

  // A ".HEAD" name that does not open goes to the fallback; a missing file
  // and an unknown extension are reported by name.
  const std::string fake = dir_.write("fake+orig.HEAD", "not a header");
  const std::string unk = dir_.write("thing.xyz", std::string("\x7f\x45\x4c\x46\x02\x01", 6) + std::string(93, '\0'));
  // The three names fail for different reasons, but share one contract: a null result and the full
  // name somewhere on standard error.
  for (const std::string &n : {fake, unk, file("absent.pgm")}) {
    testing::internal::CaptureStderr();
    MRI_IMARR *r = mri_read_file(n.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, nullptr) << n;
    if (r != nullptr) mri_imarr_destroy(r);
    EXPECT_NE(err.find(n), std::string::npos) << err;
  }
  // a PPM picture is read after the text-table reader has refused it
  testing::internal::CaptureStderr();
  // Two rgb pixels take six bytes, "abcdef".
  MRI_IMAGE *ppm = mri_read(dir_.write("pic.ppm", "P6 2 1 255\nabcdef").c_str());
  testing::internal::GetCapturedStderr();
  ASSERT_NE(ppm, nullptr);
  EXPECT_EQ(ppm->kind, MRI_rgb);
  EXPECT_EQ(ppm->nx, 2);
  mri_free(ppm);
  // Null and empty names are refused by returning null.
  EXPECT_EQ(mri_read(nullptr), nullptr);
  EXPECT_EQ(mri_read(""), nullptr);
  EXPECT_EQ(mri_read_file(nullptr), nullptr);
}

TEST_F(ReadByName, CountingRules) {
  // ana() writes a 348-byte ANALYZE header in either byte order, with the eight dimensions at byte
  // 40. sie() writes a 6144-byte header and a mosaic of k x k tiles, each n pixels on a side, and
  // puts a single nonzero pixel into each tile listed in nonzero.
  py("def ana(name, dims, big=False):\n"
     "  h=bytearray(348); e='>' if big else '<'\n"
     "  struct.pack_into(e+'i',h,0,348); struct.pack_into(e+'8h',h,40,*dims); struct.pack_into(e+'h',h,70,4)\n"
     "  open(D+'/'+name,'wb').write(bytes(h))\n"
     "ana('a4.hdr',[4,64,64,20,100,0,0,0]); ana('a2.hdr',[2,64,64,20,100,0,0,0])\n"
     "ana('a3z.hdr',[3,64,64,0,1,0,0,0]); ana('a4b.hdr',[4,8,8,5,3,0,0,0],True)\n"
     "ana('aneg.hdr',[4,8,8,-5,-3,0,0,0]); open(D+'/tiny.hdr','wb').write(b'abc')\n"
     "def sie(name, nonzero, big=False, k=4, n=8):\n"
     "  h=bytearray(6144); e='>' if big else '<'\n"
     "  struct.pack_into(e+'i',h,4,1); struct.pack_into(e+'i',h,2864,n)\n"
     "  m=np.zeros((k*n,k*n),'<u2')\n"
     "  for t in nonzero: m[(t//k)*n+3,(t%k)*n+5]=7\n"
     "  open(D+'/'+name,'wb').write(bytes(h)+m.tobytes())\n"
     "sie('s10.ima',range(10)); sie('s13.ima',list(range(10))+[12],True); sie('s0.ima',[])\n"
     "sie('s9.ima',[0],False,9,2)\n"
     "open(D+'/t.1D','w').write('1 2\\n3 4\\n'); open(D+'/p.pgm','wb').write(b'P5 2 2 255\\nabcd')\n");
  // A raw specification is counted from its text, so "nothere" need not exist, and a malformed one
  // gives 0. Plain names never go below 1. For a4.hdr the count is 20 * 100 = 2000, for a4b.hdr 5
  // * 3 = 15, and negative dimensions do not multiply to 15. A mosaic counts up to its last
  // nonzero tile: s13 has tiles 0 to 9 and 12, so the empty tiles 10 and 11 are included.
  const struct {
    std::string name;
    int count;
  } cases[] = {
      {"3D:0:0:64:64:20:" + file("nothere"), 20},
      {"3D:0:-1:64:64:20:x", 0},
      {"3Dq:0:0:64:64:20:x", 0},
      {"3Df:0:0:64:64:7:x", 7},
      {"3Af:64:64:0:x", 0},
      {"3As:64:64:4:x", 4},
      {"3Ax:64:64:4:x", 0},
      {"3D:0:0:64:64:20:", 0},
      {file("a4.hdr"), 2000},
      {file("a2.hdr"), 1},
      {file("a3z.hdr"), 1},
      {file("a4b.hdr"), 15},
      {file("aneg.hdr"), 1},
      {file("tiny.hdr"), 1},
      {file("s10.ima"), 10},
      {file("s13.ima"), 13},
      {file("s0.ima"), 1},
      {file("s9.ima"), 1},
      {file("t.1D"), 1},
      {file("p.pgm"), 1},
      {file("nothing.at.all"), 1},
  };
  for (const auto &c : cases) EXPECT_EQ(mri_imcount(c.name.c_str()), c.count) << c.name;
  EXPECT_EQ(mri_imcount(nullptr), 0);
  testing::internal::CaptureStderr();
  // A header that cannot be opened still counts as one image, but is reported, whereas null above
  // gives 0.
  EXPECT_EQ(mri_imcount(file("gone.hdr").c_str()), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("mri_imcount_analyze75: couldn't open file"),
            std::string::npos);
}

TEST_F(ReadByName, ManyFilesAndPadding) {
  const std::string p1 = dir_.write("p1.pgm", "P5 3 2 255\nabcdef");
  const std::string p2 = dir_.write("p2.pgm", "P5 2 2 255\nwxyz");
  // The "header" here is ordinary data to the specification below, which takes the first eight
  // bytes of the file as two 2 x 2 slices.
  const std::string sl = dir_.write("sl", "MRI 0 2 4 " + std::string("12345678"));
  std::vector<std::string> names = {p1, "3Db:0:0:2:2:2:" + sl, p2};
  std::vector<char *> argv;
  // The pointers refer to the strings' own buffers, so names must not grow or change while argv is
  // in use.
  for (auto &n : names) argv.push_back(n.data());
  MRI_IMARR *arr = mri_read_many_files(3, argv.data());
  ASSERT_NE(arr, nullptr);
  // Three names give 1 + 2 + 1 images in the order of the list, so index 3 is p2.
  ASSERT_EQ(arr->num, 4);
  EXPECT_EQ(bytes(arr->imarr[0]), "abcdef");
  EXPECT_EQ(bytes(arr->imarr[3]), "wxyz");
  mri_imarr_destroy(arr);

  MRI_IMARR *pad = mri_read_many_nsize(3, argv.data());
  ASSERT_NE(pad, nullptr);
  ASSERT_EQ(pad->num, 4);
  // The 3 x 2 picture is brought up to 32 x 32 and still carries its file name.
  EXPECT_EQ(pad->imarr[0]->nx, 32);
  EXPECT_EQ(pad->imarr[0]->ny, 32);
  EXPECT_STREQ(pad->imarr[0]->name, p1.c_str());
  mri_imarr_destroy(pad);
  MRI_IMAGE *one = mri_read_nsize(p2.c_str());
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->nx, 32);
  mri_free(one);
  EXPECT_EQ(mri_read_nsize(names[1].c_str()), nullptr);  // two images

  // One unreadable name in the list: null, named, nothing kept.
  std::string bad = file("missing.pgm");
  // Inserting may move the vector's storage, so argv.data() is taken again for the call. The bad
  // name stands second, after a file that was already read.
  argv.insert(argv.begin() + 1, bad.data());
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_read_many_files(4, argv.data()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read images from file " + bad), std::string::npos);
  EXPECT_EQ(mri_read_many_files(0, argv.data()), nullptr);
}

}  // namespace
