// Surface dataset files: every writer round-trips values, node indices,
// labels and column types; GIFTI is checked against nibabel both ways; the
// loader's format guess, fall-back chain and selectors; broken input fails
// cleanly with the file named; writers keep existing files.
#include "surface/gifti/surface_dataset_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/prefilter.h"
#include "surface/datasets/dataset_load_parent.h"
#include "surface/datasets/file_format_codes.h"
#include "surface/datasets/markup_dataset_files.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_format_guess.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_lookups.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/datasets/text_dataset_files.h"
#include "surface/datasets/work_log.h"
#include "surface/gifti/gifti_datasets.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/memory_growth.h"
#include "tests/support/oracle.h"

namespace {

// The nodes are out of order and 0 is among them, so a writer or reader that sorts the rows, or
// that takes row numbers for node indices, gives a list that no longer equals this one. The
// largest index, 9, is used again by the node selector test.
const std::vector<int> kNodes = {5, 3, 9, 0};
// These fractions are sums of powers of two, so they have exact float values and short decimal
// texts. Round trips through text, binary and double can therefore be compared without a
// tolerance.
const std::vector<float> kThick = {1.5f, -2.25f, 3.0f, 0.125f};
// Parcel values include a negative number and zero, so an unsigned read, or a zero taken for a
// missing value, would show up in the comparison.
const std::vector<int> kParcel = {7, -1, 42, 0};

// Four rows on nodes 5, 3, 9, 0: a float column "thick" and an int column
// "parcel".
PLIV_DSET *make_dataset(const std::string &fname) {
  // The row count 4 has to match the length of the three constant arrays whose pointers are passed
  // below. No file is written here: the name is only recorded as the dataset's filename. The
  // caller owns the result and frees it with PLIV_FreeDset.
  PLIV_DSET *d = PLIV_CreateDsetPointer(fname.c_str(), PLIV_NODE_BUCKET, nullptr, nullptr, 4);
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot be
  // used in a function that returns a pointer.
  EXPECT_NE(d, nullptr);
  EXPECT_TRUE(PLIV_AddDsetNelIndexCol(d, "Node Index", PLIV_NODE_INDEX, kNodes.data(), nullptr, 1));
  EXPECT_TRUE(PLIV_AddDsetNelCol(d, "thick", PLIV_NODE_FLOAT, kThick.data(), nullptr, 1));
  EXPECT_TRUE(PLIV_AddDsetNelCol(d, "parcel", PLIV_NODE_INT, kParcel.data(), nullptr, 1));
  return d;
}

// Gives the node indices as a copy that outlives the dataset. A null column becomes an empty
// vector, so a comparison with the expected nodes fails as an ordinary mismatch instead of reading
// through null.
std::vector<int> nodes_of(const PLIV_DSET *d) {
  int n = 0;
  const int *ni = PLIV_NodeIndexColumn(d, &n);
  return ni ? std::vector<int>(ni, ni + n) : std::vector<int>{};
}

std::vector<double> column(const PLIV_DSET *d, int c) {
  std::vector<double> v;
  // The loop covers vec_len rows, not vec_filled. After a row or node selection the two may
  // differ, which is why the selector tests look at vec_filled and at single values instead of
  // using this helper.
  for (int r = 0; r < d->dnel->vec_len; ++r) v.push_back(PLIV_GetDsetValInCol2(d, c, r));
  return v;
}

std::string label(const PLIV_DSET *d, int c) {
  // The label comes back as a heap copy that is released here. A null label turns into an empty
  // string, so a missing column label fails the comparison instead of crashing the test.
  char *l = PLIV_DsetColLabelCopy(d, c, 0);
  std::string s = l ? l : "";
  std::free(l);
  return s;
}

// Compares a loaded dataset with the one from make_dataset. The ASSERTs stop at the first missing
// part, before the loops index into it, but they leave only this helper: the calling test runs on,
// so it has to check the pointer itself before using it.
void expect_same_content(const PLIV_DSET *d, bool with_nodes, bool with_labels, const std::string &what) {
  SCOPED_TRACE(what);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->dnel, nullptr);
  ASSERT_EQ(d->dnel->vec_num, 2);
  ASSERT_EQ(d->dnel->vec_len, 4);
  std::vector<double> t = column(d, 0), p = column(d, 1);
  for (int r = 0; r < 4; ++r) {
    EXPECT_DOUBLE_EQ(t[r], kThick[r]);
    EXPECT_DOUBLE_EQ(p[r], kParcel[r]);
  }
  if (with_nodes) {
    EXPECT_EQ(nodes_of(d), kNodes);
  }
  // Labels and column types are checked together because the cases that pass false are the 1-D
  // files, which are read back as bare numbers with neither names nor types.
  if (with_labels) {
    EXPECT_EQ(label(d, 0), "thick");
    EXPECT_EQ(label(d, 1), "parcel");
    EXPECT_EQ(PLIV_TypeOfDsetColNumb(d, 0), PLIV_NODE_FLOAT);
    EXPECT_EQ(PLIV_TypeOfDsetColNumb(d, 1), PLIV_NODE_INT);
  }
}

// Gtest builds a new fixture object for every test, so each test gets its own temporary directory
// and the same file names can be used again in different tests. SetUp and TearDown handle the
// state that lives in the process: environment variables, the overwrite setting, the work log and
// the 1-D node-index switch.
class DatasetFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    // Both variables are cleared so that a setting in the shell that starts the tests cannot
    // change what the writers produce. One test sets the text-data variable itself for a single
    // write.
    unsetenv("ORNU_ZARL_TEXT_DATA");
    unsetenv("ORNU_NSD_ADD_NODES");
    // Tests that expect a null result when the name is already taken depend on overwriting being
    // off for the whole process, whatever ran earlier.
    THD_set_overwrite(0);
  }
  void TearDown() override {
    // Several tests compare the work log size with an exact number, so entries left by one test
    // would make a later one fail. This call prints what is pending and empties the log.
    WorkErrLog_ns();
    // The switch is global and some tests turn it on. Left on, it would add a node column to the
    // 1-D output of the next test and change its number count, for example from 8 to 12.
    PLIV_Set1DNodeIndexOutput(0);
  }
  ornu_test::TempDir dir{"dset_files"};
};

