// FreeSurfer colour look-up tables, annotation files and curvature files:
// fixtures written here and by nibabel.freesurfer, read back and compared;
// truncated and inconsistent files fail with nothing handed out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/file_extensions.h"
#include "runtime/prefilter.h"
#include "surface/colour/colour_map_record.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/formats/freesurfer_annotations.h"
#include "surface/formats/freesurfer_colour_tables.h"
#include "surface/formats/freesurfer_curvature.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/tests/message_log_capture.h"
#include "tests/support/oracle.h"

using namespace std::string_literals;

namespace {

using ornu_test::TempDir;

// Frees the table when the scope ends, including when a failed ASSERT returns early from the test.
// A read that hands out nothing leaves ct null, and the destructor passes that null on.
struct TableHolder {
  PLIV_FS_ColorTable *ct = nullptr;
  ~TableHolder() { PLIV_FreeFS_ColorTable(ct); }
};

// ---------------------------------------------------------------- colour tables

TEST(FreeSurferColourTable, ScalesNamesAndComments) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string sixty(60, 'x');
  struct Case {
    const char *what;
    std::string text;
    // Expected bytes show that fractions are multiplied by 255 and cut, not rounded: 0.5 gives
    // 127.5 and so 127, 0.1 gives 25.5 and so 25. The fourth value is scaled along with the
    // colours, so a flag of 1 becomes 255, while a file already in bytes passes through unchanged.
    std::vector<std::vector<int>> rgbf;  // r g b flag per bin
  } cases[] = {
      {"fractions", "0 a 1 0.5 0.1 0\n1 b 0 0 0 1\n", {{255, 127, 25, 0}, {0, 0, 0, 255}}},
      {"bytes", "0 a 255 128 25 0\n", {{255, 128, 25, 0}}},
      {"all black", "0 a 0 0 0 0\n5 b 0 0 0 0\n", {{0, 0, 0, 0}, {0, 0, 0, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh holder for each case, so that the table of one read is freed before the next read
    // fills the pointer.
    TableHolder t;
    ASSERT_TRUE(PLIV_readFScolorLUT(dir.write("lut.txt", c.text).c_str(), &t.ct));
    ASSERT_EQ(t.ct->nbins, static_cast<int>(c.rgbf.size()));
    for (size_t k = 0; k < c.rgbf.size(); ++k) {
      // Bins are addressed by position in the file, not by label: in the all-black case label 5
      // sits in bin 1.
      const PLIV_FS_ColorTableEntry &e = t.ct->bins[k];
      EXPECT_EQ((std::vector<int>{e.r, e.g, e.b, e.flag}), c.rgbf[k]);
    }
  }
  // Comments at the top and between entries, a quoted name with a blank,
  // a long name cut to 48 characters, more than 256 entries.
  std::string text = "# header\n  # indented comment\n7 \"two words\" 10 20 30 0\n# between\n9 " + sixty + " 1 2 3 4\n";
  // Labels 100 to 399 follow the two entries above, which makes 302 bins, and label 399 lands in
  // bin 2 + 299 = 301, the index looked up below.
  for (int i = 0; i < 300; ++i) text += std::to_string(100 + i) + " n" + std::to_string(i) + " 5 6 7 0\n";
  TableHolder t;
  ASSERT_TRUE(PLIV_readFScolorLUT(dir.write("lut.txt", text).c_str(), &t.ct));
  ASSERT_EQ(t.ct->nbins, 302);
  // The quotes keep the two words together as one field and stay part of the stored name.
  EXPECT_STREQ(t.ct->bins[0].name, "\"two words\"");
  EXPECT_EQ(t.ct->bins[0].iLabel, 7);
  EXPECT_EQ(std::string(t.ct->bins[1].name), sixty.substr(0, 48));
  // The colours after the shortened name must still be found: the 12 characters cut from it may
  // not be taken for the red value.
  EXPECT_EQ((std::vector<int>{t.ct->bins[1].r, t.ct->bins[1].flag}), (std::vector<int>{1, 4}));
  EXPECT_EQ(PLIV_FS_ColorTable_FindLabel(t.ct, 399), 301);
  // The caller owns the returned text and releases it with free.
  char *info = PLIV_FS_ColorTable_Info(t.ct);
  EXPECT_NE(std::strstr(info, "nbins: 302\nbin[0]: 7   10 20 30 0 : \"two words\"\n"), nullptr);
  std::free(info);
}

TEST(FreeSurferColourTable, BadFilesFail) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  struct Case {
    const char *what, *text;
    // A false return does not mean a null table: the entries read before the error may still be
    // handed back, and the caller has to free them. Here TableHolder does so.
    bool table_kept;  // the table as read so far is handed back
    const char *message;  // followed by the file's name
  } cases[] = {
      {"repeated labels", "1 a 1 2 3 0\n1 b 4 5 6 0\n2 c 1 2 3 0\n2 d 4 5 6 0\n", true,
       "iLabel 1 already in hash table!\n(table "},
      {"missing fourth value", "1 a 1 2 3 0\n2 b 4 5 6\n", true, "Failed to read v\n("},
      {"letters for a colour", "1 a 1 x 3 0\n", true, "Failed to read g\n("},
      {"letters for a label", "one a 1 2 3 0\n", true, "Failed to read i\n("},
      {"a label and nothing after it", "1\n", true, "Failed to read r\n("},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TableHolder t;
    const std::string f = dir.write("bad.txt", c.text);
    LoggedMessages logged;  // error lines are printed only
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_readFScolorLUT(f.c_str(), &t.ct));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(t.ct != nullptr, c.table_kept);
    EXPECT_NE(err.find(c.message + f + ")"), std::string::npos) << err;
    // The second search starts one past the first hit. For cases without this message the first
    // search gives npos, npos + 1 wraps to 0, and the whole text is searched again without a hit,
    // so the check holds for them too. The first case repeats both label 1 and label 2 so that a
    // read running on would report twice.
    EXPECT_EQ(err.find("already in hash table", err.find("already in hash table") + 1), std::string::npos)
        << "the read stops at the first repeated label: " << err;
    EXPECT_TRUE(logged.texts().empty());
  }
  TableHolder t;
  // A file that cannot be opened differs from one that is malformed: no table is created at all.
  EXPECT_FALSE(PLIV_readFScolorLUT(dir.file("absent.txt").c_str(), &t.ct));
  EXPECT_EQ(t.ct, nullptr);
  const char *home = std::getenv("FREESURFER_HOME");
  // The value is copied because the changes to the environment below may invalidate the pointer
  // from getenv. Afterwards home only tells whether the variable was set.
  const std::string saved = home ? home : "";
  unsetenv("FREESURFER_HOME");
  // A null path means the default table, FreeSurferColorLUT.txt under FREESURFER_HOME, so without
  // the variable the read has nothing to open and fails.
  EXPECT_FALSE(PLIV_readFScolorLUT(nullptr, &t.ct));
  setenv("FREESURFER_HOME", dir.path().c_str(), 1);
  dir.write("FreeSurferColorLUT.txt", "3 c 1 2 3 0\n");
  EXPECT_TRUE(PLIV_readFScolorLUT(nullptr, &t.ct));
  // Puts the variable back for tests that run later in the same process. The checks above are
  // EXPECT and not ASSERT, so a failing one still reaches this point.
  if (home)
    setenv("FREESURFER_HOME", saved.c_str(), 1);
  else
    unsetenv("FREESURFER_HOME");
}

TEST(FreeSurferColourTable, ToColourMap) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  TableHolder t;
  ASSERT_TRUE(
      PLIV_readFScolorLUT(dir.write("MyLUT.txt", "0 a 220 20 10 0\n2 b 0 255 0 0\n3 c 0 0 255 0\n").c_str(), &t.ct));
  // Bounds of -1 stand for the first and last label in the table, here 0 and 3. The map gets one
  // row per label in that range, gaps included, hence 4 rows from 3 entries and the suffix 0_3 in
  // the name.
  PLIV_COLOR_MAP *cm = PLIV_FScolutToColorMap_eng(t.ct, -1, -1, 0, 0);
  ASSERT_NE(cm, nullptr);
  EXPECT_STREQ(cm->Name, "MyLUT-0_3");
  ASSERT_EQ(cm->N_Col, 4);
  EXPECT_FLOAT_EQ(cm->M[0][0], 220.0f / 255.0f);
  // The id packs the colour as r + 256 g + 65536 b: 220 + 5120 + 655360 = 660700.
  EXPECT_EQ(cm->idvec[0], 660700);
  EXPECT_FLOAT_EQ(cm->M0[0], cm->M[0][0]);
  // Label 1 is absent from the file, so its row is a filler with a fixed grey level, the name
  // "undefined" and id 0. The filler keeps row k equal to label k in this map.
  EXPECT_FLOAT_EQ(cm->M[1][0], 0.54321f);
  EXPECT_FLOAT_EQ(cm->M[1][3], 0.0f);
  EXPECT_STREQ(cm->cname[1], "undefined");
  EXPECT_EQ(cm->idvec[1], 0);
  EXPECT_STREQ(cm->cname[3], "c");
  PLIV_Free_ColorMap(cm);

