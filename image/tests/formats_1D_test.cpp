// 1-D numeric text tables: the line reader and number parser through
// mri_read_ascii / mri_read_1D, selectors, inline forms, streams, raw
// specifications and the text writers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/file_name_lists.h"
#include "image/files/ragged_tables.h"
#include "image/files/typed_tables.h"
#include "image/tables.h"
#include "markup/ni_element.h"
#include "image/floatvec.h"
#include "image/image.h"
#include "runtime/prefilter.h"
#include "runtime/program_paths.h"
#include "tests/support/oracle.h"

// GCC 12 at -O2 reports a possible overlap in the memcpy that std::string's
// insert inlines (GCC bugs 105329 and 105651) for the trace texts built
// below; the copies are between distinct buffers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

class Table1D : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.ok());
    unsetenv("ORNU_1D_ZERO_TEXT");
  }
  void TearDown() override { unsetenv("ORNU_1D_ZERO_TEXT"); }
  std::string file(const std::string &name, const std::string &text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  ornu_test::TempDir tmp_{"formats1D"};
  const std::string dir_ = tmp_.path();
};

// Values of an image in memory order.
std::vector<float> values(MRI_IMAGE *im) {
  const float *f = mri_float_ptr(im);
  return std::vector<float>(f, f + im->nvox);
}

struct Case {
  const char *text;       // file content
  const char *selector;   // appended to the file name
  int nx, ny;             // expected mri_read_1D shape (nx = rows)
  std::vector<float> vals;  // expected values, column after column
};

TEST_F(Table1D, ReadsTableOfCases) {
  const std::vector<Case> cases = {
      {"1 2 3\n", "", 1, 3, {1, 2, 3}},
      {"1,2:3\n", "", 1, 3, {1, 2, 3}},
      {"3+4i\n", "", 1, 2, {3, 4}},
      {"1 2 \\\n3 4\n", "", 1, 4, {1, 2, 3, 4}},
      {"3@2.5 2@* 0@7 *\n", "", 1, 7, {2.5f, 2.5f, 2.5f, 0, 0, 7, 0}},
      {"1 2 #3\n", "", 1, 2, {1, 2}},
      {"1 2 # a word\n", "", 1, 2, {1, 2}},
      {"1 2 %\n3 4\n%\n5 6\n", "", 2, 2, {1, 3, 2, 4}},
      {"# comment\n\n   // other\n1 2\n# between\n3 4\n", "", 2, 2, {1, 3, 2, 4}},
      {"1 2 3\n4 5 6\n", "[2,0]", 2, 2, {3, 6, 1, 4}},
      {"1 2\n3 4\n5 6\n", "{$..0}", 3, 2, {5, 3, 1, 6, 4, 2}},
      {"1 2\n3 4\n5 6\n", "[1]'", 1, 3, {2, 4, 6}},
      {"1 2\n3 4\n5 6\n", "[1]{1..2}", 2, 1, {4, 6}},
      {"1 2\n3 4\n", "'", 2, 2, {1, 2, 3, 4}},
      {"1 2\r\n3 4\r\n", "", 2, 2, {1, 3, 2, 4}},
  };
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("case ") + std::to_string(k) + ": " + c.text + c.selector);
    std::string path = file("t" + std::to_string(k++) + ".1D", c.text);
    std::string name = path + c.selector;
    MRI_IMAGE *im = mri_read_1D(name.c_str());
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->kind, MRI_float);
    EXPECT_EQ(im->nx, c.nx);
    EXPECT_EQ(im->ny, c.ny);
    EXPECT_EQ(values(im), c.vals);
    EXPECT_STREQ(im->name, name.c_str());
    mri_free(im);
  }
}

TEST_F(Table1D, AsciiKeepsFileOrientationAndComments) {
  std::string path = file("c.1D", "# first\n// second\n1 2 3\n4 5 6\n");
  MRI_IMAGE *im = mri_read_ascii(path.c_str());
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->nx, 3);
  EXPECT_EQ(im->ny, 2);
  EXPECT_EQ(values(im), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  ASSERT_NE(im->comments, nullptr);
  EXPECT_STREQ(im->comments, "# first\n// second\n");
  mri_free(im);
}

