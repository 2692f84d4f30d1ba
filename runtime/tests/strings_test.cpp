// The growing text buffer, string arrays and composite strings, character
// escaping and option-line helpers, and the text tools.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runtime/ni_lists.h"
#include "runtime/ni_memory.h"
#include "runtime/string_arrays.h"
#include "runtime/string_edit.h"
#include "runtime/text_buffer.h"
#include "runtime/text_helpers.h"
#include "runtime/text_tools.h"
#include "tests/support/oracle.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Copies the entries so they can be compared in one step. A null entry becomes "<null>" and so
// stays distinct from an empty one, but a null array and an array of no entries both give an empty
// vector; tests that care check the pointer first.
std::vector<std::string> entries(NI_str_array* a) {
  std::vector<std::string> v;
  if (a == nullptr) return v;
  for (int i = 0; i < a->num; ++i) v.push_back(a->str[i] ? a->str[i] : "<null>");
  return v;
}

// ---- growing text buffer

TEST(TextBuffer, CreationGrowthAndClosing) {
  // A null buffer makes a new one and the text given with it is dropped, so callers create first
  // and append afterwards.
  PLIV_STRING* sb = PLIV_StringAppend(nullptr, "ignored");
  ASSERT_NE(sb, nullptr);
  EXPECT_EQ(sb->N_alloc, 1000);
  EXPECT_STREQ(sb->s, "");
  sb = PLIV_StringAppend(sb, "");
  EXPECT_EQ(sb->N_alloc, 1000);
  sb = PLIV_StringAppend(sb, std::string(998, 'a').c_str());
  sb = PLIV_StringAppend(sb, "b");
  EXPECT_EQ(sb->N_alloc, 1000);  // need 999 is below 1000
  sb = PLIV_StringAppend(sb, "c");
  // The text now has 1000 characters, which is no longer below the 1000 allocated. The new size
  // equals those 1000, another 1000 and one for the terminator.
  EXPECT_EQ(sb->N_alloc, 2001);
  EXPECT_EQ(std::strlen(sb->s), 1000u);
  // A null text closes the buffer: the allocation shrinks to the length plus the terminator, here
  // 1001. Closing it again changes nothing.
  sb = PLIV_StringAppend(sb, nullptr);
  EXPECT_EQ(sb->N_alloc, 1001);
  sb = PLIV_StringAppend(sb, nullptr);
  EXPECT_EQ(sb->N_alloc, 1001);
  sb = PLIV_StringAppend(sb, "");  // empty append right after closing
  EXPECT_EQ(sb->N_alloc, 1001);
  // The text and the structure are separate allocations, and the text goes first because its
  // pointer lives in the structure.
  std::free(sb->s);
  std::free(sb);

  PLIV_STRING* e = PLIV_StringAppend(nullptr, nullptr);
  e = PLIV_StringAppend(e, nullptr);
  // Closing an empty buffer leaves one byte, for the terminator.
  EXPECT_EQ(e->N_alloc, 1);
  std::free(e->s);
  std::free(e);
}

TEST(TextBuffer, FormattedPieces) {
  // As with the plain append, the first call only creates the buffer, so this 5 is never written.
  PLIV_STRING* sb = PLIV_StringAppend_va(nullptr, "%d", 5);
  EXPECT_STREQ(sb->s, "");
  sb = PLIV_StringAppend_va(sb, "%d-%s", 5, "x");
  EXPECT_STREQ(sb->s, "5-x");
  // 29999 characters is the longest formatted piece that is kept whole. One more, below, is cut
  // back to 29999 and a warning line is added to the buffer itself.
  std::string exact(29999, 'e');
  sb = PLIV_StringAppend_va(sb, "%s", exact.c_str());
  EXPECT_EQ(std::strlen(sb->s), 3u + 29999u);
  std::string over(30000, 'o');
  sb = PLIV_StringAppend_va(sb, "%s", over.c_str());
  std::string tail = std::string(29999, 'o') + "\nWARNING: ***Previous string truncated because of its length. ***\n";
  std::string s(sb->s);
  EXPECT_EQ(s.substr(s.size() - tail.size()), tail);
  std::free(sb->s);
  std::free(sb);

  PLIV_STRING* f = PLIV_StringAppend(nullptr, nullptr);
  // The format string has its own limit: 29999 characters are refused and 29998 are accepted. A
  // refusal prints to standard error and also appends an error text, so the buffer still changes.
  std::string longfmt(29999, 'f');
  CaptureStderr();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
  f = PLIV_StringAppend_va(f, longfmt.c_str());
  std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("Error PLIV_StringAppend_va (pliv_utils:"), std::string::npos);
  EXPECT_NE(err.find("newstring too long.\nCannot use PLIV_StringAppend_va\n"), std::string::npos);
  EXPECT_STREQ(f->s, "Error PLIV_StringAppend_va: ***string too long to add ***");
  std::string okfmt(29998, 'g');
  f = PLIV_StringAppend_va(f, okfmt.c_str());
