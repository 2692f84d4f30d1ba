// Editing DICOM objects: sequences, removals, replacement vectors,
// fragments, joined list texts, copies and merges, checked through the
// object records and the exporter's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/image.h"

namespace {

// Builds DICOM objects in memory, edits them and checks the outcome through the exported bytes,
// the texts read back or the internal group and element records. The helpers cover the common
// steps: add stores one value, with_sequence builds a nested object, and export_bytes joins the
// chunks that the exporter passes to collect. Much of what is tested is ownership: a sequence list
// passes to the object, while text lists stay with the caller. Expected failures are cleared from
// the condition stack before a depth is compared.
DCM_CONDITION add(DCM_OBJECT &obj, uint32_t tag, int vr, const void *v, uint32_t n) {
  DCM_ElementRecord e{};
  e.tag = tag;
  e.representation = static_cast<uint32_t>(vr);
  e.length = n;
  e.value = const_cast<void *>(v);
  return DCM_AddElement(&obj, &e);
}

// Appends, because the exporter may deliver the output in several chunks; returning DCM_OK lets it
// go on.
DCM_CONDITION collect(void *buffer, unsigned long count, int, void *ctx) {
  static_cast<std::string *>(ctx)->append(static_cast<const char *>(buffer), count);
  return DCM_OK;
}

std::string export_bytes(DCM_OBJECT &obj, unsigned long options) {
  unsigned char buf[256];
  std::string out;
  // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(DCM_ExportStream(&obj, options, buf, sizeof(buf), collect, &out), DCM_OK);
  return out;
}

// An object holding the sequence (0008,1140) with one item of (0008,1150).
DCM_OBJECT with_sequence() {
  DCM_OBJECT item = nullptr, obj = nullptr;
  EXPECT_EQ(DCM_CreateObject(&item, DCM_NOGROUPLENGTH), DCM_OK);
  EXPECT_EQ(add(item, 0x00081150, DCM_UI, "1.2", 3), DCM_OK);
  EXPECT_EQ(DCM_CreateObject(&obj, DCM_NOGROUPLENGTH), DCM_OK);
  DCM_ListHead *list = DCM_ListCreate();
  // On the heap because the item goes to the object along with the list; zeroed so that its links
  // start out empty.
  auto *si = static_cast<DCM_SequenceItem *>(calloc(1, sizeof(DCM_SequenceItem)));
  si->object = item;
  EXPECT_EQ(DCM_ListEnqueue(&list, si), DCM_LIST_OK);
  DCM_ElementRecord e{};
  e.tag = 0x00080060;
  e.representation = DCM_CS;
  e.value = list;
  // A refused call leaves the list in e.value with the caller, which is why the same record can be
  // used again with DCM_SQ.
  EXPECT_EQ(DCM_AddSequenceElement(&obj, &e), DCM_ERR_NOT_SEQUENCE);
  e.tag = 0x00081140;
  e.representation = DCM_SQ;
  EXPECT_EQ(DCM_AddSequenceElement(&obj, &e), DCM_OK);
  EXPECT_EQ(e.value, nullptr);  // the object owns the list now
  (void)PopCondition(1);
  return obj;
}

// Sequence and item have the undefined length ffffffff and are closed by delimiters. The sizes are
// 8 + 8 + (8 + 4) + 8 + 8 = 44; "1.2" is padded with a zero byte to an even 4. The count is given
// explicitly because the bytes contain zeros.
const std::string kSequenceBytes = std::string(
    "\x08\x00\x40\x11\xff\xff\xff\xff"
    "\xfe\xff\x00\xe0\xff\xff\xff\xff"
    "\x08\x00\x50\x11\x04\x00\x00\x00"
    "1.2\0"
    "\xfe\xff\x0d\xe0\x00\x00\x00\x00"
    "\xfe\xff\xdd\xe0\x00\x00\x00\x00",
    44);

TEST(DicomEditing, SequencesCopiesAndMerges) {
  DCM_OBJECT obj = with_sequence();
  EXPECT_EQ(export_bytes(obj, 2), kSequenceBytes);
  DCM_OBJECT copy = nullptr;
  ASSERT_EQ(DCM_CopyObject(&obj, &copy), DCM_OK);
  (void)DCM_CloseObject(&obj);  // the copy stands alone
  EXPECT_EQ(export_bytes(copy, 2), kSequenceBytes);
  DCM_OBJECT dst = nullptr;
  ASSERT_EQ(DCM_CreateObject(&dst, DCM_NOGROUPLENGTH), DCM_OK);
  ASSERT_EQ(add(dst, 0x00100010, DCM_PN, "A^B ", 4), DCM_OK);
  ASSERT_EQ(DCM_MergeObject(&copy, &dst), DCM_OK);
  // The merged sequence comes first although the name was in dst before it: elements go in by tag,
  // not appended.
  EXPECT_EQ(export_bytes(dst, 2), kSequenceBytes + std::string("\x10\x00\x10\x00\x04\x00\x00\x00"
                                                               "A^B ",
                                                               12));
  EXPECT_EQ(DCM_MergeObject(&copy, nullptr), DCM_ERR_OBJECT_CREATE);
  (void)PopCondition(1);
  (void)DCM_CloseObject(&copy);
  (void)DCM_CloseObject(&dst);

  // a copy drops group lengths, leaving one condition per refused element
  DCM_OBJECT kept = nullptr;
  ASSERT_EQ(DCM_CreateObject(&kept, 0), DCM_OK);
  ASSERT_EQ(add(kept, 0x00100010, DCM_PN, "A^B ", 4), DCM_OK);
  ASSERT_EQ(add(kept, 0x00200010, DCM_SH, "7 ", 2), DCM_OK);
  (void)PopCondition(1);
  ASSERT_EQ(DCM_CopyObject(&kept, &copy), DCM_OK);
  // Two groups, 0010 and 0020, each have a group length to refuse, hence two conditions although
  // the copy itself returns DCM_OK.
  EXPECT_EQ(DCM_ConditionDepth(), 2);
  (void)PopCondition(1);
  EXPECT_EQ(export_bytes(copy, 2), export_bytes(kept, 2));
  (void)DCM_CloseObject(&copy);
  (void)DCM_CloseObject(&kept);
}

TEST(DicomEditing, RemovalsAndReplacement) {
  DCM_OBJECT obj = nullptr;
  ASSERT_EQ(DCM_CreateObject(&obj, 0), DCM_OK);
  ASSERT_EQ(add(obj, 0x00080070, DCM_LO, "abc", 3), DCM_OK);
  ASSERT_EQ(add(obj, 0x00080060, DCM_CS, "MR", 2), DCM_OK);
  // These point into the live object. They count on group 0008 being the first and on its first
  // element being the group length, which exists because the object was created without
  // DCM_NOGROUPLENGTH.
  auto *g8 = static_cast<DCM_GroupRecord *>(obj->groups->first);
  auto *glen = static_cast<DCM_ElementItem *>(g8->elements->first);
  const uint64_t content = g8->contentLength, bytes = obj->byteCount;
  ASSERT_EQ(DCM_RemoveElement(&obj, 0x00080070), DCM_OK);
  // An 8-byte header plus "abc" padded to 4 makes 12. The group's count, the object's count and
  // the stored group length element must all drop together.
  EXPECT_EQ(g8->contentLength, content - 12);
  EXPECT_EQ(obj->byteCount, bytes - 12);
  uint32_t stored = 0;
  memcpy(&stored, glen->element.value, 4);
  EXPECT_EQ(stored, content - 12);
  EXPECT_EQ(DCM_RemoveElement(&obj, 0x00080070), DCM_ERR_ELEMENT_NOT_FOUND);
  EXPECT_EQ(DCM_RemoveGroup(&obj, 0x0033), DCM_ERR_GROUP_NOT_FOUND);
  (void)PopCondition(1);

  char id[] = "patient7";
  char name[] = "X^Y";
  uint64_t flags = 0x2;
  DCM_ElementRecord vec[1] = {};
  vec[0].tag = 0x00080060;
  vec[0].representation = DCM_CS;
  // No length is set in these records; it is worked out from the terminated text.
  vec[0].value = const_cast<char *>("CT");
  DCM_FlaggedElement flagged[2] = {};
  flagged[0].element.tag = 0x00100020;
  flagged[0].element.representation = DCM_LO;
  flagged[0].element.value = id;
  flagged[0].flag = 0x2;
  flagged[0].flagAddress = &flags;
  flagged[1].element.tag = 0x00100010;
  flagged[1].element.representation = DCM_PN;
  flagged[1].element.value = name;
  flagged[1].flag = 0x4;  // no bit in common: left alone
  flagged[1].flagAddress = &flags;
  int n = 0;
  ASSERT_EQ(DCM_ModifyElement(&obj, vec, 1, flagged, 2, &n), DCM_OK);
  // One from vec, which applies unconditionally, and one from flagged, where 0x2 & 0x2 is not
  // zero; 0x4 & 0x2 is zero and does not count.
  EXPECT_EQ(n, 2);
  char *text = DCM_GetElementText(&obj, 0x00080060);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "CT");
  free(text);
  // (0010,0020) was not in the object before, so modifying an absent element adds it.
  text = DCM_GetElementText(&obj, 0x00100020);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "patient7");
  free(text);
  EXPECT_EQ(DCM_GetElementText(&obj, 0x00100010), nullptr);
  (void)PopCondition(1);
  ASSERT_EQ(DCM_RemoveGroup(&obj, 0x0010), DCM_OK);
  EXPECT_EQ(DCM_HasGroup(&obj, 0x0010), 0);
  (void)DCM_CloseObject(&obj);
}