// Programs load several text datasets at once, on several threads: each
// read keeps its own line buffer and comments.
TEST_F(Table1D, FilesReadOnSeveralThreadsAtOnceKeepTheirValues) {
  constexpr int kFiles = 8, kRows = 400;
  std::vector<std::string> paths;
  for (int f = 0; f < kFiles; ++f) {
    std::string text = "# file " + std::to_string(f) + "\n";
    for (int r = 0; r < kRows; ++r) text += std::to_string(f * 1000 + r) + " " + std::to_string(r) + "\n";
    paths.push_back(file("t" + std::to_string(f) + ".1D", text));
  }
  for (int round = 0; round < 20; ++round) {
    std::vector<std::future<std::string>> reads;
    for (int f = 0; f < kFiles; ++f)
      reads.push_back(std::async(std::launch::async, [&, f] {
        MRI_IMAGE *im = mri_read_ascii(paths[size_t(f)].c_str());
        if (im == nullptr) return std::string("no image");
        std::string bad;
        const float *v = mri_float_ptr(im);
        for (int r = 0; r < kRows && bad.empty(); ++r)
          if (v[2 * r] != float(f * 1000 + r) || v[2 * r + 1] != float(r)) bad = "row " + std::to_string(r);
        if (im->comments == nullptr || std::string(im->comments) != "# file " + std::to_string(f) + "\n")
          bad += " comments";
        mri_free(im);
        return bad;
      }));
    for (int f = 0; f < kFiles; ++f) EXPECT_EQ(reads[size_t(f)].get(), "") << "file " << f << " round " << round;
  }
}

TEST_F(Table1D, TextFailsUnlessZeroTextIsOn) {
  std::string bad = file("x.1D", "1 2 x\n");
  EXPECT_EQ(mri_read_1D(bad.c_str()), nullptr);
  std::string later = file("y.1D", "1 2\n3 four\n");
  EXPECT_EQ(mri_read_1D(later.c_str()), nullptr);  // no partial table
  std::string hash = file("h.1D", "1 2 # word\n");

  setenv("ORNU_1D_ZERO_TEXT", "YES", 1);
  MRI_IMAGE *im = mri_read_1D(bad.c_str());
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(values(im), (std::vector<float>{1, 2, 0}));
  mri_free(im);
  im = mri_read_1D(hash.c_str());
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(values(im), (std::vector<float>{1, 2, 0, 0}));
  mri_free(im);
}

// The complex reader does not read the environment: it takes the zero-text
// switch as the last table read left it, on whichever thread that ran.
TEST_F(Table1D, TheComplexReaderTakesTheZeroTextSwitchTheLastReadLeft) {
  const std::string plain = file("p.1D", "1 2\n"), pairs = file("c.1D", "1 2 x 4\n");
  setenv("ORNU_1D_ZERO_TEXT", "YES", 1);
  std::thread([&] { mri_free(mri_read_ascii(plain.c_str())); }).join();
  unsetenv("ORNU_1D_ZERO_TEXT");
  MRI_IMAGE *im = mri_read_complex_ascii(pairs.c_str());
  ASSERT_NE(im, nullptr);
  ASSERT_EQ(im->nvox, 2);
  const complex *c = mri_complex_ptr(im);
  EXPECT_EQ(c[0].r, 1);
  EXPECT_EQ(c[0].i, 2);
  EXPECT_EQ(c[1].r, 0);
  EXPECT_EQ(c[1].i, 4);
  mri_free(im);
  mri_free(mri_read_ascii(plain.c_str()));  // the switch off again
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_read_complex_ascii(pairs.c_str()), nullptr);
  (void)testing::internal::GetCapturedStderr();
}

