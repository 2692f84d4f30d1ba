// Reading and writing: round trips of elements and groups through text,
// binary and base64 over text, file and descriptor streams; syntax edge
// cases and malformed input.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "markup/zarl.h"
#include "test_samples.h"
#include "test_util.h"
#include "tests/support/deadline.h"

namespace {
using markup_test::expect_same_data;
using markup_test::sample_element;
using markup_test::TempDir;

// Returns what the record looks like on a "str:" stream. The text is copied before the close,
// because the buffer belongs to the stream. A failed write is recorded, but the test goes on.
std::string write_to_string(void *rec, int mode) {
  NI_stream ns = NI_stream_open("str:", "w");
  EXPECT_GT(NI_write_element(ns, rec, mode), 0);
  std::string s = NI_stream_getbuf(ns);
  NI_stream_close(ns);
  return s;
}
}  // namespace

TEST(MarkupStreams, StringStreams) {
  NI_stream r = NI_stream_open("str:hello", "r");
  char buf[16];
  // A read may return less than asked: 5 of 16 here. Once the text is used up, both the check and
  // the next read give -1, not 0.
  EXPECT_EQ(NI_stream_read(r, buf, 16), 5);
  EXPECT_EQ(NI_stream_readcheck(r, 0), -1);
  EXPECT_EQ(NI_stream_read(r, buf, 16), -1);
  NI_stream_close(r);
  NI_stream w = NI_stream_open("str:", "w");
  NI_stream_write(w, "ab", 2);
  NI_stream_write(w, "cd", 2);
  EXPECT_STREQ(NI_stream_getbuf(w), "abcd");
  // The size includes the ending null: four characters and one more.
  EXPECT_EQ(NI_stream_getbufsize(w), 5);
  NI_stream_close(w);
  // Refused in turn: no scheme, an unknown mode, a negative descriptor, descriptor 0 for writing,
  // descriptor 1 for reading, port 0, a missing port and an unknown scheme.
  const char *bad_names[][2] = {{"abc", "r"},  {"str:x", "x"},           {"fd:-1", "r"},      {"fd:0", "w"},
                                {"fd:1", "r"}, {"tcp:localhost:0", "r"}, {"tcp:nohost", "w"}, {"unknown:x", "r"}};
  for (auto &bn : bad_names) EXPECT_EQ(NI_stream_open(bn[0], bn[1]), nullptr) << bn[0];
  // 256 characters with the scheme. The file part alone is within the usual 255-byte limit of a
  // file system, so the refusal comes from the stream code.
  std::string longname = "file:" + std::string(251, 'a');
  EXPECT_EQ(NI_stream_open(longname.c_str(), "w"), nullptr);
}

TEST(MarkupStreams, FileStreamsAndBufferSize) {
  TempDir td;
  std::string fn = td.file("f.txt");
  NI_stream w = NI_stream_open(("file:" + fn).c_str(), "w");
  ASSERT_NE(w, nullptr);
  // A file stream open for writing does not accept a new buffer size.
  EXPECT_EQ(NI_stream_setbufsize(w, 100000), -1);
  NI_stream_writestring(w, "0123456789");
  NI_stream_close(w);
  // The variable is looked at when a stream is opened, so it is set before each open. 1000 is too
  // small and the default of 261120 stays; 1000000 is taken.
  setenv("ORNU_ZARL_BUFSIZE", "1000", 1);
  NI_stream r = NI_stream_open(("file:" + fn).c_str(), "r");
  EXPECT_EQ(NI_stream_getbufsize(r), 261120);
  NI_stream_close(r);
  setenv("ORNU_ZARL_BUFSIZE", "1000000", 1);
  r = NI_stream_open(("file:" + fn).c_str(), "r");
  EXPECT_EQ(NI_stream_getbufsize(r), 1000000);
  unsetenv("ORNU_ZARL_BUFSIZE");
  EXPECT_EQ(NI_stream_setbufsize(r, 665), -1);
  // A wait of 0 only polls: 1 while data are left, -1 once the ten bytes have been read and the
  // file is at its end.
  EXPECT_EQ(NI_stream_readcheck(r, 0), 1);
  char buf[20];
  EXPECT_EQ(NI_stream_readbuf(r, buf, 10), 10);
  EXPECT_EQ(NI_stream_readcheck(r, 0), -1);
  // flag 4 keeps the buffer of the dead stream; closing again only frees it
  NI_stream_close_flags(r, NI_CLOSE_KEEP);
  EXPECT_NE(r->buf, nullptr);
  EXPECT_EQ(r->state, MARKED_FOR_DEATH);
  NI_stream_close_flags(r, 0);
  EXPECT_EQ(r->buf, nullptr);
  // The second close released the buffer but not the struct, which is why r could still be looked
  // at. The test frees it itself.
  NI_free(r);
}

// Bytes that never reach the file are a failed write, not a success: a
// full device takes them into the stream's buffer and then refuses the
// flush.  The write, the element write and the close all say so.
TEST(MarkupStreams, WritesThatNeverReachTheFileFail) {
  // /dev/full is a Linux device that accepts an open and fails each write with "no space left".
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  NI_element *nel = NI_new_data_element("x", 3);
  const float v[3] = {1, 2, 3};
  NI_add_column(nel, NI_FLOAT, v);
  testing::internal::CaptureStderr();
  for (bool through_descriptor : {false, true}) {
    SCOPED_TRACE(through_descriptor ? "fd:" : "file:");
    // The stream works on its own duplicate of the descriptor, so the one opened here stays the
    // test's to close at the end of the round.
    const int fd = through_descriptor ? open("/dev/full", O_WRONLY) : -1;
    const std::string name = through_descriptor ? "fd:" + std::to_string(fd) : "file:/dev/full";
    NI_stream w = NI_stream_open(name.c_str(), "w");
    ASSERT_NE(w, nullptr);
    // Ten bytes fit easily into a stdio buffer, so -1 can come only from a write that flushes
    // before it reports.
    EXPECT_EQ(NI_stream_write(w, "0123456789", 10), -1);
    EXPECT_LT(NI_write_element(w, nel, NI_TEXT_MODE), 0);
    EXPECT_NE(NI_stream_close(w), 0);
    if (fd >= 0) close(fd);
  }
  EXPECT_LT(NI_write_element_tofile("/dev/full", nel, NI_TEXT_MODE), 0);
  testing::internal::GetCapturedStderr();
  NI_free_element(nel);
}