  cm = PLIV_FScolutToColorMap(dir.file("MyLUT.txt").c_str(), 0, 14, 0, 1);
  ASSERT_NE(cm, nullptr);
  EXPECT_STREQ(cm->Name, "MyLUT-0_3");  // 14 is beyond the last label
  // With the last argument 1 the id is the label itself. Packed as in the first map, this green
  // row would have had 255 * 256 = 65280.
  EXPECT_EQ(cm->idvec[2], 2);
  PLIV_Free_ColorMap(cm);
  // Refusals are printed, not entered in the log.
  const std::string bad = dir.write("bad.txt", "1 a 1 2 3 0\n1 b 4 5 6 0\n");
  // Wraps calls to two functions with different parameters in one signature, so that the loop can
  // check them alike. The lambdas capture by reference and run while t and bad are still in scope.
  struct Refusal {
    std::function<PLIV_COLOR_MAP *()> call;
    const char *message;
  } refusals[] = {
      {[&] { return PLIV_FScolutToColorMap_eng(t.ct, 9, -1, 0, 0); }, "Could not find start"},  // no label from 9 on
      {[&] { return PLIV_FScolutToColorMap_eng(t.ct, 3, 2, 0, 0); }, "Last label 2 below first label 3"},
      {[&] { return PLIV_FScolutToColorMap_eng(nullptr, -1, -1, 0, 0); }, "NULL input"},
      {[&] { return PLIV_FScolutToColorMap(bad.c_str(), -1, -1, 0, 0); }, "Failed baby, failed."},
  };
  for (const Refusal &r : refusals) {
    SCOPED_TRACE(r.message);
    LoggedMessages logged;
    testing::internal::CaptureStderr();
    // A refusal returns null, so there is no map to free here.
    EXPECT_EQ(r.call(), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(r.message), std::string::npos) << err;
    EXPECT_TRUE(logged.texts().empty());
  }
}

