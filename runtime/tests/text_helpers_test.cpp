// Linked lists, label widths and quoted fields, colour strings, fields of
// composite strings, sorted search and reordering, and hex text.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"
#include "runtime/colour_strings.h"
#include "runtime/hex_text.h"
#include "runtime/linked_lists.h"
#include "runtime/sorted_search.h"
#include "runtime/string_fields.h"
#include "runtime/sub_strings.h"

namespace {

// Takes ownership of an allocated result and frees it after copying. Null turns into "(null)", so
// an unexpected null shows up as a failed comparison instead of a crash.
std::string take(char* p) {
  std::string s = p ? p : "(null)";
  std::free(p);
  return s;
}

// The destroy callback gets only the element's data, so the order of destruction is recorded in
// this global. Each test has to clear it before the calls it wants to observe.
std::vector<int> destroyed;
void note_destroy(void* d) { destroyed.push_back(*static_cast<int*>(d)); }

// Returns the values from head to tail and checks the links on the way: each prev must name the
// node just visited, the tail must be the last one, and size must equal the number of nodes. An
// empty list passes only with a null tail and size 0.
std::vector<int> walk(const TwoWayList& l) {
  std::vector<int> v;
  const TwoWayNode* prev = nullptr;
  for (const TwoWayNode* n = l.head; n; n = n->next) {
    EXPECT_EQ(n->prev, prev);
    v.push_back(*static_cast<int*>(n->data));
    prev = n;
  }
  EXPECT_EQ(l.tail, prev);
  EXPECT_EQ(int(v.size()), l.size);
  return v;
}

TEST(LinkedLists, TwoWay) {
  int d[5] = {0, 1, 2, 3, 4};
  TwoWayList l;
  // The struct starts out as garbage, so the insertions below work only if twl_init itself sets up
  // the fields they rely on.
  std::memset(&l, 0x5a, sizeof l);
  twl_init(&l, note_destroy);
  EXPECT_EQ(twl_insert_after(&l, nullptr, &d[1]), 0);   // first element
  EXPECT_EQ(twl_insert_after(&l, nullptr, &d[2]), -1);  // null element into a non-empty list
  EXPECT_EQ(twl_insert_after(&l, l.tail, &d[3]), 0);    // becomes the tail
  EXPECT_EQ(twl_insert_before(&l, l.head, &d[0]), 0);   // becomes the head
  EXPECT_EQ(twl_insert_before(&l, l.tail, &d[2]), 0);
  EXPECT_EQ(walk(l), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(twl_data_at(&l, 0), &d[0]);
  EXPECT_EQ(twl_data_at(&l, 3), &d[3]);
  EXPECT_EQ(twl_data_at(&l, 4), nullptr);
  EXPECT_EQ(twl_data_at(&l, -1), nullptr);
  void* got = nullptr;
  // The node goes, but its data pointer is handed back through got, so the element stays with the
  // caller.
  EXPECT_EQ(twl_remove(&l, l.head->next, &got), 0);
  EXPECT_EQ(got, &d[1]);
  EXPECT_EQ(walk(l), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(twl_remove(&l, nullptr, &got), -1);
  destroyed.clear();
  twl_empty(&l);  // tail first; the callback stays set
  EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 0}));
  EXPECT_EQ(l.destroy, note_destroy);
  EXPECT_EQ(l.head, nullptr);
  twl_insert_after(&l, nullptr, &d[4]);
  // Removing the last node has to clear both ends; a stale tail would make the next insertion into
  // the empty list link to a freed node.
  EXPECT_EQ(twl_remove(&l, l.head, &got), 0);  // the only element
  EXPECT_EQ(l.size, 0);
  EXPECT_EQ(l.head, nullptr);
  EXPECT_EQ(l.tail, nullptr);
  EXPECT_EQ(twl_remove(&l, nullptr, &got), -1);
  twl_insert_after(&l, nullptr, &d[1]);
  twl_insert_after(&l, l.tail, &d[2]);
  twl_insert_after(&l, l.tail, &d[3]);
  destroyed.clear();
  // spare is made non-null so that the memcmp below can tell whether twl_destroy zeroes the whole
  // struct, callback included, and not just the links.
  l.spare = &l;
  twl_destroy(&l);
  EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
  TwoWayList zero;
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(std::memcmp(&l, &zero, sizeof l), 0);
  // no callback: nothing is called
  twl_init(&l, nullptr);
  twl_insert_after(&l, nullptr, &d[0]);
  destroyed.clear();
  twl_clear(&l, 1);
  EXPECT_TRUE(destroyed.empty());
}