// A plain TEST without the fixture: nothing empties the log around it, so the check for exactly
// one entry needs an empty log on entry, and the test clears its own entry by hand.
TEST(DatasetFormatGuess, ExtensionsStripsFormTextsAndOutputNames) {
  // The table fixes three rules of the guess: a trailing selector such as [0,2] does not hide the
  // extension, a dot in a directory name does not count, and case matters, since a.1D gives 4 but
  // a.1d gives 0. Zero means that the name tells no form.
  struct {
    const char *name;
    int form;
  } guesses[] = {{"a.1D.dset", 4}, {"dir.x/a.1D", 4},  {"a.1D.dset[0,2]", 4}, {"a.zarl", 0}, {"a.1d", 0},
                 {"b.gii", 16},    {"b.gii.dset", 16}, {"c.zarl.dset", 3},    {"d.dx", 6},   {"e.1D.cmap", 4}};
  for (auto &g : guesses) EXPECT_EQ(PLIV_GuessFormatFromExtension(g.name, nullptr), g.form) << g.name;
  EXPECT_EQ(PLIV_GuessFormatFromExtension(nullptr, nullptr), 0);
  // The second name is consulted when the first is null or tells nothing: a.zarl alone gives 0, so
  // the 3 here can come only from lazybum.zarl.dset.
  EXPECT_EQ(PLIV_GuessFormatFromExtension("a.zarl", "lazybum.zarl.dset"), 3);
  EXPECT_EQ(PLIV_GuessFormatFromExtension(nullptr, "x.gii"), 16);

  // With form 0 on entry, the form is taken from the name and reported back. With a form given,
  // only that form's extension is stripped, so f.zarl.dset with form 4 stays whole. A name that is
  // nothing but an extension, such as .1D, is also left alone and reports 0.
  struct {
    const char *name;
    int in, out_form;
    const char *out;
  } strips[] = {{"b.1D.dset", 0, 4, "b"}, {"c.gii.dset", 0, 16, "c"},           {"d.zarl.dset", 0, 3, "d"},
                {"e.txt", 0, 0, "e.txt"}, {"f.zarl.dset", 4, 4, "f.zarl.dset"}, {"g.gii", 16, 16, "g"},
                {".1D", 0, 0, ".1D"}};
  for (auto &s : strips) {
    // The form is both input and output, so each row works on its own copy and the table keeps the
    // value to compare with.
    int f = s.in;
    char *o = PLIV_RemoveDsetExtension_eng(s.name, &f);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o, s.out) << s.name;
    EXPECT_EQ(f, s.out_form) << s.name;
    std::free(o);
  }
  // Code 25 is not accepted as a form: the call returns null, leaves the variable as it was and
  // puts one entry on the work log.
  int bad = 25;
  EXPECT_EQ(PLIV_RemoveDsetExtension_eng("x", &bad), nullptr);
  EXPECT_EQ(bad, 25);
  EXPECT_EQ(PLIV_WorkErrLog_size(), 1);
  WorkErrLog_ns();

  // Here an unknown text gives -1, not the 0 that the extension guess uses. Longer texts must not
  // be cut to a shorter match: gii_b64 gives 18 and gii_b64gz gives 19. GIFTI in capitals is
  // refused, although the suffix in gifti_ASC is accepted in capitals.
  struct {
    const char *text;
    int form;
  } texts[] = {{"gii_b64gz", 19},   {"gifti_ASC", 17}, {"GIFTI", -1},   {"zarl_binary", 2}, {"zarl_ascii", 1},
               {"1dpt_stderr", 15}, {"nii", 3},        {"gii_b64", 18}, {"gifti", 16},      {"what", -1}};
  for (auto &t : texts) EXPECT_EQ(PLIV_FormatFromFormString(t.text), t.form) << t.text;
  EXPECT_EQ(PLIV_FormatFromFormString(nullptr), -1);

  // The output name carries the form's own extension; pure 1-D forms have none.
  struct {
    const char *prefix;
    int in;
    int out_form;
    const char *out;
  } outs[] = {{"out", 0, 3, "out.zarl.dset"},
              {"out", 5, 5, "out"},
              {"out.1D.dset", 4, 4, "out.1D.dset"},
              {"y.gii", 0, 16, "y.gii.dset"}};
  for (auto &o : outs) {
    // Starting ex at -1 proves that the call sets it, since the 0 expected below could otherwise
    // be the initial value. The form is in and out as well: out with form 0 comes back as 3, and
    // y.gii with form 0 as 16.
    int f = o.in, ex = -1;
    char *n = PLIV_OutputDsetFileStatus(o.prefix, nullptr, &f, nullptr, nullptr, &ex);
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(n, o.out) << o.prefix;
    EXPECT_EQ(f, o.out_form);
    EXPECT_EQ(ex, 0);
    std::free(n);
  }
}

TEST_F(DatasetFiles, EveryWriterRoundTripsValuesNodesLabelsAndTypes) {
  // Each row names the form to write and what should survive it. The node switch is 0 in all rows,
  // so the two 1-D cases hold data columns alone; the test after this one covers 1-D output with
  // node indices.
  struct {
    const char *name;
    int form;
    bool nodes, labels;
    int node_switch;
  } cases[] = {
      {"m_text", PLIV_ASCII_ZARL, true, true, 0},
      {"m_bin", PLIV_BINARY_ZARL, true, true, 0},
      {"m_auto", 0, true, true, 0},
      {"g_def.gii", PLIV_XML_DSET, true, true, 0},
      {"g_asc", PLIV_XML_ASCII_DSET, true, true, 0},
      {"g_b64", PLIV_XML_B64_DSET, true, true, 0},
      {"g_gz", PLIV_XML_B64GZ_DSET, true, true, 0},
      {"t_1d.1D.dset", 0, false, false, 0},
      {"t_pure", PLIV_1D_PURE, false, false, 0},
  };
  for (auto &c : cases) {
    // A fresh dataset for each case, because a successful write can change the filename and
    // identity attributes of the dataset in memory, and a later case should not start from those.
    PLIV_DSET *d = make_dataset(dir.file("src.zarl.dset"));
    PLIV_Set1DNodeIndexOutput(c.node_switch);
    char *out = PLIV_WriteDset_ns(dir.file(c.name).c_str(), d, c.form, 0, 1);
    ASSERT_NE(out, nullptr) << c.name;
    PLIV_FreeDset(d);
    // Form 0 makes the loader find the format from the returned name, so the case also checks that
    // the writer put a usable extension on names such as m_text and t_pure.
    int form = 0;
    PLIV_DSET *back = PLIV_LoadDset_ns(out, &form, 0);
    expect_same_content(back, c.nodes, c.labels, c.name);
    // The ASSERTs in expect_same_content do not end this loop, so a failed load still arrives here
    // as null.
    if (back) {
      EXPECT_STREQ(NI_get_attribute(back->ngr, "filename"), out);
    }
    PLIV_FreeDset(back);
    std::free(out);
  }
}

TEST_F(DatasetFiles, OneDWithNodeIndicesPutsThemInFrontOfEveryLine) {
  PLIV_DSET *d = make_dataset(dir.file("src.zarl.dset"));
  PLIV_Set1DNodeIndexOutput(1);
  char *out = PLIV_WriteDset_ns(dir.file("pure").c_str(), d, PLIV_1D_PURE, 0, 0);
  ASSERT_NE(out, nullptr);
  // The writer itself adds .1D.dset when the name has no extension, also for pure numbers, so the
  // path to read back is the returned one and not the name passed in.
  EXPECT_EQ(std::string(out), dir.file("pure.1D.dset"));
  std::vector<double> v = ornu_test::parse_numbers(ornu_test::read_file(out));
  ASSERT_EQ(v.size(), 12u);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(v[3 * r], kNodes[r]);
    EXPECT_DOUBLE_EQ(v[3 * r + 1], kThick[r]);
    EXPECT_EQ(v[3 * r + 2], kParcel[r]);
  }
  std::free(out);
  // The 1-D header form carries the node column first; read back as 1-D it
  // becomes column 0.
  out = PLIV_WriteDset_ns(dir.file("hdr.1D.dset").c_str(), d, 0, 0, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_NE(ornu_test::read_file(out).find("# "), std::string::npos);
  PLIV_DSET *back = PLIV_LoadDset_ns(out, nullptr, 0);
  ASSERT_NE(back, nullptr);
  // Three columns and not two: the 1-D reader does not turn the leading node column back into node
  // indices but keeps it as data, which moves thick and parcel to columns 1 and 2.
  ASSERT_EQ(back->dnel->vec_num, 3);
  std::vector<double> n = column(back, 0);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(n[r], kNodes[r]);
  EXPECT_EQ(d->dnel->vec_num, 2);  // the inserted column is gone again
  PLIV_FreeDset(back);
  PLIV_FreeDset(d);
  std::free(out);
}