// ---------------------------------------------------------------- annotations

// Writes an annotation with nibabel and prints, per node, the annotation
// value nibabel reads back for it (0 for unlabelled), then the names.
const char *kWriteAnnot = R"(
import sys, numpy as np
import nibabel.freesurfer as fs
labels = np.array([0, 1, 2, 0, 1, 2, -1, 0, 0, 1])
ctab = np.array([[220, 20, 10, 0], [10, 200, 30, 0], [25, 5, 25, 0]])
names = [b'alpha', b'beta', b'a-much-longer-region-name']
fs.write_annot(sys.argv[1], labels, ctab, names, fill_ctab=True)
lab, ct, nm = fs.read_annot(sys.argv[1])
print(' '.join(str(int(ct[l, 4]) if l >= 0 else 0) for l in lab))
print(' '.join(n.decode() for n in nm))
)";

// The part after the first line.
std::string body(const std::string &text) { return text.substr(text.find('\n') + 1); }

// The data element of a label-table group.
const NI_element *table_rows(const NI_group *lt) {
  // Returns the first part that matches, or null when there is none. The pointer leads into the
  // group and nothing is copied, so it is used only before the dataset is freed.
  for (int i = 0; i < lt->part_num; ++i)
    if (NI_element_type(lt->part[i]) == 17 && std::strcmp(NI_element_name(lt->part[i]), "SPARSE_DATA") == 0)
      return static_cast<const NI_element *>(lt->part[i]);
  return nullptr;
}