TEST_F(Table1D, FailuresGiveNull) {
  std::string path = file("ok.1D", "1 2\n3 4\n");
  const std::vector<std::string> names = {
      "",
      path + "[2]",          // column out of range
      path + "{5}",          // row out of range
      path + "[x]",          // selector syntax
      "[0]" + path,          // name begins with a selector
      dir_ + "/missing.1D",  // no such file
      file("empty.1D", "# only a comment\n\n"),
      file("words.1D", "alpha beta\n1 2\n"),
      file("ragged.1D", "1 2 3\n4 5\n6 7 8\n"),   // rows of different lengths
      file("ragged2.1D", "1 2\n3 4 5\n"),
  };
  for (const std::string &n : names) {
    SCOPED_TRACE(n);
    EXPECT_EQ(mri_read_1D(n.c_str()), nullptr);
  }
  EXPECT_EQ(mri_read_1D(nullptr), nullptr);
}

// A repeat count is a number in the file: counts that would make far more
// values than the file holds are refused with the limit named, in one
// token, across a row or across rows; counts within it still read.
TEST_F(Table1D, RepeatCountsAreBounded) {
  for (const char *text : {"150000000@1\n", "1000000000@1 1 2\n", "6000000@1 6000000@2\n",
                           "4000000@1\n4000000@1\n4000000@1\n"}) {
    SCOPED_TRACE(text);
    const std::string path = file("big.1D", text);
    testing::internal::CaptureStderr();
    MRI_IMAGE *im = mri_read_1D(path.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(im, nullptr);
    if (im != nullptr) mri_free(im);
    EXPECT_NE(err.find(path + ": its count@value forms repeat more than 10000000 values (the limit)"),
              std::string::npos)
        << err;
  }
  MRI_IMAGE *im = mri_read_1D(file("within.1D", "3000000@1 1\n3000000@2 2\n").c_str());
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->nvox, 6000002);
  mri_free(im);
  // Inline text has the same bound, over all its repeat forms and columns.
  for (const char *text : {"1D:2000000000@1", "1D:6000000@1,6000000@2", "1D:6000000@1 | 6000000x2",
                           "1D:20000000%0%1", "1D:9000000@1,2000000%0%1"}) {
    SCOPED_TRACE(text);
    testing::internal::CaptureStderr();
    im = mri_read_1D(text);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(im, nullptr);
    if (im != nullptr) mri_free(im);
    EXPECT_NE(err.find("1D: string: its repeat forms make more than 10000000 values (the limit)"), std::string::npos)
        << err;
  }
  testing::internal::CaptureStderr();
  im = mri_read_ragged_fromstring("6000000@1 | 6000000@*", -1.0f);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("(the limit)"), std::string::npos);
  EXPECT_EQ(im, nullptr);
  if (im != nullptr) mri_free(im);
  im = mri_read_1D("1D:5000000@1,5000000%0%1");
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->nvox, 10000000);
  mri_free(im);
}

// Runs read in a thread and gives it a deadline; a reader that is still
// blocked then (in open(), waiting for a writer) is released by opening the
// pipe for writing, and the case fails.
template <typename Read>
bool ends_without_a_writer(const std::string &fifo, Read read) {
  auto done = std::async(std::launch::async, read);
  if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return true;
  do {
    const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (w >= 0) ::close(w);
  } while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
  return false;
}

// A named pipe handed to the 1-D readers never blocks them: with nobody
// writing they fail (no data); data a waiting writer sends is read.
TEST_F(Table1D, NamedPipesNeverWaitForAWriter) {
  const std::string fifo = dir_ + "/pipe.1D";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ends_without_a_writer(fifo, [&] { EXPECT_EQ(mri_read_1D(fifo.c_str()), nullptr); }));
  EXPECT_TRUE(ends_without_a_writer(fifo, [&] { EXPECT_EQ(mri_read_ascii(fifo.c_str()), nullptr); }));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("valid data"), std::string::npos);

  // A writer already waiting for its reader.
  std::thread writer([&] {
    const int w = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(w, 0);
    const char text[] = "1 2\n3 4\n";
    EXPECT_EQ(::write(w, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    ::close(w);
  });
  MRI_IMAGE *im = nullptr;
  EXPECT_TRUE(ends_without_a_writer(fifo, [&] { im = mri_read_1D(fifo.c_str()); }));
  writer.join();
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->nx, 2);
  EXPECT_EQ(im->ny, 2);
  EXPECT_EQ(values(im), (std::vector<float>{1, 3, 2, 4}));
  mri_free(im);
}

