// OpenDX files: inline arrays into datasets through the dataset loader,
// grids, data-file references, attributes and components, quoted names and
// comments, bad objects, the object limit and the report.
#include "surface/datasets/opendx_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/environ.h"
#include "runtime/text_tools.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/datasets/work_log.h"
#include "surface/gifti/surface_dataset_files.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "tests/support/oracle.h"

namespace {

// Writes a text to a file, reads it with PLIV_OpenDX_Read and keeps the objects, their count and
// what was printed on stderr. It owns the objects until the end of its scope, so pointers taken
// from it must not outlive it.
struct DxFile {
  PLIV_OPENDX_STRUCT **v = nullptr;
  int n = 0;
  std::string err;
  DxFile(const std::string &path, const std::string &text) {
    EXPECT_TRUE(ornu_test::write_file(path, text));
    // The capture spans the read alone, so err holds the messages of the reader and nothing from
    // the rest of the test.
    testing::internal::CaptureStderr();
    v = PLIV_OpenDX_Read(path.c_str(), &n);
    err = testing::internal::GetCapturedStderr();
  }
  ~DxFile() {
    // The records are released one by one before the array that points to them. After a failed
    // read v is null, which free accepts.
    for (int i = 0; i < n; ++i) PLIV_Free_OpenDX_Struct(v[i]);
    std::free(v);
  }
  PLIV_OPENDX_STRUCT *operator[](int i) const { return v[i]; }
};

// Collects one column as doubles; the small whole numbers used in these tests are exact in that
// type, so vectors can be compared with ==.
std::vector<double> column(const PLIV_DSET *d, int c) {
  std::vector<double> out;
  for (int r = 0; r < d->dnel->vec_len; ++r) out.push_back(PLIV_GetDsetValInCol2(d, c, r));
  return out;
}

const char *kArray = "object 1 class array type float rank 1 shape 3 items 2 data follows\n1 2 3\n4 5 6";

}  // namespace

TEST(OpenDX, InlineArrayLoadsAsDataset) {
  ornu_test::TempDir dir;
  // No final line feed: the last number still counts.
  ASSERT_TRUE(ornu_test::write_file(dir.file("a.dx"), kArray));
  ASSERT_TRUE(ornu_test::write_file(dir.file("plain"), std::string(kArray) + "\n"));
  // The names cover three ways to the same data: the full name, the name without its extension,
  // which leads to a.dx, and a file that has no extension at all.
  for (const char *name : {"a.dx", "a", "plain"}) {
    // It starts at 0 and must come back as 6, so the loader has to report the format through the
    // pointer.
    int form = 0;
    PLIV_DSET *d = PLIV_LoadDset_ns(dir.file(name).c_str(), &form, 0);
    ASSERT_NE(d, nullptr) << name;
    EXPECT_EQ(form, 6) << name;
    ASSERT_EQ(d->dnel->vec_num, 3);
    // Items are rows and shape is the number of columns, with the numbers stored row by row: 1 2 3
    // and 4 5 6 give the columns 1 4, 2 5 and 3 6.
    EXPECT_EQ(column(d, 0), (std::vector<double>{1, 4}));
    EXPECT_EQ(column(d, 1), (std::vector<double>{2, 5}));
    EXPECT_EQ(column(d, 2), (std::vector<double>{3, 6}));
    // The label is a copy that belongs to the caller, hence the free.
    char *lab = PLIV_DsetColLabelCopy(d, 2, 0);
    EXPECT_STREQ(lab, "dx_col");
    std::free(lab);
    PLIV_FreeDset(d);
  }
  // The same object without shape reads items values into one column.
  ASSERT_TRUE(
      ornu_test::write_file(dir.file("one.dx"), "object 1 class array type int rank 0 items 2 data follows 7 -8\n"));
  PLIV_DSET *d = PLIV_LoadDXDset_ns(dir.file("one.dx").c_str(), 0);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->dnel->vec_num, 1);
  EXPECT_EQ(column(d, 0), (std::vector<double>{7, -8}));
  PLIV_FreeDset(d);
  // A name ending in a dot finds its file through the extension rule ("one." is "one.dx").
  d = PLIV_LoadDXDset_ns(dir.file("one.").c_str(), 0);
  ASSERT_NE(d, nullptr);
  PLIV_FreeDset(d);
}