#pragma GCC diagnostic pop
  // The accepted piece lands after the earlier error text, so a refusal leaves the buffer usable.
  EXPECT_EQ(std::strlen(f->s), std::strlen("Error PLIV_StringAppend_va: ***string too long to add ***") + 29998);
  std::free(f->s);
  std::free(f);
}

// ---- string arrays and composite strings

TEST(StringArrays, FieldsOfCompositeStrings) {
  // Blanks before a field are skipped and blanks after it are kept, which gives "a " and "c ". The
  // final separator does not start another field.
  const char* cs = "  a , b,,c ,";
  NI_str_array* a = PLIV_NI_decode_string_list(cs, ",");
  EXPECT_EQ(entries(a), (std::vector<std::string>{"a ", "b", "", "c "}));
  PLIV_free_NI_str_array(a);
  // Counting and indexing pass over the empty field that decoding keeps: there are 3 strings here
  // against 4 entries above, and "c " has index 2 here but 3 in the array. Indices must not be
  // carried from one to the other.
  EXPECT_EQ(PLIV_NI_get_num_strings(cs, ","), 3);
  char* f = PLIV_NI_get_ith_string(cs, ",", 2);
  EXPECT_STREQ(f, "c ");
  std::free(f);
  EXPECT_EQ(PLIV_NI_get_ith_string(cs, ",", 3), nullptr);
  EXPECT_EQ(PLIV_NI_get_ith_string(cs, ",", -1), nullptr);
  EXPECT_EQ(PLIV_NI_find_in_cs_string(cs, ",", "b"), 1);
  // A match must be exact, and the stored field is "c " with its trailing blank.
  EXPECT_EQ(PLIV_NI_find_in_cs_string(cs, ",", "c"), -1);

  // With no separator the whole text is a single field.
  a = PLIV_NI_decode_string_list("x;y", "");
  EXPECT_EQ(entries(a), (std::vector<std::string>{"x;y"}));
  PLIV_free_NI_str_array(a);
  a = PLIV_NI_decode_string_list("   ", ",");
  ASSERT_NE(a, nullptr);
  // Text of blanks gives an array with no entries, while empty text gives null. The counts keep
  // the same distinction, with 0 and -1.
  EXPECT_EQ(a->num, 0);
  PLIV_free_NI_str_array(a);
  EXPECT_EQ(PLIV_NI_decode_string_list("", ","), nullptr);
  EXPECT_EQ(PLIV_comp_str_2_NI_str_ar(nullptr, ","), nullptr);
  EXPECT_EQ(PLIV_NI_get_num_strings("", ";"), -1);
  EXPECT_EQ(PLIV_NI_get_num_strings(" ; ; ", ";"), 0);
}