// Every table reader takes a named pipe whose writer does not end only up
// to the byte limit, and then refuses it, naming it, instead of reading
// until the memory runs out.
TEST_F(Table1D, EveryReaderStopsAnEndlessPipe) {
  const auto previous = std::signal(SIGPIPE, SIG_IGN);  // the writer learns of the reader's close by EPIPE
  // Each reader, the pipe's name it reads, and whether it gave a table.
  const auto image = [](MRI_IMAGE *im) {
    if (im != nullptr) mri_free(im);
    return im != nullptr;
  };
  struct Reader {
    const char *name, *file;
    std::function<bool(const char *)> read;
  } readers[] = {
      {"mri_read_1D", "endless.1D", [&](const char *f) { return image(mri_read_1D(f)); }},
      {"mri_read_ascii", "endless.1D", [&](const char *f) { return image(mri_read_ascii(f)); }},
      {"mri_read_double_1D", "endless.1D", [&](const char *f) { return image(mri_read_double_1D(f)); }},
      {"mri_read_complex_ascii", "endless.1D", [&](const char *f) { return image(mri_read_complex_ascii(f)); }},
      {"mri_read_ascii_ragged", "endless.1D", [&](const char *f) { return image(mri_read_ascii_ragged(f, 0.0f)); }},
      {"THD_read_tsv", "endless.tsv",
       [](const char *f) {
         NI_element *nel = THD_read_tsv(f);
         if (nel != nullptr) NI_free_element(nel);
         return nel != nullptr;
       }},
  };
  for (const Reader &r : readers) {
    SCOPED_TRACE(r.name);
    const std::string fifo = dir_ + "/" + r.file;
    (void)::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
      const int w = ::open(fifo.c_str(), O_WRONLY);
      if (w < 0) return;
      const std::string head = "a\tb\n1\t2\n", comment = "# " + std::string(30000, 'x') + "\n";
      // Past the limit, but not for ever: a reader without the limit ends too, and the case fails.
      long long sent = ::write(w, head.data(), head.size());
      while (sent > 0 && sent < (320LL << 20)) {
        const ssize_t n = ::write(w, comment.data(), comment.size());
        sent = n > 0 ? sent + n : -1;
      }
      ::close(w);
    });
    bool got = true;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ends_without_a_writer(fifo, [&] { got = r.read(fifo.c_str()); }));
    const std::string err = testing::internal::GetCapturedStderr();
    writer.join();
    EXPECT_FALSE(got);
    EXPECT_NE(err.find("named pipe " + fifo + " is not read: it holds more than 268435456 bytes"), std::string::npos)
        << err;
  }
  std::signal(SIGPIPE, previous);
}

struct InlineCase {
  const char *name;
  int nx, ny;
  std::vector<float> vals;
};

TEST_F(Table1D, InlineForms) {
  const std::vector<InlineCase> cases = {
      {"1D:1,2,3", 3, 1, {1, 2, 3}},
      {"1D:1 2, 3", 3, 1, {1, 2, 3}},
      {"1D:3@2", 3, 1, {2, 2, 2}},
      {"1D:3x2 2X1", 5, 1, {2, 2, 2, 1, 1}},
      {"1D:5%0%2", 5, 1, {0, 2, 4, 6, 8}},
      {"1D:1 2 3 | 4 5", 3, 2, {1, 2, 3, 4, 5, 0}},
      {"1D:1 2 3'", 1, 3, {1, 2, 3}},
      {"1D:2.5e1", 1, 1, {25}},
  };
  for (const InlineCase &c : cases) {
    SCOPED_TRACE(c.name);
    MRI_IMAGE *im = mri_read_1D(c.name);
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->nx, c.nx);
    EXPECT_EQ(im->ny, c.ny);
    EXPECT_EQ(values(im), c.vals);
    mri_free(im);
  }
  for (const char *bad : {"1D:0@3", "1D:5%0", "1D:abc", "1D:"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(mri_read_1D(bad), nullptr);
  }
}