TEST(LinkedLists, OneWayAndRing) {
  int d[3] = {10, 11, 12};
  OneWayList o;
  owl_init(&o, note_destroy);
  EXPECT_EQ(owl_remove_after(&o, nullptr, nullptr), -1);
  owl_insert_after(&o, nullptr, &d[1]);
  EXPECT_EQ(o.tail, o.head);
  // Unlike the two-way list, a null element is accepted when the list is not empty and means
  // insertion at the head.
  owl_insert_after(&o, nullptr, &d[0]);
  owl_insert_after(&o, o.tail, &d[2]);
  EXPECT_EQ(o.tail->data, &d[2]);
  void* got = nullptr;
  // Nothing follows the tail, so there is nothing to remove.
  EXPECT_EQ(owl_remove_after(&o, o.tail, &got), -1);
  // The node removed is the tail, so o.tail must move back to its predecessor, as checked below.
  EXPECT_EQ(owl_remove_after(&o, o.head->next, &got), 0);
  EXPECT_EQ(got, &d[2]);
  EXPECT_EQ(o.tail, o.head->next);
  destroyed.clear();
  owl_destroy(&o);
  // Destruction runs from the head here, whereas the two-way list starts at its tail.
  EXPECT_EQ(destroyed, (std::vector<int>{10, 11}));
  EXPECT_EQ(o.size, 0);

  RingList r;
  ring_init(&r, note_destroy);
  EXPECT_EQ(ring_insert_after(&r, nullptr, &d[0]), 0);
  EXPECT_EQ(r.head->next, r.head);
  // A ring has no end to insert at, so a null element is valid only for the first insertion.
  EXPECT_EQ(ring_insert_after(&r, nullptr, &d[1]), -1);
  EXPECT_EQ(ring_insert_after(&r, r.head, &d[1]), 0);
  // remove the head through its predecessor: the other element remains,
  // pointing to itself
  RingNode* pred = r.head->next;
  EXPECT_EQ(ring_remove_after(&r, pred, &got), 0);
  EXPECT_EQ(got, &d[0]);
  EXPECT_EQ(r.head, pred);
  EXPECT_EQ(r.head->next, r.head);
  EXPECT_EQ(ring_remove_after(&r, nullptr, &got), -1);
  destroyed.clear();
  ring_destroy(&r);
  EXPECT_EQ(destroyed, (std::vector<int>{11}));
  EXPECT_EQ(r.head, nullptr);
}