TEST(StringArrays, JoinEditAndFind) {
  char* src[] = {const_cast<char*>("a"), nullptr, const_cast<char*>("b")};
  NI_str_array* a = PLIV_strings_2_NI_str_ar(src, 3);
  // A null source string is stored as an empty string of its own, not as null.
  EXPECT_EQ(entries(a), (std::vector<std::string>{"a", "", "b"}));
  a->str[1][0] = '\0';
  NI_free(a->str[1]);
  // Put in by hand, so that joining is also tried on an entry that really is null.
  a->str[1] = nullptr;
  char* j = PLIV_NI_str_ar_2_comp_str(a, ";");
  // Each entry, the last included, is followed by the separator, and a null entry adds the
  // separator alone. A null separator simply runs the entries together.
  EXPECT_STREQ(j, "a;;b;");
  std::free(j);
  j = PLIV_NI_str_ar_2_comp_str(a, nullptr);
  EXPECT_STREQ(j, "ab");
  std::free(j);
  PLIV_free_NI_str_array(a);

  // Action "c3" writes to index 3 and fills the gap before it with nulls, so a new array gets four
  // entries.
  NI_str_array* c = PLIV_NI_str_array(nullptr, "x", "c3");
  EXPECT_EQ(entries(c), (std::vector<std::string>{"<null>", "<null>", "<null>", "x"}));
  j = PLIV_NI_str_ar_2_comp_str(c, ";");
  EXPECT_STREQ(j, ";;;x;");
  std::free(j);
  c = PLIV_NI_str_array(c, "y", "c1");
  c = PLIV_NI_str_array(c, "x", "c3");
  CaptureStderr();
  // An index this large is taken for a mistake: a message is printed and the array keeps its four
  // entries.
  c = PLIV_NI_str_array(c, "z", "c10001");
  std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("I have a feeling 10001 is in error...\n"), std::string::npos);
  EXPECT_EQ(c->num, 4);
  // "A" appends only when the text is not there yet, so "x" leaves four entries while "w" and ""
  // bring it to six. The lower-case "a" used further down appends too.
  c = PLIV_NI_str_array(c, "x", "A");
  EXPECT_EQ(c->num, 4);
  c = PLIV_NI_str_array(c, "w", "A");
  c = PLIV_NI_str_array(c, "", "A");
  EXPECT_EQ(c->num, 6);
  c = PLIV_NI_str_array(c, "y", "r");
  // Removal moves the last entry into the hole: the empty string from index 5 takes the place of
  // "y" at index 1. Positions are therefore not stable across an "r".
  EXPECT_EQ(entries(c), (std::vector<std::string>{"<null>", "", "<null>", "x", "w"}));
  c = PLIV_NI_str_array(c, "absent", "r");
  EXPECT_EQ(c->num, 5);
  c = PLIV_NI_str_array(c, "w", "r");
  EXPECT_EQ(c->num, 4);
  CaptureStderr();
  c = PLIV_NI_str_array(c, "w", "zap");
  EXPECT_EQ(GetCapturedStderr(), "Warning PLIV_NI_str_array:\naction zap unknown, nothing done\n");

  // The last argument set to 1 ignores case. The one before it, set to 1 in the search for
  // "SMOOTH", accepts a match inside an entry.
  EXPECT_EQ(PLIV_NI_str_array_find("X", c, 0, 1), 3);
  EXPECT_EQ(PLIV_NI_str_array_find("X", c, 0, 0), -1);
  // An empty search text finds nothing, even though entry 1 is itself empty.
  EXPECT_EQ(PLIV_NI_str_array_find("", c, 0, 0), -1);
  c = PLIV_NI_str_array(c, "lh.smoothwm", "a");
  EXPECT_EQ(PLIV_NI_str_array_find("SMOOTH", c, 1, 1), 4);

  CaptureStderr();
  PLIV_Show_NI_str_ar(c, stderr);
  EXPECT_EQ(GetCapturedStderr(),
            "5 strings:\n\t0->>>NULL nisa str<<<\n\t1->>><<<\n\t2->>>NULL nisa str<<<\n\t3->>>x<<<\n"
            "\t4->>>lh.smoothwm<<<\n");
  CaptureStderr();
  PLIV_Show_NI_str_ar(nullptr, stderr);
  EXPECT_EQ(GetCapturedStderr(), "NULL struct");
  // Freeing returns null, so a caller can clear its pointer in the same statement.
  EXPECT_EQ(PLIV_free_NI_str_array(c), nullptr);
  EXPECT_EQ(PLIV_free_NI_str_array(nullptr), nullptr);
}