TEST_F(Table1D, RaggedInlineUsesFiller) {
  MRI_IMAGE *im = mri_read_ragged_fromstring("1 2 3 | 4 5 | x 2@*", -1.0f);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->nx, 3);
  EXPECT_EQ(im->ny, 3);
  EXPECT_EQ(values(im), (std::vector<float>{1, 2, 3, 4, 5, -1, -1, -1, -1}));
  mri_free(im);
}

TEST_F(Table1D, ToStringRoundTrips) {
  MRI_IMAGE *im = mri_new(3, 2, MRI_float);
  float *f = mri_float_ptr(im);
  for (int i = 0; i < 6; ++i) f[i] = 1.5f * i - 2.0f;
  char *s = mri_1D_tostring(im);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "1D: -2 -0.5 1 | 2.5 4 5.5");
  MRI_IMAGE *back = mri_1D_fromstring(s + 3);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(values(back), values(im));
  std::free(s);
  mri_free(back);
  mri_free(im);
}

TEST_F(Table1D, RandomTable) {
  MRI_IMAGE *im = mri_read_1D("jRandom1D:5,3");
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->nx, 5);
  EXPECT_EQ(im->ny, 3);
  for (float v : values(im)) {
    EXPECT_GE(v, -1.0f);
    EXPECT_LT(v, 1.0f);
  }
  mri_free(im);
}

// The draw sequence of a generated table against the 48-bit generator's
// own formula (x <- 0x5DEECE66D x + 11 mod 2^48, seeded with s: x =
// s * 2^16 + 0x330E): each value 2u - 1 of the next draw u, row by row;
// after each row but the last of a width that is a multiple of 8, eleven
// draws are passed over.
TEST_F(Table1D, RandomTableFollowsTheReferenceStream) {
  for (const auto &[nx, ny] : {std::pair<int, int>{8, 3}, {16, 2}, {12, 2}, {5, 3}}) {
    SCOPED_TRACE(std::to_string(nx) + "," + std::to_string(ny));
    srand48(20261231);
    uint64_t x = (uint64_t{20261231} << 16) | 0x330E;
    auto draw = [&x] {
      x = (0x5DEECE66DULL * x + 0xB) & ((uint64_t{1} << 48) - 1);
      return static_cast<double>(x) / static_cast<double>(uint64_t{1} << 48);
    };
    std::vector<float> want;
    for (int j = 0; j < ny; ++j) {
      for (int i = 0; i < nx; ++i) want.push_back(2.0f * static_cast<float>(draw()) - 1.0f);
      if (j < ny - 1 && nx % 8 == 0)
        for (int k = 0; k < 11; ++k) draw();
    }
    MRI_IMAGE *im = mri_read_1D(("jRandom1D:" + std::to_string(nx) + "," + std::to_string(ny)).c_str());
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->nx, nx);
    EXPECT_EQ(im->ny, ny);
    EXPECT_EQ(values(im), want);
    mri_free(im);
    // The table's draws were the process sequence's: the next one follows them.
    EXPECT_EQ(drand48(), draw());
  }
}

