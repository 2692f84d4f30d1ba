// Hostile and broken GIFTI files are refused on every road that reads GIFTI
// (surface datasets and surfaces), naming the file; external data come
// only from a plain file in the GIFTI file's own directory; valid files
// read correctly on many threads at once.
#include "surface/gifti/gifti_file_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "surface/datasets/surface_markup.h"
#include "surface/gifti/gifti_datasets.h"
#include "surface/gifti/gifti_surface_groups.h"
#include "tests/support/oracle.h"

namespace {

// Writes the fixtures into argv[1]: hand-made broken files and the data
// files that external arrays name.
const char kFixtures[] = R"(
import sys, os, base64, zlib, struct
d = sys.argv[1]
def put(name, text):
    open(os.path.join(d, name), 'w').write(text)
def gifti(arrays, head='', n=None):
    n = len(arrays) if n is None else n
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<GIFTI Version="1.0" NumberOfDataArrays="%d">\n%s%s</GIFTI>\n'
            % (n, head, ''.join(arrays)))
def array(data, enc='ASCII', dtype='NIFTI_TYPE_FLOAT32', dim0=4, extra='', inner=''):
    return ('<DataArray Intent="NIFTI_INTENT_NONE" DataType="%s" ArrayIndexingOrder="RowMajorOrder" '
            'Dimensionality="1" Dim0="%d" Encoding="%s" Endian="LittleEndian" ExternalFileName="" '
            'ExternalFileOffset="0"%s>\n%s<Data>%s</Data>\n</DataArray>\n' % (dtype, dim0, enc, extra, inner, data))
def ext(name, dim0=4, offset=0):
    return array('', 'ExternalFileBinary', dim0=dim0).replace('ExternalFileName=""', 'ExternalFileName="%s"' % name) \
        .replace('ExternalFileOffset="0"', 'ExternalFileOffset="%d"' % offset)
vals = struct.pack('<4f', 1.5, -2.0, 3.25, 4.0)
packed = zlib.compress(vals)
b64 = lambda b: base64.b64encode(b).decode()
put('nested_meta.gii', gifti([array('1 2 3 4')], '<MetaData><MetaData></MetaData></MetaData>\n'))
put('meta_in_md.gii', gifti([array('1 2 3 4')], '<MetaData><MD><Name>a</Name><MetaData/></MD></MetaData>\n'))
put('two_meta.gii', gifti([array('1 2 3 4')], '<MetaData></MetaData><MetaData></MetaData>\n'))
put('unknown.gii', gifti([array('1 2 3 4')], '<Surprise/>\n'))
put('data_in_data.gii', gifti([array('1 2 <Data>3</Data> 4')]))
put('count.gii', gifti([array('1 2 3 4')], n=3))
put('dims.gii', gifti([array('1 2 3 4').replace('Dimensionality="1"', 'Dimensionality="9"')]))
put('word.gii', gifti([array('1 2 three 4')]))
put('fraction_int.gii', gifti([array('1 2 3.5 4', dtype='NIFTI_TYPE_INT32')]))
put('short_ascii.gii', gifti([array('1 2 3')]))
for name, dtype, words in [('u8_wide', 'UINT8', '1 256 3 4'), ('u8_negative', 'UINT8', '1 -1 3 4'),
                          ('i8_wide', 'INT8', '1 -129 3 4'), ('i16_wide', 'INT16', '39000 1 2 3'),
                          ('u16_wide', 'UINT16', '0 1 65536 3'), ('i32_wide', 'INT32', '0 1 2 4294967307'),
                          ('u32_negative', 'UINT32', '0 -4294967296 2 3'),
                          ('i64_wide', 'INT64', '0 1 2 9223372036854775808'), ('f32_wide', 'FLOAT32', '0 1 2 1e39')]:
    put(name + '.gii', gifti([array(words, dtype='NIFTI_TYPE_' + dtype)]))