// Splits at blanks only. Runs of blanks count as one separator, and an empty line gives an empty
// list.
std::vector<std::string> words(const std::string &line) {
  std::vector<std::string> w;
  size_t p = 0;
  while ((p = line.find_first_not_of(' ', p)) != std::string::npos) {
    const size_t q = line.find(' ', p);
    // For the last word q is npos; the length q - p is then larger than what is left, and substr
    // stops at the end of the line. The next search from npos finds nothing and ends the loop.
    w.push_back(line.substr(p, q - p));
    p = q;
  }
  return w;
}

TEST(FreeSurferAnnotation, NibabelFileReadsBack) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string annot = dir.file("lh.test.annot");
  const auto py = ornu_test::run_python(kWriteAnnot, {annot});
  ASSERT_TRUE(py.ok()) << py.out;
  const size_t nl = py.out.find('\n');
  const std::vector<double> values = ornu_test::parse_numbers(py.out.substr(0, nl));
  // Takes the second line without its newline, since words would otherwise leave it attached to
  // the last name.
  const std::vector<std::string> names = words(py.out.substr(nl + 1, py.out.find('\n', nl + 1) - nl - 1));
  ASSERT_EQ(values.size(), 10u);
  ASSERT_EQ(names.size(), 3u);

  const std::string roi = dir.file("roi.1D"), cmap = dir.file("cmap.1D"), col = dir.file("col.1D");
  PLIV_DSET *d = nullptr;
  {
    // The unlabelled node's colour is in no bin: the warning (given once in a
    // run, and this is the first annotation read here) is logged.
    LoggedMessages logged;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_readFSannot(annot.c_str(), roi.c_str(), cmap.c_str(), col.c_str(), 0, nullptr, -1, -1, &d));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string warning =
        "Node Color (label) not found in cmap.\nMarking with annotation value.\nFurther occurrences will not be "
        "reported.\n(file " +
        annot + ")";
    EXPECT_NE(err.find(warning + "\n"), std::string::npos) << err;
    // Comparing the complete list also shows that nothing else was logged. The printed form
    // differs only by a closing newline, which the search above adds.
    EXPECT_EQ(logged.texts(), std::vector<std::string>{warning});
  }
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->dnel->vec_len, 10);
  // Labels are in column 0 of the data element and node numbers in column 0 of the index element;
  // entry i of both belongs to the same node.
  const int *lab = static_cast<const int *>(d->dnel->vec[0]);
  const int *idx = static_cast<const int *>(d->inel->vec[0]);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(idx[i], i);
    // The dataset stores the packed annotation value, not the position in the colour table; the
    // node table checked further down stores the position.
    EXPECT_EQ(lab[i], static_cast<int>(values[static_cast<size_t>(i)])) << i;
  }
  NI_group *lt = nullptr;
  EXPECT_EQ(PLIV_is_Label_dset(d, &lt), 1);
  ASSERT_NE(lt, nullptr);
  const NI_element *rows = table_rows(lt);
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->vec_len, 3);
  const float *red = static_cast<const float *>(rows->vec[0]);
  // Column 4 holds the key that ties a row to the node values: the packed colour, such as 25 + 256
  // * 5 + 65536 * 25 = 1639705 for the third region. Red in column 0 is a fraction from 0 to 1.
  const int *key = static_cast<const int *>(rows->vec[4]);
  char **cname = static_cast<char **>(rows->vec[5]);
  EXPECT_FLOAT_EQ(red[0], 220.0f / 255.0f);
  EXPECT_EQ((std::vector<int>{key[0], key[1], key[2]}),
            (std::vector<int>{660700, 10 + 256 * 200 + 65536 * 30, 25 + 256 * 5 + 65536 * 25}));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(names[static_cast<size_t>(k)], cname[k]);
  PLIV_FreeDset(d);

  // Node table: label index per node; the unlabelled node keeps value 0.
  const std::vector<double> r = ornu_test::parse_numbers(body(ornu_test::read_file(roi)));
  // 10 nodes with 5 numbers each: node, label, r, g, b. The label of node i is therefore at 5 * i
  // + 1, and r[2] and r[3] are the red and green of node 0, 220 / 255 and 20 / 255.
  ASSERT_EQ(r.size(), 50u);
  // Entry 6 is the unlabelled node. Its 0 is also the index of alpha, so this column alone does
  // not tell the two apart.
  const int want[] = {0, 1, 2, 0, 1, 2, 0, 0, 0, 1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r[static_cast<size_t>(5 * i + 1)], want[i]) << i;
  EXPECT_NEAR(r[2], 0.862745, 1e-6);
  EXPECT_NEAR(r[3], 0.078431, 1e-6);
  EXPECT_NE(ornu_test::read_file(cmap).find("#alpha (0) (220 20 10) (660700)\n0   0.862745 0.078431 0.039216 0\n"),
            std::string::npos);
  EXPECT_EQ(ornu_test::parse_numbers(body(ornu_test::read_file(col))).size(), 40u);

  // Outputs are not replaced without overwriting allowed.
  d = reinterpret_cast<PLIV_DSET *>(&d);
  // The roi file exists from the first call, which is what makes this one fail. d enters as a
  // non-null address, so the null found afterwards must have been stored by the refused call.
  EXPECT_FALSE(PLIV_readFSannot(annot.c_str(), roi.c_str(), nullptr, nullptr, 0, nullptr, -1, -1, &d));
  EXPECT_EQ(d, nullptr);
  THD_set_overwrite(1);
  // Null is accepted for the dataset as well, for callers that want only the files.
  EXPECT_TRUE(PLIV_readFSannot(annot.c_str(), roi.c_str(), nullptr, nullptr, 0, nullptr, -1, -1, nullptr));
  // The switch is global to the process; left on, it would lift the refusal to replace files for
  // later tests too.
  THD_set_overwrite(0);
}