TEST_F(DatasetFiles, WritersKeepExistingFilesAndFailedWritesChangeNothing) {
  PLIV_DSET *d = make_dataset(dir.file("src.zarl.dset"));
  char *out = PLIV_WriteDset_ns(dir.file("o").c_str(), d, 0, 0, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::string(out), dir.file("o.zarl.dset"));
  std::string before = ornu_test::read_file(out);
  std::free(out);
  PLIV_DSET *d2 = make_dataset(dir.file("other.zarl.dset"));
  // The extra column makes this dataset differ from the one already on disk. Without it, the later
  // check that an allowed overwrite changes the file could not tell the two contents apart.
  ASSERT_TRUE(PLIV_AddDsetNelCol(d2, "more", PLIV_NODE_FLOAT, kThick.data(), nullptr, 1));
  // Name and identity are copied into strings before the write, since the refused write has to
  // leave both attributes as they were.
  std::string id2 = NI_get_attribute(d2->ngr, "self_idcode");
  // The name o resolves to the existing o.zarl.dset. With the overwrite argument 0 the write
  // returns null and logs one entry; the checks that follow show the file, the filename attribute
  // and the identity unchanged. The same call with 1 succeeds further down.
  EXPECT_EQ(PLIV_WriteDset_eng(dir.file("o").c_str(), d2, 0, 0, 0, 1), nullptr);
  EXPECT_EQ(PLIV_WorkErrLog_size(), 1);
  WorkErrLog_ns();
  EXPECT_EQ(ornu_test::read_file(dir.file("o.zarl.dset")), before);
  EXPECT_EQ(std::string(NI_get_attribute(d2->ngr, "filename")), dir.file("other.zarl.dset"));
  EXPECT_EQ(std::string(NI_get_attribute(d2->ngr, "self_idcode")), id2);
  out = PLIV_WriteDset_ns(dir.file("o").c_str(), d2, 0, 1, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_NE(ornu_test::read_file(out), before);
  std::free(out);
  // A GIFTI file is protected the same way.
  out = PLIV_WriteDset_ns(dir.file("g.gii").c_str(), d, 0, 0, 0);
  ASSERT_NE(out, nullptr);
  std::free(out);
  // The identical call succeeded just before, so the file now at that name is the only thing that
  // can make this one return null.
  EXPECT_EQ(PLIV_WriteDset_ns(dir.file("g.gii").c_str(), d, 0, 0, 0), nullptr);
  // A text column cannot go to 1-D, and the name stays the old one.
  const char *words[4] = {"a", "b", "c", "d"};
  ASSERT_TRUE(PLIV_AddDsetNelCol(d, "words", PLIV_NODE_STRING, words, nullptr, 1));
  // Taken now, after the successful writes of this dataset, because those may have changed its
  // filename; the refused write is compared with this latest name.
  std::string fn = NI_get_attribute(d->ngr, "filename");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_WriteDset_ns(dir.file("w.1D.dset").c_str(), d, 4, 0, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Element cannot be written to 1D format"), std::string::npos);
  EXPECT_EQ(std::string(NI_get_attribute(d->ngr, "filename")), fn);
  // Asks for no content under the refused name: nothing of the dataset may have been written
  // before the text column stopped the write.
  EXPECT_FALSE(ornu_test::read_file(dir.file("w.1D.dset")).size());
  // OpenDX cannot be written.
  EXPECT_EQ(PLIV_WriteDset_ns(dir.file("x").c_str(), d, 6, 0, 0), nullptr);
  PLIV_FreeDset(d);
  PLIV_FreeDset(d2);
}

// Markup and 1-D files are written beside their name and replace it only
// when whole: a write cut short (a file size limit) keeps the file it was
// to replace and leaves no temporary, and a link at the name is replaced,
// its target untouched.
TEST_F(DatasetFiles, CutWritesKeepTheOldFileAndLinksAreNotWrittenThrough) {
  struct {
    const char *name;
    int form;
  } cases[] = {{"t.zarl.dset", PLIV_ASCII_ZARL},
               {"b.zarl.dset", PLIV_BINARY_ZARL},
               {"h.1D.dset", PLIV_1D},
               {"p.1D.dset", PLIV_1D_PURE}};
  PLIV_DSET *d = make_dataset(dir.file("src.zarl.dset"));
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A short known content stands at the name first, so both the cut write and the write through
    // the link can be checked by reading it back unchanged.
    dir.write(c.name, "old");
    testing::internal::CaptureStderr();
    // The limit must be smaller than the shortest of the four outputs, so that every write really
    // breaks off partway. The overwrite argument is 1, so the null result comes from the cut and
    // not from the rule that keeps existing files.
    char *out = ornu_test::under_file_size_limit(
        16, [&] { return PLIV_WriteDset_ns(dir.file(c.name).c_str(), d, c.form, 1, 0); });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, nullptr);
    std::free(out);
    EXPECT_EQ(dir.read(c.name), "old");
    WorkErrLog_ns();
    // The letter goes in front of the name so that the link keeps the extension, for example
    // lt.zarl.dset, and the writer uses that very name without adding to it.
    const std::string link = std::string("l") + c.name;
    ASSERT_EQ(symlink(dir.file(c.name).c_str(), dir.file(link).c_str()), 0);
    out = PLIV_WriteDset_ns(dir.file(link).c_str(), d, c.form, 1, 0);
    EXPECT_NE(out, nullptr);
    std::free(out);
    EXPECT_EQ(dir.read(c.name), "old");
    struct stat st;
    // This has to be lstat. Plain stat follows a link and would report the regular file behind it,
    // so the check would pass even if the link were still there.
    ASSERT_EQ(lstat(dir.file(link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
  }
  // Each case leaves its old file and the file that replaced its link: four cases give eight
  // entries. The source dataset lives only in memory and adds none, so a ninth entry would be a
  // leftover temporary.
  const auto names = std::distance(std::filesystem::directory_iterator(dir.path()), {});
  EXPECT_EQ(static_cast<size_t>(names), 2 * std::size(cases)) << "no temporaries";
  PLIV_FreeDset(d);
}

TEST_F(DatasetFiles, NameCheckTakesTheFormFromTheNameAndPureNumbersNeedNodeIndices) {
  PLIV_DSET *d = make_dataset(dir.file("src.zarl.dset"));
  char *out = nullptr;
  // Code 0: the form of the name's extension, not the first form tried.
  EXPECT_EQ(PLIV_WriteDset_NameCheck_eng(dir.file("x.1D.dset").c_str(), d, 0, 0, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::string(out), dir.file("x.1D.dset"));
  std::free(out);
  // No form from the name: every code in turn, the last name made is code 19's.
  EXPECT_EQ(PLIV_WriteDset_NameCheck_eng(dir.file("y").c_str(), d, 0, 0, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::string(out), dir.file("y.gii.dset"));
  std::free(out);
  WorkErrLog_ns();
  PLIV_FreeDset(d);

  // Pure numbers with the node-index switch on and no node indices: the
  // error, the switch off, the numbers written.
  PLIV_DSET *bare = PLIV_CreateDsetPointer(dir.file("bare.zarl.dset").c_str(), PLIV_NODE_BUCKET, nullptr, nullptr, 4);
  ASSERT_TRUE(PLIV_AddDsetNelCol(bare, "thick", PLIV_NODE_FLOAT, kThick.data(), nullptr, 1));
  // Both parts of the condition count: the index element can exist with no columns, and that still
  // means there are no node indices. If the library had filled them in, the error looked for below
  // would not appear and the test would have nothing to check.
  if (bare->inel && bare->inel->vec_num > 0) GTEST_SKIP() << "the dataset has node indices of its own";
  PLIV_Set1DNodeIndexOutput(1);
  testing::internal::CaptureStderr();
  out = PLIV_WriteDset_ns(dir.file("p").c_str(), bare, 5, 0, 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No inel in dset! No node indices written!"),
            std::string::npos);
  ASSERT_NE(out, nullptr);
  // The writer turned the global switch off itself, so later 1-D writes in the process go without
  // node indices until someone sets it again.
  EXPECT_EQ(PLIV_Get1DNodeIndexOutput(), 0);
  // One column of four rows gives four numbers. Eight would mean that a node column had been
  // written after all.
  EXPECT_EQ(ornu_test::parse_numbers(ornu_test::read_file(out)).size(), 4u);
  std::free(out);
  PLIV_FreeDset(bare);
}

TEST_F(DatasetFiles, PreserveIdWritesTheNewIdentityButKeepsTheOldOneInMemory) {
  PLIV_DSET *d = make_dataset(dir.file("a.zarl.dset"));
  // Copied into strings before the write: a pointer into the attributes might not survive a change
  // of them, and a later comparison through it would prove nothing.
  std::string id = NI_get_attribute(d->ngr, "self_idcode");
  std::string fn = NI_get_attribute(d->ngr, "filename");
  std::string b = dir.file("b");
  char *out = PLIV_WriteDset_PreserveID(b.c_str(), d, 0, 0, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::string(NI_get_attribute(d->ngr, "self_idcode")), id);
  EXPECT_EQ(std::string(NI_get_attribute(d->ngr, "filename")), fn);
  PLIV_DSET *back = PLIV_LoadDset_ns(out, nullptr, 0);
  ASSERT_NE(back, nullptr);
  // The file has an identity of its own while the dataset in memory keeps the old one, so the two
  // do not pass for the same dataset.
  EXPECT_NE(std::string(NI_get_attribute(back->ngr, "self_idcode")), id);
  PLIV_FreeDset(back);
  PLIV_FreeDset(d);
  std::free(out);
}

TEST_F(DatasetFiles, StandardStreamFormsReportSuccess) {
  PLIV_DSET *d = make_dataset(dir.file("s.zarl.dset"));
  testing::internal::CaptureStdout();
  // No file name is needed for a stream form; the returned text stdout takes the place of the path
  // and is a heap string to free like any other.
  char *out = PLIV_WriteDset_ns(nullptr, d, PLIV_1D_PURE_STDOUT, 0, 0);
  std::string text = testing::internal::GetCapturedStdout();
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "stdout");
  std::free(out);
  std::vector<double> v = ornu_test::parse_numbers(text);
  // Four rows of two columns give eight numbers, row after row, so index 2 is the first value of
  // row 1, which is -2.25. A node column would make it twelve.
  ASSERT_EQ(v.size(), 8u);
  EXPECT_DOUBLE_EQ(v[2], kThick[1]);
  PLIV_FreeDset(d);
}

TEST_F(DatasetFiles, LoaderGuessesFallsBackAndAppliesSelectors) {
  PLIV_DSET *d = make_dataset(dir.file("sel.zarl.dset"));
  float extra[4] = {10, 20, 30, 40};
  // The columns are now thick 0, parcel 1, x 2 and y 3. The selectors below count in this order,
  // and the column index 7 in the failing cases lies beyond it.
  ASSERT_TRUE(PLIV_AddDsetNelCol(d, "x", PLIV_NODE_FLOAT, extra, nullptr, 1));
  ASSERT_TRUE(PLIV_AddDsetNelCol(d, "y", PLIV_NODE_FLOAT, extra, nullptr, 1));
  // With a null name the dataset is written under its own filename attribute, here sel.zarl.dset
  // in the temporary directory.
  char *out = PLIV_WriteDset_ns(nullptr, d, 0, 0, 0);
  ASSERT_NE(out, nullptr);
  PLIV_FreeDset(d);
  std::string base = dir.file("sel");

  int form = 0;
  PLIV_DSET *c = PLIV_LoadDset_ns((std::string(out) + "[1,3]").c_str(), &form, 0);
  // The loader reports the form it settled on through the same variable that carried the request
  // in. The selector at the end of the name does not disturb the guess.
  EXPECT_EQ(form, 3);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->dnel->vec_num, 2);
  // Selected columns are numbered anew from 0: old column 1 becomes 0 and old column 3 becomes 1.
  // The node indices are kept although the selection does not name them.
  EXPECT_EQ(label(c, 0), "parcel");
  EXPECT_EQ(label(c, 1), "y");
  EXPECT_EQ(nodes_of(c), kNodes);
  PLIV_FreeDset(c);

  c = PLIV_LoadDset_ns((std::string(out) + "[thick]").c_str(), nullptr, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->dnel->vec_num, 1);
  EXPECT_EQ(label(c, 0), "thick");
  PLIV_FreeDset(c);

  // Node selection may name the largest node index (9).
  c = PLIV_LoadDset_ns((std::string(out) + "#9,0#").c_str(), nullptr, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->dnel->vec_filled, 2);
  std::vector<int> n = nodes_of(c);
  // The index column may be longer than the number of rows the selection left, so it is cut to
  // vec_filled before the comparison.
  n.resize(static_cast<size_t>(c->dnel->vec_filled));
  EXPECT_EQ(n, (std::vector<int>{9, 0}));
  PLIV_FreeDset(c);

  // Both ends of the row range are included: {1..2} leaves two rows, and the first of them holds
  // the thick value of old row 1, which is -2.25.
  c = PLIV_LoadDset_ns((std::string(out) + "{1..2}").c_str(), nullptr, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->dnel->vec_filled, 2);
  EXPECT_DOUBLE_EQ(PLIV_GetDsetValInCol2(c, 0, 0), kThick[1]);
  PLIV_FreeDset(c);

  c = PLIV_LoadDset_ns((std::string(out) + "[i]").c_str(), nullptr, 0);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->dnel->vec_num, 1);
  // The selector [i] turns the node indices into an ordinary data column with a label of its own,
  // so they can be read like any other values.
  EXPECT_EQ(label(c, 0), "Node Index Copy");
  std::vector<double> nc = column(c, 0);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(nc[r], kNodes[r]);
  PLIV_FreeDset(c);

  // The name without extension finds sel.zarl.dset through the chain.
  form = 0;
  c = PLIV_LoadDset_ns(base.c_str(), &form, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(form, 3);
  PLIV_FreeDset(c);

  struct {
    std::string name;
    const char *msg;
  } bad[] = {{std::string(out) + "#1#{0}", "Cannot use Node and Row selectors simultaneously"},
             {std::string(out) + "<1..3>", "Range selection not allowed"},
             {std::string(out) + "[7]", "Failed to get column selection"}};
  // Each of these selectors must make the load fail with its own message. Returning the unselected
  // dataset instead would give the caller other data than was asked for.
  for (auto &b : bad) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_LoadDset_ns(b.name.c_str(), nullptr, 0), nullptr) << b.name;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(b.msg), std::string::npos) << err;
  }
  std::free(out);

  // A matrix without a known extension is read by the 1-D reader.
  std::string m = dir.write("matrix.txt", "1 2\n3 4\n5 6\n");
  form = 0;
  c = PLIV_LoadDset_ns(m.c_str(), &form, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(form, 4);
  EXPECT_EQ(c->dnel->vec_num, 2);
  EXPECT_EQ(c->dnel->vec_len, 3);
  PLIV_FreeDset(c);
  testing::internal::CaptureStderr();
  // A 1-D file has no node indices to copy, so the selector that worked on the markup file above
  // fails here with a message.
  EXPECT_EQ(PLIV_LoadDset_ns((m + "[i]").c_str(), nullptr, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No node index column"), std::string::npos);
  // The same file has just loaded with form 0, so the null here comes from asking for form 5: it
  // is not taken as a form to read. The caller's variable keeps its value.
  form = 5;
  EXPECT_EQ(PLIV_LoadDset_eng(m.c_str(), &form, 1), nullptr);
  EXPECT_EQ(form, 5);
  // The failure above was asked to leave an entry on the log. It is cleared so that the counts in
  // the loop below start from zero.
  WorkErrLog_ns();
  // A file no reader can read leaves "Failed to read dset" on the log only
  // with verb, through the fall-back chain and a given form alike.
  const std::string none = dir.file("none");
  for (int given : {0, 4})
    for (int verb : {0, 1}) {
      // The loader can write to this variable, so it is set again for every round. With 0 the
      // fall-back chain runs, and with 4 the given form is tried.
      form = given;
      testing::internal::CaptureStderr();
      EXPECT_EQ(PLIV_LoadDset_eng(none.c_str(), &form, verb), nullptr);
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(PLIV_WorkErrLog_size(), verb) << given << " " << verb;
      // Messages printed during the load were captured and dropped before this. The second capture
      // takes only what the log prints when emptied, so the text is looked for in the log itself.
      testing::internal::CaptureStderr();
      WorkErrLog_ns();
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(err.find("Failed to read dset") != std::string::npos, verb == 1) << err;
    }
}

TEST_F(DatasetFiles, NonFiniteValuesAreClearedUnlessFloatScanIsOff) {
  PLIV_DSET *src = make_dataset(dir.file("nan.zarl.dset"));
  float bad[4] = {NAN, INFINITY, -INFINITY, 1.0f};
  ASSERT_TRUE(PLIV_AddDsetNelCol(src, "bad", PLIV_NODE_FLOAT, bad, nullptr, 1));
  // The binary form stores the bits of the floats, so the non-finite values reach the file as they
  // are and the loader is the one that has to deal with them.
  char *out = PLIV_WriteDset_ns(nullptr, src, PLIV_BINARY_ZARL, 0, 0);
  ASSERT_NE(out, nullptr);
  std::string f = out;
  std::free(out);
  PLIV_FreeDset(src);
  testing::internal::CaptureStderr();
  PLIV_DSET *d = PLIV_LoadDset_ns(f.c_str(), nullptr, 1);
  // The count covers exactly the three values put in column 2; thick and parcel are finite and add
  // nothing. Each of the three becomes 0, while the finite 1.0 in the last row stays.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("3 NAN or INF values"), std::string::npos);
  ASSERT_NE(d, nullptr);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(PLIV_GetDsetValInCol2(d, 2, r), 0.0);
  EXPECT_EQ(PLIV_GetDsetValInCol2(d, 2, 3), 1.0);
  PLIV_FreeDset(d);
  setenv("ORNU_FLOATSCAN", "NO", 1);
  d = PLIV_LoadDset_ns(f.c_str(), nullptr, 0);
  // Unset straight after the load and ahead of the ASSERT: if the ASSERT ended the test first, the
  // scan would stay off for the tests that follow.
  unsetenv("ORNU_FLOATSCAN");
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(std::isnan(PLIV_GetDsetValInCol2(d, 2, 0)));
  PLIV_FreeDset(d);
}

TEST_F(DatasetFiles, OneDLoaderSelectorsIdsAndExtensionLessNames) {
  std::string f = dir.write("data.1D", "1 2 3\n4 5 6\n");
  // The order in the selector is kept: [2,0] puts the third column of the file first, so column 0
  // is 3, 6 and column 1 is 1, 4. The recorded filename leaves the selector out.
  PLIV_DSET *d = PLIV_Load1DDset_ns((f + "[2,0]").c_str(), 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(std::string(NI_get_attribute(d->ngr, "filename")), f);
  ASSERT_EQ(d->dnel->vec_num, 2);
  EXPECT_EQ(column(d, 0), (std::vector<double>{3, 6}));
  EXPECT_EQ(column(d, 1), (std::vector<double>{1, 4}));
  EXPECT_EQ(label(d, 0), "numeric");
  std::string id1 = NI_get_attribute(d->ngr, "self_idcode");
  PLIV_FreeDset(d);
  d = PLIV_Load1DDset_ns(f.c_str(), 0);
  // The first load used a selector and this one does not, yet the identity is the same. It is
  // neither random nor dependent on the selected columns, so repeated loads can be matched by it.
  EXPECT_EQ(std::string(NI_get_attribute(d->ngr, "self_idcode")), id1);
  PLIV_FreeDset(d);
  std::string parent = "SURFACE_ID_1";
  PLIV_set_dset_load_parent(parent.c_str());
  d = PLIV_Load1DDset_ns(f.c_str(), 0);
  // The load parent is process state, so it is reset at once. While it was set, the same file
  // received a different identity, which keeps one file loaded for two parents apart.
  PLIV_set_dset_load_parent(nullptr);
  EXPECT_NE(std::string(NI_get_attribute(d->ngr, "self_idcode")), id1);
  PLIV_FreeDset(d);

  // m with only m.1D.dset on disk reads that file, selectors included.
  dir.write("m.1D.dset", "7 8\n9 10\n");
  d = PLIV_Load1DDset_ns((dir.file("m") + "[1]").c_str(), 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(column(d, 0), (std::vector<double>{8, 10}));
  PLIV_FreeDset(d);

  int nc = 0, nr = 0;
  dir.write("t.1D", "1 2\n3 4\n5 6\n");
  float *v = PLIV_Load1D_ns(dir.file("t.1D").c_str(), &nc, &nr, 1, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(nc, 2);
  EXPECT_EQ(nr, 3);
  // With 1 as the second-last argument the values come row after row, in the order of the file.
  // The double read below passes 0 and gets them column after column.
  EXPECT_EQ(std::vector<float>(v, v + 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  std::free(v);

  // Double and complex reads keep what float would round, in the same
  // shapes; a missing file is a logged failure.
  dir.write("d.1D", "0.1 1e300\n-2.5 3\n");
  double *dv = PLIV_LoadDouble1D_eng(dir.file("d.1D").c_str(), &nc, &nr, 0, 0);
  ASSERT_NE(dv, nullptr);
  EXPECT_EQ(nc, 2);
  EXPECT_EQ(nr, 2);
  // Column after column: 0.1 and -2.5, then 1e300 and 3. The value 1e300 lies beyond the range of
  // float and 0.1 would lose digits in it, so a reader that went through float would fail here.
  EXPECT_EQ(std::vector<double>(dv, dv + 4), (std::vector<double>{0.1, -2.5, 1e300, 3}));
  std::free(dv);
  dir.write("c.1D", "1 2 3 4\n5 6 7 8\n");
  complex *cv = PLIV_LoadComplex1D_eng(dir.file("c.1D").c_str(), &nc, &nr, 1, 0);
  ASSERT_NE(cv, nullptr);
  // Each complex value uses two numbers of the line, real part first, so four numbers per line
  // make two columns: the first line gives 1+2i and 3+4i.
  EXPECT_EQ(nc, 2);
  EXPECT_EQ(nr, 2);
  const float want[] = {1, 2, 3, 4, 5, 6, 7, 8};  // row after row
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cv[i].r, want[2 * i]) << i;
    EXPECT_EQ(cv[i].i, want[2 * i + 1]) << i;
  }
  std::free(cv);
  EXPECT_EQ(PLIV_LoadDouble1D_eng(dir.file("none.1D").c_str(), &nc, &nr, 0, 1), nullptr);
  WorkErrLog_ns();
}

TEST_F(DatasetFiles, WideMatricesAreCancelledOnceThenLoad) {
  std::vector<float> far(10 * 2001, 1.0f);
  float *p = far.data();
  // The warning counter belongs to the process, and the refusal happens on the first wide matrix
  // only. If another load has already used it up, the count is not 0 and the matrix is expected to
  // load at once.
  const int before = PLIV_1D_transpose_warnings();
  PLIV_DSET *d = PLIV_far2dset_eng("wide", nullptr, nullptr, &p, 10, 2001, 0);
  if (before == 0) {  // the first wide matrix of the process is refused, with the warning
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(PLIV_WorkErrLog_size(), 1);
    testing::internal::CaptureStderr();
    WorkErrLog_ns();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("The read operation was cancelled this\ntime, read the file again"), std::string::npos) << err;
    EXPECT_EQ(PLIV_1D_transpose_warnings(), 1);
    // The same call again, now accepted. The last argument 0 leaves the memory with the vector: p
    // is used once more after this dataset has been freed.
    d = PLIV_far2dset_eng("wide", nullptr, nullptr, &p, 10, 2001, 0);
  }
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->dnel->vec_num, 2001);
  EXPECT_EQ(PLIV_WorkErrLog_size(), 0);
  PLIV_FreeDset(d);
  WorkErrLog_ns();
  EXPECT_EQ(PLIV_far2dset_eng("x", nullptr, nullptr, &p, 4, 2, 1), nullptr);  // pointer copy refused
  std::vector<int> iar(10, 3);
  int *ip = iar.data();
  d = PLIV_iar2dset_eng("ints", nullptr, nullptr, &ip, 5, 2, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(PLIV_TypeOfDsetColNumb(d, 0), PLIV_NODE_INT);
  // Five rows of two int columns are ten values of 4 bytes, which makes 40.
  EXPECT_EQ(PLIV_DsetDataBytes(d), 40);
  PLIV_FreeDset(d);
  WorkErrLog_ns();
}

// Prints intents, datatypes, encodings, Name metadata and values of every
// array, then the file's UniqueID.
const char *kNibRead = R"(
import sys, numpy as np, nibabel as nib
img = nib.load(sys.argv[1])
for d in img.darrays:
    print(d.intent, d.datatype, d.encoding, d.meta.get('Name', '-'), ' '.join('%.9g' % v for v in d.data.ravel()))
print(img.meta.get('UniqueID', '-'))
print(len(img.labeltable.labels), ' '.join('%d:%s' % (l.key, l.label) for l in img.labeltable.labels))
)";

// nibabel writes float and int arrays, node indices and a label table.
const char *kNibWrite = R"(
import sys, numpy as np, nibabel as nib
from nibabel.gifti import GiftiImage, GiftiDataArray, GiftiLabelTable, GiftiLabel
enc = sys.argv[2]
f = np.array([0.5, -1.25, 0.03125, 1e6], dtype=np.float32)
i = np.array([3, -7, 0, 2147483647], dtype=np.int32)
n = np.array([10, 2, 33, 4], dtype=np.int32)
u8 = np.array([0, 255, 128, 1], dtype=np.uint8)
das = [GiftiDataArray(n, intent='NIFTI_INTENT_NODE_INDEX', datatype='NIFTI_TYPE_INT32', encoding=enc),
       GiftiDataArray(f, intent='NIFTI_INTENT_NONE', datatype='NIFTI_TYPE_FLOAT32', encoding=enc,
                      meta={'Name': 'curv'}),
       GiftiDataArray(i, intent='NIFTI_INTENT_LABEL', datatype='NIFTI_TYPE_INT32', encoding=enc,
                      meta={'Name': 'roi'}),
       GiftiDataArray(u8, datatype='NIFTI_TYPE_UINT8', encoding=enc)]
nib.save(GiftiImage(darrays=das), sys.argv[1])
lt = GiftiLabelTable()
for k, nm in [(0, 'bg'), (3, 'left'), (-7, 'right')]:
    l = GiftiLabel(k, 0.25, 0.5, 0.75, 1.0); l.label = nm; lt.labels.append(l)
lab = GiftiDataArray(np.array([3, 3, 0, -7], dtype=np.int32), intent='NIFTI_INTENT_LABEL',
                     datatype='NIFTI_TYPE_INT32', encoding=enc)
open(sys.argv[3], 'wb').write(GiftiImage(darrays=[lab], labeltable=lt).to_bytes())
)";

TEST_F(DatasetFiles, NibabelGiftiFilesLoadWithTheirValues) {
  for (const char *enc : {"ASCII", "B64BIN", "B64GZ"}) {
    std::string f = dir.file(std::string("nib_") + enc + ".gii");
    std::string fl = dir.file(std::string("lab_") + enc + ".gii.dset");
    // The arguments match the script: the first is the file with arrays and node indices, the
    // second the encoding, the third the file with the label table.
    ASSERT_TRUE(ornu_test::run_python(kNibWrite, {f, enc, fl}).ok());
    int form = 0;
    PLIV_DSET *d = PLIV_LoadDset_ns(f.c_str(), &form, 0);
    // The form comes from the extension, so it is 16 for all three encodings; the encoding inside
    // the file is not reported here.
    EXPECT_EQ(form, 16);
    ASSERT_NE(d, nullptr) << enc;
    EXPECT_EQ(nodes_of(d), (std::vector<int>{10, 2, 33, 4}));
    // The script writes four arrays, but the one with the node-index intent goes to the index
    // element, which leaves three data columns.
    ASSERT_EQ(d->dnel->vec_num, 3);
    EXPECT_EQ(column(d, 0), (std::vector<double>{0.5, -1.25, 0.03125, 1e6}));
    // The largest int32 would be rounded to 2147483648 in a float, so this shows that labels stay
    // integers all the way.
    EXPECT_EQ(column(d, 1), (std::vector<double>{3, -7, 0, 2147483647}));
    EXPECT_EQ(column(d, 2), (std::vector<double>{0, 255, 128, 1}));
    EXPECT_EQ(label(d, 0), "curv");
    EXPECT_EQ(label(d, 1), "roi");
    // The dataset's label is the file name without its directory and extension.
    EXPECT_EQ(std::string(NI_get_attribute(d->ngr, "label")), std::string("nib_") + enc);
    PLIV_FreeDset(d);
    // The label file, named without its extension and the form given.
    int gform = PLIV_XML_DSET;
    d = PLIV_LoadDset_ns(dir.file(std::string("lab_") + enc).c_str(), &gform, 0);
    ASSERT_NE(d, nullptr) << enc;
    EXPECT_EQ(column(d, 0), (std::vector<double>{3, 3, 0, -7}));
    // Without a node-index array the index element has its rows and no column.
    EXPECT_EQ(d->inel->vec_num, 0);
    EXPECT_EQ(d->inel->vec_len, 4);
    // The dataset type follows from the label intent of the array; the file states nothing of the
    // kind by that name.
    EXPECT_STREQ(NI_get_attribute(d->ngr, "dset_type"), "Node_Label");
    bool has_lt = false;
    // The label table is stored as a group among the parts of the dataset. Parts can be elements
    // too, so the part's type is checked before the pointer is cast to a group.
    for (int p = 0; p < d->ngr->part_num; ++p)
      if (d->ngr->part_typ[p] == NI_GROUP_TYPE &&
          std::strcmp(static_cast<NI_group *>(d->ngr->part[p])->name, "ORNU_labeltable") == 0)
        has_lt = true;
    EXPECT_TRUE(has_lt);
    // Written back, nibabel finds the label array and its table again.
    char *out = PLIV_WriteDset_ns(dir.file(std::string("lab_back_") + enc + ".gii").c_str(), d, 0, 0, 0);
    ASSERT_NE(out, nullptr);
    ornu_test::RunResult r = ornu_test::run_python(kNibRead, {out});
    ASSERT_TRUE(r.ok()) << r.err;
    // The printed line starts with the intent and the datatype: 1002 is the NIfTI label intent and
    // 8 is int32. The encoding is left out because the form written here is chosen from the name,
    // not from the file that was read.
    EXPECT_NE(r.out.find("1002 8 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 3 3 0 -7\n"), std::string::npos) << r.out;
    // The leading 3 is the number of labels, followed by key and name pairs; the negative key has
    // to survive the trip as well.
    EXPECT_NE(r.out.find("3 0:bg 3:left -7:right"), std::string::npos) << r.out;
    std::free(out);
    PLIV_FreeDset(d);
  }
}

// Small integer datatypes keep every value: INT16 as a short column, INT8
// widened to int (the markup's byte is unsigned), each with the column type
// it is stored as.  UINT16 is refused, naming the type.
TEST_F(DatasetFiles, GiftiSmallIntegerArraysKeepTheirValuesAndTypes) {
  // One script serves both runs. With u16 as the second argument it adds an unsigned array to the
  // two signed ones, otherwise it writes the signed ones alone.
  const char *write = R"(
import sys, numpy as np, nibabel as nib
from nibabel.gifti import GiftiImage, GiftiDataArray
arrays = [([-300, 5, 32767, -32768], np.int16, 'NIFTI_TYPE_INT16'), ([-1, 127, -128, 0], np.int8, 'NIFTI_TYPE_INT8')]
if sys.argv[2] == 'u16': arrays.append(([65535, 0, 1, 40000], np.uint16, 'NIFTI_TYPE_UINT16'))
das = [GiftiDataArray(np.array(v, dtype=t), datatype=d) for v, t, d in arrays]
nib.save(GiftiImage(darrays=das), sys.argv[1])
)";
  std::string f = dir.file("small_ints.gii");
  ASSERT_TRUE(ornu_test::run_python(write, {f, "signed"}).ok());
  int form = 0;
  PLIV_DSET *d = PLIV_LoadDset_ns(f.c_str(), &form, 0);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->dnel->vec_num, 2);
  // Storage type and column type are recorded separately and have to agree, or code that picks its
  // pointer type from the one would misread memory laid out by the other.
  EXPECT_EQ(d->dnel->vec_type[0], NI_SHORT);
  EXPECT_EQ(d->dnel->vec_type[1], NI_INT);
  EXPECT_EQ(PLIV_TypeOfDsetColNumb(d, 0), PLIV_NODE_SHORT);
  EXPECT_EQ(PLIV_TypeOfDsetColNumb(d, 1), PLIV_NODE_INT);
  // The extremes of each type are in the data: -32768 and 32767 for int16, and -128 for int8,
  // which would turn into 128 if it passed through an unsigned byte.
  EXPECT_EQ(column(d, 0), (std::vector<double>{-300, 5, 32767, -32768}));
  EXPECT_EQ(column(d, 1), (std::vector<double>{-1, 127, -128, 0}));
  PLIV_FreeDset(d);
  std::string u = dir.file("u16.gii");
  ASSERT_TRUE(ornu_test::run_python(write, {u, "u16"}).ok());
  testing::internal::CaptureStderr();
  d = PLIV_LoadDset_ns(u.c_str(), &form, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("** invalid type for ZARL conversion: 512 = UINT16"), std::string::npos) << err;
  // Both outcomes are allowed, a failed load or a dataset without the refused array. What must not
  // happen is that the unsigned values turn up as a column.
  if (d != nullptr) {
    for (int c = 0; c < d->dnel->vec_num; ++c) EXPECT_NE(column(d, c), (std::vector<double>{65535, 0, 1, 40000}));
    PLIV_FreeDset(d);
  }
}

TEST_F(DatasetFiles, GiftiWeWriteLoadsInNibabelWithDataIntentsAndMetadata) {
  struct {
    int form;
    int encoding;  // nibabel's code
  } cases[] = {{PLIV_XML_ASCII_DSET, 1}, {PLIV_XML_B64_DSET, 2}, {PLIV_XML_B64GZ_DSET, 3}};
  for (auto &c : cases) {
    PLIV_DSET *d = make_dataset(dir.file("src.zarl.dset"));
    std::string id = NI_get_attribute(d->ngr, "self_idcode");
    std::string name = dir.file("w" + std::to_string(c.form) + ".gii");
    char *out = PLIV_WriteDset_ns(name.c_str(), d, c.form, 0, 0);
    ASSERT_NE(out, nullptr);
    // Read again after the write, since writing under a new name can change the identity. The
    // UniqueID in the file has to equal the one the dataset has now.
    id = NI_get_attribute(d->ngr, "self_idcode");
    ornu_test::RunResult r = ornu_test::run_python(kNibRead, {out});
    ASSERT_TRUE(r.ok()) << r.err;
    std::string e = std::to_string(c.encoding);
    // The exact text the script should print. The node-index array comes first with intent 2002
    // and int32 as 8; thick is float32 as 16. A dash stands for an array without a Name, and the
    // last line, a 0 and a space, is an empty label table.
    std::string expect = "2002 8 " + e + " - 5 3 9 0\n0 16 " + e + " thick 1.5 -2.25 3 0.125\n0 8 " + e +
                         " parcel 7 -1 42 0\n" + id + "\n0 \n";
    EXPECT_EQ(r.out, expect);
    std::free(out);
    PLIV_FreeDset(d);
  }
}

TEST_F(DatasetFiles, BrokenFilesFailWithTheFileNamed) {
  const char *good = R"(
import sys, numpy as np, nibabel as nib
from nibabel.gifti import GiftiImage, GiftiDataArray
d = GiftiDataArray(np.arange(6, dtype=np.float32), datatype='NIFTI_TYPE_FLOAT32', encoding=sys.argv[2])
nib.save(GiftiImage(darrays=[d]), sys.argv[1])
)";
  std::string g = dir.file("good.gii");
  ASSERT_TRUE(ornu_test::run_python(good, {g, "B64BIN"}).ok());
  std::string ga = dir.file("good_ascii.gii"), gz = dir.file("good_gz.gii");
  ASSERT_TRUE(ornu_test::run_python(good, {ga, "ASCII"}).ok());
  ASSERT_TRUE(ornu_test::run_python(good, {gz, "B64GZ"}).ok());
  // Declares 600 values where the file holds 6. If the text is not found the content stays valid,
  // and the case then fails later because the file loads. The 8 is the length of the text being
  // replaced.
  auto dims600 = [](std::string t) {
    size_t p = t.find("Dim0=\"6\"");
    if (p != std::string::npos) t.replace(p, 8, "Dim0=\"600\"");
    return t;
  };
  std::string text = ornu_test::read_file(g);
  // Edits a copy of the base64 file, so that the cases do not build on each other. A missing
  // search text is reported at once, because an unedited file would test nothing.
  auto replaced = [&](const std::string &from, const std::string &to) {
    std::string t = text;
    size_t p = t.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos) t.replace(p, from.size(), to);
    return t;
  };
  size_t data_at = text.find("<Data>");
  ASSERT_NE(data_at, std::string::npos);
  // Each file breaks one thing. In badb64, four characters right after the 6-character Data tag
  // give way to signs outside the base64 alphabet. In twodims, 3 by 2 still makes 6 values, so the
  // shape alone is refused. The short files hold fewer values than declared, and longgz unpacks to
  // more.
  struct {
    std::string name, content;
  } bad[] = {
      {"truncated.gii", text.substr(0, text.size() / 2)},
      {"badb64.gii", text.substr(0, data_at + 6) + "!!!!@@@@" + text.substr(data_at + 10)},
      {"wrongdims.gii", replaced("Dim0=\"6\"", "Dim0=\"600\"")},
      {"noarrays.gii", text.substr(0, text.find("<DataArray")) + "</GIFTI>\n"},
      {"twodims.gii", replaced("Dim0=\"6\"", "Dim0=\"3\" Dim1=\"2\"")},
      {"shortascii.gii", dims600(ornu_test::read_file(ga))},
      {"shortgz.gii", dims600(ornu_test::read_file(gz))},
      {"longgz.gii",
       [&] {
         std::string t = ornu_test::read_file(gz);
         size_t p = t.find("Dim0=\"6\"");
         if (p != std::string::npos) t.replace(p, 8, "Dim0=\"5\"");
         return t;
       }()},
  };
  for (auto &b : bad) {
    std::string f = dir.write(b.name, b.content);
    testing::internal::CaptureStderr();
    PLIV_DSET *d = PLIV_LoadDset_ns(f.c_str(), nullptr, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d, nullptr) << b.name;
    // The message has to contain the full path, so that someone loading many files can tell which
    // one is broken.
    EXPECT_NE(err.find(f), std::string::npos) << b.name << ": " << err;
    PLIV_FreeDset(d);
  }
  // Ragged 1-D rows and letters in numbers.
  for (const char *content : {"1 2 3\n4 5\n", "1 2\n3 x\n"}) {
    std::string f = dir.write("ragged.1D", content);
    testing::internal::CaptureStderr();
    PLIV_DSET *d = PLIV_LoadDset_ns(f.c_str(), nullptr, 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d, nullptr) << content;
    EXPECT_NE(err.find(f), std::string::npos) << err;
    PLIV_FreeDset(d);
  }
  // Markup datasets with repeated or negative node indices, or a huge
  // declared size.
  PLIV_DSET *src = make_dataset(dir.file("src.zarl.dset"));
  // Text data is needed because the cases below edit the file as a string and put readable index
  // lines in place of the old ones. The variable is unset before the ASSERT, so a failed write
  // does not leave it on.
  setenv("ORNU_ZARL_TEXT_DATA", "YES", 1);
  char *out = PLIV_WriteDset_ns(dir.file("idx").c_str(), src, 0, 0, 0);
  unsetenv("ORNU_ZARL_TEXT_DATA");
  ASSERT_NE(out, nullptr);
  std::string mk = ornu_test::read_file(out);
  std::free(out);
  PLIV_FreeDset(src);
  size_t il = mk.find("INDEX_LIST");
  ASSERT_NE(il, std::string::npos);
  // The body starts right after the end of the opening tag and runs to the closing tag, so the
  // cases can swap all four index lines and keep the declared count of 4.
  size_t body = mk.find(">", il) + 1;
  size_t end = mk.find("</INDEX_LIST>", body);
  ASSERT_NE(end, std::string::npos);
  size_t dim = mk.find("ni_dimen=\"4\"");
  ASSERT_NE(dim, std::string::npos);
  // A group whose ni_form is mistyped is read as an element without data;
  // a data element with an empty type list holds bytes under float columns.
  const size_t form = mk.find("ni_form=\"ni_group\"");
  ASSERT_NE(form, std::string::npos);
  const size_t sd = mk.find("<SPARSE_DATA");
  ASSERT_NE(sd, std::string::npos);
  // The search starts at the data element, and 9 is the length of the text up to and including the
  // opening quote, so ty and ty_end enclose the bare type list.
  const size_t ty = mk.find("ni_type=\"", sd) + 9;
  const size_t ty_end = mk.find('"', ty);
  // Makes sure that the type list found belongs to the data element's own tag. Without this, a tag
  // lacking the attribute would let the search run on into a later element and the case would
  // damage the wrong one.
  ASSERT_LT(ty_end, mk.find('>', sd));
  // The numbers 18 and 12 are the lengths of the texts cut out. In rep, node 5 stands on two rows;
  // in neg, one index is -3; huge declares two billion rows over the data of four, and the load
  // has to end with a message.
  struct {
    std::string name, content;
  } badm[] = {
      {"form.zarl.dset", mk.substr(0, form) + "ni_form=\"x\"" + mk.substr(form + 18)},
      {"notype.zarl.dset", mk.substr(0, ty) + mk.substr(ty_end)},
      {"rep.zarl.dset", mk.substr(0, body) + "\n5\n3\n5\n0\n" + mk.substr(end)},
      {"neg.zarl.dset", mk.substr(0, body) + "\n5\n-3\n9\n0\n" + mk.substr(end)},
      {"huge.zarl.dset", mk.substr(0, dim) + "ni_dimen=\"2000000000\"" + mk.substr(dim + 12)},
  };
  for (auto &b : badm) {
    std::string f = dir.write(b.name, b.content);
    testing::internal::CaptureStderr();
    PLIV_DSET *d = PLIV_LoadDset_ns(f.c_str(), nullptr, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d, nullptr) << b.name;
    EXPECT_NE(err.find(f), std::string::npos) << b.name << ": " << err;
    PLIV_FreeDset(d);
  }
}