// An element written to a file name replaces what the name held only when
// whole: a link at the name is replaced, never written through, and a
// write that fails (a file size limit) keeps the old file.
TEST(MarkupStreams, ElementFilesReplaceTheNameOnlyWhenWhole) {
  TempDir td;
  const std::string target = td.write("target", "kept"), link = td.file("out.zarl");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  NI_element *nel = sample_element(7, false);
  ASSERT_GT(NI_write_element_tofile(link.c_str(), nel, NI_TEXT_MODE), 0);
  // The target keeps its text: the write replaced the link itself and did not follow it.
  EXPECT_EQ(markup_test::slurp(target), "kept");
  const std::string written = markup_test::slurp(link);
  EXPECT_NE(written.find("<"), std::string::npos);
  // The size limit and the ignored signal apply to a whole process, so the failing write runs in a
  // child and the test process keeps its own settings.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default SIGXFSZ kills a process that passes its file size limit. Ignored, the write fails
    // with an error instead, which is what the element writer has to report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{64, 64};
    setrlimit(RLIMIT_FSIZE, &small);
    std::freopen("/dev/null", "w", stderr);
    // _exit skips the exit handlers and the stdio buffers inherited from the parent, which would
    // otherwise be run or flushed twice. Status 0 means that the write reported its failure.
    _exit(NI_write_element_tofile(link.c_str(), nel, NI_BINARY_MODE) < 0 ? 0 : 1);
  }
  const int status = ornu_test::ChildProcess(pid).wait();
  ASSERT_NE(status, -1) << "the cut write did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the cut write reported success";
  EXPECT_EQ(markup_test::slurp(link), written);
  // The directory holds the target and the output name, nothing else: the cut write must not leave
  // a partial file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(td.path()), {}), 2);
  NI_free_element(nel);
}

TEST(MarkupReadWrite, RoundTripAllFormsOverStringsFilesAndPipes) {
  TempDir td;
  for (int mode : {NI_TEXT_MODE, NI_BINARY_MODE, NI_BASE64_MODE}) {
    NI_element *src = sample_element(7, false);
    // file
    std::string fn = td.file("rt" + std::to_string(mode) + ".zarl");
    // The mode is part of the file name, so the three forms do not overwrite each other.
    ASSERT_GT(NI_write_element_tofile(fn.c_str(), src, mode), 0);
    std::string text = markup_test::slurp(fn);
    if (mode == NI_BINARY_MODE) {
      EXPECT_NE(text.find("ni_form=\"binary.lsbfirst\""), std::string::npos);
    }
    if (mode == NI_BASE64_MODE) {
      EXPECT_NE(text.find("ni_form=\"base64.lsbfirst\""), std::string::npos);
    }
    // One label per column, separated by commas; columns without a label leave an empty place.
    EXPECT_NE(text.find("ni_veclab=\"bytes,,,,,,,,,\""), std::string::npos);
    NI_element *back = (NI_element *)NI_read_element_fromfile(fn.c_str());
    ASSERT_NE(back, nullptr) << "mode " << mode;
    ASSERT_EQ(NI_element_type(back), NI_ELEMENT_TYPE);
    expect_same_data(src, back);
    EXPECT_STREQ(NI_get_attribute(back, "note"), "a \"quoted\" & <odd> value");
    EXPECT_STREQ(NI_get_attribute(back, "bare"), "");
    EXPECT_STREQ(back->vec_label[0], "bytes");
    NI_free_element(back);

    // descriptor (a pipe) with a second element behind the first
    int fds[2];
    // Everything is written before the first read, in one thread. The two elements must therefore
    // fit into the pipe's capacity, or the writer would block for good.
    ASSERT_EQ(pipe(fds), 0);
    NI_stream pw = NI_stream_open(("fd:" + std::to_string(fds[1])).c_str(), "w");
    ASSERT_NE(pw, nullptr);
    ASSERT_GT(NI_write_element(pw, src, mode), 0);
    // The second element proves that the reader stops exactly at the end of the first. One byte
    // too many or too few and "tiny" would not be found.
    NI_element *tiny = NI_new_data_element("tiny", 0);
    NI_write_element(pw, tiny, mode);
    NI_free_element(tiny);
    NI_stream_closenow(pw);
    close(fds[1]);  // the stream closed only its own duplicate
    NI_stream pr = NI_stream_open(("fd:" + std::to_string(fds[0])).c_str(), "r");
    back = (NI_element *)NI_read_element(pr, 2000);
    ASSERT_NE(back, nullptr);
    expect_same_data(src, back);
    NI_free_element(back);
    NI_element *t2 = (NI_element *)NI_read_element(pr, 2000);
    ASSERT_NE(t2, nullptr);
    EXPECT_STREQ(t2->name, "tiny");
    NI_free_element(t2);
    NI_stream_closenow(pr);
    close(fds[0]);
    NI_free_element(src);
  }
}

TEST(MarkupReadWrite, StringsForceTextAndStringStreamsAreText) {
  NI_element *src = sample_element(5, true);
  std::string t = write_to_string(src, NI_BINARY_MODE);
  // Binary was asked for, yet no ni_form attribute appears, so a reader takes the data as text.
  EXPECT_EQ(t.find("ni_form"), std::string::npos);
  NI_element *back = (NI_element *)NI_read_element_fromstring(t.c_str());
  ASSERT_NE(back, nullptr);
  expect_same_data(src, back);
  char **col = (char **)back->vec[back->vec_num - 1];
  // Markup characters, both kinds of quote and a newline inside a string value come back
  // unchanged, as they are written as entities.
  EXPECT_STREQ(col[1], "row 1 <&\"'>\n");
  NI_free_element(back);
  // writing the same element twice gives the same text
  EXPECT_EQ(write_to_string(src, 0), write_to_string(src, 0));
  NI_free_element(src);
}