TEST(DicomEditing, FragmentsAndListTexts) {
  EXPECT_EQ(DCM_AddFragment(nullptr, nullptr, 3), DCM_ERR_ODD_FRAGMENT);  // before the handle check
  (void)PopCondition(1);
  DCM_OBJECT obj = nullptr;
  ASSERT_EQ(DCM_CreateObject(&obj, DCM_NOGROUPLENGTH), DCM_OK);
  const unsigned char a[4] = {1, 2, 3, 4}, b[6] = {5, 6, 7, 8, 9, 10};
  ASSERT_EQ(DCM_AddFragment(&obj, const_cast<unsigned char *>(a), 4), DCM_OK);
  ASSERT_EQ(DCM_AddFragment(&obj, const_cast<unsigned char *>(b), 6), DCM_OK);
  DCM_ElementItem *pix = locateElement(&obj, 0x7FE00010);
  ASSERT_NE(pix, nullptr);
  // For fragments the value is a list head and the length stays 0, so fragmentFlag has to be
  // looked at before the value is used as bytes.
  EXPECT_EQ(pix->element.length, 0u);
  EXPECT_EQ(pix->fragmentFlag, 1);
  EXPECT_EQ(static_cast<DCM_ListHead *>(pix->element.value)->count, 2u);
  // 12 bytes of element header, an empty offset table item of 8, the fragments with 8 + 4 and 8 +
  // 6, and the closing delimiter of 8 make 54.
  const std::string want = std::string(
      "\xe0\x7f\x10\x00OB\x00\x00\xff\xff\xff\xff"
      "\xfe\xff\x00\xe0\x00\x00\x00\x00"
      "\xfe\xff\x00\xe0\x04\x00\x00\x00\x01\x02\x03\x04"
      "\xfe\xff\x00\xe0\x06\x00\x00\x00\x05\x06\x07\x08\x09\x0a"
      "\xfe\xff\xdd\xe0\x00\x00\x00\x00",
      54);
  // Sends printed lines to the buffer instead of straight out, so they can be taken and dropped
  // after the export.
  mri_dicom_print_direct(0);
  EXPECT_EQ(export_bytes(obj, 6), want);
  free(XVQ_take_buffer());  // the "Fragment size" lines
  (void)DCM_CloseObject(&obj);

  // pixel data that is not a fragment list is refused
  ASSERT_EQ(DCM_CreateObject(&obj, DCM_NOGROUPLENGTH), DCM_OK);
  ASSERT_EQ(add(obj, 0x7FE00010, DCM_OW, a, 4), DCM_OK);
  EXPECT_EQ(DCM_AddFragment(&obj, const_cast<unsigned char *>(b), 6), DCM_ERR_NO_FRAGMENTS);
  (void)PopCondition(1);

  // The links must come first, because the list treats the start of each member as its node.
  struct Member {
    DCM_ListNode node;
    char text[8];
  };
  DCM_ListHead *list = DCM_ListCreate();
  Member m1{}, m2{};
  strcpy(m1.text, "a");
  strcpy(m2.text, "bc");
  // The list stores pointers to these stack variables, so both are dequeued again before it is
  // destroyed.
  ASSERT_EQ(DCM_ListEnqueue(&list, &m1), DCM_LIST_OK);
  ASSERT_EQ(DCM_ListEnqueue(&list, &m2), DCM_LIST_OK);
  char *joined = nullptr;
  ASSERT_EQ(DCM_ListToString(list, offsetof(Member, text), &joined), DCM_OK);
  EXPECT_STREQ(joined, "a\\bc");
  free(joined);
  DCM_ElementRecord e{};
  e.tag = 0x00080008;
  e.representation = DCM_CS;
  // The value is the joined text "a\bc", 4 characters long. The members are only read and remain
  // on the caller's list.
  ASSERT_EQ(DCM_AddListElement(&obj, &e, list, offsetof(Member, text)), DCM_OK);
  char *text = DCM_GetElementText(&obj, 0x00080008);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "a\\bc");
  free(text);
  (void)DCM_ListDequeue(&list);
  (void)DCM_ListDequeue(&list);
  (void)DCM_ListDestroy(&list);
  (void)DCM_CloseObject(&obj);
}

}  // namespace
