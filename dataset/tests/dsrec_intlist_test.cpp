// Selector grammar: index lists, generators, labels and value selectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dataset/attributes.h"
#include "dataset/dataset.h"
#include "dataset/tests/dsrec_test_util.h"
#include "dataset/upcalls.h"
#include "image/integer_list_union.h"
#include "image/integer_lists.h"
#include "markup/ni_dtable.h"

using dsrec_test::make_dataset;
using DsetPtr = std::unique_ptr<THD_3DIM_DATASET, dsrec_test::DsetFree>;

namespace {

// The values of a count-first list (empty for null), freeing the list.
std::vector<int> take(int *lst) {
  // Element 0 holds the count and the values follow it. A null list and a list of count 0 both
  // come back empty, so tests that must tell a refusal apart compare the raw pointer with nullptr.
  std::vector<int> v;
  if (lst != nullptr) v.assign(lst + 1, lst + 1 + lst[0]);
  free(lst);
  return v;
}

// There is no destructor to end the capture, so each object needs its text() call before the next
// one is built, even where the text is not used.
struct Quiet {
  Quiet() { testing::internal::CaptureStderr(); }
  std::string text() { return testing::internal::GetCapturedStderr(); }
};

}  // namespace

// The list length is 10, so $ stands for 9 and [0..$(4)] gives 0, 4, 8. A falling range such as
// [5..2] counts down by itself, but an explicit step against the direction, as in [2..5(-1)],
// gives nothing. Repeated indices are kept, and text after the closing bracket is ignored.
TEST(DsrecIntlist, IndexSelectorTable) {
  struct Case {
    const char *sel;
    std::vector<int> want;
    const char *msg;  // expected text on standard error, or null
  } cases[] = {
      {"[1..3,7]", {1, 2, 3, 7}, nullptr},
      {"[$..0(3)]", {9, 6, 3, 0}, nullptr},
      {"[0..$(4)]", {0, 4, 8}, nullptr},
      {"[5..2]", {5, 4, 3, 2}, nullptr},
      {"[2..5(-1)]", {}, "means nothing"},
      {"[3]junk", {3}, nullptr},
      {"[1.5]", {}, "syntax is bad"},
      {"[10]", {}, "selector index 10 is out of range 0..9"},
      {"[-1]", {}, "out of range"},
      {"[]", {}, nullptr},
      {"{2..4}", {2, 3, 4}, nullptr},
      {"[0-2, 4:5]", {0, 1, 2, 4, 5}, nullptr},
      {"[1,1,1]", {1, 1, 1}, nullptr},
      {"[2..4(0)]", {}, "loop step is 0"},
      {"[x]", {}, "syntax error 5"},
      {"[1..x]", {}, "syntax error 6"},
  };
  for (const Case &c : cases) {
    Quiet q;
    std::vector<int> got = take(THD_intlist_parse(10, c.sel));
    std::string err = q.text();
    EXPECT_EQ(got, c.want) << c.sel;
    // The text is checked only in rows that name one. The row for [] expects an empty result and
    // leaves open whether anything was printed.
    if (c.msg != nullptr) {
      EXPECT_NE(err.find(c.msg), std::string::npos) << c.sel << ": " << err;
    }
  }
  // With no values to choose from, even index 0 is refused, and a null selector gives null as
  // well.
  EXPECT_EQ(THD_intlist_parse(0, "[0]"), nullptr);
  EXPECT_EQ(THD_intlist_parse(5, nullptr), nullptr);
}

