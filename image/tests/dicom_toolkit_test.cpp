// The DICOM toolkit's dictionary, condition stack, object records and lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"

namespace {

// Only the tag is filled in and the rest of the record starts at zero, so the representation and
// description checked by the callers come from DCM_LookupElement. The status goes out through c,
// because some callers want the record and others want the code.
DCM_ElementRecord looked_up(uint32_t tag, DCM_CONDITION *c) {
  DCM_ElementRecord e{};
  e.tag = tag;
  *c = DCM_LookupElement(&e);
  return e;
}

// A hit must yield status, representation and exact text, trailing spaces included. A miss still
// yields a usable representation, together with a warning that also lands on the condition stack.
TEST(DicomDictionary, TellingRowsAndMisses) {
  struct Row {
    uint32_t tag;
    int vr;
    const char *description;
  } rows[] = {
      {0x00020010, DCM_UI, "META Transfer Syntax UID"}, {0x00080070, DCM_LO, "ID Manufacturer"},
      {0x00180023, DCM_CS, "ACQ MR Acquisition Type "}, {0x00180050, DCM_DS, "ACQ Slice Thickness"},
      {0x00181310, DCM_US, "ACQ Acquisition Matrix"},   {0x00200032, DCM_DS, "REL Image Position Patient"},
      {0x00200037, DCM_DS, "REL Image Orientation (Patient)"}, {0x00280010, DCM_US, "IMG Rows"},
      {0x00280100, DCM_US, "IMG Bits Allocated"},       {0x00280103, DCM_US, "IMG Pixel Representation"},
      {0x00281052, DCM_DS, "IMG Rescale Intercept"},    {0x00541330, DCM_US, "NMI Image Index"},
      {0x00280030, DCM_DS, "IMG Pixel Spacing"},        {0x7FE00010, DCM_OT, "PXL Pixel Data"},
      {0xFFFEE0DD, DCM_DLM, "DELIMITER Sequence Delimitation Item"}, {0xFFFCFFFC, DCM_OB, "Pad item"},
      {0x00320000, DCM_UL, "SDY Study Group length"},   {0x00880000, DCM_UL, "MED Media Group Length "},
      {0x00280000, DCM_UL, "IMG Group Length"},
  };
  for (const Row &r : rows) {
    DCM_CONDITION c;
    DCM_ElementRecord e = looked_up(r.tag, &c);
    EXPECT_EQ(c, DCM_OK) << std::hex << r.tag;
    EXPECT_EQ(static_cast<int>(e.representation), r.vr) << std::hex << r.tag;
    EXPECT_STREQ(e.description, r.description);
  }
  // For these tags the dictionary gives no fixed type but DCM_CTX, so a reader has to settle the
  // representation from elsewhere in the object.
  for (uint32_t t : {0x00280106U, 0x00280120U, 0x00283006U, 0x00281203U}) {
    DCM_CONDITION c;
    EXPECT_EQ(looked_up(t, &c).representation, static_cast<uint32_t>(DCM_CTX)) << std::hex << t;
  }
  DCM_CONDITION c;
  EXPECT_EQ(looked_up(0x00291010, &c).representation, static_cast<uint32_t>(DCM_UN));
  EXPECT_EQ(c, DCM_WARN_UNKNOWN_GROUP);
  // The lookup both returns its warning and pushes it. Popping one entry here keeps it from being
  // left behind for the later stack checks.
  EXPECT_EQ(PopCondition(0), DCM_WARN_UNKNOWN_GROUP);
  // Element 0000 of the same unknown group counts as a hit: it gets DCM_UL and a generic
  // description, where element 1010 gave a warning.
  DCM_ElementRecord gl = looked_up(0x00290000, &c);
  EXPECT_EQ(c, DCM_OK);
  EXPECT_EQ(gl.representation, static_cast<uint32_t>(DCM_UL));
  EXPECT_STREQ(gl.description, "Unknown group length");
  // Group 0010 is known, so the miss is reported for the element and not for the group.
  EXPECT_EQ(looked_up(0x0010FFF0, &c).representation, static_cast<uint32_t>(DCM_UN));
  EXPECT_EQ(c, DCM_WARN_UNKNOWN_ELEMENT);
  char text[300];
  PeekCondition(nullptr, text, sizeof text);
  EXPECT_STREQ(text, "DCM unrecognized element: (0010 fff0) in DCM_LookupElement");
  (void)PopCondition(1);
}

TEST(DicomDictionary, ForEachEntryMatchesGroupsAndElements) {
  struct Count {
    int n = 0;
    bool all_match = true;
    uint32_t want_group = 0, want_element = 0;
  };
  Count group28;
  group28.want_group = 0x0028;
  // FFFF in the low half stands for any element, so 0028FFFF walks the whole of group 0028. The
  // lambda captures nothing; its counter reaches it through ctx.
  DCM_ForEachDictEntry(0x0028FFFF, &group28, [](unsigned int tag, const char *, unsigned int, void *ctx) {
    Count *k = static_cast<Count *>(ctx);
    k->n++;
    k->all_match = k->all_match && (tag >> 16) == k->want_group;
  });
  // all_match starts out true, so a walk that visits nothing would pass the next check. The lower
  // bound on n rules that out.
  EXPECT_GT(group28.n, 60);
  EXPECT_TRUE(group28.all_match);
  Count element10;
  element10.want_element = 0x0010;
  // Here the wildcard is in the high half: element 0010 is matched in whatever group has it.
  DCM_ForEachDictEntry(0xFFFF0010, &element10, [](unsigned int tag, const char *, unsigned int, void *ctx) {
    Count *k = static_cast<Count *>(ctx);
    k->n++;
    k->all_match = k->all_match && (tag & 0xFFFF) == k->want_element;
  });
  EXPECT_GT(element10.n, 10);
  EXPECT_TRUE(element10.all_match);
  int names = 0;
  DCM_ForEachGroupName(0xFFFF, &names, [](unsigned short, const char *, void *ctx) { ++*static_cast<int *>(ctx); });
  // This is an exact count, so adding or removing a group name in the dictionary means changing it
  // too.
  EXPECT_EQ(names, 34);
}

TEST(DicomDictionary, MultiplicityAndStringCleanUp) {
  // Text values count their backslash-separated parts, so two backslashes give 3. Binary values
  // divide the byte length by the item size: 12 bytes of DCM_US give 6, 8 bytes of DCM_UL give 2
  // and 8 bytes of DCM_FD give 1. An empty text still counts as 1.
  struct M {
    int vr;
    std::string value;
    uint64_t want;
  } cases[] = {{DCM_DS, "1\\2.5\\3 ", 3}, {DCM_US, std::string(12, '\0'), 6}, {DCM_FD, std::string(8, '\0'), 1},
               {DCM_LO, "", 1}, {DCM_UL, std::string(8, '\0'), 2}};
  for (const M &m : cases) {
    DCM_ElementRecord e{};
    e.representation = static_cast<uint32_t>(m.vr);
    e.length = static_cast<uint32_t>(m.value.size());
    e.value = const_cast<char *>(m.value.data());
    computeMultiplicity(&e);
    EXPECT_EQ(e.multiplicity, m.want) << m.value;
  }
  // The padded column is the cleaned length rounded up to even: "1.2.3" has 5 characters and stays
  // at 6 bytes. Dates and times lose their separators, and the comma and space in a person name
  // become one caret.
  struct T {
    int vr;
    std::string in, out;
    uint64_t padded;
  } tidy[] = {{DCM_TM, "12:34:56.5 ", "123456.5", 8}, {DCM_PN, "Doe, John  ", "Doe^John", 8},
              {DCM_CS, "  MR ", "MR", 2},              {DCM_UI, std::string("1.2.3\0", 6), "1.2.3", 6},
              {DCM_DA, "2024.01.02", "20240102", 8},   {DCM_LO, " ab ", "ab", 2}};
  for (const T &t : tidy) {
    // The item and its text share one block, with the text starting right behind the item at item
    // + 1. The two extra zero bytes leave room behind the text.
    std::vector<unsigned char> mem(sizeof(DCM_ElementItem) + t.in.size() + 2, 0);
    auto *item = reinterpret_cast<DCM_ElementItem *>(mem.data());
    item->element.representation = static_cast<uint32_t>(t.vr);
    item->element.length = static_cast<uint32_t>(t.in.size());
    item->element.value = item + 1;
    item->paddedLength = t.in.size();
    memcpy(item + 1, t.in.data(), t.in.size());
    tidyStringValue(item);
    // The text is read back through element.value and element.length, not from item + 1, so the
    // check holds wherever the cleaned text begins.
    EXPECT_EQ(std::string(static_cast<char *>(item->element.value), item->element.length), t.out);
    EXPECT_EQ(item->paddedLength, t.padded) << t.out;
  }
  EXPECT_EQ(dateTextToNumber("20240102"), 20240102L);
  // the 4, 2 and 2 characters are taken in a row, separators included
  EXPECT_EQ(dateTextToNumber("2003.01.02"), 2003L * 10000 + 0 * 100 + 1);
}

// The condition stack is shared by the whole process, so the test empties it first;
// PopCondition(1) clears everything, PopCondition(0) takes one entry.
TEST(DicomConditions, StackOverflowPopPeekAndCopy) {
  (void)PopCondition(1);
  EXPECT_EQ(PopCondition(0), DCM_COND_EMPTY);
  PushCondition(DCM_ERR_LIST, nullptr);
  char text[300];
  PeekCondition(nullptr, text, sizeof text);
  EXPECT_STREQ(text, "NULL Control string passedto PushCondition");
  // The receiving buffer holds 300 bytes, so the cut to 255 characters happens in the stored entry
  // and not in the copy made by PeekCondition.
  PushCondition(DCM_ERR_LIST, "%s", std::string(300, 'a').c_str());
  PeekCondition(nullptr, text, sizeof text);
  EXPECT_EQ(strlen(text), 255U);
  // The buffer is filled with x so that the terminator can be seen to be written. No entry fits in
  // 2 bytes, and the result is an empty string instead of a partial one.
  char small[2] = {'x', 'x'};
  CopyConditionText(small, 2);
  EXPECT_EQ(small[0], '\0');
  char both[600];
  CopyConditionText(both, sizeof both);
  // Entries are joined newest first, each followed by a newline.
  EXPECT_EQ(std::string(both), std::string(255, 'a') + "\nNULL Control string passedto PushCondition\n");
  (void)PopCondition(1);
  ::testing::internal::CaptureStderr();
  // Capturing has to begin before the pushes, since the overflow prints to stderr from inside
  // PushCondition. These 98 entries, numbered 0 to 97, still fit.
  for (int i = 0; i < 98; i++) PushCondition(DCM_ERR_ORDER, "entry %d", i);
  EXPECT_EQ(DCM_ConditionDepth(), 98);
  PushCondition(DCM_ERR_ORDER, "entry %d", 98);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  // the 99th push prints the stack and keeps only the oldest entry
  EXPECT_NE(printed.find("CONDITION Stack overflow\n"), std::string::npos);
  EXPECT_EQ(DCM_ConditionDepth(), 1);
  PeekCondition(nullptr, text, sizeof text);
  EXPECT_STREQ(text, "entry 0");
  EXPECT_EQ(PopCondition(1), DCM_ERR_ORDER);
  EXPECT_STREQ(DCM_MessageText(DCM_ERR_ODD_LENGTH), "DCM attempt to add data element (%x %x) with uneven length (%ld)  in %s");
  // A code without a message gives a null pointer, so callers must check before using the result
  // as a format.
  EXPECT_EQ(DCM_MessageText(DCM_ERR_NO_FRAGMENTS), nullptr);
}

// Walks groups, then the elements in each, by following the links directly. No list function is
// called, so the current position kept in each list stays where it was.
std::vector<uint32_t> tags_of(DCM_ObjectRecord *o) {
  std::vector<uint32_t> out;
  for (auto *g = static_cast<DCM_GroupRecord *>(o->groups->first); g; g = static_cast<DCM_GroupRecord *>(g->node.next))
    for (auto *it = static_cast<DCM_ElementItem *>(g->elements->first); it;
         it = static_cast<DCM_ElementItem *>(it->node.next))
      out.push_back(it->element.tag);
  return out;
}

TEST(DicomObjects, AddElementPadsOrdersAndRefuses) {
  DCM_OBJECT obj = nullptr;
  ASSERT_EQ(DCM_CreateObject(&obj, 0), DCM_OK);
  // The handle is captured by reference because DCM_AddElement takes its address. The value points
  // into v, which is gone after the call, yet the bytes are read back from the object further
  // down, so the object has to keep its own copy.
  auto add = [&](uint32_t tag, int vr, const std::string &v) {
    DCM_ElementRecord e{};
    e.tag = tag;
    e.representation = static_cast<uint32_t>(vr);
    e.length = static_cast<uint32_t>(v.size());
    e.value = const_cast<char *>(v.data());
    return DCM_AddElement(&obj, &e);
  };
  // Four bytes are a proper size for DCM_UL, so it is the tag that is refused. The group length
  // elements in the list below were made by the object itself.
  EXPECT_EQ(add(0x00080000, DCM_UL, "abcd"), DCM_ERR_ILLEGAL_ELEMENT);
  EXPECT_EQ(add(0x00080070, DCM_LO, "abc"), DCM_OK);
  EXPECT_EQ(add(0x00280010, DCM_US, "abc"), DCM_ERR_INSERT);
  // The dictionary has DCM_US for this tag, and a caller's conflicting type is refused. DCM_UN is
  // accepted for 00100020 below.
  EXPECT_EQ(add(0x00280010, DCM_CS, "ab"), DCM_ERR_ILLEGAL_REPRESENTATION);
  (void)PopCondition(1);
  EXPECT_EQ(add(0x00091010, DCM_LO, "private"), DCM_OK);
  EXPECT_EQ(DCM_ConditionDepth(), 0);  // the unknown tag left no trace
  EXPECT_EQ(add(0x00100020, DCM_UN, "id"), DCM_OK);
  EXPECT_EQ(add(0x00100010, DCM_PN, "A^B "), DCM_OK);
  EXPECT_EQ(add(0x00100010, DCM_PN, "C^D "), DCM_OK);
  // 00100020 went in before 00100010 but comes out after it, so elements are sorted by tag on
  // insertion. A repeated tag is kept as a second element and does not replace the first.
  EXPECT_EQ(tags_of(obj), (std::vector<uint32_t>{0x00080000, 0x00080070, 0x00090000, 0x00091010, 0x00100000,
                                                 0x00100010, 0x00100010, 0x00100020,
                                                 0x00280000}));  // the refused element's group stays
  auto *g8 = static_cast<DCM_GroupRecord *>(obj->groups->first);
  auto *lo = static_cast<DCM_ElementItem *>(static_cast<DCM_ListNode *>(g8->elements->first)->next);
  // The element keeps its true length of 3, while paddedLength covers the space added to make the
  // stored value even.
  EXPECT_EQ(lo->element.length, 3U);
  EXPECT_EQ(lo->paddedLength, 4U);
  EXPECT_EQ(std::string(static_cast<char *>(lo->element.value), 4), "abc ");
  // the group's length element holds the group's content length
  uint32_t glen;
  memcpy(&glen, static_cast<DCM_ElementItem *>(g8->elements->first)->element.value, 4);
  // An 8-byte element header plus the 4 padded value bytes make 12; the length element does not
  // count itself.
  EXPECT_EQ(glen, 12U);
  EXPECT_EQ(obj->objectKind, DCM_KIND_ELEMENT_LIST);
  // the dump writes every element
  char *before = XVQ_take_buffer();
  free(before);
  EXPECT_EQ(DCM_DumpElements(&obj, 0), DCM_OK);
  char *dump = XVQ_take_buffer();
  ASSERT_NE(dump, nullptr);
  EXPECT_NE(strstr(dump, "0008 0070        3 [0       ] //                ID Manufacturer//abc\n"), nullptr) << dump;
  free(dump);
  EXPECT_EQ(DCM_CloseObject(&obj), DCM_OK);
  // Closing clears the caller's handle, so a second close is reported as a null object.
  EXPECT_EQ(DCM_CloseObject(&obj), DCM_ERR_NULL_OBJECT);
  (void)PopCondition(1);
}

// The links live inside the item, and node must stay first so that a pointer to the item is also a
// pointer to its links. The list does not own its items; the tests keep them on the stack.
struct Member {
  DCM_ListNode node;
  int value;
};

TEST(DicomLists, InsertIndexRemoveAndSort) {
  DCM_ListHead *l = DCM_ListCreate();
  Member m[4];
  for (int i = 0; i < 4; i++) {
    m[i].value = (i * 3) % 4;  // 0 3 2 1
    DCM_ListEnqueue(&l, &m[i]);
  }
  EXPECT_EQ(DCM_ListIndex(&l, 0), &m[0]);
  EXPECT_EQ(DCM_ListIndex(&l, 9), nullptr);
  Member extra{};
  // The position code is checked before the current item: 7 is refused as a bad position, while 0
  // gets as far as finding no current item after the failed index 9.
  EXPECT_EQ(DCM_ListInsert(&l, &extra, 7), DCM_LIST_BAD_POSITION);
  EXPECT_EQ(DCM_ListInsert(&l, &extra, 0), DCM_LIST_NO_CURRENT);
  // Positions count from 1, so this makes m[1] current.
  DCM_ListIndex(&l, 2);
  EXPECT_EQ(DCM_ListInsert(&l, &extra, 0xFFFFFFFF), DCM_LIST_OK);
  EXPECT_EQ(DCM_ListCount(&l), 5U);
  // Inserting made extra the current item, which is why removing the current item returns it; the
  // position then falls on its neighbour m[1].
  EXPECT_EQ(DCM_ListRemove(&l, 0), &extra);
  EXPECT_EQ(DCM_ListCurrent(&l), &m[1]);
  // The comparison gets the items themselves, not pointers to pointers as qsort over a pointer
  // array would. Subtracting cannot overflow with values from 0 to 3.
  DCM_ListSort(&l, [](const void *a, const void *b) {
    return static_cast<const Member *>(a)->value - static_cast<const Member *>(b)->value;
  });
  std::vector<int> order;
  for (auto *x = static_cast<Member *>(DCM_ListHead_first(l)); x; x = static_cast<Member *>(DCM_ListHead_next(l)))
    order.push_back(x->value);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  // A list that still has items is refused and stays usable, so it must be drained first. A
  // successful destroy sets the caller's pointer to null.
  EXPECT_EQ(DCM_ListDestroy(&l), DCM_LIST_NOT_EMPTY);
  while (DCM_ListDequeue(&l) != nullptr) {
  }
  EXPECT_EQ(DCM_ListDestroy(&l), DCM_LIST_OK);
  EXPECT_EQ(l, nullptr);
}

// Both ends and both walking directions are checked, including the null results on an empty list
// and before the first item.
TEST(DicomLists, PushPopTailAndWalkingBack) {
  DCM_ListHead *l = DCM_ListCreate();
  Member m[3];
  EXPECT_EQ(DCM_ListPop(&l), nullptr);
  EXPECT_EQ(DCM_ListTail(&l), nullptr);
  EXPECT_EQ(DCM_ListPush(&l, &m[1]), DCM_LIST_OK);
  EXPECT_EQ(DCM_ListPush(&l, &m[0]), DCM_LIST_OK);  // at the front
  EXPECT_EQ(DCM_ListEnqueue(&l, &m[2]), DCM_LIST_OK);
  EXPECT_EQ(DCM_ListFirst(&l), &m[0]);
  EXPECT_EQ(DCM_ListTail(&l), &m[2]);
  DCM_ListIndex(&l, 3);
  EXPECT_EQ(DCM_ListPrevious(&l), &m[1]);
  EXPECT_EQ(DCM_ListPrevious(&l), &m[0]);
  EXPECT_EQ(DCM_ListPrevious(&l), nullptr);
  // Walking back ran off the front, so the position is set again before moving forward.
  DCM_ListIndex(&l, 1);
  EXPECT_EQ(DCM_ListNext(&l), &m[1]);
  // Pop takes from the front, so the items leave in list order, m[0] first.
  EXPECT_EQ(DCM_ListPop(&l), &m[0]);
  EXPECT_EQ(DCM_ListPop(&l), &m[1]);
  EXPECT_EQ(DCM_ListPop(&l), &m[2]);
  EXPECT_EQ(DCM_ListPop(&l), nullptr);
  EXPECT_EQ(DCM_ListTail(&l), nullptr);
  EXPECT_EQ(DCM_ListCount(&l), 0U);
  EXPECT_EQ(DCM_ListDestroy(&l), DCM_LIST_OK);
}

}  // namespace