// Remarks and quoted names are not read for their words: a valid file with
// the keywords or the letters object in them reads as it would without.
TEST(OpenDX, RemarksAndQuotedNamesAreNotRead) {
  ornu_test::TempDir dir;
  // Each text declares the same 3 by 2 array and adds one distraction: a remark with the word
  // data, a remark with another shape, a remark with the word object, or a quoted name that
  // contains it.
  const char *arrays[] = {
      "object 1 class array type float rank 1 shape 3 items 2\n# data below\ndata follows\n1 2 3\n4 5 6\n",
      "object 1 class array type float rank 1 # shape 1\nshape 3 items 2 data follows 1 2 3 4 5 6\n",
      "object 1 class array type float rank 1 shape 3 items 2 # the values of this object\ndata follows 1 2 3 4 5 6\n",
      "object \"subobject\" class array type float rank 1 shape 3 items 2 data follows 1 2 3 4 5 6\n",
  };
  for (const char *text : arrays) {
    DxFile f(dir.file("r.dx"), text);
    EXPECT_EQ(f.n, 1) << text;
    // Going on instead of asserting lets the remaining texts be tried, and keeps f[0] from being
    // read when there is no object.
    if (f.n < 1) continue;
    EXPECT_EQ(f[0]->shape, 3) << text;
    EXPECT_EQ(f[0]->items, 2) << text;
    const float *v = static_cast<const float *>(f[0]->datap);
    // The size is checked before v[5] is read, so a wrong shape or count fails the test instead of
    // reading past the array.
    EXPECT_TRUE(v != nullptr && f[0]->shape * f[0]->items == 6 && v[5] == 6.0f) << text;
  }
  // The words "object 3" in the remark must not open a third object, and the component after the
  // remark must still belong to the field.
  DxFile f(dir.file("field.dx"),
           "object 3 class array type float items 2 data follows 7 8\n"
           "object \"f\" class field # object 3 holds the data\n component \"data\" value 3\n");
  ASSERT_EQ(f.n, 2);
  EXPECT_STREQ(f[1]->class_, "field");
  ASSERT_EQ(f[1]->n_comp, 1);
  EXPECT_STREQ(f[1]->comp_value[0], "3");
}

