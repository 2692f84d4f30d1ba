// Notes and history kept in header attributes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "dataset/dataset.h"
#include "dataset/tests/dsrec_test_util.h"

using dsrec_test::make_dataset;
using DsetPtr = std::unique_ptr<THD_3DIM_DATASET, dsrec_test::DsetFree>;

namespace {

// Takes ownership of a heap string: copies it, frees it and maps null to "<null>", so a missing
// result can be compared like any other text. Pass only malloc'ed pointers or null; free(nullptr)
// does nothing.
std::string take(char *s) {
  std::string r = (s != nullptr) ? s : "<null>";
  free(s);
  return r;
}

}  // namespace

TEST(DsrecNotes, AppendDeleteRenumber) {
  DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_short, false));
  EXPECT_EQ(THD_note_count(ds.get()), 0);
  // A null dataset gives -1, so it can be told from a valid dataset without notes, which gives 0.
  EXPECT_EQ(THD_note_count(nullptr), -1);
  THD_append_note(ds.get(), "first");
  THD_append_note(ds.get(), "second");
  THD_append_note(ds.get(), "third");
  EXPECT_EQ(THD_note_count(ds.get()), 3);
  // Notes are numbered from 1 without gaps. Deleting number 2 moves "third" down from 3 to 2, so
  // note numbers kept from before a deletion go stale.
  THD_delete_note(ds.get(), 2);
  EXPECT_EQ(THD_note_count(ds.get()), 2);
  EXPECT_EQ(take(THD_get_note_text(ds.get(), 1)), "first");
  EXPECT_EQ(take(THD_get_note_text(ds.get(), 2)), "third");
  EXPECT_NE(take(THD_get_note_date(ds.get(), 2)), "<null>");
  EXPECT_EQ(take(THD_get_note_text(ds.get(), 3)), "<null>");
  // Number 5 lies beyond the two notes present, so the text is appended as note 3 instead of
  // leaving a gap. Writing to an existing number replaces that note.
  THD_write_note(ds.get(), 5, "appended");
  EXPECT_EQ(THD_note_count(ds.get()), 3);
  EXPECT_EQ(take(THD_get_note_text(ds.get(), 3)), "appended");
  THD_write_note(ds.get(), 1, "replaced");
  EXPECT_EQ(take(THD_get_note_text(ds.get(), 1)), "replaced");

  DsetPtr one(make_dataset(2, 2, 2, 1, MRI_short, false));
  THD_append_note(one.get(), "only");
  THD_delete_note(one.get(), 1);
  // Deleting the last note removes the count attribute altogether instead of storing 0.
  EXPECT_EQ(THD_find_atr(one->dblk, "NOTES_COUNT"), nullptr);
}

TEST(DsrecNotes, TooManyNotes) {
  DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_short, false));
  // 999 is the highest count accepted. The next append is refused with a message on stderr and the
  // count stays put.
  for (int i = 0; i < 999; i++) THD_append_note(ds.get(), "n");
  EXPECT_EQ(THD_note_count(ds.get()), 999);
  testing::internal::CaptureStderr();
  THD_append_note(ds.get(), "one too many");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("*** attempt to add too many notes to dataset!"), std::string::npos);
  EXPECT_EQ(THD_note_count(ds.get()), 999);
}

TEST(DsrecNotes, EscapeRoundTrip) {
  const char *txt = "tab\there \"quoted\" back\\slash\nnext";
  char *esc = THD_escape_string(txt);
  EXPECT_STREQ(esc, "tab\\there \\\"quoted\\\" back\\\\slash\\nnext");
  char *back = THD_unescape_string(esc);
  EXPECT_STREQ(back, txt);
  free(esc);
  free(back);
  // This switch is global state that changes later THD_escape_string calls, so it is set back to 0
  // straight after the one call that needs it.
  THD_escape_single_backslash(1);
  esc = THD_escape_string("a\\b");
  THD_escape_single_backslash(0);
  EXPECT_STREQ(esc, "a\\b");
  free(esc);
  // Trailing blanks are dropped while escaping, so such text does not survive a round trip. An
  // empty string gives null rather than an empty result.
  esc = THD_escape_string("trail   ");
  EXPECT_STREQ(esc, "trail");
  free(esc);
  EXPECT_EQ(THD_escape_string(""), nullptr);
  // A backslash before a letter that is no known escape is kept together with that letter.
  char *un = THD_unescape_string("keep\\q");
  EXPECT_STREQ(un, "keep\\q");
  free(un);
}

