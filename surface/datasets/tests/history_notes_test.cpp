// History notes of dataset groups and older elements: one escaped text,
// one line per command, appended without doubling escapes.
#include "surface/datasets/history_notes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/notes.h"

namespace {

// Counts by element name alone, without looking at atr_name. That is enough here because the
// fixture's group starts empty and only the history calls add to it. The type is tested before the
// cast, since a part can also be a group.
int count_history_elements(const NI_group *ngr) {
  int n = 0;
  for (int i = 0; i < ngr->part_num; ++i)
    if (NI_element_type(ngr->part[i]) == NI_ELEMENT_TYPE &&
        std::strcmp(static_cast<NI_element *>(ngr->part[i])->name, "ORNU_atr") == 0)
      ++n;
  return n;
}

// Gives an empty string when there is no text to unescape, and releases the C string that was
// allocated for it.
std::string unescaped(const char *s) {
  char *u = THD_unescape_string(s);
  std::string out = u ? u : "";
  std::free(u);
  return out;
}

// Each test gets its own empty group, released in TearDown. A record that points at it only
// borrows it.
struct HistGroup : testing::Test {
  NI_group *ngr = NI_new_group_element();
  void TearDown() override { NI_free_element(ngr); }
};

TEST_F(HistGroup, EachCallAppendsOneLineToOneNote) {
  // The space in the third argument calls for quotes, and the fourth is empty. Writable arrays are
  // used because argv holds char pointers that are not const.
  char a0[] = "prog", a1[] = "-in", a2[] = "my file", a3[] = "";
  char *argv[] = {a0, a1, a2, a3};
  EXPECT_EQ(PLIV_GetNgrHist(ngr), nullptr);
  ASSERT_EQ(PLIV_AddNgrHist(ngr, nullptr, 4, argv), 1);
  EXPECT_EQ(count_history_elements(ngr), 1);
  const std::string first = unescaped(PLIV_GetNgrHist(ngr));
  EXPECT_EQ(first.find('\n'), std::string::npos) << first;
  EXPECT_EQ(first.front(), '[');
  EXPECT_NE(first.find("] prog -in 'my file'"), std::string::npos) << first;
  // The closing quote of 'my file' is the last character, so not even a blank was added for the
  // fourth argument.
  EXPECT_EQ(first.back(), '\'') << "the empty argument is skipped: " << first;

  // The given name takes the place of argv[0], and the count of 2 leaves out the last two
  // arguments.
  ASSERT_EQ(PLIV_AddNgrHist(ngr, "other", 2, argv), 1);
  EXPECT_EQ(count_history_elements(ngr), 1);
  const std::string both = unescaped(PLIV_GetNgrHist(ngr));
  // Compares one character more than the first note, so the old text has to be unchanged and
  // followed directly by the line break.
  ASSERT_EQ(both.compare(0, first.size() + 1, first + "\n"), 0) << both;
  // The search starts after the first line, so only the appended one can match.
  EXPECT_NE(both.find("] other -in", first.size()), std::string::npos) << both;
  // Stored escaped: the line break is backslash-n on one line.
  EXPECT_EQ(std::string(PLIV_GetNgrHist(ngr)).find('\n'), std::string::npos);
}

TEST_F(HistGroup, EscapesAreNotDoubledFromCallToCall) {
  // A tab and double quotes, characters that the escaping has to change.
  char a0[] = "prog", a1[] = "say\t\"hi\"";
  char *argv[] = {a0, a1};
  ASSERT_EQ(PLIV_AddNgrHist(ngr, nullptr, 2, argv), 1);
  // Copied, since the pointer leads to stored text that the next call extends.
  const std::string once = PLIV_GetNgrHist(ngr);
  ASSERT_EQ(PLIV_AddNgrHist(ngr, nullptr, 1, argv), 1);
  const std::string twice = PLIV_GetNgrHist(ngr);
  // Compares the stored forms, not the unescaped ones. If the old note were escaped a second time,
  // its backslashes would double and it would no longer be a prefix of the new one.
  EXPECT_EQ(twice.compare(0, once.size(), once), 0) << once << "\n" << twice;
}

TEST_F(HistGroup, UnusableArgumentsAddNothingAndRemovalIsIdempotent) {
  char a0[] = "prog";
  char *argv[] = {a0};
  char *nullfirst[] = {nullptr};
  testing::internal::CaptureStderr();
  // A zero count, a null first argument, a null argv and a null group are each refused without a
  // word.
  EXPECT_EQ(PLIV_AddNgrHist(ngr, nullptr, 0, argv), 0);
  EXPECT_EQ(PLIV_AddNgrHist(ngr, nullptr, 1, nullfirst), 0);
  EXPECT_EQ(PLIV_AddNgrHist(ngr, nullptr, 1, nullptr), 0);
  EXPECT_EQ(PLIV_AddNgrHist(nullptr, nullptr, 1, argv), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // A negative count is no empty command line: the note cannot be made.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_AddNgrHist(ngr, nullptr, -1, argv), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to create string!"), std::string::npos);
  // None of the failed calls left an empty note behind.
  EXPECT_EQ(ngr->part_num, 0);
  EXPECT_EQ(PLIV_HistString(nullptr, 0, argv, nullptr), nullptr);

  // Removing from a group that has no note counts as success; only a null group gives 0.
  EXPECT_EQ(PLIV_RemoveNgrHist(ngr), 1);
  ASSERT_EQ(PLIV_AddNgrHist(ngr, nullptr, 1, argv), 1);
  EXPECT_EQ(PLIV_RemoveNgrHist(ngr), 1);
  EXPECT_EQ(PLIV_RemoveNgrHist(ngr), 1);
  EXPECT_EQ(count_history_elements(ngr), 0);
  EXPECT_EQ(PLIV_RemoveNgrHist(nullptr), 0);

  // The same through a dataset record holding the group.
  PLIV_DSET dset{};
  // A record without a group is refused in the same way as a null record.
  EXPECT_EQ(PLIV_RemoveDsetHist(&dset), 0);
  EXPECT_EQ(PLIV_RemoveDsetHist(nullptr), 0);
  dset.ngr = ngr;
  ASSERT_EQ(PLIV_AddNgrHist(ngr, nullptr, 1, argv), 1);
  EXPECT_EQ(PLIV_RemoveDsetHist(&dset), 1);
  EXPECT_EQ(count_history_elements(ngr), 0);
}

TEST(HistElement, OlderFormWarnsAndAppendsToTheAttribute) {
  NI_element *nel = NI_new_data_element("ORNU_DSET", 2);
  char a0[] = "prog";
  char *argv[] = {a0};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_AddNelHist(nel, nullptr, 1, argv), 1);
  EXPECT_EQ(PLIV_AddNelHist(nel, "again", 1, argv), 1);
  EXPECT_EQ(PLIV_AddNelHist(nullptr, nullptr, 1, argv), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Warning PLIV_AddNelHist:\n Obsolete, use new version.\n"), std::string::npos) << err;
  const std::string note = unescaped(NI_get_attribute(nel, "HISTORY_NOTE"));
  // The first line runs straight into the bracket that opens the second, so the second call
  // appended to the attribute and did not replace it.
  EXPECT_NE(note.find("] prog\n["), std::string::npos) << note;
  EXPECT_NE(note.find("] again"), std::string::npos) << note;
  NI_free_element(nel);
}

}  // namespace