TEST(StringFields, WidthsAndPadding) {
  // The length includes the three dots: 8 leaves room for 5 characters. A text that fits exactly,
  // as in the next line, is not marked.
  EXPECT_EQ(take(PLIV_truncate_string("abcdefghij", 8)), "abcde...");
  EXPECT_EQ(take(PLIV_truncate_string("abcdefghij", 10)), "abcdefghij");
  EXPECT_EQ(take(PLIV_pad_string("abc", '.', 6, 1)), "abc...");
  EXPECT_EQ(take(PLIV_pad_string("abc", '.', 6, 0)), "...abc");
  // The last argument names the side that is kept: 1 keeps the start and pads or cuts on the
  // right, 0 keeps the end and pads or cuts on the left. A text of 6 cut to 4 thus gives "abcd" or
  // "cdef".
  EXPECT_EQ(take(PLIV_pad_string("abcdef", '.', 4, 1)), "abcd");
  EXPECT_EQ(take(PLIV_pad_string("abcdef", '.', 4, 0)), "cdef");
  EXPECT_EQ(take(PLIV_pad_string("abc", '.', 0, 1)), "");
  EXPECT_EQ(take(PLIV_set_string_length("abc", '_', 6)), "abc___");
  EXPECT_EQ(take(PLIV_set_string_length("abcdefghij", '_', 6)), "abc...");
  EXPECT_EQ(PLIV_truncate_string(nullptr, 8), nullptr);
  testing::internal::CaptureStderr();
  // The limit is checked even though "abc" would fit into 4 characters.
  EXPECT_EQ(PLIV_truncate_string("abc", 4), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error PLIV_truncate_string:\nNot worth the effort. N < 5.");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_set_string_length("abc", '_', 3), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  // The inner function reports first, then the caller adds its own message. rfind from position 0
  // tests a prefix, so what follows "pliv_utils:" is left open up to the "):" looked for below.
  EXPECT_EQ(err.rfind("Error PLIV_truncate_string:\nNot worth the effort. N < 5.Error PLIV_set_string_length (pliv_utils:", 0),
            0u);
  EXPECT_NE(err.find("):\nFailed to truncate\n"), std::string::npos);
}

TEST(StringFields, QuotedFields) {
  int closed = -1;
  char a[] = "\"abc\"";
  // With both quote characters 0 the opening one is taken from the text. The sixth argument
  // decides whether the quotes are part of the copy, and closed reports whether the end was found.
  EXPECT_EQ(take(PLIV_copy_quoted(a, nullptr, 0, 0, 0, 1, &closed)), "\"abc\"");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(take(PLIV_copy_quoted(a, nullptr, 0, 0, 0, 0, &closed)), "abc");
  char b[] = "\"abc";
  EXPECT_EQ(take(PLIV_copy_quoted(b, nullptr, 0, 0, 0, 0, &closed)), "abc");
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(take(PLIV_copy_quoted(b, nullptr, 0, 0, 0, 1, &closed)), "\"abc");
  char c[] = "[a \"]\" b] c";
  // The first ] stands inside double quotes and therefore does not close the field.
  EXPECT_EQ(take(PLIV_copy_quoted(c, nullptr, '[', ']', 0, 0, &closed)), "a \"]\" b");
  EXPECT_EQ(closed, 1);
  char d[] = "\"\"";
  // An empty field gives null, not an empty string, so callers need closed to tell it from a
  // missing one.
  EXPECT_EQ(PLIV_copy_quoted(d, nullptr, 0, 0, 0, 0, &closed), nullptr);
  char e[] = "  \" a b \"  rest";
  // Deblanking changes the source too: the blank inside each quote is overwritten with a quote,
  // which keeps the length and the position of "rest".
  EXPECT_EQ(take(PLIV_copy_quoted(e, nullptr, 0, 0, 1, 0, &closed)), "a b");
  EXPECT_STREQ(e, "  \"\"a b\"\"  rest");
  EXPECT_EQ(closed, 1);
  char f[] = "x = (1, 2) tail";
  // With a given opening character, the text before it is skipped.
  EXPECT_EQ(take(PLIV_copy_quoted(f, nullptr, '(', ')', 0, 1, &closed)), "(1, 2)");
  char lim[] = "(a b) (c d)";  // eop bounds the scan: no closing before it
  // lim + 3 is the b, which is itself left out, so only "a " is copied.
  EXPECT_EQ(take(PLIV_copy_quoted(lim, lim + 3, 0, 0, 0, 0, &closed)), "a ");
  EXPECT_EQ(closed, 0);
  char k[] = "'ab' x";  // the closing character at eop itself counts as closed
  EXPECT_EQ(take(PLIV_copy_quoted(k, k + 3, 0, 0, 0, 0, &closed)), "ab");
  EXPECT_EQ(closed, 1);
  char m[] = "'ab";  // deblanked: the closing character goes at r even when r did not move
  // The b at m[2] is overwritten by the quote, yet closed stays 0 because the text had no closing
  // quote of its own.
  EXPECT_EQ(take(PLIV_copy_quoted(m, m + 2, 0, 0, 1, 0, &closed)), "a");
  EXPECT_STREQ(m, "'a'");
  EXPECT_EQ(closed, 0);
  char g[] = "   ";
  EXPECT_EQ(PLIV_copy_quoted(g, nullptr, 0, 0, 0, 0, &closed), nullptr);
  EXPECT_EQ(closed, 0);
  char h[] = "no bracket here";
  EXPECT_EQ(PLIV_copy_quoted(h, nullptr, '[', ']', 0, 0, &closed), nullptr);
  char u[] = "\"a b  ";  // unclosed, deblanked: the end is never written over
  EXPECT_EQ(take(PLIV_copy_quoted(u, nullptr, 0, 0, 1, 0, &closed)), "a b");
  EXPECT_EQ(PLIV_copy_quoted(nullptr, nullptr, 0, 0, 0, 0, &closed), nullptr);
}

TEST(StringFields, ArgumentsInQuotes) {
  char a0[] = "<a", a1[] = "b=1", a2[] = " c/> ", a3[] = "x";
  char* argv[] = {a0, a1, a2, a3};
  int kar = 0;
  // Words are joined with one blank from argv[kar] up to the one that ends in "/>". The third word
  // keeps its own blanks in the result, hence the two before c. Afterwards kar stands on the last
  // word used and the earlier words are emptied, so a caller's loop can carry on from there.
  EXPECT_EQ(take(args_in_quotes(argv, &kar, 4, "<", "/>", 1)), "<a b=1  c/> ");
  EXPECT_EQ(kar, 2);
  EXPECT_STREQ(argv[0], "");
  EXPECT_STREQ(argv[1], "");
  EXPECT_STREQ(argv[2], "c/>");

  char b0[] = "<a", b1[] = "b";
  char* open[] = {b0, b1};
  kar = 0;
  // Without a closing mark nothing is consumed: kar and the words keep their values, so the caller
  // can still read them as plain arguments.
  EXPECT_EQ(args_in_quotes(open, &kar, 2, "<", "/>", 1), nullptr);
  EXPECT_EQ(kar, 0);
  EXPECT_STREQ(open[0], "<a");

  char q0[] = "'abc'";
  char* one[] = {q0};
  kar = 0;
  EXPECT_EQ(take(PLIV_args_in_plain_quotes(one, &kar, 1, 0)), "'abc'");
  EXPECT_EQ(kar, 0);
  char s0[] = "'";
  char* lone[] = {s0};
  // A single quote serves as opening and closing mark at once.
  EXPECT_EQ(take(PLIV_args_in_plain_quotes(lone, &kar, 1, 0)), "'");

  char z0[] = "'<x", z1[] = "y/>'";
  char* zq[] = {z0, z1};
  kar = 0;
  EXPECT_EQ(take(PLIV_args_in_zarl_quotes(zq, &kar, 2, 0)), "'<x y/>'");
  EXPECT_EQ(kar, 1);
  EXPECT_EQ(args_in_quotes(argv, nullptr, 4, "<", "/>", 0), nullptr);
  kar = 4;
  // kar equal to the number of words is already past the end and is refused.
  EXPECT_EQ(args_in_quotes(argv, &kar, 4, "<", "/>", 0), nullptr);
}

TEST(ColourStrings, ReadColours) {
  const float k = 1.0f / 255.0f;
  // A scale of 0 lets the text decide: values above 1 are read as 0..255, so 128 becomes 128/255,
  // about 0.502, while 0.5 stays. Any other scale is a plain factor, so "2" with 3 gives 6. One
  // number fills all four components, opacity included; three numbers get an opacity of 1.
  // Unreadable text gives white and err 1.
  const struct {
    const char* text;
    float scl;
    int err;
    float rgba[4];
  } cases[] = {
      {" Red ", 0, 0, {1, 0, 0, 1}},
      {"P", 0, 0, {1, 0, 1, 1}},
      {"white", 0, 0, {1, 1, 1, 1}},
      {"black", 0, 1, {1, 1, 1, 1}},
      {"0.5 0.25 1 1", 0, 0, {0.5f, 0.25f, 1, 1}},
      {"255,128,0,255", 0, 0, {1, 128 * k, 0, 1}},
      {"255 0 0", 0, 0, {1, 0, 0, 1}},  // full opacity on the 0..255 scale
      {"0.2 0.4 0.6", 0, 0, {0.2f, 0.4f, 0.6f, 1}},
      {"255 0 0", 1, 0, {255, 0, 0, 1}},
      {"1 2 3 4", 0.5f, 0, {0.5f, 1, 1.5f, 2}},
      {"0.5", 0, 0, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"128", 0, 0, {128 * k, 128 * k, 128 * k, 128 * k}},
      {"2", 3, 0, {6, 6, 6, 6}},
      {"1 2", 0, 1, {1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    // The -9 fill makes a component that was not written visible.
    float here[4] = {-9, -9, -9, -9};
    int err = -1;
    EXPECT_EQ(PLIV_string_to_RGBA(c.text, here, c.scl, &err), here);
    EXPECT_EQ(err, c.err) << c.text;
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(here[i], c.rgba[i]) << c.text << " " << i;
  }
  testing::internal::CaptureStderr();
  int err = 0;
  float* w = PLIV_string_to_RGBA("300", nullptr, 0, &err);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(w[0], 1.0f);
  // Each component out of range gets its own message, numbered from 0. Here -1 and 300 are
  // reported and the valid 2 is not.
  PLIV_string_to_RGBA("-1 2 300", nullptr, 0, &err);
  EXPECT_EQ(err, 1);
  std::string msg = testing::internal::GetCapturedStderr();
  EXPECT_NE(msg.find("):\nBad col param 0 in 300\n"), std::string::npos);
  EXPECT_NE(msg.find("):\nBad col param 0 in -1 2 300\n"), std::string::npos);
  EXPECT_NE(msg.find("):\nBad col param 2 in -1 2 300\n"), std::string::npos);
  EXPECT_EQ(msg.find("Bad col param 1"), std::string::npos);
  EXPECT_EQ(msg.rfind("Error PLIV_string_to_RGBA (pliv_utils:", 0), 0u);

  // ten slots: the eleventh call without a buffer reuses the first one's
  float* first = PLIV_string_to_RGBA("red", nullptr, 0, nullptr);
  for (int i = 0; i < 9; ++i) EXPECT_NE(PLIV_string_to_RGBA("blue", nullptr, 0, nullptr), first);
  // A result from the shared slots is thus valid for nine more such calls only; after this one,
  // first reads as green.
  EXPECT_EQ(PLIV_string_to_RGBA("green", nullptr, 0, nullptr), first);
  EXPECT_EQ(first[1], 1.0f);
  EXPECT_EQ(PLIV_string_to_RGBA(nullptr, nullptr, 0, &err)[0], 1.0f);
  EXPECT_EQ(err, 1);
}

TEST(ColourStrings, WriteFloats) {
  const float v[4] = {1, 0.5f, 0.25f, 0.125f};
  int err = -1;
  char buf[64];
  // The last argument sets the format: -1 to -3 give that many decimals, 0 gives six, and 5 drops
  // trailing zeros. A null separator means a comma, and a scale of 0 leaves the values alone.
  EXPECT_STREQ(PLIV_floats_to_string(v, 3, 0, buf, &err, nullptr, -2), "1.00,0.50,0.25");
  EXPECT_EQ(err, 0);
  EXPECT_STREQ(PLIV_floats_to_string(v, 3, 0, buf, &err, " ", 0), "1.000000 0.500000 0.250000");
  EXPECT_STREQ(PLIV_floats_to_string(v, 3, 2, buf, &err, nullptr, -1), "2.0,1.0,0.5");
  EXPECT_STREQ(PLIV_floats_to_string(v, 1, 0, buf, &err, nullptr, -3), "1.000");
  EXPECT_STREQ(PLIV_floats_to_string(v, 4, 0, buf, &err, ";", 5), "1;0.5;0.25;0.125");
  // Counts of 1, 3 and 4 are accepted above; 2 gives an empty string and an error.
  EXPECT_STREQ(PLIV_floats_to_string(v, 2, 0, buf, &err, nullptr, -2), "");
  EXPECT_EQ(err, 1);
  EXPECT_STREQ(PLIV_floats_to_string(v, 3, 0, buf, &err, nullptr, -4), "");
  EXPECT_EQ(err, 1);
  EXPECT_STREQ(PLIV_floats_to_string(nullptr, 3, 0, buf, &err, nullptr, 0), "");
  const float big[4] = {1e30f, 1e30f, 1e30f, 1e30f};
  // Each value prints as 31 digits, a point and six decimals, 38 characters, so four with their
  // commas would need 155.
  EXPECT_EQ(std::strlen(PLIV_floats_to_string(big, 4, 0, nullptr, &err, nullptr, 0)), 62u);  // cut, not overrun
}

TEST(SubStrings, GetSetFindRemove) {
  // Reading and finding skip empty fields, so in "a;;b;" field 1 is b.
  EXPECT_EQ(take(PLIV_Get_Sub_String("a;;b;", ";", 1)), "b");
  EXPECT_EQ(PLIV_Get_Sub_String("a;;b;", ";", 5), nullptr);
  EXPECT_EQ(PLIV_Find_Sub_String("a;;b;", ";", "b"), 1);
  EXPECT_EQ(PLIV_Find_Sub_String("a;;b;", ";", "z"), -1);

  // Setting, in contrast, counts empty fields: index 1 of "a;;b;" is the empty one, and x fills
  // it. An index past the end adds empty fields up to it, so z at 3 in "a;b;" gives "a;b;;z;". A
  // null string becomes just "a", while an empty one also gets the separator.
  const struct {
    const char* start;  // null: a null caller string
    int ii;
    const char* str;
    int ok;
    const char* want;
  } cases[] = {
      {"a;;b;", 1, "x", 1, "a;x;b;"}, {"a;b;", 3, "z", 1, "a;b;;z;"}, {nullptr, 0, "a", 1, "a"},
      {"", 0, "a", 1, "a;"},          {"", 2, "a", 1, ";;a;"},
  };
  for (const auto& c : cases) {
    // The function takes the address of the pointer and may replace the string, so it needs a heap
    // copy, and it is the current cs that gets freed.
    char* cs = c.start ? ::strdup(c.start) : nullptr;
    EXPECT_EQ(PLIV_Set_Sub_String(&cs, ";", c.ii, c.str), c.ok) << (c.start ? c.start : "null");
    EXPECT_EQ(std::string(cs ? cs : "(null)"), c.want) << (c.start ? c.start : "null") << " " << c.ii;
    std::free(cs);
  }

  testing::internal::CaptureStderr();
  char* none = nullptr;
  // A null string accepts only index 0; it is not padded with empty fields.
  EXPECT_EQ(PLIV_Set_Sub_String(&none, ";", 2, "a"), 0);
  EXPECT_EQ(PLIV_Set_Sub_String(&none, ";", -1, "a"), 0);
  EXPECT_EQ(PLIV_Find_Sub_String(nullptr, ";", nullptr), -1);
  EXPECT_EQ(PLIV_Get_Sub_String(nullptr, ";", 0), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad spot 2 with NULL string\n"), std::string::npos);
  EXPECT_NE(err.find("Bad index\n"), std::string::npos);
  EXPECT_NE(err.find("Bad string\n"), std::string::npos);
  EXPECT_NE(err.find("NULL input\n"), std::string::npos);

  char r1[] = "abc;def;";
  // Removal runs from the match through the next separator, not over the whole field: "bc;" goes
  // and the a joins the following field.
  EXPECT_EQ(PLIV_Remove_Sub_String(r1, ";", "b"), 1);
  EXPECT_STREQ(r1, "adef;");
  char r2[] = "abc;def;";
  EXPECT_EQ(PLIV_Remove_Sub_String(r2, ";", "ef"), 1);
  EXPECT_STREQ(r2, "abc;d");
  // Not found is -1, bad input is 0, and only 1 means that something was removed.
  EXPECT_EQ(PLIV_Remove_Sub_String(r2, ";", "zz"), -1);
  EXPECT_EQ(PLIV_Remove_Sub_String(r2, nullptr, "a"), 0);
}

TEST(SortedSearch, BinarySearchesAndFinders) {
  const float L[] = {1, 2, 4, 8};
  EXPECT_EQ(PLIV_binFind(L, 4, 4, true), 2);
  EXPECT_EQ(PLIV_binFind(L, 4, 1, true), 0);
  EXPECT_EQ(PLIV_binFind(L, 4, 8, true), 3);
  int seg[2] = {0, 3};
  // seg holds inclusive indices and is narrowed in place. For 5 it ends at 2 and 3, as 4 < 5 < 8,
  // and the inexact search below returns the lower one.
  EXPECT_TRUE(PLIV_binSearch(L, 5, seg, false));
  EXPECT_EQ(seg[0], 2);
  EXPECT_EQ(seg[1], 3);
  EXPECT_EQ(PLIV_binFind(L, 4, 5, false), 2);
  EXPECT_EQ(PLIV_binFind(L, 4, 5, true), -1);
  // NaN compares false with every value, so it must be turned away explicitly or by a failed
  // comparison rather than land on some index.
  EXPECT_EQ(PLIV_binFind(L, 4, NAN, false), -1);
  testing::internal::CaptureStderr();
  // A value outside the list is an ordinary miss and prints nothing, unlike the malformed input
  // further down.
  EXPECT_EQ(PLIV_binFind(L, 4, 9, false), -1);
  EXPECT_EQ(PLIV_binFind(L, 4, 0.5f, false), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  int s33[2] = {3, 3};
  EXPECT_TRUE(PLIV_binSearch(L, 8, s33, true));
  EXPECT_EQ(s33[0], 3);

  testing::internal::CaptureStderr();
  int bad[2] = {2, 1};
  EXPECT_FALSE(PLIV_binSearch(L, 2, bad, true));
  const float R[] = {5, 1};
  EXPECT_EQ(PLIV_binFind(R, 2, 3, false), -1);
  const int I[] = {0, 1, 2, 5, 9};
  // A count of 0 makes the segment 0 to -1, which the order check rejects before any element is
  // read.
  EXPECT_EQ(PLIV_ibinFind(I, 0, 1), -1);  // empty: the segment message
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("):\nSegment must be passed with seg[0]=2 <= seg[1]=1.\n"), std::string::npos);
  EXPECT_NE(err.find("):\nNodelist must be passed sorted and in ascending order.\nnodeList[1]=1.000000<nodeList[0]=5.000000\n"),
            std::string::npos);
  EXPECT_NE(err.find("Error PLIV_ibinSearch (pliv_utils:"), std::string::npos);
  EXPECT_NE(err.find("Segment must be passed with seg[0]=0 <= seg[1]=-1.\n"), std::string::npos);

  // A null list stands for the identity, where each value is its own index.
  EXPECT_EQ(PLIV_ibinFind_identity(nullptr, 10, 7), 7);
  EXPECT_EQ(PLIV_ibinFind_identity(I, 5, 2), 2);
  // The value 5 is not at index 5 or at its own place, so it has to be searched for and is found
  // at 3.
  EXPECT_EQ(PLIV_ibinFind_identity(I, 5, 5), 3);
  EXPECT_EQ(PLIV_ibinFind_identity(I, 5, 4), -1);
  // A negative value comes back unchanged, so a negative result is not always the -1 of a miss.
  EXPECT_EQ(PLIV_ibinFind_identity(I, 5, -3), -3);
  EXPECT_EQ(PLIV_ibinFind(I, 5, 9), 4);
  testing::internal::CaptureStderr();
  const int Ibad[] = {3, 1};
  EXPECT_EQ(PLIV_ibinFind(Ibad, 2, 1), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("indexList[1]=1<indexList[0]=3\n"), std::string::npos);
}

TEST(SortedSearch, Reorder) {
  const int isort[] = {2, 0, 1};
  const float y[] = {10, 20, 30};
  float* f = PLIV_freorder(y, isort, 3);
  ASSERT_NE(f, nullptr);
  // Element i of the result is y[isort[i]]: isort starts with 2, so 30 comes first. The result is
  // a new array that the caller frees.
  EXPECT_EQ(std::vector<float>(f, f + 3), (std::vector<float>{30, 10, 20}));
  std::free(f);
  // Without data the index list itself is copied, as if the data were 0, 1, 2.
  int* c = PLIV_reorder(nullptr, isort, 3);
  EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{2, 0, 1}));
  std::free(c);
  const int yi[] = {7, 8, 9};
  c = PLIV_reorder(yi, isort, 3);
  EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{9, 7, 8}));
  std::free(c);
  const float t[] = {1, 2, 3, 4, 5, 6};
  const int swap[] = {1, 0};
  // The count and the indices are in triplets, not floats: 2 covers all six values.
  f = PLIV_freorder_triplets(t, swap, 2);
  EXPECT_EQ(std::vector<float>(f, f + 6), (std::vector<float>{4, 5, 6, 1, 2, 3}));
  std::free(f);
  char s0[] = "a", s1[] = "b", s2[] = "c";
  char* strs[] = {s0, s1, s2};
  char** sr = PLIV_sreorder(strs, isort, 3);
  EXPECT_EQ(sr[0], s2);  // the pointers are shared
  // Only the array of pointers is freed, since the strings still belong to strs.
  std::free(sr);
  const unsigned char b[] = {1, 2, 3};
  unsigned char* br = PLIV_breorder(b, isort, 3);
  EXPECT_EQ(br[0], 3);
  std::free(br);
  const double dd[] = {0.5, 1.5, 2.5};
  double* dr = PLIV_dreorder(dd, isort, 3);
  EXPECT_EQ(dr[2], 1.5);
  std::free(dr);
  EXPECT_EQ(PLIV_freorder(y, isort, 0), nullptr);
  EXPECT_EQ(PLIV_freorder(nullptr, isort, 3), nullptr);
  EXPECT_EQ(PLIV_reorder(yi, nullptr, 3), nullptr);
  EXPECT_EQ(PLIV_sreorder(nullptr, isort, 3), nullptr);
}