TEST_F(Table1D, StreamReaderAndHeaders) {
  std::string path = file("s.1D", "# a b\n#c\n1,2,3\n\n4,5,6\n");
  FILE *fp = std::fopen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  MRI_IMAGE *im = mri_read_1D_pipe(fp);
  std::fclose(fp);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->nx, 2);
  EXPECT_EQ(im->ny, 3);
  EXPECT_EQ(values(im), (std::vector<float>{1, 4, 2, 5, 3, 6}));
  mri_free(im);

  char *lines = mri_read_1D_headerlines(path.c_str());
  ASSERT_NE(lines, nullptr);
  EXPECT_STREQ(lines, "# a b\n#c\n");
  std::free(lines);

  std::string sel = path + "[1]";
  THD_STRING_LIST *words = mri_read_1D_headerline(sel.c_str(), 1);
  ASSERT_NE(words, nullptr);
  ASSERT_EQ(words->num, 1);
  EXPECT_STREQ(words->ar[0], "b");
  THD_destroy_string_list(words);
  words = mri_read_1D_headerline(sel.c_str(), 0);  // selectors not allowed: every word
  ASSERT_NE(words, nullptr);
  ASSERT_EQ(words->num, 2);
  EXPECT_STREQ(words->ar[0], "a");
  THD_destroy_string_list(words);

  MRI_IMAGE *t = mri_new(2, 2, MRI_float);
  float *f = mri_float_ptr(t);
  f[0] = 1, f[1] = 3, f[2] = 2, f[3] = 4;  // rows (1,2) and (3,4)
  MRI_IMAGE *flat = mri_1D_flatten_transposed(t);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->nx, 4);
  EXPECT_EQ(flat->ny, 1);
  EXPECT_EQ(values(flat), (std::vector<float>{1, 2, 3, 4}));
  mri_free(flat);
  mri_free(t);
}

TEST_F(Table1D, StreamOneLineIsOneColumn) {
  std::string path = file("o.1D", "1 2 3\n");
  FILE *fp = std::fopen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  MRI_IMAGE *im = mri_read_1D_pipe(fp);
  std::fclose(fp);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->nx, 3);
  EXPECT_EQ(im->ny, 1);
  mri_free(im);
}

TEST_F(Table1D, RawSpecifications) {
  std::string path = dir_ + "/raw.bin";
  {
    std::vector<char> bytes(100, 0);  // 100-byte header, then two 2x2 float images
    std::vector<float> v = {1, 2, 3, 4, 5, 6, 7, 8};
    FILE *fp = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::fwrite(v.data(), sizeof(float), v.size(), fp);
    std::fclose(fp);
  }
  std::string spec = "3Df:100:0:2:2:2:" + path;
  MRI_IMARR *arr = mri_read_3D(spec.c_str());
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->num, 2);
  EXPECT_EQ(values(arr->imarr[1]), (std::vector<float>{5, 6, 7, 8}));
  EXPECT_EQ(std::string(arr->imarr[1]->name), path + "#1");
  mri_imarr_destroy(arr);

  // end-aligned: -1 skips whatever header precedes the images
  spec = "3Df:-1:0:2:2:1:" + path;
  arr = mri_read_3D(spec.c_str());
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(values(arr->imarr[0]), (std::vector<float>{5, 6, 7, 8}));
  mri_imarr_destroy(arr);

  // too short, malformed
  spec = "3Df:100:0:2:2:3:" + path;
  EXPECT_EQ(mri_read_3D(spec.c_str()), nullptr);
  for (std::string bad : {"3Dq:0:0:4:4:1:x", "3D:0:0:0:4:1:x", "3D:0:-1:4:4:1:x", "3D:0:0:4"})
    EXPECT_EQ(mri_read_3D(bad.c_str()), nullptr) << bad;

  // the 1-D reader takes the first image as a float table
  spec = "3Df:100:0:2:2:2:" + path;
  MRI_IMAGE *im = mri_read_1D(spec.c_str());
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(values(im), (std::vector<float>{1, 2, 3, 4}));
  mri_free(im);
}