TEST_F(DatasetFiles, OlderSingleElementFormIsConverted) {
  std::string f = dir.write("old.zarl.dset",
                            "<ORNU_dataset ni_type=\"int,float,int\" ni_dimen=\"3\" idcode=\"OLD_ID_1\" "
                            "TypeCol_0=\"Node_Index\" TypeCol_1=\"Generic_Float\" TypeCol_2=\"Generic_Int\" "
                            "LabelCol_1=\"val\" LabelCol_2=\"cnt\" HISTORY_NOTE=\"made by hand\">\n"
                            "4 0.5 1\n2 1.5 2\n7 2.5 3\n</ORNU_dataset>\n");
  PLIV_DSET *d = PLIV_LoadDset_ns(f.c_str(), nullptr, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(nodes_of(d), (std::vector<int>{4, 2, 7}));
  ASSERT_EQ(d->dnel->vec_num, 2);
  // The node-index column moves to the index element, so the remaining columns shift down by one:
  // the label given as LabelCol_1 belongs to column 0 afterwards.
  EXPECT_EQ(label(d, 0), "val");
  EXPECT_EQ(label(d, 1), "cnt");
  EXPECT_EQ(column(d, 0), (std::vector<double>{0.5, 1.5, 2.5}));
  EXPECT_STREQ(NI_get_attribute(d->ngr, "self_idcode"), "OLD_ID_1");
  // The dataset has two columns: a level of 3 is refused with 0, while 2 is accepted with 1 and
  // stored as an attribute.
  EXPECT_EQ(PLIV_Datum_Level_set(d, 3), 0);
  EXPECT_EQ(PLIV_Datum_Level_set(d, 2), 1);
  EXPECT_STREQ(NI_get_attribute(d->ngr, "Datum_Level"), "2");
  PLIV_FreeDset(d);
  std::string f2 = dir.write("old2.zarl.dset",
                             "<ORNU_dataset ni_type=\"int,int\" ni_dimen=\"2\" TypeCol_0=\"Node_Index\" "
                             "TypeCol_1=\"Node_Index\">\n1 2\n3 4\n</ORNU_dataset>\n");
  // A failed conversion leaves a record without elements: both are missed,
  // and the record is refused for its node indices.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_LoadDset_ns(f2.c_str(), nullptr, 0), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  const size_t have = err.find("Have inel column already"), data = err.find("Failed to find dset data element"),
               index = err.find("Failed to find dset node index element"), bad = err.find("Bad dset->inel");
  ASSERT_NE(have, std::string::npos) << err;
  ASSERT_NE(data, std::string::npos) << err;
  ASSERT_NE(index, std::string::npos) << err;
  ASSERT_NE(bad, std::string::npos) << err;
  // The order is part of the check: first the second node-index column stops the conversion, then
  // the data element is missed, then the index element, and at last the record is refused.
  EXPECT_TRUE(have < data && data < index && index < bad) << err;
  EXPECT_NE(err.find("Warning PLIV_LoadZarlDset:\n Failed to find dset data element"), std::string::npos) << err;

  // An older-form element without a node-index column keeps its rows
  // without node indices.
  std::string f3 = dir.write("old3.zarl.dset",
                             "<ORNU_dataset ni_type=\"float\" ni_dimen=\"2\" TypeCol_0=\"Generic_Float\">\n"
                             "0.5\n1.5\n</ORNU_dataset>\n");
  d = PLIV_LoadDset_ns(f3.c_str(), nullptr, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->inel->vec_num, 0);
  EXPECT_EQ(d->inel->vec_len, 2);
  EXPECT_EQ(column(d, 0), (std::vector<double>{0.5, 1.5}));
  PLIV_FreeDset(d);

  // Declared rows that never all arrive would load as zeros: refused.
  for (const char *body : {"0.5\n", ""}) {
    const std::string f4 = dir.write("short.zarl.dset", std::string("<ORNU_dataset ni_type=\"float\" ni_dimen=\"3\" "
                                                                     "TypeCol_0=\"Generic_Float\">\n") +
                                                            body + "</ORNU_dataset>\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_LoadDset_ns(f4.c_str(), nullptr, 0), nullptr) << body;
    const std::string e = testing::internal::GetCapturedStderr();
    EXPECT_NE(e.find("Element ORNU_dataset holds no data columns"), std::string::npos) << e;
  }

  // So does a markup file written from a dataset without node indices.
  PLIV_DSET *w = PLIV_CreateDsetPointer(dir.file("noidx.zarl.dset").c_str(), PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  const float vals[3] = {1, 2, 3};
  ASSERT_TRUE(PLIV_AddDsetNelCol(w, "v", PLIV_NODE_FLOAT, vals, nullptr, 1));
  char *out = PLIV_WriteDset_ns(nullptr, w, PLIV_ASCII_ZARL, 0, 0);
  ASSERT_NE(out, nullptr);
  PLIV_FreeDset(w);
  d = PLIV_LoadDset_ns(out, nullptr, 0);
  std::free(out);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->inel->vec_num, 0);
  EXPECT_EQ(column(d, 0), (std::vector<double>{1, 2, 3}));
  PLIV_FreeDset(d);
}

}  // namespace

namespace {

TEST_F(DatasetFiles, LargeBinaryMarkupFilesAreReadWhole) {
  const int n = 300000;
  PLIV_DSET *d = PLIV_CreateDsetPointer(dir.file("big.zarl.dset").c_str(), PLIV_NODE_BUCKET, nullptr, nullptr, n);
  ASSERT_NE(d, nullptr);
  std::vector<int> nodes(n);
  std::vector<float> vals(n);
  for (int i = 0; i < n; ++i) {
    // Indices are twice the row number, so a reader that filled in row numbers would not match.
    // The values are halves that float holds exactly over this range, the last one being 149999.5.
    nodes[i] = 2 * i;
    vals[i] = 0.5f * static_cast<float>(i);
  }
  ASSERT_TRUE(PLIV_AddDsetNelIndexCol(d, "Node Index", PLIV_NODE_INDEX, nodes.data(), nullptr, 1));
  for (int c = 0; c < 3; ++c) ASSERT_TRUE(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, vals.data(), nullptr, 1));
  char *out = PLIV_WriteDset_ns(nullptr, d, PLIV_BINARY_ZARL, 0, 0);
  ASSERT_NE(out, nullptr);
  PLIV_FreeDset(d);
  PLIV_DSET *back = PLIV_LoadDset_ns(out, nullptr, 0);
  std::free(out);
  ASSERT_NE(back, nullptr);
  // Each row takes one 4-byte index and three 4-byte floats, 16 bytes, so the file carries about
  // 4.8 million bytes of data. A reader that stopped early would give fewer filled rows, or a
  // wrong value in the last row checked below.
  ASSERT_EQ(back->dnel->vec_filled, n);
  EXPECT_EQ(nodes_of(back), nodes);
  EXPECT_DOUBLE_EQ(PLIV_GetDsetValInCol2(back, 2, n - 1), vals[n - 1]);
  PLIV_FreeDset(back);
}

}  // namespace