put('edges.gii', gifti([array('0 255 -0 +7', dtype='NIFTI_TYPE_UINT8'), array('-128 127 0 1', dtype='NIFTI_TYPE_INT8'),
                        array('-2147483648 2147483647 0 1', dtype='NIFTI_TYPE_INT32'),
                        array('3.4e38 -3.4e38 1e-30 0', dtype='NIFTI_TYPE_FLOAT32')]))
put('bad_b64.gii', gifti([array(b64(vals)[:-4] + '!!!!', 'Base64Binary')]))
bad = bytearray(packed); bad[4] ^= 0xff; bad[7] ^= 0x55
put('gz_corrupt.gii', gifti([array(b64(bytes(bad)), 'GZipBase64Binary')]))
put('gz_cut.gii', gifti([array(b64(packed[:-5]), 'GZipBase64Binary')]))
put('gz_trailing.gii', gifti([array(b64(packed + b'\0\0\0'), 'GZipBase64Binary')]))
n = 5 * 1024 * 1024
put('gz_bomb.gii', gifti([array(b64(zlib.compress(bytes(4 * n), 9)), 'GZipBase64Binary', dim0=n)]))
open(os.path.join(d, 'vals.bin'), 'wb').write(vals + struct.pack('<4f', 10, 20, 30, 40))
open(os.path.join(d, '..', os.path.basename(d) + '_outside.bin'), 'wb').write(vals)
os.symlink('vals.bin', os.path.join(d, 'link.bin'))
put('ext_absolute.gii', gifti([ext('/etc/passwd')]))
put('ext_parent.gii', gifti([ext('../' + os.path.basename(d) + '_outside.bin')]))
put('ext_link.gii', gifti([ext('link.bin')]))
put('ext_missing.gii', gifti([ext('nothere.bin')]))
put('ext_short.gii', gifti([ext('vals.bin', dim0=100)]))
put('ext_offset.gii', gifti([ext('vals.bin', offset=20)]))
put('ext_good.gii', gifti([ext('vals.bin'), array('5 6 7 8'), ext('vals.bin', offset=16)]))
put('sparse.gii', gifti([array('3 1 2 0', dtype='NIFTI_TYPE_INT32').replace('NIFTI_INTENT_NONE', 'NIFTI_INTENT_NODE_INDEX'),
                         array('1 2 3 4')]))
)";

// Joins the columns of SPARSE_DATA end to end, in column order, so a file of three 4-value arrays
// gives 12 numbers. A null group is for the caller to rule out. A group without the element, or
// with no columns, gives an empty vector, which then fails the caller's comparison. The columns
// are read as float with no look at their type, so use it on float arrays.
std::vector<double> first_column(NI_group *ngr) {
  std::vector<double> out;
  NI_element *sd = PLIV_FindNgrNamedElement(ngr, "SPARSE_DATA");
  if (!sd || sd->vec_num < 1) return out;
  for (int c = 0; c < sd->vec_num; ++c)
    for (int i = 0; i < sd->vec_len; ++i) out.push_back(static_cast<float *>(sd->vec[c])[i]);
  return out;
}

// Gives each test its own directory filled by the Python script, so a test may add files there
// without touching another's. A fatal failure in SetUp keeps the test body from running, so the
// bodies can count on the fixtures being there.
class GiftiFileChecks : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    auto r = ornu_test::run_python(kFixtures, {dir.path()});
    ASSERT_TRUE(r.ok()) << r.err;
  }
  // The script puts this one file beside the directory, not in it, because ext_parent.gii has to
  // point outside. It is therefore removed by name here; the name is the directory's path with the
  // suffix added, as in the script.
  void TearDown() override { std::remove((dir.path() + "_outside.bin").c_str()); }
  ornu_test::TempDir dir{"gifti_checks"};
};

}  // namespace