TEST_F(Table1D, TextSpecificationPadsShortFiles) {
  std::string t = file("t.txt", "1,2,3\n# skip\n4 5 x 6\n");
  std::string spec = "3Af:2:2:2:" + t;
  MRI_IMARR *arr = mri_read_3A(spec.c_str());
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->num, 2);
  EXPECT_EQ(values(arr->imarr[0]), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(values(arr->imarr[1]), (std::vector<float>{5, 0, 0, 0}));
  mri_imarr_destroy(arr);
}

TEST_F(Table1D, WriteThenReadBack) {
  MRI_IMAGE *im = mri_new(3, 2, MRI_float);  // 3 rows, 2 columns
  float *f = mri_float_ptr(im);
  const float v[6] = {1, 2, 3, 0.25f, -5, 1e-3f};
  std::memcpy(f, v, sizeof v);
  std::string out = dir_ + "/w.1D";
  ASSERT_EQ(mri_write_1D(out.c_str(), im), 1);
  MRI_IMAGE *back = mri_read_1D(out.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->nx, 3);
  EXPECT_EQ(back->ny, 2);
  EXPECT_EQ(values(back), values(im));
  mri_free(back);

  // an existing file is not replaced
  EXPECT_EQ(mri_write_1D(out.c_str(), im), 0);
  EXPECT_EQ(fopen_output_or_std(out.c_str()), nullptr);
  // a directory that cannot be written is a failure, not a success
  EXPECT_EQ(mri_write_1D("/proc/no/such/dir/x.1D", im), 0);
  mri_free(im);
}

// A table file is written beside its name: a taken name (a dangling link
// too) is replaced only under the overwrite switch, a link is replaced and
// never written through, and a write that fails (here at the file-size
// limit) leaves the old file as it was and no temporary beside it.
TEST_F(Table1D, WritesGoBesideTheNameAndReplaceOnlyWhenWhole) {
  MRI_IMAGE *im = mri_new(3000, 1, MRI_float);
  const std::string target = dir_ + "/target.1D", link = dir_ + "/link.1D", old = dir_ + "/old.1D";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_write_1D(link.c_str(), im), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("attempt to over-write file " + link), std::string::npos);
  EXPECT_NE(access(target.c_str(), F_OK), 0);
  ornu_test::write_file(target, "precious");
  ornu_test::write_file(old, "old");
  THD_set_overwrite(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_write_1D(link.c_str(), im), 1);
  struct rlimit keep;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &keep), 0);
  struct rlimit small = keep;
  small.rlim_cur = 4096;
  void (*was)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int written = mri_write_1D(old.c_str(), im);
  setrlimit(RLIMIT_FSIZE, &keep);
  signal(SIGXFSZ, was);
  testing::internal::GetCapturedStderr();
  THD_set_overwrite(0);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(ornu_test::read_file(old), "old");
  EXPECT_EQ(ornu_test::read_file(target), "precious");
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  int temporaries = 0;
  for (const auto &e : std::filesystem::directory_iterator(dir_))
    if (e.path().filename().string().find(".tmp") != std::string::npos) ++temporaries;
  EXPECT_EQ(temporaries, 0);
  mri_free(im);
}

TEST_F(Table1D, SampledFunctionTableIsWrittenAsOneColumn) {
  floatvec *fv = MAKE_floatvec(3);
  ASSERT_NE(fv, nullptr);
  fv->values[0] = 0.5f, fv->values[1] = -2.0f, fv->values[2] = 1e-3f;
  const std::string out = dir_ + "/fv.1D";
  floatvec_write_1D(out.c_str(), fv);
  EXPECT_EQ(ornu_test::read_file(out), "            0.5\n             -2\n          0.001\n");
  EXPECT_EQ(fv->values[1], -2.0f);  // the table keeps its values
  floatvec_write_1D(nullptr, fv);
  floatvec_write_1D(out.c_str(), nullptr);
  free_floatvec(fv);
}