TEST(MarkupReadWrite, ByteOrderSwapOnRead) {
  // Hand-made big-endian binary data, including a variable array count.
  int code = NI_rowtype_define("be_tract", "int,float[#1]");
  ASSERT_GT(code, 0);
  std::string data;
  // Appends the highest byte first: k runs from 3 to 0, so 2 becomes 00 00 00 02.
  auto be32 = [&](uint32_t v) {
    for (int k = 3; k >= 0; k--) data += (char)((v >> (8 * k)) & 0xff);
  };
  be32(2);
  float f1 = 1.5f, f2 = -2.0f;
  uint32_t u1, u2;
  // memcpy moves the bit pattern of the float into an integer, which be32 can then write byte by
  // byte. A plain conversion would change 1.5 into 1.
  memcpy(&u1, &f1, 4);
  memcpy(&u2, &f2, 4);
  be32(u1);
  be32(u2);
  be32(0);
  std::string txt = "<x ni_type=\"be_tract,int\" ni_dimen=\"2\" ni_form=\"binary.msbfirst\">";
  std::string body;
  // row 0: tract (2, [1.5,-2]), int 7 ; row 1: tract (0), int 8
  body += data.substr(0, 12);
  data.clear();
  be32(7);
  body += data;
  data.clear();
  be32(0);
  be32(8);
  body += data;
  txt += body + "</x>";
  TempDir td;
  std::string fn = td.file("be.zarl");
  // The data contain zero bytes, which would end a C string early, so they go through a file
  // opened in binary mode.
  FILE *fp = fopen(fn.c_str(), "wb");
  fwrite(txt.data(), 1, txt.size(), fp);
  fclose(fp);
  NI_element *nel = (NI_element *)NI_read_element_fromfile(fn.c_str());
  ASSERT_NE(nel, nullptr);
  ASSERT_EQ(nel->vec_filled, 2);
  // Mirrors the row type in memory: the count, then a pointer to the separately held floats.
  // Member order must match the definition, or the fields below read the wrong bytes.
  struct Tr {
    int n;
    float *a;
  };
  Tr *tr = (Tr *)nel->vec[0];
  EXPECT_EQ(tr[0].n, 2);
  ASSERT_NE(tr[0].a, nullptr);
  EXPECT_EQ(tr[0].a[0], 1.5f);
  EXPECT_EQ(tr[0].a[1], -2.0f);
  // A count of 0 stores a null pointer, not an empty array.
  EXPECT_EQ(tr[1].a, nullptr);
  EXPECT_EQ(((int *)nel->vec[1])[0], 7);
  EXPECT_EQ(((int *)nel->vec[1])[1], 8);
  // The attribute still states the order of the file, while the values in memory are in host
  // order. It does not describe the data any more.
  EXPECT_STREQ(NI_get_attribute(nel, "ni_form"), "binary.msbfirst");
  NI_free_element(nel);
}

// Opposite-byte-order columns of each width: a double is one 8-byte value
// (not two 4-byte words), a short one 2-byte value, a complex two 4-byte
// floats.  Hand-written big-endian rows, as binary and as base64, read
// value by value.
TEST(MarkupReadWrite, ByteOrderSwapOfDoublesShortsAndComplexes) {
  struct Row {
    double d;
    short s;
    float re, im;
  };
  // Values whose bytes differ, so a wrong swap shows: 258 is 0x0102 and would read as 513. The
  // fractions are exact in binary, which lets the checks below compare with ==.
  const Row rows[2] = {{1.5, 258, 1.25f, -3.5f}, {-1234.0625, -2, 6.0f, 0.375f}};
  std::string raw;
  // Appends a value back to front. Members are put one at a time because Row has padding that the
  // file does not: 8 + 2 + 4 + 4 is 18 bytes a row.
  auto put_be = [&](const void *v, size_t n) {
    const unsigned char *b = static_cast<const unsigned char *>(v);
    for (size_t k = n; k-- > 0;) raw += static_cast<char>(b[k]);  // this host is little-endian
  };
  for (const Row &r : rows) {
    put_be(&r.d, 8);
    put_be(&r.s, 2);
    put_be(&r.re, 4);
    put_be(&r.im, 4);
  }
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string b64;
  // Three bytes form 24 bits, cut into four 6-bit indexes. A last group of n bytes gives n + 1
  // characters and is filled up with '='. The 36 bytes here divide evenly into 48 characters.
  for (size_t i = 0; i < raw.size(); i += 3) {
    unsigned v = 0;
    const size_t n = std::min<size_t>(3, raw.size() - i);
    for (size_t k = 0; k < 3; k++) v = (v << 8) | (k < n ? static_cast<unsigned char>(raw[i + k]) : 0u);
    for (size_t k = 0; k < 4; k++) b64 += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 63] : '=';
  }
  TempDir td;
  // The same bytes go in twice, raw and as base64, so the two rounds differ only in the decoding
  // before the swap.
  for (const auto &[form, body] : {std::pair<std::string, std::string>{"binary.msbfirst", raw}, {"base64.msbfirst", b64}}) {
    SCOPED_TRACE(form);
    const std::string txt = "<x ni_type=\"double,short,complex\" ni_dimen=\"2\" ni_form=\"" + form + "\">" + body + "</x>";
    const std::string fn = td.file("be.zarl");
    FILE *fp = fopen(fn.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fwrite(txt.data(), 1, txt.size(), fp);
    fclose(fp);
    NI_element *nel = (NI_element *)NI_read_element_fromfile(fn.c_str());
    ASSERT_NE(nel, nullptr);
    ASSERT_EQ(nel->vec_num, 3);
    ASSERT_EQ(nel->vec_filled, 2);
    const double *d = static_cast<const double *>(nel->vec[0]);
    const short *sh = static_cast<const short *>(nel->vec[1]);
    const float *c = static_cast<const float *>(nel->vec[2]);
    for (int r = 0; r < 2; r++) {
      EXPECT_EQ(d[r], rows[r].d) << "row " << r;
      EXPECT_EQ(sh[r], rows[r].s) << "row " << r;
      // A complex column is a flat run of float pairs: row r has its real part at 2r and its
      // imaginary part at 2r + 1.
      EXPECT_EQ(c[2 * r], rows[r].re) << "row " << r;
      EXPECT_EQ(c[2 * r + 1], rows[r].im) << "row " << r;
    }
    NI_free_element(nel);
  }
}