TEST(DsrecNotes, HistoryEntriesWithEnvironmentName) {
  DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_short, false));
  setenv("ORNU_HISTORY_NAME", "lab", 1);
  THD_append_history(ds.get(), "made it");
  THD_append_history(ds.get(), "then \"this\"");
  unsetenv("ORNU_HISTORY_NAME");
  std::string h = take(THD_get_history(ds.get()));
  // The first entry carries an @ after the name and the second does not, so the two searches need
  // different openings.
  EXPECT_EQ(h.rfind("[lab@: ", 0), 0u) << h;
  EXPECT_NE(h.find("] made it\n[lab: "), std::string::npos) << h;
  EXPECT_NE(h.find("] then \"this\""), std::string::npos) << h;
  THD_ATR *a = THD_find_char_atr(ds->dblk, "HISTORY_NOTE");
  ASSERT_NE(a, nullptr);
  // The attribute stores the escaped form, with a backslash before each quote and a backslash plus
  // n between entries. THD_get_history undoes this, which is why h above holds plain quotes and
  // real newlines.
  EXPECT_NE(std::string(a->ch).find("\\\"this\\\""), std::string::npos);
  EXPECT_NE(std::string(a->ch).find("\\n[lab"), std::string::npos);

  DsetPtr other(make_dataset(2, 2, 2, 1, MRI_short, false));
  THD_copy_history_note(ds.get(), other.get());
  EXPECT_EQ(take(THD_get_history(other.get())), h);
  // The pieces end at the nullptr, which must be there. The empty piece is skipped without a
  // second separator, giving "a ; b".
  THD_append_history_pieces(other.get(), "a", "", "b", nullptr);
  std::string h2 = take(THD_get_history(other.get()));
  EXPECT_EQ(h2.substr(h2.size() - 7), "] a ; b");

  setenv("ORNU_INCLUDE_HISTORY", "NO", 1);
  // With history turned off, an append does more than skip its text: the entries already stored go
  // too, and the attribute no longer exists.
  THD_append_history(other.get(), "dropped");
  unsetenv("ORNU_INCLUDE_HISTORY");
  EXPECT_EQ(THD_find_atr(other->dblk, "HISTORY_NOTE"), nullptr);
}

TEST(DsrecNotes, CommandLineQuoting) {
  const char *argv[] = {"/bin/prog", "-in", "my file", "-n", "3", "a\nb", "x*"};
  std::string s = take(THD_cmdline_string("prog", 7, const_cast<char **>(argv)));
  // Quotes are added only where an argument needs them, here for a blank or an asterisk. The
  // newline in "a\nb" first becomes a blank, which then calls for quotes. The given name replaces
  // argv[0].
  EXPECT_EQ(s, "prog -in 'my file' -n 3 'a b' 'x*'");
  DsetPtr ds(make_dataset(2, 2, 2, 1, MRI_short, false));
  // With a null program name, argv[0] is used with its full path. The count of 3 cuts the line off
  // after 'my file'.
  THD_append_history_cmdline(nullptr, 3, const_cast<char **>(argv), ds.get());
  std::string h = take(THD_get_history(ds.get()));
  EXPECT_NE(h.find("] {ORNU_26.3.04:} /bin/prog -in 'my file'"), std::string::npos) << h;
}

TEST(DsrecNotes, WrapText) {
  std::string t = "one two three four five six seven eight nine ten";
  std::string w = take(THD_wrap_text(t.c_str(), 5, 12));
  size_t start = 0;
  // Checks each line against the maximum of 12. The last line has no newline after it, so the
  // length is tested before the loop breaks.
  while (true) {
    size_t nl = w.find('\n', start);
    std::string line = w.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    EXPECT_LE(line.size(), 12u) << line;
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  std::string plain = w;
  for (char &c : plain)
    if (c == '\n') c = ' ';
  // Breaks take the place of blanks, so turning newlines back into blanks must restore the input
  // with nothing lost or added.
  EXPECT_EQ(plain, t);
  EXPECT_EQ(take(THD_wrap_text("short", 4, 20)), "short");
  // A minimum width of 3 is refused with null, while 4 in the call above is accepted.
  EXPECT_EQ(THD_wrap_text("x", 3, 20), nullptr);
  EXPECT_EQ(take(THD_datetime_string()).find('\n'), std::string::npos);
}