// A large file of words named like a dataset is none: every reader refuses
// it from its start, and none takes the whole file in (the OpenDX reader,
// tried last, only reads a file that starts with an object).
TEST_F(DatasetFiles, LargeFileThatIsNoDatasetIsRefusedFromItsStart) {
  const std::string path = dir.file("x.niml.dset");
  {
    FILE *fp = std::fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    const std::string line(63, 'w');
    // Each line is 63 letters and a line break, 64 bytes, so 524288 lines make a file of 32 MiB.
    for (int i = 0; i < (32 << 20) / 64; ++i) std::fprintf(fp, "%s\n", line.c_str());
    std::fclose(fp);
  }
  const long mb = ornu_test::peak_growth_mb([&path] {
    PLIV_DSET_FORMAT form = PLIV_NO_DSET_FORMAT;
    PLIV_DSET *d = PLIV_LoadDset_eng(path.c_str(), &form, 0);
    // The exit status is how the result leaves this function. _exit ends the process at once,
    // without running exit handlers, and the caller sees a negative growth, which the first check
    // below reports.
    if (d != nullptr) _exit(2);
  });
  EXPECT_GE(mb, 0) << "a dataset was read, or the reader crashed";
  // The bound lies well under the 32 MiB of the file, so a reader that took it all into memory
  // would exceed it, while normal buffers fit.
  EXPECT_LT(mb, 24) << "the file was read whole";
  // an OpenDX file still loads by its start
  const std::string dx = dir.file("ok.dset");
  ASSERT_TRUE(
      ornu_test::write_file(dx, "# remark\nobject 1 class array type float rank 0 items 3 data follows 1.5 -2 4\n"));
  // The name ok.dset tells no form, so the loader has to find it by trying its readers. The remark
  // line in front shows that the OpenDX object need not stand on the very first line.
  PLIV_DSET_FORMAT form = PLIV_NO_DSET_FORMAT;
  PLIV_DSET *d = PLIV_LoadDset_eng(dx.c_str(), &form, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(form, PLIV_ASCII_OPEN_DX_DSET);
  PLIV_FreeDset(d);
}