TEST(MarkupReadWrite, GroupsAndProcessingInstructions) {
  NI_group *g = NI_new_group_element();
  NI_rename_group(g, "outer");
  NI_set_attribute(g, "kind", "test");
  NI_group *inner = NI_new_group_element();
  NI_add_to_group(inner, sample_element(3, true));
  NI_add_to_group(g, inner);
  NI_procinst *pi = NI_new_processing_instruction("mypi");
  NI_set_attribute(pi, "v", "1");
  NI_add_to_group(g, pi);
  NI_add_to_group(g, sample_element(4, false));
  // Set on the group while the call below asks for text. The checks compare names, part types and
  // values, so they hold whichever form the data take.
  g->out_mode = NI_BASE64_MODE;
  TempDir td;
  std::string fn = td.file("g.zarl");
  ASSERT_GT(NI_write_element_tofile(fn.c_str(), g, NI_TEXT_MODE), 0);
  NI_group *back = (NI_group *)NI_read_element_fromfile(fn.c_str());
  ASSERT_EQ(NI_element_type(back), NI_GROUP_TYPE);
  EXPECT_STREQ(back->name, "outer");
  // This attribute marks a tag as a group when it is read. The inner group was not renamed and
  // comes back under the default name, also "ni_group".
  EXPECT_STREQ(NI_get_attribute(back, "ni_form"), "ni_group");
  ASSERT_EQ(back->part_num, 3);
  EXPECT_EQ(back->part_typ[0], NI_GROUP_TYPE);
  EXPECT_EQ(back->part_typ[1], NI_PROCINS_TYPE);
  EXPECT_STREQ(NI_get_attribute(back->part[1], "v"), "1");
  NI_group *bi = (NI_group *)back->part[0];
  ASSERT_EQ(bi->part_num, 1);
  EXPECT_STREQ(bi->name, "ni_group");
  // Compared with the records still held by g, so both groups must live until these checks are
  // done.
  expect_same_data((NI_element *)inner->part[0], (NI_element *)bi->part[0]);
  expect_same_data((NI_element *)g->part[2], (NI_element *)back->part[2]);
  NI_free_element(back);
  NI_free_element(g);

  NI_set_skip_procins(1);
  void *r = NI_read_element_fromstring("<?xml version=\"1.0\"?><e/>");
  // The setting stays on for later reads. Left at 1, it would make the next read pass over the
  // instruction it is meant to return.
  NI_set_skip_procins(0);
  ASSERT_EQ(NI_element_type(r), NI_ELEMENT_TYPE);
  NI_free_element(r);
  NI_procinst *x = (NI_procinst *)NI_read_element_fromstring("<?xml version=\"1.0\"?>");
  ASSERT_EQ(NI_element_type(x), NI_PROCINS_TYPE);
  EXPECT_STREQ(x->name, "xml");
  EXPECT_STREQ(NI_get_attribute(x, "version"), "1.0");
  NI_free_element(x);
}

