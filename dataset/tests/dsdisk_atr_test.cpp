// Header attribute list and the text header file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dataset/dataset.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/tests/dsdisk_util.h"

// GCC 12 at -O2 reports a possible overlap in the memcpy that std::string's
// insert and replace inline (GCC bugs 105329 and 105651) for the string
// building below; the copies are between distinct buffers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

using dsdisk_test::slurp;
using dsdisk_test::spit;
using dsdisk_test::TempDir;

namespace {

struct Blk {
  THD_DATABLOCK *b = EDIT_empty_datablock();
  ~Blk() {
    THD_delete_datablock(b);
    free(b);
  }
};

std::string atr_text(const THD_ATR *a) { return std::string(a->ch, a->ch + a->nin); }

}  // namespace

TEST(DsdiskAtr, SetFindReplaceEraseReuseSlots) {
  Blk k;
  int iv[3] = {1, 2, 3};
  THD_set_int_atr(k.b, "A", 3, iv);
  THD_set_char_atr(k.b, "B", 3, "ab!");
  ASSERT_NE(THD_find_char_atr(k.b, "B"), nullptr);
  EXPECT_EQ(atr_text(THD_find_char_atr(k.b, "B")), std::string("ab\0", 3));  // last byte always NUL
  EXPECT_EQ(THD_find_float_atr(k.b, "A"), nullptr);                         // wrong type
  EXPECT_EQ(THD_find_atr(k.b, "a"), nullptr);                               // case matters

  THD_set_int_atr(k.b, "A", 0, iv);  // count 0 changes nothing
  ASSERT_NE(THD_find_int_atr(k.b, "A"), nullptr);
  EXPECT_EQ(THD_find_int_atr(k.b, "A")->nin, 3);

  float fv[1] = {2.5f};
  THD_set_float_atr(k.b, "A", 1, fv);  // another type, same slot
  EXPECT_EQ(k.b->natr, 2);
  EXPECT_EQ(&k.b->atr[0], THD_find_float_atr(k.b, "A"));

  THD_erase_one_atr(k.b, "A");
  EXPECT_EQ(THD_find_atr(k.b, "A"), nullptr);
  THD_erase_one_atr(k.b, "absent");
  THD_set_int_atr(k.b, "C", 1, iv);  // reuses the erased slot 0
  EXPECT_EQ(k.b->natr, 2);
  EXPECT_EQ(std::string(k.b->atr[0].name), "C");

  int alloc = k.b->natr_alloc;
  THD_erase_all_atr(k.b);
  EXPECT_EQ(k.b->natr, 0);
  EXPECT_NE(k.b->atr, nullptr);
  THD_set_int_atr(k.b, "D", 1, iv);
  EXPECT_EQ(k.b->natr_alloc, alloc);
  EXPECT_EQ(std::string(k.b->atr[0].name), "D");

  // growth by 8 slots keeps earlier attributes
  for (int i = 0; i < 20; i++) THD_set_int_atr(k.b, ("N" + std::to_string(i)).c_str(), 1, &i);
  EXPECT_EQ(k.b->natr, 21);
  EXPECT_EQ(k.b->natr_alloc % 8, 0);
  EXPECT_EQ(THD_find_int_atr(k.b, "N7")->in[0], 7);

  THD_ATR *c = THD_copy_atr(THD_find_int_atr(k.b, "N7"));
  THD_erase_one_atr(k.b, "N7");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->in[0], 7);
  THD_insert_atr(k.b, c);
  EXPECT_EQ(THD_find_int_atr(k.b, "N7")->in[0], 7);
  THD_free_atr(c);
}

TEST(DsdiskAtr, StringListSearches) {
  THD_STRING_LIST *sl = THD_new_string_list();
  for (const char *s : {"alpha", "Brain", "beta", "brainstem"}) THD_add_to_string_list(sl, s);
  EXPECT_EQ(THD_sarr_find(sl, "BRAIN", 1), 1);
  EXPECT_EQ(THD_sarr_find(sl, "BRAIN", 0), -1);
  EXPECT_EQ(THD_sarr_find_from(sl, "beta", 4, 0), -1);
  EXPECT_EQ(THD_sarr_find_substring(sl, "stem", 0), 3);
  EXPECT_EQ(THD_sarr_find_substring_from(sl, "BRAIN", 2, 1), 3);
  THD_remove_from_string_list(sl, 1);
  EXPECT_EQ(THD_sarr_find(sl, "Brain", 0), -1);
  EXPECT_EQ(THD_sarr_find(nullptr, "x", 0), -1);
  THD_destroy_string_list(sl);
}