// Runs each bad file through a dataset read with values, a dataset read of the header and a
// surface read. All three must return null.
TEST_F(GiftiFileChecks, BrokenAndHostileFilesAreRefusedOnEveryRoad) {
  // Several rows break just one rule. ext_link.gii links to a good file in the same directory, and
  // ext_parent.gii names a file with the right 16 bytes in the wrong place. ext_offset.gii asks
  // for 16 bytes from offset 20, up to byte 36 of a 32-byte file. gz_bomb.gii declares 5242880
  // floats and does unpack to those 20971520 bytes, so its size agrees with its header and the
  // refusal has to rest on something else.
  struct {
    // A piece of text to look for in the messages. For the range cases it is the value as the file
    // spells it, and the comma marks its end: "value -1," does not match a message about -129.
    const char *file, *names;  // the second file the message must name, if any
  } cases[] = {
      {"nested_meta.gii", nullptr},  {"meta_in_md.gii", nullptr},    {"two_meta.gii", nullptr},
      {"unknown.gii", nullptr},      {"data_in_data.gii", nullptr},  {"count.gii", nullptr},
      {"dims.gii", nullptr},         {"word.gii", nullptr},          {"fraction_int.gii", nullptr},
      {"short_ascii.gii", nullptr},  {"bad_b64.gii", nullptr},       {"gz_corrupt.gii", nullptr},
      {"gz_cut.gii", nullptr},       {"gz_trailing.gii", nullptr},   {"gz_bomb.gii", nullptr},
      {"ext_absolute.gii", "/etc/passwd"}, {"ext_parent.gii", "_outside.bin"}, {"ext_link.gii", "link.bin"},
      {"ext_missing.gii", "nothere.bin"},  {"ext_short.gii", "vals.bin"},      {"ext_offset.gii", "vals.bin"},
      // values their DataType cannot hold, named
      {"u8_wide.gii", "value 256,"},       {"u8_negative.gii", "value -1,"},    {"i8_wide.gii", "value -129,"},
      {"i16_wide.gii", "value 39000,"},    {"u16_wide.gii", "value 65536,"},    {"i32_wide.gii", "value 4294967307,"},
      {"u32_negative.gii", "value -4294967296,"}, {"i64_wide.gii", "value 9223372036854775808,"},
      {"f32_wide.gii", "value 1e39,"},
  };
  for (const auto &c : cases) {
    const std::string f = dir.file(c.file);
    testing::internal::CaptureStderr();
    NI_group *ds = NI_read_gifti(f.c_str(), 1);
    // Asking for the header alone does not relax the checks. word.gii, for example, is wrong only
    // in its values and must be refused here too.
    NI_group *hdr = NI_read_gifti(f.c_str(), 0);
    NI_group *surf = ornu_open_gifti_surf(f.c_str(), 1);
    // The capture is ended before the expectations and before the next turn, as googletest allows
    // one stderr capture at a time. The text holds the output of the three reads together.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ds, nullptr) << c.file;
    EXPECT_EQ(hdr, nullptr) << c.file;
    EXPECT_EQ(surf, nullptr) << c.file;
    EXPECT_NE(err.find(f), std::string::npos) << c.file << ": " << err;
    if (c.names) {
      EXPECT_NE(err.find(c.names), std::string::npos) << c.file << ": " << err;
    }
    // Reached with a non-null pointer only when a refusal did not happen. The expectations above
    // are not fatal, so the loop goes on to the other files and has to release what it was given.
    // A surface group has its own release function.
    if (ds) NI_free_element(ds);
    if (hdr) NI_free_element(hdr);
    if (surf) PLIV_FreeOrnuSurfaceObject(surf);
  }
}