// Deeply nested groups fail the read with a message instead of exhausting
// the stack; nesting within the bound reads whole.
TEST(MarkupReadWrite, GroupNestingIsBounded) {
  // Builds depth opening tags, one element of two ints and depth closing tags, so the text itself
  // is well formed and only its depth can be refused.
  auto nested = [](int depth) {
    std::string t;
    for (int i = 0; i < depth; i++) t += "<g ni_form=\"ni_group\">";
    t += "<e ni_type=\"int\" ni_dimen=\"2\">1 2</e>";
    for (int i = 0; i < depth; i++) t += "</g>";
    return t;
  };
  TempDir td;
  // Read from a file so that the message has a name to give; the test looks for it in the error
  // text.
  const std::string deep = td.file("deep.zarl.dset");
  {
    FILE *fp = fopen(deep.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    fputs(nested(100000).c_str(), fp);
    fclose(fp);
  }
  testing::internal::CaptureStderr();
  void *r = NI_read_element_fromfile(deep.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r, nullptr);
  EXPECT_NE(err.find("nest deeper"), std::string::npos) << err;
  EXPECT_NE(err.find("deep.zarl.dset"), std::string::npos) << err;
  // 300 levels are refused and 200 are read, so the bound lies between them. A change of the limit
  // inside that range passes unnoticed.
  void *s = NI_read_element_fromstring(nested(300).c_str());
  EXPECT_EQ(s, nullptr);
  // The refusal of one read does not stick to the next.
  void *ok = NI_read_element_fromstring(nested(200).c_str());
  ASSERT_EQ(NI_element_type(ok), NI_GROUP_TYPE);
  void *p = ok;
  int depth = 0;
  // Follows part 0 downwards and counts the groups. When the loop ends, p is the innermost
  // element, which is why it can be cast after it.
  while (NI_element_type(p) == NI_GROUP_TYPE) {
    NI_group *g = (NI_group *)p;
    ASSERT_EQ(g->part_num, 1);
    p = g->part[0];
    depth++;
  }
  EXPECT_EQ(depth, 200);
  EXPECT_EQ(((NI_element *)p)->vec_len, 2);
  NI_free_element(ok);
}

TEST(MarkupReadWrite, SyntaxEdgeCases) {
  // In turn: a stray tag skipped, a '>' inside a comment, '#' before the header lines with a
  // comment behind the data, rows counted from the data (six ints in two columns make 3), and
  // fewer rows than declared, where vec_len stays 3.
  struct Case {
    const char *text;
    const char *name;
    int vec_len, vec_num;
  } cases[] = {
      {"<> </stray> <e a=1/>", "e", 0, 0},
      {"<!-- a > b --> <e ni_type='int' ni_dimen='2'> 1 2 </e>", "e", 2, 1},
      {"# <e\n#  ni_type = \"float\"\n# >\n 1.5 # comment 9 9\n 2.5\n# </e>\n", "e", 2, 1},
      {"<e ni_type='2*int'> 1 2 3 4 5 6 </e>", "e", 3, 2},
      {"<e ni_type='int' ni_dimen='3'> 1 2 </e>", "e", 3, 1},
  };
  for (auto &c : cases) {
    NI_element *nel = (NI_element *)NI_read_element_fromstring(c.text);
    ASSERT_NE(nel, nullptr) << c.text;
    EXPECT_STREQ(nel->name, c.name) << c.text;
    EXPECT_EQ(nel->vec_len, c.vec_len) << c.text;
    // 0 marks cases whose column count is not checked.
    if (c.vec_num) {
      EXPECT_EQ(nel->vec_num, c.vec_num) << c.text;
    }
    NI_free_element(nel);
  }
  // With debugging on, the number reader shows what it is about to read.
  FILE *dbg = tmpfile();
  ASSERT_NE(dbg, nullptr);
  NI_set_debug_file(dbg);
  NI_element *nel = (NI_element *)NI_read_element_fromstring("<e ni_type='int' ni_dimen='3'> 1 2 </e>");
  NI_set_debug_file(nullptr);
  // vec_len keeps the declared 3, while vec_filled counts the rows that arrived. Code that walks
  // the data needs the second.
  EXPECT_EQ(nel->vec_filled, 2);
  NI_free_element(nel);
  std::string trace;
  rewind(dbg);
  for (int c; (c = fgetc(dbg)) != EOF;) trace += (char)c;
  fclose(dbg);
  // The reader logs the rest of its buffer before each number: first "1 2 </e>", then "2 </e>"
  // with the 1 used up.
  EXPECT_NE(trace.find(" {buf=1 2 </e>}"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" {buf=2 </e>}"), std::string::npos) << trace;
  // An attribute without a value reads as an empty string, not null. Unquoted values are taken as
  // they stand, and entities in quoted ones are decoded.
  nel = (NI_element *)NI_read_element_fromstring("<e flag x=1 y='&lt;&amp;&#65;&#x42;' z=\"\" w=2/>");
  EXPECT_STREQ(NI_get_attribute(nel, "flag"), "");
  EXPECT_STREQ(NI_get_attribute(nel, "x"), "1");
  EXPECT_STREQ(NI_get_attribute(nel, "y"), "<&AB");
  EXPECT_STREQ(NI_get_attribute(nel, "w"), "2");
  NI_free_element(nel);
  nel = (NI_element *)NI_read_element_fromstring("<e ni_dimen='3,4' ni_delta='1.5' ni_type='2*int' ni_veclab='a'/>");
  EXPECT_EQ(nel->vec_num, 0);  // self-closing: no columns
  NI_free_element(nel);
  // Two dimensions multiply to 12 rows. The lists may be shorter than needed: the second axis gets
  // a step of 0 and the third column an empty label. With no data and no closing tag, the element
  // is still returned.
  nel = (NI_element *)NI_read_element_fromstring("<e ni_dimen='3,4' ni_delta='1.5' ni_type='3*int' ni_veclab='a,b'>");
  EXPECT_EQ(nel->vec_len, 12);
  EXPECT_EQ(nel->vec_rank, 2);
  EXPECT_EQ(nel->vec_axis_delta[0], 1.5f);
  EXPECT_EQ(nel->vec_axis_delta[1], 0.0f);
  EXPECT_STREQ(nel->vec_label[1], "b");
  EXPECT_STREQ(nel->vec_label[2], "");
  NI_free_element(nel);
  EXPECT_EQ(NI_read_element_fromstring("just junk, no tags"), nullptr);
  // "<!--" without "--" before its '>' is no complete comment: the search
  // runs on to the next '>', so the element inside is swallowed
  EXPECT_EQ(NI_read_element_fromstring("<!-- open > <e/>"), nullptr);
}

TEST(MarkupReadWrite, HeadersOnlyAndSelfClosing) {
  std::string t = "<a ni_type='int' ni_dimen='3'> 1 2 3 </a><b/>";
  NI_stream ns = NI_stream_open("str:", "r");
  NI_stream_setbuf(ns, t.c_str());
  NI_element *a = (NI_element *)NI_read_element_header(ns, 10);
  ASSERT_NE(a, nullptr);
  // Header only: the columns are known, but no storage is there. Code that gets such an element
  // must test vec before using it.
  EXPECT_EQ(a->vec, nullptr);
  EXPECT_EQ(a->vec_num, 1);
  std::string hdr = write_to_string(a, 0);
  EXPECT_NE(hdr.find("ni_type=\"int\""), std::string::npos);
  // An element without data is written as a self-closing tag, although its type and size are still
  // listed.
  EXPECT_NE(hdr.find("/>"), std::string::npos);
  NI_free_element(a);
  EXPECT_EQ(NI_get_read_header_only(), 0);
  // The numbers of the first element were left unread by the header call. This read has to pass
  // over them and its closing tag to find the next one.
  NI_element *b = (NI_element *)NI_read_element(ns, 10);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->name, "b");
  NI_free_element(b);
  NI_stream_close(ns);

  NI_element *e = NI_new_data_element("e", 2);
  int iv[2] = {1, 2};
  NI_add_column(e, NI_INT, iv);
  std::string h = write_to_string(e, NI_BINARY_MODE | NI_HEADERONLY_FLAG);
  // a "str:" stream always gets text, so the header-only text form shows
  EXPECT_EQ(h, "<e\n  ni_type=\"int\"\n  ni_dimen=\"2\" >\n</e>\n\n");
  TempDir td;
  std::string fn = td.file("h.zarl");
  NI_write_element_tofile(fn.c_str(), e, NI_BINARY_MODE | NI_HEADERONLY_FLAG);
  // To a file the binary form is kept. Its closing tag follows the '>' directly, as a newline
  // there would count as data; the text form above has one.
  EXPECT_EQ(markup_test::slurp(fn), "<e\n  ni_form=\"binary.lsbfirst\"\n  ni_type=\"int\"\n  ni_dimen=\"2\" ></e>\n\n");
  // Header and closing tag lines start with '#', so a program that treats '#' as a comment sees
  // plain columns of numbers.
  std::string c = write_to_string(e, NI_TEXT_MODE | NI_HEADERSHARP_FLAG);
  EXPECT_EQ(c, "# <e\n#  ni_type = \"int\"\n#  ni_dimen = \"2\"\n# >\n 1\n 2\n# </e>\n\n");
  NI_free_element(e);
  NI_element *z = NI_new_data_element("z", 0);
  // ni_type is left out of the text because the element has no columns to describe. A name with a
  // blank is written in quotes, and an empty value leaves the name alone.
  NI_set_attribute(z, "ni_type", "int");
  NI_set_attribute(z, "odd name", "");
  EXPECT_EQ(write_to_string(z, 0), "<z\n  \"odd name\" />\n");
  NI_free_element(z);
  NI_stream w = NI_stream_open("str:", "w");
  EXPECT_GT(NI_write_procins(w, "ni_do ni_verb='close_this'"), 0);
  // A text starting with '/' is refused before anything is written: the buffer below holds the
  // first instruction only.
  EXPECT_EQ(NI_write_procins(w, "/bad"), -1);
  EXPECT_STREQ(NI_stream_getbuf(w), "<?ni_do ni_verb='close_this' ?>\n");
  NI_stream_close(w);
}