// Big-endian annotation bytes built here: node count, records, then
// whatever tail the case adds.
std::string be(std::initializer_list<int> v) {
  std::string s;
  for (int x : v) {
    // Going through unsigned gives negative counts their two's complement bytes, so -1 becomes ff
    // ff ff ff, and 10 becomes 00 00 00 0a.
    const unsigned u = static_cast<unsigned>(x);
    s += static_cast<char>(u >> 24);
    s += static_cast<char>(u >> 16);
    s += static_cast<char>(u >> 8);
    s += static_cast<char>(u);
  }
  return s;
}

std::string old_table(int nbins) {
  // The s suffix keeps the terminating zero byte, so the name really has the 4 bytes announced
  // before it; a plain literal would stop at that zero.
  std::string s = be({1, nbins, 4}) + "lut\0"s;
  // The announced name length of 2 fits "r0" to "r9", so nbins must not go above 10. Bin k has red
  // 10 * k and nothing else, which makes its annotation value simply 10 * k.
  for (int k = 0; k < nbins; ++k) s += be({2}) + "r" + std::to_string(k) + be({10 * k, 0, 0, 0});
  return s;
}

TEST(FreeSurferAnnotation, OlderTableAndMissingTable) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  // Node 2's colour (5, 0, 0) is in no bin: it keeps its annotation value.
  const std::string nodes = be({3, 0, 10, 1, 0, 2, 5});
  // The 7 stands where the table's leading 1 is expected. It has to be passed over and the table
  // behind it still found, as the bin indices below show.
  const std::string file = dir.write("old.annot", nodes + be({7}) + old_table(2));
  PLIV_DSET *d = nullptr;
  ASSERT_TRUE(PLIV_readFSannot(file.c_str(), dir.file("roi").c_str(), nullptr, nullptr, 0, nullptr, -1, -1, &d));
  ASSERT_NE(d, nullptr);
  PLIV_FreeDset(d);
  std::vector<double> r = ornu_test::parse_numbers(body(ornu_test::read_file(dir.file("roi"))));
  ASSERT_EQ(r.size(), 15u);
  // Annotation 10 is bin 1 and annotation 0 is bin 0, while the 5 has no bin and is written as it
  // stands.
  EXPECT_EQ((std::vector<double>{r[1], r[6], r[11]}), (std::vector<double>{1, 0, 5}));
  // The colour missing from the table is reported once in a run, not again.
  testing::internal::CaptureStderr();
  // Writes to a new name because overwriting is off and a second write to roi would be refused.
  ASSERT_TRUE(PLIV_readFSannot(file.c_str(), dir.file("roi2").c_str(), nullptr, nullptr, 0, nullptr, -1, -1, nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("not found in cmap"), std::string::npos);

  // Bin counts of 0, -1 and 501 give the warning and no table: annotation
  // values, no dataset (-2, a versioned table, is read; cut short, an error).
  for (int nbins : {0, -1, 501}) {
    SCOPED_TRACE(nbins);
    LoggedMessages logged;  // the warning is printed only
    const std::string f = dir.write("nobins.annot", nodes + be({1, nbins, 4}) + "lut\0"s);
    // The bin count goes into the output names so that no pass finds the file of the one before
    // and is refused.
    const std::string roi = dir.file("roi" + std::to_string(nbins));
    d = nullptr;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_readFSannot(f.c_str(), roi.c_str(), dir.file("cm" + std::to_string(nbins)).c_str(), nullptr, 0,
                                 nullptr, -1, -1, &d));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("bad nbins (" + std::to_string(nbins) + ") or len (4)"),
              std::string::npos);
    // The call succeeds and yet hands out no dataset, so a true return alone does not allow d to
    // be used.
    EXPECT_EQ(d, nullptr);
    const std::string text = ornu_test::read_file(roi);
    EXPECT_EQ(text.rfind("#NodeID  Annotation  r  g  b \n", 0), 0u);
    EXPECT_EQ(ornu_test::parse_numbers(body(text))[1], 10);
    EXPECT_EQ(ornu_test::read_file(dir.file("cm" + std::to_string(nbins))), "");
    EXPECT_EQ(logged.texts(), std::vector<std::string>{});
  }
  // A second table is passed over with a warning that is printed only.
  const std::string two = dir.write("two.annot", be({3, 0, 0, 1, 10, 2, 0}) + old_table(2) + old_table(3));
  LoggedMessages logged;
  testing::internal::CaptureStderr();
  // The nodes use only values 0 and 10, both in the first table, so ignoring the three-bin table
  // loses no label.
  ASSERT_TRUE(PLIV_readFSannot(two.c_str(), nullptr, nullptr, nullptr, 0, nullptr, -1, -1, &d));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Already have a color table\nignoring second one in file.\n"),
            std::string::npos);
  EXPECT_EQ(logged.texts(), std::vector<std::string>{});
  ASSERT_NE(d, nullptr);
  PLIV_FreeDset(d);
  // A big-endian file of 256 records (first bytes 00 00 01 00) reads.
  std::string many = be({256});
  // The annotation alternates between bins 0 and 1, so the last node, 255, carries 10. Taken in
  // the wrong byte order, the count would be 65536 instead of 256.
  for (int i = 0; i < 256; ++i) many += be({i, 10 * (i % 2)});
  ASSERT_TRUE(PLIV_readFSannot(dir.write("n256.annot", many + old_table(2)).c_str(), nullptr, nullptr, nullptr, 0,
                               nullptr, -1, -1, &d));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->dnel->vec_len, 256);
  EXPECT_EQ(static_cast<const int *>(d->inel->vec[0])[255], 255);
  EXPECT_EQ(static_cast<const int *>(d->dnel->vec[0])[255], 10);
  PLIV_FreeDset(d);
}