// The text form is the file format: compare it byte for byte.
TEST(DsdiskAtr, HeaderTextIsExact) {
  TempDir td;
  Blk k;
  THD_DISKPTR *dk = k.b->diskptr;
  dk->storage_mode = STORAGE_BY_BRICK;
  THD_init_diskptr_names(dk, td.path().c_str(), nullptr, "x", 0, 1);
  int rank[8] = {3, 2, 0, 0, 0, 0, 0, 0};
  THD_set_int_atr(k.b, "DATASET_RANK", 8, rank);
  THD_set_char_atr(k.b, "NOTE", 6, "a~b\0c");
  float fl[5] = {1.0f, -2.5f, 1e-7f, 123456789.0f, 0.0f};
  THD_set_float_atr(k.b, "F", 5, fl);
  int twelve[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  THD_set_int_atr(k.b, "T", 12, twelve);
  ASSERT_TRUE(THD_write_atr(k.b));
  const std::string want =
      "\ntype = integer-attribute\nname = DATASET_RANK\ncount = 8\n 3 2 0 0 0\n 0 0 0\n"
      "\ntype = string-attribute\nname = NOTE\ncount = 6\n'a*b~c~\n"
      "\ntype  = float-attribute\nname  = F\ncount = 5\n              1           -2.5          1e-07   1.234568e+08"
      "              0\n"
      "\ntype = integer-attribute\nname = T\ncount = 12\n 0 1 2 3 4\n 5 6 7 8 9\n 10 11\n";
  EXPECT_EQ(slurp(dk->header_name), want);
  // the "~" was recoded in memory too
  EXPECT_EQ(atr_text(THD_find_char_atr(k.b, "NOTE")), std::string("a*b\0c\0", 6));
  // no temporary files are left beside the header
  THD_STRING_LIST *all = THD_get_all_filenames(td.path().c_str());
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->num, 1);
  THD_destroy_string_list(all);

  Blk r;
  THD_read_all_atr(dk->header_name, r.b);
  ASSERT_EQ(r.b->natr, 4);
  EXPECT_EQ(THD_find_int_atr(r.b, "DATASET_RANK")->in[1], 2);
  EXPECT_EQ(atr_text(THD_find_char_atr(r.b, "NOTE")), std::string("a*b\0c\0", 6));
  EXPECT_FLOAT_EQ(THD_find_float_atr(r.b, "F")->fl[1], -2.5f);
  EXPECT_EQ(THD_find_int_atr(r.b, "T")->in[11], 11);
}