// The runs of a selector and the walk over their distinct values against
// the parsed list, on random selectors of overlapping ranges with steps
// either way: every value from lo up once, in increasing stretches; the
// runs fail where the list does.
TEST(DsrecIntlist, RunsAndTheirWalkMatchTheList) {
  // The fixed seed repeats the same selectors on every run with the same C library, and each
  // assertion prints its selector, so a failure can be replayed.
  std::srand(7);
  auto pick = [](int n) { return std::rand() % n; };
  for (int trial = 0; trial < 400; trial++) {
    std::string sel;
    const int nrun = 1 + pick(5);
    for (int r = 0; r < nrun; r++) {
      if (r > 0) sel += ',';
      sel += std::to_string(pick(120)) + ".." + std::to_string(pick(120));
      // About two runs in three get an explicit step of size 1 to 9 with a random sign. Some of
      // these point against their range, which makes the whole selector fail and exercises the
      // refusal path too.
      if (pick(3) > 0) {
        sel += '(';
        sel += std::to_string((pick(2) ? 1 : -1) * (1 + pick(9)));
        sel += ')';
      }
    }
    Quiet q;
    const std::vector<int> list = take(THD_intlist_parse(120, sel.c_str()));
    std::vector<THD_intlist_run> runs;
    const bool ok = THD_intlist_parse_runs(nullptr, 120, sel.c_str(), &runs);
    q.text();
    // A valid run yields at least its first value, so an empty list can only mean that the
    // selector was refused.
    ASSERT_EQ(ok, !list.empty()) << sel;
    std::vector<int> expanded;
    // Both ends are inclusive and the sign of the step decides the comparison: bot 5, top 2, step
    // -1 expands to 5, 4, 3, 2. A zero step would never leave this loop.
    for (const THD_intlist_run &r : runs)
      for (int v = r.bot; r.step > 0 ? v <= r.top : v >= r.top; v += r.step) expanded.push_back(v);
    ASSERT_EQ(expanded, list) << sel;
    const int lo = pick(40);
    // The set drops repeats and sorts, which is the order the walk has to produce whatever the
    // order of the runs.
    std::set<int> want;
    for (int v : list)
      if (v >= lo) want.insert(v);
    std::vector<int> got;
    // end is the last value of the previous stretch, and starting it at lo - 1 lets the first
    // stretch begin at lo itself. A stretch with first 4, count 3 and step 2 covers 4, 6, 8, so
    // the next one must start at 9 or later.
    int64_t end = lo - 1;
    bool ordered = true;
    THD_intlist_runs_walk(runs, lo, [&](const THD_intlist_stretch &c) {
      ordered = ordered && c.count >= 1 && c.step >= 1 && c.first > end;
      for (int64_t k = 0; k < c.count; k++) got.push_back(int(c.first + k * c.step));
      end = c.first + (c.count - 1) * c.step;
      return true;
    });
    EXPECT_TRUE(ordered) << sel;
    EXPECT_EQ(got, std::vector<int>(want.begin(), want.end())) << sel << " from " << lo;
  }
}

TEST(DsrecIntlist, NegativeOkFlag) {
  // This flag is global too, and it is cleared before the check. With it off, the same selector is
  // refused, as the table above shows.
  THD_set_intlist_negative_ok(1);
  std::vector<int> got = take(THD_intlist_parse(10, "[-1]"));
  THD_set_intlist_negative_ok(0);
  EXPECT_EQ(got, std::vector<int>{-1});
}

TEST(DsrecIntlist, LabelsLongestMatchAndBlanks) {
  // Tstat is a prefix of Tstat_corr, so stopping at the first match would pick index 0 for both.
  // An underscore in the selector matches the blank in "A B", and labels can be mixed with numbers
  // or used as the ends of a range.
  std::vector<std::string> labs = {"Tstat", "Tstat_corr", "A B", ""};
  std::vector<char *> lp;
  // The pointers refer to the strings inside labs, so labs must not be changed or resized while lp
  // is in use.
  for (std::string &s : labs) lp.push_back(s.data());
  EXPECT_EQ(take(THD_intlist_parse_labels(lp.data(), 4, "[Tstat_corr]")), std::vector<int>{1});
  EXPECT_EQ(take(THD_intlist_parse_labels(lp.data(), 4, "[Tstat]")), std::vector<int>{0});
  EXPECT_EQ(take(THD_intlist_parse_labels(lp.data(), 4, "[A_B,0]")), (std::vector<int>{2, 0}));
  EXPECT_EQ(take(THD_intlist_parse_labels(lp.data(), 4, "[Tstat..A_B]")), (std::vector<int>{0, 1, 2}));
  // The start value 99 shows that a failed match really writes -1 and does not just leave the
  // index alone.
  int idx = 99;
  EXPECT_EQ(THD_match_brick_label("zzz", lp.data(), 4, &idx), 0);
  EXPECT_EQ(idx, -1);
}