TEST(FreeSurferAnnotation, BadFilesFailWithNothingWritten) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  // Two records in 20 bytes: node 0 with 10 and node 1 with 20. Cut to 14 bytes it ends within the
  // fourth integer. For the cut table, 16 bytes of header leave 14 of the first bin's 22, so the
  // data stops after green.
  const std::string good = be({2, 0, 10, 1, 20});
  struct Case {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut inside the records", good.substr(0, 14)},
      {"count larger than the file", be({1000, 0, 10})},
      {"negative count", be({-3, 0, 10})},
      {"node index equal to the count", be({2, 0, 10, 2, 20})},
      {"negative node index", be({2, -1, 10, 1, 20})},
      {"cut inside the colour table", good + old_table(3).substr(0, 30)},
      {"name length above 50", good + be({1, 1, 4}) + "lut\0"s + be({51})},
      {"versioned table with too many entries", good + be({1, -2, 3, 4}) + "lut\0"s + be({1000})},
      {"partial tag", good + "\1\2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = dir.write("bad.annot", c.bytes);
    PLIV_DSET *d = reinterpret_cast<PLIV_DSET *>(&d);
    LoggedMessages logged;
    testing::internal::CaptureStderr();
    // The same output names serve for each case, which works only because a failed read creates
    // neither file; the check on roi below would catch one that did.
    EXPECT_FALSE(
        PLIV_readFSannot(f.c_str(), dir.file("roi").c_str(), dir.file("cm").c_str(), nullptr, 0, nullptr, -1, -1, &d));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error PLIV_readFSannot"), std::string::npos);
    EXPECT_EQ(d, nullptr);
    EXPECT_FALSE(PLIV_filexists(dir.file("roi").c_str()));
    // Only the too-long name of the failures here is entered in the log.
    const std::vector<std::string> texts = logged.texts();
    // The description doubles as the selector here, so rewording it in the case list means
    // changing it here as well.
    if (std::string(c.what) == "name length above 50") {
      ASSERT_EQ(texts.size(), 1u);
      // rfind from position 0 can match only at the start, which makes this a test for a prefix.
      EXPECT_EQ(texts[0].rfind("Too long a name\n", 0), 0u) << texts[0];
    } else {
      EXPECT_EQ(texts, std::vector<std::string>{});
    }
  }
  PLIV_DSET *d = nullptr;
  const std::string f = dir.write("ok.annot", good);
  {
    // The node-index error names the file; it, the missing file and the
    // table that cannot be read are printed, not logged.
    const std::string bad = dir.write("index.annot", be({2, 0, 10, 2, 20}));
    const std::string absent = dir.file("absent.annot");
    LoggedMessages logged;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_readFSannot(bad.c_str(), nullptr, nullptr, nullptr, 0, nullptr, -1, -1, &d));
    EXPECT_FALSE(PLIV_readFSannot(absent.c_str(), nullptr, nullptr, nullptr, 0, nullptr, -1, -1, &d));
    // An external look-up table that does not exist.
    EXPECT_FALSE(PLIV_readFSannot(f.c_str(), nullptr, nullptr, nullptr, 0, dir.file("nolut").c_str(), -1, -1, &d));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string index_error =
        "Error PLIV_readFSannot:\n Read a node index of 2. Bad because  < 0 or > 2\n(file " + bad + ")\n";
    EXPECT_NE(err.find(index_error), std::string::npos) << err;
    EXPECT_NE(err.find("File " + absent + " does not exist or cannot be read.\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Failed to read FS color table " + dir.file("nolut")), std::string::npos) << err;
    EXPECT_EQ(logged.texts(), std::vector<std::string>{});
  }
  // With an external table the file's own table is not read; labels bound the map.
  dir.write("lut.txt", "0 unknown 0 0 0 0\n3 red 10 0 0 0\n4 green 20 0 0 0\n");
  // Annotations 10 and 20 match the packed colours of labels 3 and 4. The bounds 3 and 4 leave
  // label 0 out of the map, hence the 2 rows checked below.
  ASSERT_TRUE(PLIV_readFSannot(f.c_str(), nullptr, nullptr, nullptr, 0, dir.file("lut.txt").c_str(), 3, 4, &d));
  ASSERT_NE(d, nullptr);
  NI_group *lt = nullptr;
  ASSERT_EQ(PLIV_is_Label_dset(d, &lt), 1);
  EXPECT_EQ(table_rows(lt)->vec_len, 2);
  PLIV_FreeDset(d);
}