TEST(HexText, ReadWriteJoinPrint) {
  // More than 8 digits are refused with 0. Otherwise only the given number of leading digits is
  // read, so 2 digits of "ff00" give 255.
  EXPECT_EQ(r_hex_str_to_long("ff00", 9), 0);
  EXPECT_EQ(r_hex_str_to_long("ff00", 2), 255);
  EXPECT_EQ(r_hex_str_to_long("ff00", 4), 0xff00);
  EXPECT_EQ(r_hex_str_to_long("7FFFFFFF", 8), 0x7fffffffL);
  EXPECT_EQ(r_hex_str_to_long("ffffffff", 8), 0xffffffffL);
  testing::internal::CaptureStderr();
  // Errors also return 0, which is a valid value too, so only the message tells them apart.
  EXPECT_EQ(r_hex_str_to_long("g1", 2), 0);
  EXPECT_EQ(r_hex_str_to_long("1", 4), 0);  // too short: stops at the end
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "r_hex_str_to_long: invalid input string <      g1>\nr_hex_str_to_long: invalid input string <       1>\n");

  // Four bytes make 8 digits, and the ninth place is for the NUL.
  char buf[9];
  // ret counts the bytes written, two digits each. Without padding, leading zero bytes are
  // dropped, so 0x1234 takes 2 of 4, but zero still writes one. A value too large keeps its low
  // bytes: 0x123456 in 2 gives "3456". Five bytes are refused with an empty text.
  const struct {
    unsigned long v;
    int nbytes, pad, ret;
    const char* text;
  } cases[] = {
      {10, 1, 0, 1, "0A"},        {0x1234, 4, 0, 2, "1234"},     {0x1234, 4, 1, 4, "00001234"},
      {0x123456, 2, 0, 2, "3456"}, {0xdeadbeef, 4, 0, 4, "DEADBEEF"}, {0, 2, 0, 1, "00"},
      {0x1ffffffffUL, 4, 0, 4, "FFFFFFFF"}, {5, 5, 0, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(r_ulong_to_hex_str(buf, c.v, c.nbytes, c.pad), c.ret) << c.text;
    EXPECT_STREQ(buf, c.text);
  }

  char a[] = "one", b[] = "three";
  char* mid[] = {a, nullptr, b};
  // A null entry is skipped together with its separator, so none is doubled, and none leads when
  // the first entry is null. A null separator means a blank.
  EXPECT_EQ(take(r_join_str_array(mid, 3, ", ")), "one, three");
  EXPECT_EQ(take(r_join_str_array(mid, 3, nullptr)), "one three");
  char* lead[] = {nullptr, a, b};
  EXPECT_EQ(take(r_join_str_array(lead, 3, "-")), "one-three");
  EXPECT_EQ(r_join_str_array(mid, 0, "-"), nullptr);

  TempDir d;
  FILE* fp = std::fopen(d.file("p").c_str(), "w");
  char* arr[] = {a, nullptr, b};
  // The range is clipped to the array, so -3 to 10 prints entries 0 to 2. Null entries are printed
  // here, not skipped as in joining.
  EXPECT_EQ(r_print_str_range(fp, "T:", 3, arr, -3, 10, "|", 1), 0);
  // A reversed range prints its title without items or newline, whereas the empty array below
  // prints nothing at all; the file therefore ends in "E:".
  EXPECT_EQ(r_print_str_range(fp, "E:", 3, arr, 2, 1, "|", 1), 1);
  EXPECT_EQ(r_print_str_range(fp, "N:", 0, arr, 0, 1, "|", 1), 1);
  std::fclose(fp);
  EXPECT_EQ(d.read("p"), "T:one|<NULL>|three\nE:");
}

}  // namespace