TEST(DsrecIntlist, CountGenerator) {
  int n;
  EXPECT_EQ(take(THD_count_selector_list("[count 0 4]", &n, 9, 0)), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(n, 5);
  EXPECT_EQ(take(THD_intlist_parse(10, "[count 0 9 3]")), (std::vector<int>{0, 3, 6, 9}));
  EXPECT_EQ(take(THD_intlist_parse(10, "[count 4 0]")), (std::vector<int>{4, 3, 2, 1, 0}));

  // S3 asks for three random picks in place of a step. The same seed has to give the same picks,
  // all different and within 0..9.
  std::vector<int> r1 = take(THD_intlist_parse(10, "[count -seed 5 0 9 S3]"));
  std::vector<int> r2 = take(THD_intlist_parse(10, "[count -seed 5 0 9 S3]"));
  ASSERT_EQ(r1.size(), 3u);
  EXPECT_EQ(r1, r2);
  EXPECT_EQ(std::set<int>(r1.begin(), r1.end()).size(), 3u);
  for (int v : r1) EXPECT_TRUE(v >= 0 && v <= 9);

  // Seven picks from the three values 0..2 cannot all differ, so the first three repeat in the
  // same order: item 3 equals item 0, and item 6 equals item 0 again.
  std::vector<int> cyc = take(THD_intlist_parse(10, "[count -seed 3 0 2 S7]"));
  ASSERT_EQ(cyc.size(), 7u);
  for (int i = 3; i < 7; i++) EXPECT_EQ(cyc[(size_t)i], cyc[(size_t)(i % 3)]);

  // One capture covers the three refused calls below, and the messages are then looked up in the
  // joined text.
  Quiet q;
  EXPECT_EQ(THD_intlist_parse(10, "[count 0 12]"), nullptr);
  EXPECT_EQ(THD_intlist_parse(10, "[count 1 5 x]"), nullptr);
  // parsing starts 6 characters into the text, wherever the keyword stands
  EXPECT_EQ(THD_count_selector_list("[ count 0 4]", &n, 9, 0), nullptr);
  std::string err = q.text();
  // Skipping six characters of "[ count 0 4]" removes "[ coun" and leaves "t 0 4]", the remainder
  // quoted in the message. Without the blank, the same skip removes exactly "[count".
  EXPECT_NE(err.find("selector syntax error 1 't 0 4]'"), std::string::npos) << err;
  EXPECT_NE(err.find("count top selector index 12 exceeds max 9"), std::string::npos) << err;
  EXPECT_NE(err.find("No qualifiers allowed for step, other than 'S'. Have x."), std::string::npos) << err;
}

TEST(DsrecIntlist, LorvetFile) {
  std::string fn = testing::TempDir() + "dsrec_sel.1D";
  FILE *fp = fopen(fn.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  // The values are cut toward zero, not rounded: 0.9 becomes 0 and 2.2 becomes 2. Rounding would
  // give 1 for the first.
  fprintf(fp, "0.9\n2.2\n");
  fclose(fp);
  std::string sel = "[lorvet " + fn + "]";
  EXPECT_EQ(take(THD_intlist_parse(10, sel.c_str())), (std::vector<int>{0, 2}));
  Quiet q;
  EXPECT_EQ(THD_intlist_parse(2, sel.c_str()), nullptr);  // 2 exceeds max 1
  // This text() call must come before q2 is built below, since only one capture may be open.
  std::string err = q.text();
  EXPECT_NE(err.find("Bad lorvet"), std::string::npos) << err;
  // with negatives allowed, a value beyond the int range is still refused, never taken as -1
  fp = fopen(fn.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  // 3e9 does not fit in a 32-bit int, and the message counts values from 0, so it is named as
  // value 1. The -2 before it is not what causes the refusal.
  fprintf(fp, "-2\n3e9\n");
  fclose(fp);
  int n = 0;
  Quiet q2;
  EXPECT_EQ(THD_lorvet_selector_list(sel.c_str(), &n, -1, 1), nullptr);
  err = q2.text();
  EXPECT_NE(err.find("value 1 is 3e+09"), std::string::npos) << err;
  remove(fn.c_str());
}

TEST(DsrecIntlist, AngleSelectors) {
  DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_short, false));
  THD_DATABLOCK *db = ds->dblk;
  // The parsed range is stored in the datablock itself, so each successful call replaces the one
  // before. A return of 0 means accepted and 1 refused.
  EXPECT_EQ(thd_check_angle_selector(ds.get(), "<2..5>"), 0);
  EXPECT_FLOAT_EQ(db->master_bot, 2);
  EXPECT_FLOAT_EQ(db->master_top, 5);
  EXPECT_EQ(thd_check_angle_selector(ds.get(), "<5..2>"), 1);  // no value labels here
  // A single number becomes a range with equal ends.
  EXPECT_EQ(thd_check_angle_selector(ds.get(), "<7>"), 0);
  EXPECT_FLOAT_EQ(db->master_bot, 7);
  EXPECT_FLOAT_EQ(db->master_top, 7);

  Quiet q;
  EXPECT_EQ(thd_check_angle_selector(ds.get(), "<1..3,5>"), 1);
  EXPECT_EQ(thd_check_angle_selector(ds.get(), "<1..3..5>"), 1);
  std::string err = q.text();
  EXPECT_NE(err.find("cannot have both , and .."), std::string::npos);
  EXPECT_NE(err.find("multiple .. ranges"), std::string::npos);

  // The zero in the list is dropped, leaving two values out of three.
  EXPECT_EQ(thd_check_angle_selector(ds.get(), "<1,0,3>"), 0);
  ASSERT_EQ(db->master_value_count, 2);
  EXPECT_EQ(db->master_values[0], 1);
  EXPECT_EQ(db->master_values[1], 3);

  EXPECT_EQ(thd_check_angle_selector(ds.get(), ""), 0);
  // An empty selector succeeds and leaves the bottom above the top; this inverted pair is how "no
  // range" is recorded.
  EXPECT_GT(db->master_bot, db->master_top);

  float bot = 0, top = 0;
  EXPECT_EQ(KDX_get_angle_range(ds.get(), "<1.5..2.5>", &bot, &top), 0);
  EXPECT_FLOAT_EQ(bot, 1.5f);
  EXPECT_FLOAT_EQ(top, 2.5f);
  // bot and top still hold 1.5 and 2.5 from the call before, so the check that follows proves that
  // an empty selector overwrites them with an inverted pair.
  EXPECT_EQ(KDX_get_angle_range(ds.get(), "", &bot, &top), 0);
  EXPECT_GT(bot, top);
}

// Without the atlas layer the label upcalls' defaults answer from the
// dataset's value-label table alone: a label selector takes each label's
// key there and refuses one the table does not know, as when no label
// upcall was installed; a null member installed puts the default back.
TEST(DsrecIntlist, LabelsWithoutTheAtlasLayerComeFromTheValueTable) {
  DsetPtr ds(make_dataset(4, 1, 1, 1, MRI_short, false));
  Dtable *dt = Dtable_new(8);
  Dtable_add_pair("2", "Left_Caudate", dt);
  Dtable_add_pair("9", "Putamen", dt);
  // The table reaches the dataset only as text in an attribute. The text and the table are both
  // released before the lookups, so these depend on what the dataset itself holds.
  char *txt = Dtable_to_zarl_text(dt, "VALUE_LABEL_DTABLE");
  THD_set_string_atr(ds->dblk, "VALUE_LABEL_DTABLE", txt);
  std::free(txt);
  Dtable_destroy(dt);

  THD_UpcallScope upcalls;
  upcalls.edit([](THD_Upcalls &u) {
    u.label_value = nullptr;
    u.label_int_list = nullptr;
  });
  // The start value -1 is not a key in the table, so reading 9 shows that the lookup filled it in.
  double v = -1;
  char putamen[] = "Putamen";
  EXPECT_EQ(THD_dset_label_value(ds.get(), &v, putamen), 0);
  EXPECT_EQ(v, 9.0);
  char nowhere[] = "Nowhere";
  EXPECT_EQ(THD_dset_label_value(ds.get(), &v, nowhere), 1);

  // Each label is replaced by its key, in the order given, and the keys go into the same
  // master_values list that the angle selectors fill.
  ASSERT_EQ(thd_get_labeltable_intlist(ds.get(), "Left_Caudate,Putamen"), 0);
  ASSERT_EQ(ds->dblk->master_value_count, 2);
  EXPECT_EQ(ds->dblk->master_values[0], 2);
  EXPECT_EQ(ds->dblk->master_values[1], 9);
  Quiet q;
  // One unknown label refuses the whole list, although Putamen is in the table.
  EXPECT_EQ(thd_get_labeltable_intlist(ds.get(), "Nowhere,Putamen"), 1);
  EXPECT_NE(q.text().find("invalid label Nowhere"), std::string::npos);
}