// ---- escaping, insertion, summaries, option lines

TEST(StringEdit, EscapeReplaceInsert) {
  char* e = PLIV_EscapeChars("a_b", "_", "\\");
  EXPECT_STREQ(e, "a\\_b");
  std::free(e);
  // An empty escape text gives back an unchanged copy, whereas an empty replacement in
  // PLIV_ReplaceChars deletes the listed characters.
  e = PLIV_EscapeChars("a_b", "_", "");
  EXPECT_STREQ(e, "a_b");
  std::free(e);
  // The second list is not matched character by character with the first: each listed character is
  // replaced by the whole text "--".
  e = PLIV_ReplaceChars("a,b;c", ",;", "--");
  EXPECT_STREQ(e, "a--b--c");
  std::free(e);
  e = PLIV_ReplaceChars("a,b;c", ",;", "");
  EXPECT_STREQ(e, "abc");
  std::free(e);
  // The replacement contains the character being replaced, and it must not be scanned again.
  e = PLIV_ReplaceChars("one\ntwo", "\n", "\n//      ");
  EXPECT_STREQ(e, "one\n//      two");
  std::free(e);
  EXPECT_EQ(PLIV_EscapeChars(nullptr, "_", "\\"), nullptr);

  // na counts characters without the terminator, hence the 11 bytes for a room of 10.
  int na = 10;
  char* s = static_cast<char*>(std::calloc(11, 1));
  std::strcpy(s, "abc");
  PLIV_Insert_String(&s, s + 1, "XY", &na);
  EXPECT_STREQ(s, "aXYbc");
  std::strcpy(s, "abc");
  // s + 3 is the terminator, the last valid place, and inserting there appends. s + 4 is refused
  // and the string stays as it was.
  PLIV_Insert_String(&s, s + 3, "XY", &na);
  EXPECT_STREQ(s, "abcXY");
  std::strcpy(s, "abc");
  CaptureStderr();
  PLIV_Insert_String(&s, s + 4, "XY", &na);
  EXPECT_NE(GetCapturedStderr().find("Inserting outside of boundaries of string"), std::string::npos);
  EXPECT_STREQ(s, "abc");
  std::free(s);

  na = 4;
  s = static_cast<char*>(std::calloc(5, 1));
  std::strcpy(s, "abc");
  std::string k(1000, 'k');
  // 3 + 1000 characters do not fit in 4, so the string is reallocated and na raised. Both are
  // passed by address because either may change, and pointers into the old string no longer hold.
  PLIV_Insert_String(&s, s + 3, k.c_str(), &na);
  EXPECT_EQ(na, 1004);
  EXPECT_EQ(std::strlen(s), 1003u);
  std::free(s);
}

TEST(StringEdit, HeadsCatAndSummaries) {
  CaptureStderr();
  PLIV_print_string_head("line1\nline2", "<", ">", -1, 0, stderr);
  PLIV_print_string_head("line1\nline2", "<", ">", -1, 1, stderr);
  PLIV_print_string_head("line1\nline2", nullptr, nullptr, 3, 1, stderr);
  // A count of -1 with 0 after it prints the first line only, and with 1 the whole text. A count
  // of 3 prints three characters, and null decorations print nothing.
  EXPECT_EQ(GetCapturedStderr(), "<line1><line1\nline2>lin");

  char d[16] = "abc";
  // Unlike strncat, the number limits the total length, not the characters added: "abc" takes two
  // more to reach 5, and none when the limit is 3.
  EXPECT_STREQ(PLIV_strncat(d, "defgh", 5), "abcde");
  char d2[16] = "abc";
  EXPECT_STREQ(PLIV_strncat(d2, "defgh", 3), "abc");

  // 7 characters, the 5 of " ... " and 8 from the end make exactly 20. A limit of 2 still yields 8
  // characters, so the result can be longer than the limit asked for.
  EXPECT_STREQ(summarize_string("abcdefghijklmnopqrstuvwxyz", 20), "abcdefg ... stuvwxyz");
  EXPECT_STREQ(summarize_string("abcdefghijklmnopqrstuvwxyz", 2), "a ... yz");
  EXPECT_STREQ(summarize_string("short", 20), "short");
}