TEST_F(GiftiFileChecks, ExternalDataComeFromTheGiftiFilesOwnDirectory) {
  // A decoy of the same name in the current directory is never opened
  // (a named pipe would block the read).
  ornu_test::TempDir elsewhere("gifti_cwd");
  // Has the name that ext_good.gii gives for its data, so a lookup relative to the current
  // directory would find this pipe first.
  ASSERT_EQ(mkfifo(elsewhere.file("vals.bin").c_str(), 0600), 0);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
  NI_group *ngr = NI_read_gifti(dir.file("ext_good.gii").c_str(), 1);
  // Goes back before the result is asserted. The current directory belongs to the whole process,
  // and a fatal failure ahead of this line would leave later tests running in a directory that is
  // about to go away.
  ASSERT_EQ(chdir(here), 0);
  ASSERT_NE(ngr, nullptr);
  // vals.bin holds eight floats. The first array takes bytes 0 to 15, the second is inline text,
  // and the third starts at offset 16 and so gets 10 to 40. This also shows that an inline array
  // between two external ones keeps its place.
  EXPECT_EQ(first_column(ngr), (std::vector<double>{1.5, -2.0, 3.25, 4.0, 5, 6, 7, 8, 10, 20, 30, 40}));
  NI_free_element(ngr);
}

// Values at the ends of their DataType's range read as written.
TEST_F(GiftiFileChecks, ValuesAtTheEndsOfTheirTypeRead) {
  // Reads the image itself and not a group, so each array can be examined in its own DataType. The
  // casts below follow the order of the arrays in edges.gii.
  gifti_image *gim = gifti_read_checked(dir.file("edges.gii").c_str(), 1);
  ASSERT_NE(gim, nullptr);
  ASSERT_EQ(gim->numDA, 4);
  const auto *u8 = static_cast<const uint8_t *>(gim->darray[0]->data);
  const auto *i8 = static_cast<const int8_t *>(gim->darray[1]->data);
  const auto *i32 = static_cast<const int32_t *>(gim->darray[2]->data);
  const auto *f32 = static_cast<const float *>(gim->darray[3]->data);
  // The text is "0 255 -0 +7". A sign alone is no reason to refuse an unsigned value: -0 reads as
  // 0 and +7 as 7, while the -1 of u8_negative.gii is out of range.
  EXPECT_EQ(std::vector<int>(u8, u8 + 4), (std::vector<int>{0, 255, 0, 7}));
  EXPECT_EQ(std::vector<int>(i8, i8 + 4), (std::vector<int>{-128, 127, 0, 1}));
  EXPECT_EQ(std::vector<int32_t>(i32, i32 + 4), (std::vector<int32_t>{INT32_MIN, INT32_MAX, 0, 1}));
  // 3.4e38 lies just under the largest float, about 3.4028e38, and must pass where the 1e39 of
  // f32_wide.gii is refused. The comparison is exact, so the text has to be rounded to the nearest
  // float.
  EXPECT_EQ(std::vector<float>(f32, f32 + 4), (std::vector<float>{3.4e38f, -3.4e38f, 1e-30f, 0}));
  gifti_free_image(gim);
}