// ---------------------------------------------------------------- curvature

TEST(FreeSurferCurvature, TextTableLayouts) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string f = dir.write("lh.curv.asc", "# comment\n0 1 2 3 0.5\n1 4 5 6 0.25\n2 7 8 9 -1\n");
  struct Case {
    // With skip only the first and last of the five columns are kept, the node and its value. With
    // rowmajor the numbers of a node stay together, 0 0.5 1 0.25 and so on; without it whole
    // columns follow one another, 0 1 2 and then 0.5 0.25 -1.
    bool rowmajor, skip;
    std::vector<float> want;
  } cases[] = {
      {true, true, {0, 0.5f, 1, 0.25f, 2, -1}},
      {false, true, {0, 1, 2, 0.5f, 0.25f, -1}},
      {false, false, {0, 1, 2, 1, 4, 7, 2, 5, 8, 3, 6, 9, 0.5f, 0.25f, -1}},
      {true, false, {0, 1, 2, 3, 0.5f, 1, 4, 5, 6, 0.25f, 2, 7, 8, 9, -1}},
  };
  for (const Case &c : cases) {
    int rows = 0, cols = 0;
    float *v = PLIV_readFScurv(f.c_str(), &rows, &cols, c.rowmajor, c.skip);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, c.skip ? 2 : 5);
    // Exact comparison of floats is sound because 0.5, 0.25 and the whole numbers have exact
    // binary forms.
    EXPECT_EQ(std::vector<float>(v, v + rows * cols), c.want);
    std::free(v);
  }
  DList *log = PLIV_CreateMessageList();
  ASSERT_NE(log, nullptr);
  // Installs a real list as the process-wide log, so that the stored entries can be looked at
  // directly.
  PLIV_set_message_log(log);
  // One column too few and one too many: the count must be exactly 5, even when skip would drop
  // the middle ones.
  for (const char *bad : {"0 1 2 3\n", "0 1 2 3 4 5\n"}) {
    // The unlikely -7 shows that a failed read leaves the caller's row count untouched.
    int rows = -7, cols = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_readFScurv(dir.write("bad.asc", bad).c_str(), &rows, &cols, true, true), nullptr);
    // The text is dropped, but the capture has to be closed: only one capture of standard error
    // can be active at a time, and the next pass starts another.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(rows, -7);
    ASSERT_NE(log->tail, nullptr);
    // New messages are appended, so the tail is the one from this pass.
    EXPECT_EQ(std::string(static_cast<PLIV_MessageData *>(log->tail->data)->text),
              "Must have 5 columns in data file.\n(" + dir.file("bad.asc") + ")");
  }
  // A missing file is told on standard error only.
  int rows = 0, cols = 0;
  const int logged = log->size;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_readFScurv(dir.file("absent").c_str(), &rows, &cols, true, true), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("does not exist or cannot be read."), std::string::npos);
  EXPECT_EQ(log->size, logged);
  // The log is detached before the list is destroyed; in the other order the global pointer would
  // refer to freed memory.
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
}

// The binary form nibabel writes by default is no 1-D table: it is refused.
TEST(FreeSurferCurvature, BinaryFileIsRefused) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string f = dir.file("lh.thickness");
  const auto py = ornu_test::run_python(R"(
import sys, numpy as np
import nibabel.freesurfer as fs
fs.write_morph_data(sys.argv[1], np.array([0.5, -1.25, 3.0, 1e-3, 2.75], dtype=np.float32))
)",
                                        {f});
  ASSERT_TRUE(py.ok()) << py.out;
  int rows = -7, cols = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_readFScurv(f.c_str(), &rows, &cols, false, true), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(rows, -7);
  // Only the file's name is required in the message, not its wording.
  EXPECT_NE(err.find(f), std::string::npos) << err;
}

}  // namespace