// nb counts the characters between the start of the line and the option, so "  [-prefix" gives 3.
// "-prefixes" fails because the name does not end there, and "-prefix ab" because fewer than 5
// characters follow. Text on the next line does not count towards those 5.
TEST(StringEdit, LineBeginsWith) {
  struct Case {
    const char* text;
    int nb;  // -1: rejected
  } cases[] = {
      {"Usage:\n  -prefix PREFIX: output name\n", 2},
      {"  [-prefix PREFIX]   the name\n", 3},
      {"see [-prefix PREFIX]\n", -1},
      {"see -prefix for the name\n", 4},
      {"-prefixes are fine here\n", -1},
      {"-prefix ab\n", -1},
      {"-prefix\nnext line is long\n", -1},
  };
  for (auto& c : cases) {
    // 99 is not an expected value, so a rejected line must really set nb to -1.
    int nb = 99;
    char* at = line_begins_with(c.text, "-prefix", &nb, "\t :]", "[]<>()", 5);
    EXPECT_EQ(nb, c.nb) << c.text;
    if (c.nb >= 0) {
      ASSERT_NE(at, nullptr) << c.text;
      // The result points at the option itself, past any blanks or bracket.
      EXPECT_EQ(std::strncmp(at, "-prefix", 7), 0);
    } else {
      EXPECT_EQ(at, nullptr) << c.text;
    }
  }
  int nb = 0;
  CaptureStderr();
  EXPECT_EQ(line_begins_with("[-prefix PREFIX", "-prefix", &nb, "\t :]", "[]<>()", 5), nullptr);
  std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("Warning line_begins_with:\n No closing bracket ']' found for >>[-prefix PREFIX<< on option "
                     "'-prefix'\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(nb, -1);
  CaptureStderr();
  // Brackets are given as opening and closing pairs, so a list of odd length is refused.
  EXPECT_EQ(line_begins_with("abc", "a", &nb, nullptr, "[]<", 0), nullptr);
  EXPECT_NE(GetCapturedStderr().find("Must have even number of chars in bracketers. Have 3"), std::string::npos);
}

// ---- text tools

TEST(TextTools, NumberRuns) {
  const char* t = "1 2.5 -3 x";
  char* end = nullptr;
  // Type 2 here means int, so 2.5 is stored as 2. Reading stops at the first word that is not a
  // number, and end is left on the blank before it.
  PLIV_VALUE_VEC* vv = PLIV_AdvancePastNumbers(t, &end, 2);
  ASSERT_NE(vv, nullptr);
  ASSERT_EQ(vv->n, 3);
  int* iv = static_cast<int*>(vv->v);
  EXPECT_EQ(iv[0], 1);
  EXPECT_EQ(iv[1], 2);
  EXPECT_EQ(iv[2], -3);
  EXPECT_STREQ(end, " x");
  std::free(vv->v);
  std::free(vv);
  end = nullptr;
  CaptureStderr();
  EXPECT_EQ(PLIV_AdvancePastNumbers(t, &end, 0), nullptr);
  EXPECT_NE(GetCapturedStderr().find("Type not supported by this function"), std::string::npos);
  // An unsupported type gives no values, yet end is still moved past the numbers.
  EXPECT_STREQ(end, " x");

  int nr = -1;
  int* v = static_cast<int*>(PLIV_strtol_vec("4 5 6 7", 2, &nr, 2, &end));
  // Reading stops at the two values asked for, although more follow.
  EXPECT_EQ(nr, 2);
  EXPECT_EQ(v[0], 4);
  EXPECT_EQ(v[1], 5);
  EXPECT_STREQ(end, " 6 7");
  std::free(v);
  CaptureStderr();
  EXPECT_EQ(PLIV_strtol_vec("4", 1, &nr, 1, &end), nullptr);
  EXPECT_NE(GetCapturedStderr().find("Bad type"), std::string::npos);
}

TEST(TextTools, BreakOffsetCutSwapSplit) {
  char* b = PLIV_Break_String("abcde", 5);
  // The hyphen and newline are added at the width even when no text remains.
  EXPECT_STREQ(b, "abcde-\n");
  std::free(b);
  b = PLIV_Break_String("hello world", 8);
  EXPECT_STREQ(b, "hello wo-\nrld");
  std::free(b);
  std::string words = "the quick brown fox jumps over the lazy dog and keeps running far away";
  b = PLIV_Break_String(words.c_str(), 30);
  // Where the break falls at a blank there is no hyphen and the blank stays at the end of its
  // line. The first line is 26 characters with it, the second 28, both within 30.
  EXPECT_STREQ(b, "the quick brown fox jumps \nover the lazy dog and keeps \nrunning far away");
  std::free(b);

  char* o = PLIV_Offset_Lines("a\n:NOF:b\nc", 2);
  // A line that starts with :NOF: is not shifted, and the mark stays in the text.
  EXPECT_STREQ(o, "  a\n:NOF:b\n  c");
  std::free(o);

  std::vector<char*> got;
  for (int i = 0; i < 11; ++i) got.push_back(PLIV_Offset_SLines("x", 1));
  // the eleventh call reuses the first slot; the nine texts in between stay
  // valid (a use after release would be caught by the address sanitizer)
  for (int i = 1; i < 11; ++i) EXPECT_STREQ(got[i], " x");
  PLIV_Offset_SLines(nullptr, 0);

  // The cut is made in place, so the text is a writable array and not a literal.
  char c1[] = ":LR:x:LR:";
  EXPECT_STREQ(PLIV_Cut_String(c1, ":LR:"), "x");

  char* s = ::strdup("a\\|b");
  CaptureStderr();
  PLIV_Swap_String(&s, "\\|", "|");
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_STREQ(s, "a|b");
  std::free(s);
  s = ::strdup("abab");
  CaptureStderr();
  PLIV_Swap_String(&s, "b", "xyz");
  // The new size equals 4 + 2 * 3, the old length plus two full replacements, which is enough for
  // the 8 characters of the result and their terminator. The shorter replacement above printed no
  // notice.
  EXPECT_EQ(GetCapturedStderr(),
            "Notice PLIV_Swap_String:\n2 words found\nNotice PLIV_Swap_String:\nReallocating from 4 to 10\n\n");
  EXPECT_STREQ(s, "axyzaxyz");
  std::free(s);

  NI_str_array* a = PLIV_Split_String("a::b::", "::");
  // A separator at the end adds no entry, but one at the start adds an empty one. Empty text gives
  // one empty entry, where PLIV_NI_decode_string_list returns null.
  EXPECT_EQ(entries(a), (std::vector<std::string>{"a", "b"}));
  PLIV_free_NI_str_array(a);
  a = PLIV_Split_String("::a", "::");
  EXPECT_EQ(entries(a), (std::vector<std::string>{"", "a"}));
  PLIV_free_NI_str_array(a);
  a = PLIV_Split_String("", "::");
  EXPECT_EQ(entries(a), (std::vector<std::string>{""}));
  PLIV_free_NI_str_array(a);

  char t1[] = "x :SPX: A :DEF: B :SPX: y";
  // With a middle mark, the text from the first mark to :DEF: goes and the text from there to the
  // closing mark stays, while all three marks are removed. Without one, below, everything between
  // the marks goes with them.
  EXPECT_STREQ(PLIV_Cut_Between_String(t1, ":SPX:", ":SPX:", ":DEF:"), "x  B  y");
  char t2[] = "x :SPX: A :DEF: B :SPX: y";
  EXPECT_STREQ(PLIV_Cut_Between_String(t2, ":DEF:", ":SPX:", nullptr), "x :SPX: A  y");
}

// ---- number lists

std::vector<float> decoded(const char* text) {
  NI_float_array* fa = NI_decode_float_list(text, nullptr);
  std::vector<float> v;
  // The values are copied out before the array is deleted.
  if (fa != nullptr) v.assign(fa->ar, fa->ar + fa->num);
  NI_delete_float_array(fa);
  return v;
}

std::string encoded(std::vector<float> v) {
  // The structure only borrows v's storage, so it must not be passed to NI_delete_float_array.
  NI_float_array fa{static_cast<int>(v.size()), v.data()};
  char* t = NI_encode_float_list(&fa, ",");
  std::string s = t != nullptr ? t : "<null>";
  NI_free(t);
  return s;
}

// A ramp a/b/n holds a + k (b - a) / (n - 1) in single precision, in that
// order: numpy's float32 arithmetic gives the same bits.
TEST(NumberLists, RampsInSinglePrecision) {
  const std::vector<std::string> ramps = {"0/1/11", "-1/1/7", "0.5/2.2/6", "0/1/7"};
  std::string args;
  for (const std::string& r : ramps) args += r + " ";
  // Python prints each float32 widened to double in a form that reads back exactly, so casting to
  // float below loses nothing and the values can be compared without a tolerance.
  const ornu_test::RunResult o = ornu_test::run_python(R"(
import sys, numpy as np
f = np.float32
for r in sys.argv[1:]:
    a, b, n = r.split('/')
    a, b, n = f(a), f(b), int(n)
    print(' '.join(repr(float(a + (f(k) * (b - a)) / f(n - 1))) for k in range(n)))
)",
                                                       std::vector<std::string>(ramps.begin(), ramps.end()));
  ASSERT_TRUE(o.ok()) << o.out;
  const std::vector<double> want = ornu_test::parse_numbers(o.out);
  std::vector<float> got;
  for (const std::string& r : ramps)
    for (float x : decoded(r.c_str())) got.push_back(x);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], static_cast<float>(want[i])) << i;
  EXPECT_EQ(decoded("0/1/11")[9], 0.9f);  // the step form gives 0.90000004
  // k (b - a) beyond the float range: the last value stays the end, not inf
  EXPECT_EQ(decoded("0/3e38/3"), (std::vector<float>{0.0f, 1.5e38f, 3e38f}));
  EXPECT_EQ(decoded("2@1.5,0/1/3"), (std::vector<float>{1.5f, 1.5f, 0.0f, 0.5f, 1.0f}));
}