// Reads eight files of different content and encoding from eight threads. State shared between
// reads would show up as a failed read, a wrong length or another file's value.
TEST_F(GiftiFileChecks, ValidFilesReadCorrectlyOnManyThreads) {
  // File i holds k * (i + 1) modulo 97 at position k. The encodings take turns: files 0, 3 and 6
  // are compressed, 1, 4 and 7 plain Base64, 2 and 5 text, so different decoders run side by side.
  const char *make = R"(
import sys, numpy as np, nibabel as nib
from nibabel.gifti import GiftiImage, GiftiDataArray
for i in range(8):
    v = (np.arange(3000, dtype=np.float32) * (i + 1)) % 97
    enc = ['B64GZ', 'B64BIN', 'ASCII'][i % 3]
    nib.save(GiftiImage(darrays=[GiftiDataArray(v, datatype='NIFTI_TYPE_FLOAT32', encoding=enc)]),
             '%s/t%d.gii' % (sys.argv[1], i))
)";
  auto r = ornu_test::run_python(make, {dir.path()});
  // Asserted before any thread starts: returning from the test with a thread still joinable would
  // end the program.
  ASSERT_TRUE(r.ok()) << r.err;
  // The threads just count bad reads here, and the single expectation is made after the joins.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int rep = 0; rep < 6; ++rep) {
        // Each thread starts at its own file and moves on by one, wrapping at 8: thread 7 reads
        // files 7, 0, 1, 2, 3, 4. Over the 48 reads every file is read six times.
        const int i = (t + rep) % 8;
        NI_group *ngr = NI_read_gifti(dir.file("t" + std::to_string(i) + ".gii").c_str(), 1);
        std::vector<double> v = ngr ? first_column(ngr) : std::vector<double>{};
        // The length is tested first, which keeps v[50] from being read when a failed read left
        // the vector empty. The rest works out 50 * (i + 1) modulo 97: for file 7 that is 400 - 97
        // * 4 = 12. The eight files give eight different results at this position, so data from
        // the wrong file cannot pass.
        if (v.size() != 3000 || v[50] != (50.0 * (i + 1)) - 97.0 * static_cast<int>((50.0 * (i + 1)) / 97)) ++wrong;
        if (ngr) NI_free_element(ngr);
      }
    });
  for (auto &th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A group's column attributes that do not fit its arrays, and a label
// table whose column labels read otherwise than expected, are reported;
// the image is still made.
TEST(GiftiVolumeDatasets, MisfittingAttributesAreReported) {
  NI_group *ngr = NI_new_group_element();
  NI_element *sd = NI_new_data_element("SPARSE_DATA", 3);
  float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
  NI_add_column(sd, NI_FLOAT, a);
  NI_add_column(sd, NI_FLOAT, b);
  NI_add_to_group(ngr, sd);
  // One name for two columns, which is the misfit behind the "only 1 of 2" message expected below.
  gnsd_add_atr_string(ngr, "COLMS_LABS", "A");
  NI_group *lt = NI_new_group_element();
  NI_rename_group(lt, "ORNU_labeltable");
  NI_element *ls = NI_new_data_element("SPARSE_DATA", 1);
  int key[1] = {7};
  const char *name[1] = {"seven"};
  NI_add_column(ls, NI_INT, key);
  NI_add_column(ls, NI_STRING, name);
  NI_add_to_group(lt, ls);
  gnsd_add_atr_string(lt, "COLMS_LABS", "k;n");
  NI_add_to_group(ngr, lt);
  // The level is global to the process. It is put back before the first fatal assertion, so a
  // failure here does not change how much later tests print.
  const int old = gifti_globs.verb;
  gifti_globs.verb = 2;
  testing::internal::CaptureStderr();
  gifti_image *gim = NSD_to_gifti(ngr);
  const std::string err = testing::internal::GetCapturedStderr();
  gifti_globs.verb = old;
  ASSERT_NE(gim, nullptr);
  // The label table's group does not add an array: the two data columns make two arrays, and the
  // table's one row goes to the image's labeltable.
  EXPECT_EQ(gim->numDA, 2);
  EXPECT_EQ(gim->labeltable.length, 1);
  EXPECT_NE(err.find("** NSA2S returned only 1 of 2 ptrs\n"), std::string::npos) << err;
  EXPECT_NE(err.find("** have ALT CLABS 'k;n', should be 'key;name'\n"), std::string::npos) << err;
  // a column past the names the text holds is named by its placeholder
  EXPECT_STREQ(gifti_get_meta_value(&gim->darray[0]->meta, "Name"), "A");
  EXPECT_STREQ(gifti_get_meta_value(&gim->darray[1]->meta, "Name"), "#1");
  // The image's arrays point at the group's own columns, which NodeListAfterTheDataAndInFront
  // checks by address. The pointers are cleared first so that gifti_free_image does not release
  // memory that NI_free_element releases again. Keep these three calls in this order.
  clear_gifti_pointers(gim);
  gifti_free_image(gim);
  NI_free_element(ngr);
}

// Column names become the arrays' names whole; "none" and an empty entry
// name nothing.
TEST(GiftiVolumeDatasets, ColumnNamesNameTheArrays) {
  // Declared outside the loop because the expected names hold a pointer into it. It is 50
  // characters long, so a name cut to a shorter buffer would not compare equal.
  const std::string longer = "a_column_name_of_more_than_thirty_seven_characters";
  for (const auto &[labs, names] :
       {std::pair<std::string, std::vector<const char *>>{"A;none;", {"A", nullptr, nullptr}},
        {longer + ";;C", {longer.c_str(), nullptr, "C"}}}) {
    NI_group *ngr = NI_new_group_element();
    NI_element *sd = NI_new_data_element("SPARSE_DATA", 2);
    float a[2] = {1, 2};
    // The same values serve for all three columns, as this test looks at names alone.
    for (int c = 0; c < 3; ++c) NI_add_column(sd, NI_FLOAT, a);
    NI_add_to_group(ngr, sd);
    gnsd_add_atr_string(ngr, "COLMS_LABS", labs.c_str());
    gifti_image *gim = NSD_to_gifti(ngr);
    ASSERT_NE(gim, nullptr) << labs;
    for (int c = 0; c < 3; ++c) {
      const char *got = gifti_get_meta_value(&gim->darray[c]->meta, "Name");
      // A null expectation means the array has no "Name" entry at all, not an empty one. In
      // "A;none;" the third entry is the empty text after the last semicolon; in the other case
      // the empty entry is the middle one, and "C" must still reach the third column.
      if (names[c] == nullptr)
        EXPECT_EQ(got, nullptr) << labs << " " << c;
      else
        EXPECT_STREQ(got, names[c]) << labs << " " << c;
    }
    clear_gifti_pointers(gim);
    gifti_free_image(gim);
    NI_free_element(ngr);
  }
}

// The image is made before the node list is examined, names and intents
// before the history; a node list that is not the default comes first, and
// one of the wrong type fails the conversion with the group's columns kept.
TEST(GiftiVolumeDatasets, NodeListAfterTheDataAndInFront) {
  struct Case {
    const char *sorted;
    std::vector<int> nodes;
    // Whether the list must appear as an array of its own. It is left out only when the attribute
    // says "Yes" and the nodes really run 0, 1, 2, 3. The second case fails the first condition,
    // the third case the second.
    bool written;
  } cases[] = {{"Yes", {0, 1, 2, 3}, false}, {"No", {0, 1, 2, 3}, true}, {"Yes", {0, 2, 1, 3}, true}};
  for (const Case &c : cases) {
    NI_group *ngr = NI_new_group_element();
    NI_element *sd = NI_new_data_element("SPARSE_DATA", 4);
    float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    NI_add_column(sd, NI_FLOAT, a);
    NI_add_column(sd, NI_FLOAT, b);
    NI_add_to_group(ngr, sd);
    NI_element *il = NI_new_data_element("INDEX_LIST", 4);
    NI_add_column(il, NI_INT, const_cast<int *>(c.nodes.data()));
    NI_set_attribute(il, "sorted_node_def", c.sorted);
    NI_add_to_group(ngr, il);
    gnsd_add_atr_string(ngr, "COLMS_LABS", "A;B");
    gnsd_add_atr_string(ngr, "HISTORY_NOTE", "made here");
    const int old = gifti_globs.verb;
    // High enough for the conversion to print its steps. Their positions in the captured text are
    // what the order checks compare.
    gifti_globs.verb = 5;
    testing::internal::CaptureStderr();
    gifti_image *gim = NSD_to_gifti(ngr);
    const std::string err = testing::internal::GetCapturedStderr();
    gifti_globs.verb = old;
    ASSERT_NE(gim, nullptr) << err;
    EXPECT_LT(err.find("++ creating gifti_image..."), err.find("++ nsdg_add_index_list ..."));
    EXPECT_LT(err.find("++ nsdg_stat_to_intent..."), err.find("++ nsdg_set_history..."));
    EXPECT_LT(err.find("++ adding data to gim ..."), err.find("++ nsdg_add_index_list ..."));
    ASSERT_EQ(gim->numDA, c.written ? 3 : 2);
    // A written node list takes index 0 and moves the data arrays up by one, so the checks below
    // count from here.
    const int first = c.written ? 1 : 0;
    if (c.written) {
      EXPECT_EQ(gim->darray[0]->intent, 2002);
      const int *v = static_cast<const int *>(gim->darray[0]->data);
      EXPECT_EQ(std::vector<int>(v, v + 4), c.nodes);
    }
    // Compares addresses, not values: the image borrows the group's columns without copying them.
    // Whoever frees the image has to respect that.
    EXPECT_EQ(gim->darray[first]->data, sd->vec[0]);
    EXPECT_EQ(gim->darray[first + 1]->data, sd->vec[1]);
    // The second column keeps its own name even when the node list in front has shifted the
    // arrays.
    EXPECT_STREQ(gifti_get_meta_value(&gim->darray[first + 1]->meta, "Name"), "B");
    clear_gifti_pointers(gim);
    gifti_free_image(gim);
    NI_free_element(ngr);
  }
  NI_group *ngr = NI_new_group_element();
  NI_element *sd = NI_new_data_element("SPARSE_DATA", 2);
  float a[2] = {1, 2}, f[2] = {0, 1};
  NI_add_column(sd, NI_FLOAT, a);
  NI_add_to_group(ngr, sd);
  NI_element *il = NI_new_data_element("INDEX_LIST", 2);
  // Float node numbers, where the cases above use NI_INT. The values 0 and 1 would make a default
  // list, so the type alone is at fault.
  NI_add_column(il, NI_FLOAT, f);
  NI_add_to_group(ngr, il);
  const int old = gifti_globs.verb;
  gifti_globs.verb = 2;
  testing::internal::CaptureStderr();
  EXPECT_EQ(NSD_to_gifti(ngr), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  gifti_globs.verb = old;
  EXPECT_NE(err.find("** bad type in INDEX_LIST"), std::string::npos) << err;
  // By the time the list is refused the image already exists and points at this column. Cleaning
  // up after the failure must not free it, or this read and the release of the group below would
  // touch freed memory.
  EXPECT_EQ(static_cast<const float *>(sd->vec[0])[1], 2.0f);
  NI_free_element(ngr);
}

// A node-index array read without its values (the header only) gives no
// node list, says so, and the rest of the group is still made; with its
// values it gives the list.
TEST_F(GiftiFileChecks, NodeIndexWithoutValuesGivesNoIndexList) {
  const std::string f = dir.file("sparse.gii");
  testing::internal::CaptureStderr();
  // The missing values are not an error for the group: the result is non-null and the message is a
  // report, unlike the refusals of broken files.
  NI_group *hdr = NI_read_gifti(f.c_str(), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(hdr, nullptr) << err;
  EXPECT_NE(err.find("** NODE_INDEX missing data\n"), std::string::npos) << err;
  EXPECT_EQ(PLIV_FindNgrNamedElement(hdr, "INDEX_LIST"), nullptr);
  EXPECT_NE(PLIV_FindNgrNamedElement(hdr, "SPARSE_DATA"), nullptr);
  NI_free_element(hdr);

  NI_group *ds = NI_read_gifti(f.c_str(), 1);
  ASSERT_NE(ds, nullptr);
  NI_element *il = PLIV_FindNgrNamedElement(ds, "INDEX_LIST");
  ASSERT_NE(il, nullptr);
  ASSERT_EQ(il->vec_len, 4);
  const int *nodes = static_cast<const int *>(il->vec[0]);
  // The file lists 3 1 2 0. Finding 3 first and 0 last shows that the nodes stay in file order and
  // are not sorted, so they still match the rows of values.
  EXPECT_EQ(nodes[0], 3);
  EXPECT_EQ(nodes[3], 0);
  NI_free_element(ds);
}