TEST(MarkupReadWrite, Base64LinesAndTruncation) {
  NI_element *e = NI_new_data_element("b", 51);
  std::vector<unsigned char> bytes(52);
  for (int i = 0; i < 52; i++) bytes[i] = (unsigned char)(i * 5);
  NI_add_column(e, NI_BYTE, bytes.data());
  TempDir td;
  std::string fn = td.file("b.zarl");
  NI_stream ns = NI_stream_open(("file:" + fn).c_str(), "w");
  // Writes the data alone, without header or tags. 51 bytes are 17 full groups, so 68 characters
  // and one newline give the 69 bytes checked below.
  NI_write_columns(ns, 1, e->vec_type, 51, e->vec, NI_BASE64_MODE);
  NI_stream_close(ns);
  std::string s = markup_test::slurp(fn);
  EXPECT_EQ(s.size(), 69u);
  EXPECT_EQ(s[68], '\n');
  NI_free_element(e);
  // Opening for writing empties the file, so the second result does not follow the first.
  ns = NI_stream_open(("file:" + fn).c_str(), "w");
  void *cols[1] = {bytes.data()};
  int typ = NI_BYTE;
  NI_write_columns(ns, 1, &typ, 52, cols, NI_BASE64_MODE);
  NI_stream_close(ns);
  s = markup_test::slurp(fn);
  // 52 bytes leave one over after 17 groups. It is 51 * 5 = 255, which encodes as "/w" and two
  // padding characters.
  EXPECT_EQ(s.substr(69), "/w==\n");  // the last byte is 255
  // and the single-column fast path reads it back, odd length included
  std::string doc = "<b ni_type='byte' ni_dimen='52' ni_form='base64'>\n" + s + "</b>";
  NI_element *back = (NI_element *)NI_read_element_fromstring(doc.c_str());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->vec_filled, 52);
  EXPECT_EQ(memcmp(back->vec[0], bytes.data(), 52), 0);
  NI_free_element(back);
}

TEST(MarkupReadWrite, MalformedInputGivesClearErrors) {
  // truncated element: the rows that arrived are kept
  NI_element *t = (NI_element *)NI_read_element_fromstring("<e ni_type='float' ni_dimen='4'> 1 2");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->vec_filled, 2);
  NI_free_element(t);
  // a header that is no header
  testing::internal::CaptureStderr();
  void *after = NI_read_element_fromstring("<'' x> <e/>");
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(after, nullptr);  // the reader skips the bad header and goes on
  EXPECT_STREQ(NI_element_name(after), "e");
  NI_free_element(after);
  EXPECT_NE(err.find("bad element header found!"), std::string::npos);
  // huge declared row counts are refused before any storage is allocated
  const char *huge[] = {"<e ni_type='double' ni_dimen='2000000000'> 1 </e>",
                        "<e ni_type='int' ni_dimen='100000,100000'> 1 </e>",
                        "<e ni_type='100000*double' ni_dimen='100000' ni_form='binary'>xx</e>",
                        "<e ni_type='double' ni_dimen='10000000' ni_form='binary'>xx</e>",
                        "<e ni_type='double' ni_dimen='10000000'> 1 2 3 </e>"};
  for (const char *h : huge) {
    testing::internal::CaptureStderr();
    void *r = NI_read_element_fromstring(h);
    std::string e2 = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, nullptr) << h;
    EXPECT_NE(e2.find("** ERROR: ZARL element 'e'"), std::string::npos) << h;
    NI_free_element(r);
  }
  // a variable array count beyond any real value is refused
  NI_rowtype_define("mal_vec", "int,float[#1]");
  testing::internal::CaptureStderr();
  NI_element *v = (NI_element *)NI_read_element_fromstring("<e ni_type='mal_vec' ni_dimen='1'> 2000000000 1 </e>");
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("too large"), std::string::npos);
  // Both results are accepted, null or an element without filled rows. What counts is that the row
  // with the absurd count is not kept.
  if (v) {
    EXPECT_EQ(v->vec_filled, 0);
  }
  NI_free_element(v);
  // random garbage never crashes the reader
  srand(7);
  for (int k = 0; k < 200; k++) {
    std::string g;
    int n = rand() % 200;
    // Picks mostly characters that mean something to the parser. Index 14 is the literal's ending
    // null, so some texts stop early when passed as a C string.
    for (int i = 0; i < n; i++) g += "<>/?=\"' ab#\n1x"[rand() % 15];
    testing::internal::CaptureStderr();
    void *r = NI_read_element_fromstring(g.c_str());
    testing::internal::GetCapturedStderr();
    NI_free_element(r);
  }
}

// A group whose closing tag never comes is refused with a message, not
// returned as if whole; nested, the outer group is refused with it.
TEST(MarkupReadWrite, GroupsWithoutClosingTagAreRefused) {
  // The first two lack the only closing tag, the third closes just the inner group, the fourth
  // closes neither. The message must name 'g', the outermost, in all four.
  const char *const cases[] = {
      "<g ni_form='ni_group'><a ni_type='int' ni_dimen='2'>1 2</a>",
      "<g ni_form='ni_group'><a ni_type='int' ni_dimen='2'>1 2</a><b ni_type='int' ni_dimen='1'>3</b>",
      "<g ni_form='ni_group'><h ni_form='ni_group'><a ni_type='int' ni_dimen='1'>1</a></h>",
      "<g ni_form='ni_group'><h ni_form='ni_group'><a ni_type='int' ni_dimen='1'>1</a>",
  };
  for (const char *c : cases) {
    testing::internal::CaptureStderr();
    void *g = NI_read_element_fromstring(c);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g, nullptr) << c;
    EXPECT_NE(err.find("group 'g' is refused"), std::string::npos) << c << "\n" << err;
    NI_free_element(g);
  }
  // Closed, the same group reads whole.
  void *g = NI_read_element_fromstring("<g ni_form='ni_group'><a ni_type='int' ni_dimen='2'>1 2</a></g>");
  ASSERT_EQ(NI_element_type(g), NI_GROUP_TYPE);
  EXPECT_EQ(((NI_group *)g)->part_num, 1);
  NI_free_element(g);
}