TEST_F(Table1D, StandardInputIsReadOnceAndCached) {
  const std::string file = dir_ + "/in.1D";
  {
    std::ofstream f(file);
    f << "# a table\n1 2\n3, 4\n";
  }
  const int saved = dup(0);
  ASSERT_GE(saved, 0);
  const int fd = open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(dup2(fd, 0), 0);
  close(fd);
  clearerr(stdin);
  mri_1D_stdin_forget();
  MRI_IMAGE *a = mri_1D_pipe_stdin();
  MRI_IMAGE *b = mri_1D_stdin_copy();  // the stream is spent: the cached table
  dup2(saved, 0);
  close(saved);
  clearerr(stdin);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->nx, 2);
  EXPECT_EQ(a->ny, 2);
  EXPECT_EQ(values(a), (std::vector<float>{1, 3, 2, 4}));
  EXPECT_EQ(values(b), values(a));
  mri_free(a);
  mri_free(b);
  mri_1D_stdin_forget();
}

TEST_F(Table1D, AsciiWriterFormatsAndZeroesNonFinite) {
  MRI_IMAGE *im = mri_new(2, 1, MRI_float);
  float *f = mri_float_ptr(im);
  f[0] = 1.5f;
  f[1] = std::nanf("");
  std::string out = dir_ + "/a.txt";
  ASSERT_EQ(mri_write_ascii(out.c_str(), im), 1);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "            1.5              0");
  mri_free(im);

  MRI_IMAGE *c = mri_new(1, 1, MRI_complex);
  mri_complex_ptr(c)[0] = complex{1.5f, -2.0f};
  out = dir_ + "/c.txt";
  ASSERT_EQ(mri_write_ascii(out.c_str(), c), 1);
  std::ifstream in2(out);
  std::getline(in2, line);
  EXPECT_EQ(line, " 1.5;-2");
  mri_free(c);
}

TEST_F(Table1D, RawWritersLayout) {
  MRI_IMAGE *s = mri_new(64, 64, MRI_short);
  std::string out = dir_ + "/s.raw";
  ASSERT_EQ(mri_write(out.c_str(), s), 1);
  std::ifstream in(out, std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<long>(in.tellg()), 8192);
  mri_free(s);

  MRI_IMAGE *v = mri_new(10, 1, MRI_float);
  out = dir_ + "/v.raw";
  ASSERT_EQ(mri_write(out.c_str(), v), 1);
  std::ifstream in2(out, std::ios::binary);
  std::string head;
  std::getline(in2, head);
  EXPECT_EQ(head, "MR1 3 10");
  in2.seekg(0, std::ios::end);
  EXPECT_EQ(static_cast<long>(in2.tellg()), static_cast<long>(head.size() + 1 + 40));
  mri_free(v);
}

}  // namespace

namespace {

TEST_F(Table1D, PicturesThroughProgramsWithoutAShell) {
  MRI_IMAGE *im = mri_new(3, 2, MRI_byte);
  uint8_t *b = mri_byte_ptr(im);
  for (int i = 0; i < 6; ++i) b[i] = static_cast<uint8_t>(40 * i);
  // the command's words go to the program as they are: ";" is part of the
  // file name, not a second command
  std::string out = dir_ + "/pic;touch${IFS}hacked";
  std::string cmd = "|dd status=none of=" + out;
  ASSERT_EQ(mri_write_pnm(cmd.c_str(), im), 1);
  std::ifstream in(out);
  std::string magic, dims, maxv;
  std::getline(in, magic);
  std::getline(in, dims);
  std::getline(in, maxv);
  EXPECT_EQ(magic, "P5");
  EXPECT_EQ(dims, "3 2");
  EXPECT_EQ(maxv, "255");
  EXPECT_NE(access("hacked", F_OK), 0);
  // a converter that is not installed is an error, not a silent success
  if (THD_find_executable("cjpeg") == nullptr) {
    EXPECT_EQ(mri_write_jpg((dir_ + "/p.jpg").c_str(), im), 0);
  }
  // PNM by name
  ASSERT_EQ(mri_write_pnm((dir_ + "/p.pgm").c_str(), im), 1);
  mri_free(im);
}

}  // namespace