TEST(DsdiskAtr, LooseAndDamagedHeaders) {
  TempDir td;
  struct Case {
    std::string text;
    int natr;         // attributes kept
    const char *last; // name of the last kept attribute
  };
  const Case cases[] = {
      // loose white space, values across lines, a duplicate name
      {"type=integer-attribute name=A count=3 1\n2 3 type = integer-attribute name = A count = 1 9", 2, "A"},
      // non-numeric integer: stored with its count, reading ends
      {"\ntype = integer-attribute\nname = A\ncount = 1\n 5\n\ntype = integer-attribute\nname = B\ncount = 2\n x 1\n"
       "\ntype = integer-attribute\nname = C\ncount = 1\n 1\n", 2, "B"},
      // file ends right after a block header
      {"\ntype = string-attribute\nname = S\ncount = 5\n", 1, "S"},
      // a float count larger than the values present eats the next header
      {"\ntype = float-attribute\nname = F\ncount = 4\n 1 2\ntype = integer-attribute\nname = G\ncount = 1\n 3\n", 1,
       "F"},
      // unknown type word ends the reading
      {"\ntype = blob-attribute\nname = Q\ncount = 1\n 1\n", 0, nullptr},
      // a negative or absurd count ends the reading before any allocation
      {"\ntype = integer-attribute\nname = Q\ncount = -1\n", 0, nullptr},
      {"\ntype = string-attribute\nname = Q\ncount = 2000000000\n'x", 0, nullptr},
      // a name longer than the reader accepts ends the reading
      {"\ntype = integer-attribute\nname = " + std::string(3000, 'n') + "\ncount = 1\n 1\n", 0, nullptr},
  };
  int i = 0;
  for (const Case &c : cases) {
    std::string f = td.file("h" + std::to_string(i++) + "+orig.HEAD");
    spit(f, c.text);
    Blk k;
    THD_read_all_atr(f.c_str(), k.b);
    EXPECT_EQ(k.b->natr, c.natr) << c.text;
    if (c.last != nullptr && k.b->natr > 0) {
      EXPECT_STREQ(k.b->atr[k.b->natr - 1].name, c.last);
    }
  }
  // the duplicate: lookups see the first
  {
    std::string f = td.file("h0+orig.HEAD");
    Blk k;
    THD_read_all_atr(f.c_str(), k.b);
    ASSERT_EQ(k.b->natr, 2);
    EXPECT_EQ(THD_find_int_atr(k.b, "A")->in[2], 3);
  }
  // foreign names are not opened; markup form is recognised by content
  Blk k;
  THD_read_all_atr(td.file("x.nii.gz").c_str(), k.b);
  EXPECT_EQ(k.b->natr, 0);
  std::string m = td.file("m+orig.HEAD");
  spit(m, "\ntype = string-attribute\nname = S\ncount = 8\n'<ORNU_x~\n");
  THD_read_all_atr(m.c_str(), k.b);
  EXPECT_EQ(k.b->natr, 0);
}

TEST(DsdiskAtr, PrintAttribute) {
  Blk k;
  THD_set_char_atr(k.b, "LABS", 7, "a b\0cd");
  testing::internal::CaptureStdout();
  THD_print_atr(THD_find_char_atr(k.b, "LABS"), "NUM", "_", '\'', 1);
  THD_print_atr(THD_find_char_atr(k.b, "LABS"), nullptr, nullptr, '\0', 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "LABS =  0 'a_b' 1 'cd'\na b~cd~\n");
}

// A broken datablock or missing grid matrix is an internal error: the
// routine's text alone after the fatal prefix, a pause, the trace and exit 1.
TEST(DsdiskAtrDeathTest, InternalErrorsPrintTheTextAlone) {
  ::setenv("ORNU_MESSAGE_COLORIZE", "no", 1);
  double m[3][3], o[3];
  EXPECT_EXIT(THD_find_atr(nullptr, "X"), ::testing::ExitedWithCode(1),
              "\\*\\* FATAL ERROR: Illegal block type in THD_find_atr\n");
  EXPECT_EXIT(THD_set_atr(nullptr, "X", ATR_INT_TYPE, 1, m), ::testing::ExitedWithCode(1),
              "\\*\\* FATAL ERROR: Illegal block type in THD_set_atr\n");
  Blk blk;
  EXPECT_EXIT(THD_set_atr(blk.b, nullptr, ATR_INT_TYPE, 1, m), ::testing::ExitedWithCode(1),
              "\\*\\* FATAL ERROR: Illegal input data in THD_set_atr\n");
  EXPECT_EXIT(THD_read_all_atr("x.HEAD", nullptr), ::testing::ExitedWithCode(1),
              "\\*\\* FATAL ERROR: Illegal datablock type in THD_read_all_atr\n");
  EXPECT_EXIT(THD_ijk_to_dicom_real_mat33(nullptr, m, o), ::testing::ExitedWithCode(1),
              "\\*\\* FATAL ERROR: null input or no valid ijk_to_dicom_real\n");
  THD_ATR bad{};
  bad.type = 7;
  EXPECT_EXIT(THD_print_atr(&bad, nullptr, nullptr, '\'', 1), ::testing::ExitedWithCode(1),
              "\\*\\* FATAL ERROR: Illegal attribute type found: 7\n");
}