TEST(OpenDX, ShortDataIsBadAndNotChosen) {
  ornu_test::TempDir dir;
  {
    // Shape 3 times items 2 asks for six values and the text has five.
    DxFile f(dir.file("short.dx"), "object 1 class array type float shape 3 items 2 data follows 1 2 3 4 5\n");
    ASSERT_EQ(f.n, 1);
    // The object still counts in n, but is marked bad and holds no values, so users of the array
    // have to look at bad_data or datap.
    EXPECT_EQ(f[0]->bad_data, 1);
    EXPECT_EQ(f[0]->datap, nullptr);
    EXPECT_NE(f.err.find("read in 5 values, expected 6"), std::string::npos) << f.err;
    EXPECT_NE(f.err.find("Failed to get data"), std::string::npos);
  }
  // The loader passes a bad object over and takes the next complete one.
  ASSERT_TRUE(ornu_test::write_file(dir.file("two.dx"),
                                    "object 1 class array type float items 3 data follows 1 2\n"
                                    "object 2 class array type float items 2 data follows 9 8\n"));
  // Object 1 announces three values and gives two; object 2 is complete, so the dataset must hold
  // 9 and 8.
  testing::internal::CaptureStderr();
  PLIV_DSET *d = PLIV_LoadDXDset_ns(dir.file("two.dx").c_str(), 0);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(column(d, 0), (std::vector<double>{9, 8}));
  PLIV_FreeDset(d);
  // Keywords after the numbers are not header keywords: items stays 0.
  ASSERT_TRUE(ornu_test::write_file(dir.file("late.dx"), "object 1 class array type float data follows 1 2 items 2\n"));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The last argument is 1 here, and the report on the objects is expected on stdout, while the
  // error goes to stderr.
  EXPECT_EQ(PLIV_LoadDXDset_ns(dir.file("late.dx").c_str(), 1), nullptr);
  const std::string report = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("No appropriate objects found"), std::string::npos) << err;
  EXPECT_NE(report.find("Object Struct 1/1\n"), std::string::npos) << report;
  EXPECT_NE(report.find("items: 0\n"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_LoadDXDset_ns(dir.file("nothing").c_str(), 1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to find dset file."), std::string::npos);
}

TEST(OpenDX, GridsReferencesAttributesAndComponents) {
  ornu_test::TempDir dir;
  DxFile f(dir.file("grid.dx"),
           "# a comment naming objects and a data keyword\n"
           "object \"grid pos\" class gridpositions counts 3 3 3\n origin 1 2 3\n"
           " delta 1 0 0\n delta 0 2 0\n delta 0 0 3\n"
           "object 2 class gridpositions counts 2 2 origin 0 0 delta 1 0\n"
           "object 3 class gridpositions counts 2 2 origin 0 0\n"
           "object 4 class array type float rank 0 items 27 data file vol.bin,1024 binary lsb\n"
           "object 5 class array type float items 27 data file vol.bin,8 msb\n"
           "object 6 class array type float items 27 data file vol.bin binary\n"
           "object 7 class array type float items 27 data file vol.bin\n"
           "object \"vol\" class field\n component \"positions\" value \"grid pos\"\n"
           " component \"data\" value 4\n attribute \"dep\" string \"positions\"\n");
  // Eight objects are expected: the words objects and data in the opening remark add none.
  ASSERT_EQ(f.n, 8);
  // A quoted name keeps its quotes in the record, so comparisons with it must include them.
  EXPECT_STREQ(f[0]->object, "\"grid pos\"");
  EXPECT_STREQ(f[0]->class_, "gridpositions");
  ASSERT_EQ(f[0]->n_counts, 3);
  EXPECT_EQ(f[0]->n_origin, 3);
  // Three delta lines of three numbers are joined in file order into one run of nine, row by row.
  ASSERT_EQ(f[0]->n_delta, 9);
  EXPECT_EQ(std::vector<float>(f[0]->delta, f[0]->delta + 9), (std::vector<float>{1, 0, 0, 0, 2, 0, 0, 0, 3}));
  EXPECT_EQ(f[1]->n_delta, 4);  // one delta line for two counts: second row zero
  EXPECT_EQ(f[1]->delta[3], 0.f);
  EXPECT_NE(f.err.find("Expect as many deltas as counts!"), std::string::npos);
  // With no delta line at all the pointer stays null; the filling with zeros seen above needs at
  // least one line.
  EXPECT_EQ(f[2]->delta, nullptr);
  // The expected format is 1 for lsb, 2 for msb, 2 also for binary without a byte order, and 0
  // when neither is given. The offset after the comma is kept as text, and is null when there is
  // none.
  struct Ref {
    const char *data, *off;
    int format;
  } refs[] = {{"vol.bin", "1024", 1}, {"vol.bin", "8", 2}, {"vol.bin", nullptr, 2}, {"vol.bin", nullptr, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(f[3 + i]->data, refs[i].data);
    if (refs[i].off)
      EXPECT_STREQ(f[3 + i]->data_off, refs[i].off);
    else
      EXPECT_EQ(f[3 + i]->data_off, nullptr);
    EXPECT_EQ(f[3 + i]->data_format, refs[i].format) << i;
    // A reference to a data file is only recorded; reading the object loads no values.
    EXPECT_EQ(f[3 + i]->datap, nullptr);
  }
  PLIV_OPENDX_STRUCT *field = f[7];
  EXPECT_STREQ(field->class_, "field");
  ASSERT_EQ(field->n_comp, 2);
  // Names and values are parallel arrays: comp_name[i] goes with comp_value[i].
  EXPECT_STREQ(field->comp_name[0], "\"positions\"");
  EXPECT_STREQ(field->comp_value[0], "\"grid pos\"");
  EXPECT_STREQ(field->comp_value[1], "4");
  ASSERT_EQ(field->n_attr, 1);
  EXPECT_STREQ(field->attr_string[0], "\"positions\"");
  char buf[4096] = {0};
  // One byte less than the buffer is offered to the stream, so the last zero of buf stays and
  // strstr always finds an end.
  std::FILE *mem = fmemopen(buf, sizeof buf - 1, "w");
  PLIV_Show_OpenDX_Struct(f.v, 1, mem);
  std::fclose(mem);
  EXPECT_NE(std::strstr(buf, "counts: (3 vals)\n"), nullptr) << buf;
  EXPECT_NE(std::strstr(buf, "delta: (9 vals)\n"), nullptr);
}

TEST(OpenDX, ObjectLimitAndUnreadableFiles) {
  ornu_test::TempDir dir;
  // Exactly 500 objects pass without a message. With 501 the first 500 are kept and the warning
  // appears.
  for (int count : {500, 501}) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += "object " + std::to_string(i) + " class array type int items 1 data follows 5\n";
    DxFile f(dir.file("many.dx"), text);
    EXPECT_EQ(f.n, 500);
    EXPECT_EQ(f.err.find("Too many objects") != std::string::npos, count == 501);
  }
  {
    DxFile f(dir.file("none.dx"), "no such things here\n");
    // A readable file without objects gives an empty array, unlike the empty file below, which
    // gives null.
    EXPECT_NE(f.v, nullptr);
    EXPECT_EQ(f.n, 0);
  }
  // The reader's reports are printed in the dataset forms and never
  // entered in the message log.
  DList *log = PLIV_CreateMessageList();
  PLIV_set_message_log(log);
  DxFile e(dir.file("empty.dx"), "");
  EXPECT_EQ(e.v, nullptr);
  EXPECT_NE(e.err.find("Error PLIV_OpenDX_Read (opendx_files.cpp:"), std::string::npos) << e.err;
  EXPECT_NE(e.err.find("Failed to read file."), std::string::npos);
  // The word after data is 5001 + 6 = 5007 characters long. It does not read "follows", so it is
  // taken as the name of a data file.
  const std::string big = "object 1 class array type int items 1 data " + std::string(5001, 'f') + "ollows 5\n";
  PLIV_OPENDX_STRUCT *dx = PLIV_Alloc_OpenDX_Struct();
  dx->type = strdup("int");
  dx->items = 1;
  testing::internal::CaptureStderr();
  PLIV_OpenDx_Object_Data(big.c_str(), static_cast<int>(big.size()), dx);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Warning PLIV_OpenDx_Object_Data:\n Unexpectedly large field!"), std::string::npos) << err;
  ASSERT_NE(dx->data, nullptr);
  EXPECT_EQ(std::strlen(dx->data), 5007u);  // still used
  PLIV_Free_OpenDX_Struct(dx);
  EXPECT_EQ(e.err.find("--     "), std::string::npos) << e.err;
  // A FIFO has no size: it gives 0 and is never read (its writer stays waiting).
  const std::string fifo = dir.file("pipe.dx");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing waits until some reader opens it, so the writer needs a thread of
  // its own.
  std::thread writer([&fifo] {
    sigset_t pipe_sig;
    sigemptyset(&pipe_sig);
    sigaddset(&pipe_sig, SIGPIPE);
    // With SIGPIPE blocked in this thread, a write that finds no reader returns an error for the
    // expectation to report, instead of ending the whole test program.
    pthread_sigmask(SIG_BLOCK, &pipe_sig, nullptr);
    const int fd = open(fifo.c_str(), O_WRONLY);
    if (fd >= 0) {
      EXPECT_EQ(write(fd, "abc", 3), 3);
      close(fd);
    }
  });
  char *sucked = nullptr;
  EXPECT_EQ(PLIV_suck_file(fifo.c_str(), &sucked), 0);
  EXPECT_EQ(sucked, nullptr);
  std::free(sucked);
  // A non-blocking open for reading returns at once, even with no writer there. It has to come
  // before the join, which would otherwise wait forever for a writer stuck in open, and it stays
  // open until the write is done.
  const int release = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets a waiting writer go on
  writer.join();
  if (release >= 0) close(release);
  // The log is still installed at this point, so its size covers all the reports above.
  EXPECT_EQ(log->size, 0);
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
  WorkErrLog_ns();
}

// Inline values of a type other than byte, int, float or double are refused
// by the number reader: no values, the read-count error, a bad object that
// no dataset is made of.
TEST(OpenDX, ValuesOfOtherTypesAreRefused) {
  for (const char *type : {"short", "complex"}) {
    const std::string text = std::string("object 1 class array type ") + type + " items 2 data follows 1 2\n";
    PLIV_OPENDX_STRUCT *dx = PLIV_Alloc_OpenDX_Struct();
    // The parser is called directly here, so the type and the item count that it works from are
    // put in the record by hand.
    dx->type = strdup(type);
    dx->items = 2;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_OpenDx_Object_Data(text.c_str(), static_cast<int>(text.size()), dx)) << type;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Bad type"), std::string::npos) << err;
    EXPECT_NE(err.find("Error PLIV_OpenDx_Object_Data: read in 0 values, expected 2 \n"), std::string::npos) << err;
    EXPECT_EQ(dx->datap, nullptr) << type;
    PLIV_Free_OpenDX_Struct(dx);
  }
  ornu_test::TempDir dir;
  const std::string path = dir.file("short.dx");
  {
    DxFile f(path, "object 1 class array type short rank 0 items 2 data follows 1 2\n");
    // The same refusal through the whole reader: the object is listed, but marked bad.
    ASSERT_EQ(f.n, 1);
    EXPECT_EQ(f[0]->bad_data, 1);
    EXPECT_EQ(f[0]->datap, nullptr);
    EXPECT_NE(f.err.find("Failed to get data"), std::string::npos) << f.err;
  }
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The bad object is the only one in the file, so the loader has nothing left to choose and
  // returns null.
  EXPECT_EQ(PLIV_LoadDXDset_ns(path.c_str(), 0), nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No appropriate objects found"), std::string::npos);
}

// Values of a type other than byte, int, float or double that a caller put
// in a record are left with their owner when it is freed, with the warning.
TEST(OpenDX, FreeingValuesOfOtherTypes) {
  for (const char *type : {"short", "float"}) {
    PLIV_OPENDX_STRUCT *dx = PLIV_Alloc_OpenDX_Struct();
    dx->type = strdup(type);
    dx->items = 2;
    // The block comes from the heap because in the float case the record frees it; the separate
    // pointer keeps it reachable in the short case, after the record is gone.
    void *values = std::calloc(2, sizeof(float));
    dx->datap = values;
    testing::internal::CaptureStderr();
    PLIV_Free_OpenDX_Struct(dx);
    const std::string err = testing::internal::GetCapturedStderr();
    const bool kept = std::strcmp(type, "short") == 0;
    EXPECT_EQ(err.find("Do not know how to free datap.\nYou now possibly have a leak on your hands.") != std::string::npos,
              kept)
        << err;
    // Only the short case leaves the block to the test. For float it went with the record, and
    // freeing it here would free it twice.
    if (kept) std::free(values);
  }
  // A record without values frees nothing more and says nothing.
  PLIV_OPENDX_STRUCT *dx = PLIV_Alloc_OpenDX_Struct();
  dx->type = strdup("short");
  testing::internal::CaptureStderr();
  PLIV_Free_OpenDX_Struct(dx);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(OpenDX, ObjectParsersOnOneObjectText) {
  const std::string obj =
      "object 3 class gridpositions counts 4 5 origin 1.5 2 delta 1 0 delta 0 2 items 7 "
      "attribute \"dep\" string \"positions\" data follows 8 9\n";
  // end receives the place where the parser stopped, which lets a caller continue the search from
  // there.
  const char *op = obj.c_str(), *end = nullptr;
  const int n = static_cast<int>(obj.size());
  // The result type depends on the keyword: a single int for items, a PLIV_VALUE_VEC for counts,
  // origin and delta, and a string for class. The caller frees it, and for a vector also its v.
  void *items = PLIV_OpenDx_Object_Header_Field(op, n, "items", &end);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(*static_cast<int *>(items), 7);
  // The end lies directly behind the 7, so the space that follows is still unread.
  EXPECT_EQ(std::string(end, 11), " attribute ");
  std::free(items);
  auto *counts = static_cast<PLIV_VALUE_VEC *>(PLIV_OpenDx_Object_Header_Field(op, n, "counts", &end));
  ASSERT_NE(counts, nullptr);
  ASSERT_EQ(counts->n, 2);
  EXPECT_EQ(static_cast<int *>(counts->v)[1], 5);
  EXPECT_EQ(std::string(end, 8), " origin ");
  std::free(counts->v);
  std::free(counts);
  // The second delta is found after the first one's end.
  auto *d1 = static_cast<PLIV_VALUE_VEC *>(PLIV_OpenDx_Object_Header_Field(op, n, "delta", &end));
  ASSERT_NE(d1, nullptr);
  // The length shrinks by the part already passed, end - op, so that the search stops at the same
  // end of the text.
  auto *d2 = static_cast<PLIV_VALUE_VEC *>(
      PLIV_OpenDx_Object_Header_Field(end, n - static_cast<int>(end - op), "delta", nullptr));
  ASSERT_NE(d2, nullptr);
  EXPECT_EQ(static_cast<float *>(d2->v)[1], 2.0f);
  for (PLIV_VALUE_VEC *v : {d1, d2}) {
    std::free(v->v);
    std::free(v);
  }
  char *cls = static_cast<char *>(PLIV_OpenDx_Object_Header_Field(op, n, "class", nullptr));
  EXPECT_STREQ(cls, "gridpositions");
  std::free(cls);
  EXPECT_EQ(PLIV_OpenDx_Object_Header_Field(op, n, "rank", &end), nullptr);
  // When a keyword is not found, end is set back to the start of the text, so it must not be taken
  // for progress.
  EXPECT_EQ(end, op);
  // Integers and number runs are read from the value's start: what follows the
  // last number is left, an int beyond range is 0, and no read passes the text.
  struct Case { const char *text; int len; const char *kw; std::vector<double> want; char after; };
  // A len of 0 stands for the whole text, and an after of 0 marks a keyword that gives a single
  // int. In the last case 18 characters end right after "1 0", so the 5 lies outside and the run
  // stops at two values.
  for (const Case &c : {Case{"object 1 items 3, rank 2", 0, "items", {3}, 0}, Case{"object 1 rank 2x", 0, "rank", {2}, 0},
                        Case{"object 1 items 99999999999", 0, "items", {0}, 0},
                        Case{"object 1 counts 4 5x origin 1", 0, "counts", {4, 5}, 'x'},
                        Case{"object 1 counts 3,4", 0, "counts", {3}, ','},
                        Case{"object 1 origin 1.5 2,5", 0, "origin", {1.5, 2}, ','},
                        Case{"object 1 delta 1 0 5", 18, "delta", {1, 0}, ' '}}) {
    const int len = c.len ? c.len : static_cast<int>(std::strlen(c.text));
    void *v = PLIV_OpenDx_Object_Header_Field(c.text, len, c.kw, &end);
    ASSERT_NE(v, nullptr) << c.text;
    std::vector<double> got;
    if (c.after == 0) {
      got.push_back(*static_cast<int *>(v));
    } else {
      auto *vec = static_cast<PLIV_VALUE_VEC *>(v);
      // Of the vector keywords tried here only counts begins with c, and it holds ints; origin and
      // delta hold floats, so the cast must follow the keyword.
      for (int i = 0; i < vec->n; ++i)
        got.push_back(c.kw[0] == 'c' ? static_cast<int *>(vec->v)[i] : static_cast<float *>(vec->v)[i]);
      EXPECT_EQ(*end, c.after) << c.text;
      std::free(vec->v);
    }
    // This frees the single int or the vector record; the array inside a vector was freed just
    // before, while the record could still be read.
    std::free(v);
    EXPECT_EQ(got, c.want) << c.text;
  }
  // Numbers after "follows" are data, never header values.
  EXPECT_EQ(PLIV_OpenDx_Object_Header_Field("object 1 data follows type 3", 28, "type", nullptr), nullptr);

  PLIV_OPENDX_STRUCT *dx = PLIV_Alloc_OpenDX_Struct();
  dx->type = strdup("int");
  // The text itself says items 7, yet two values are read: the data parser goes by the record and
  // not by the header words.
  dx->items = 2;
  EXPECT_TRUE(PLIV_OpenDx_Object_Data(op, n, dx));
  ASSERT_NE(dx->datap, nullptr);
  EXPECT_EQ(static_cast<int *>(dx->datap)[1], 9);
  // The attribute parser fills the same record after the data parser, each one adding its own
  // part.
  EXPECT_TRUE(PLIV_OpenDx_Object_Attr(op, n, dx));
  ASSERT_EQ(dx->n_attr, 1);
  EXPECT_STREQ(dx->attr_string[0], "\"positions\"");
  // A component name of 5001 characters is refused and nothing is added, whereas the oversized
  // data name in ObjectLimitAndUnreadableFiles is warned about and still used.
  const std::string huge = "object 1 component " + std::string(5001, 'x') + " value 2\n";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_OpenDx_Object_Components(huge.c_str(), static_cast<int>(huge.size()), dx));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unexpectedly large field!"), std::string::npos);
  EXPECT_EQ(dx->n_comp, 0);
  PLIV_Free_OpenDX_Struct(dx);
}