// Data that are not what the header declares are refused, never read as
// bytes or zeros; inside a group the whole group read fails, so a group is
// never returned as if whole without one of its parts.
TEST(MarkupReadWrite, UndeclarableDataAreRefusedAlsoInsideGroups) {
  struct bad_case {
    const char *element;
    const char *message;
  };
  // Covers unknown type names, a type list without a type, text that is not a number, an oversized
  // count and a binary block shorter than declared. Each message has to quote the part at fault.
  const bad_case cases[] = {
      {"<e ni_type='nosuchtype' ni_dimen='2'> 3.5 4.5 </e>", "unknown type 'nosuchtype'"},
      {"<e ni_type='2*float,flot' ni_dimen='1'> 3.5 4.5 1 </e>", "unknown type 'flot'"},
      {"<e ni_type='***' ni_dimen='1'> 1 </e>", "names no type"},
      {"<e ni_type='float' ni_dimen='3'> 1.5 abc 2.5 </e>", "'abc' in the text data is not a number"},
      {"<e ni_type='int' ni_dimen='2'> 1 2x </e>", "'2x' in the text data is not a number"},
      {"<e ni_type='double' ni_dimen='2000000000'> 1 </e>", "exceed the limit"},
      // two ints of the three declared: the third would be the closing tag
      {"<e ni_type='int' ni_dimen='3' ni_form='binary.lsbfirst'>\x01\x01\x01\x01\x02\x02\x02\x02</e>",
       "the binary data do not end at the element's closing tag"},
  };
  for (const bad_case &c : cases) {
    testing::internal::CaptureStderr();
    void *alone = NI_read_element_fromstring(c.element);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(alone, nullptr) << c.element;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.element << "\n" << err;
    NI_free_element(alone);

    // The bad element stands between two good ones and the group is closed, so neither its place
    // at the end nor a missing tag can be the reason for the refusal.
    const std::string group = std::string("<g ni_form='ni_group'><a ni_type='int' ni_dimen='2'>1 2</a>") + c.element +
                              "<b ni_type='int' ni_dimen='1'>3</b></g>";
    testing::internal::CaptureStderr();
    void *g = NI_read_element_fromstring(group.c_str());
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g, nullptr) << group;
    EXPECT_NE(err.find("group 'g' is refused"), std::string::npos) << group << "\n" << err;
    NI_free_element(g);
  }
  // A binary block of its declared size reads whole, white space before its
  // closing tag allowed, and the element after it is untouched.
  void *bin = NI_read_element_fromstring(
      "<g ni_form='ni_group'><e ni_type='int' ni_dimen='2' ni_form='binary.lsbfirst'>\x01\x01\x01\x01\x02\x02\x02\x02"
      "\n</e><b ni_type='int' ni_dimen='1'>3</b></g>");
  ASSERT_EQ(NI_element_type(bin), NI_GROUP_TYPE);
  ASSERT_EQ(((NI_group *)bin)->part_num, 2);
  NI_element *be = (NI_element *)((NI_group *)bin)->part[0];
  ASSERT_EQ(be->vec_filled, 2);
  EXPECT_EQ(((int *)be->vec[0])[1], 0x02020202);
  // Shows that the reader went on at the right byte: a misjudged end of the binary block would
  // spoil or lose this part.
  EXPECT_EQ(((int *)((NI_element *)((NI_group *)bin)->part[1])->vec[0])[0], 3);
  NI_free_element(bin);
  // Numbers in every form strtod reads are still numbers, and a refusal
  // does not stick to the next read.
  NI_element *ok = (NI_element *)NI_read_element_fromstring(
      "<g ni_form='ni_group'><e ni_type='2*float,double' ni_dimen='2'> 1e3 -inf nan +.5 0x10 7 </e></g>");
  ASSERT_EQ(NI_element_type(ok), NI_GROUP_TYPE);
  NI_element *e = (NI_element *)((NI_group *)ok)->part[0];
  ASSERT_EQ(e->vec_filled, 2);
  EXPECT_EQ(((float *)e->vec[0])[0], 1000.0f);
  EXPECT_TRUE(std::isinf(((float *)e->vec[1])[0]));
  EXPECT_TRUE(std::isnan(((double *)e->vec[2])[0]));
  EXPECT_EQ(((float *)e->vec[1])[1], 16.0f);
  NI_free_element(ok);
}

TEST(MarkupStat, EncodeDecode) {
  // The code selects both the name and how many parameters are printed: one for Ttest, two for
  // Ftest, three for Correl. Zscore takes none and ignores the nines. Codes without a statistic
  // give "none".
  struct {
    int code;
    float p1, p2, p3;
    const char *text;
  } enc[] = {{3, 12, 0, 0, "Ttest(12)"},
             {4, 2, 30.5f, 0, "Ftest(2,30.5)"},
             {2, 0.5f, 3, 100, "Correl(0.5,3,100)"},
             {5, 9, 9, 9, "Zscore()"},
             {0, 0, 0, 0, "none"},
             {25, 0, 0, 0, "none"},
             {-1, 0, 0, 0, "none"}};
  for (auto &e : enc) {
    char *t = NI_stat_encode(e.code, e.p1, e.p2, e.p3);
    EXPECT_STREQ(t, e.text);
    free(t);
  }
  // Trailing zeros are cut, and very small values switch to exponent form. A negative one loses a
  // digit to its sign, so both are 12 characters wide. For 2500000.5 the fraction is dropped.
  struct {
    float x;
    const char *t;
  } num[] = {{0.001f, "0.001"},
             {1.5f, "1.5"},
             {2.0f, "2"},
             {123.25f, "123.25"},
             {0.00001f, "1.000000e-05"},
             {-0.00001f, "-1.00000e-05"},
             {12345678.0f, "12345678"},
             {2500000.5f, "2500000"}};
  for (auto &n : num) {
    char b[32];
    NI_stat_number_text(n.x, b);
    EXPECT_STREQ(b, n.t) << n.x;
  }
  int code;
  float p1, p2, p3;
  // Names match without regard to case, and parameters not given are set to 1.
  NI_stat_decode("ttest(12)", &code, &p1, &p2, &p3);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(p1, 12);
  EXPECT_EQ(p2, 1);
  NI_stat_decode("Ftest_nonc(2,20,1.5)", &code, &p1, &p2, &p3);
  EXPECT_EQ(code, 12);
  EXPECT_EQ(p3, 1.5f);
  // Without brackets the text is not taken as a statistic: the code is 0, although Zscore needs no
  // parameters.
  NI_stat_decode("Zscore", &code, &p1, &p2, &p3);
  EXPECT_EQ(code, 0);
  NI_stat_decode("Ftest(3)", &code, &p1, &p2, &p3);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(p2, 1.0f);
  EXPECT_EQ(NI_stat_param_count(25), 0);
  EXPECT_STREQ(NI_stat_code_name(30), "none");
}