// A value is written as an int only when it is one that fits an int.
TEST(NumberLists, IntegralItemsFitAnInt) {
  const float inf = std::numeric_limits<float>::infinity();
  // A run of equal values is written as count@value; a value that stands alone has no count.
  EXPECT_EQ(encoded({1, 1, 1, 2.5f, 3}), "3@1,2.5,3");
  EXPECT_EQ(encoded({std::nanf(""), inf, -inf}), "nan,inf,-inf");
  // 2147483648 is one more than the largest int and so is written as a float, while -2147483648 is
  // the smallest int and is written in full.
  EXPECT_EQ(encoded({2147483648.0f, -2147483648.0f, 1e10f}), "2.14748e+09,-2147483648,1e+10");
}

}  // namespace

TEST(TextHelpers, BeginsAndEndsWith) {
  struct Case {
    const char *text, *part;
    int trim, begins, ends;
  } cases[] = {
      {"prefix.nii", "prefix", 0, 1, 0},
      {"prefix.nii", ".nii", 0, 0, 1},
      {"abc", "abc", 0, 1, 1},
      {"ab", "abc", 0, 0, 0},
      {"abc", "", 0, 1, 1},
      {"  abc  ", "abc", 1, 1, 1},
      {"  abc  ", "abc", 0, 0, 0},
      {"abab", "ab", 0, 1, 1},
  };
  for (const Case& c : cases) {
    // Both functions take writable text, so each gets its own copy and neither can affect what the
    // other sees.
    std::string a = c.text, b = c.text;
    // An empty part matches at both ends, and a part longer than the text matches at neither.
    // Blanks around the text are ignored only when trim is 1.
    EXPECT_EQ(begins_with(a.data(), c.part, c.trim), c.begins) << c.text << " " << c.part;
    EXPECT_EQ(ends_with(b.data(), c.part, c.trim), c.ends) << c.text << " " << c.part;
  }
  EXPECT_EQ(begins_with(nullptr, "a", 0), 0);
  EXPECT_EQ(ends_with(nullptr, "a", 0), 0);
}