TEST(MarkupDtable, PairsAndTextForm) {
  Dtable *dt = Dtable_new(7);
  Dtable_add_pair("1", "GM", dt);
  Dtable_add_pair("2", "WM", dt);
  EXPECT_STREQ(Dtable_find_forward("2", dt), "WM");
  EXPECT_STREQ(Dtable_find_backward("GM", dt), "1");
  // With a null name the element is called Dtable, as the check on the first characters shows.
  char *txt = Dtable_to_zarl_text(dt, nullptr);
  ASSERT_NE(txt, nullptr);
  std::string s = txt;
  EXPECT_EQ(s.substr(0, 8), "<Dtable\n");
  EXPECT_FALSE(isspace((unsigned char)s.back()));
  Dtable *back = Dtable_from_zarl_text(txt);
  free(txt);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(Dtable_find_forward("1", back), "GM");
  EXPECT_STREQ(Dtable_find_backward("WM", back), "2");
  Dtable_destroy(back);
  // Adding a known key again replaces its forward value only. The backward entry of the old value
  // stays, so both "GM" and "CSF" now lead to "1".
  Dtable_add_pair("1", "CSF", dt);
  EXPECT_STREQ(Dtable_find_forward("1", dt), "CSF");
  EXPECT_STREQ(Dtable_find_backward("GM", dt), "1");
  EXPECT_STREQ(Dtable_find_backward("CSF", dt), "1");
  Dtable_remove_forward("9", dt);
  // Removing by key also takes out the backward entry of its value. Removing the unknown key "9"
  // before it changes nothing.
  Dtable_remove_forward("2", dt);
  EXPECT_EQ(Dtable_find_forward("2", dt), nullptr);
  EXPECT_EQ(Dtable_find_backward("WM", dt), nullptr);
  Dtable_destroy(dt);
  Dtable *empty = Dtable_new(7);
  // An empty table has no text form; callers must expect null here and not only on failure.
  EXPECT_EQ(Dtable_to_zarl_text(empty, "x"), nullptr);
  Dtable_destroy(empty);
  // A table needs two String columns. One column, or an int as the first, is refused.
  EXPECT_EQ(Dtable_from_zarl_text("<D ni_type='String' ni_dimen='1'> a </D>"), nullptr);
  EXPECT_EQ(Dtable_from_zarl_text("<D ni_type='int,String' ni_dimen='1'> 1 a </D>"), nullptr);
  std::string big = "<D ni_type='2*String' ni_dimen='40'>";
  for (int i = 0; i < 40; i++) big += " \"" + std::to_string(i) + "\" x" + std::to_string(i) + "\n";
  big += "</D>";
  Dtable *d40 = Dtable_from_zarl_text(big.c_str());
  ASSERT_NE(d40, nullptr);
  // 40 pairs in 9 slots means that some slots are shared, so the lookup of "39" also covers
  // finding a key among several in one slot.
  EXPECT_EQ(d40->forward->nslot, 9);
  EXPECT_STREQ(Dtable_find_forward("39", d40), "x39");
  Dtable_destroy(d40);
}

TEST(MarkupDo, VerbsAndTypedef) {
  NI_stream ns = NI_stream_open("str:", "r");
  NI_element *e = NI_new_data_element("ni_do", 0);
  NI_set_attribute(e, "ni_verb", "typedef");
  // The object is the new type's name, a blank, and its member list. An empty object defines
  // nothing and returns -1.
  NI_set_attribute(e, "ni_object", "do_pair int,float");
  EXPECT_EQ(NI_handle_do(ns, e), 0);
  EXPECT_NE(NI_rowtype_by_name("do_pair"), nullptr);
  NI_set_attribute(e, "ni_object", "");
  EXPECT_EQ(NI_handle_do(ns, e), -1);
  NI_set_attribute(e, "ni_verb", "myverb");
  NI_set_attribute(e, "ni_object", "payload");
  EXPECT_EQ(NI_handle_do(ns, e), -1);
  // Static because the handler is a lambda without captures, which cannot reach a local variable
  // of the test.
  static std::string seen;
  NI_register_do_verb("myverb", [](char *obj, NI_stream, NI_element *) { seen = obj ? obj : "(null)"; });
  EXPECT_EQ(NI_handle_do(ns, e), 0);
  EXPECT_EQ(seen, "payload");
  // A null handler does not remove the verb: it stays known and returns 0, but nothing is called,
  // so seen stays empty.
  NI_register_do_verb("myverb", nullptr);
  seen.clear();
  EXPECT_EQ(NI_handle_do(ns, e), 0);
  EXPECT_EQ(seen, "");
  // a peer may not move a text or file stream anywhere
  NI_set_attribute(e, "ni_verb", "reopen_this");
  NI_set_attribute(e, "ni_object", "file:/etc/passwd");
  EXPECT_EQ(NI_handle_do(ns, e), -1);
  // The element name must match: "ni_dox" is refused with the same verb that "Xni_do" carries out
  // below. Both use the attribute "verb" without its prefix.
  NI_element *odd = NI_new_data_element("ni_dox", 0);
  NI_set_attribute(odd, "verb", "close_this");
  EXPECT_EQ(NI_handle_do(ns, odd), -1);
  NI_free_element(odd);
  NI_element *x = NI_new_data_element("Xni_do", 0);
  NI_set_attribute(x, "verb", "close_this");
  EXPECT_EQ(NI_handle_do(ns, x), 0);
  // close_this only marks the stream as dead. The struct is still there to be looked at and must
  // still be closed below.
  EXPECT_EQ(ns->state, MARKED_FOR_DEATH);
  NI_free_element(x);
  NI_free_element(e);
  NI_stream_close(ns);
  // Turns the type back into an instruction whose object text is the one given to typedef above,
  // so a receiver can define the same type.
  NI_procinst *pi = NI_rowtype_typedef_procins(NI_rowtype_by_name("do_pair"));
  EXPECT_STREQ(NI_get_attribute(pi, "ni_object"), "do_pair int,float");
  NI_free_element(pi);
}

// An instruction whose header declares columns is carried out on its
// attributes alone (no storage for the declared columns is asked for; the
// fuzzer's corpus holds one that asked for 4.5 GB), and the element after
// it is read.
TEST(ReadHostile, InstructionsDeclaringColumnsAllocateNothing) {
  // 50000 by 10000 doubles would take 4 GB. The unknown verb does not stop the read either: the
  // call returns the element behind the instruction.
  void *r = NI_read_element_fromstring(
      "<?ni_do ni_verb=\"no_such_verb\" ni_type=\"double\" ni_dimen=\"50000 10000\">"
      "<small ni_type=\"double\" ni_dimen=\"2\">1 2\n</small>");
  ASSERT_EQ(NI_element_type(r), NI_ELEMENT_TYPE);
  EXPECT_STREQ(static_cast<NI_element *>(r)->name, "small");
  EXPECT_EQ(static_cast<NI_element *>(r)->vec_len, 2);
  NI_free_element(r);
}
