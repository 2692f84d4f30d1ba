// Reading values out of DICOM objects: pieces, text, lists, iteration,
// comparison, and pixel data left in a big-endian file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"
#include "tests/support/oracle.h"

namespace {

// Reads values out of DICOM objects in two settings: one object built in memory through add, and
// one opened from a big-endian file that a Python script writes. Values are fetched in pieces, as
// text, as lists, by iteration and by comparison, and each form has its own ownership rule for
// what comes back. Failures pile up on a shared condition stack, so expected ones are cleared with
// PopCondition(1) before the depth is compared with 0 or a new message is peeked. The add helper
// passes the string's own bytes and hands back the condition unchanged.
DCM_CONDITION add(DCM_OBJECT *obj, uint32_t tag, int vr, const std::string &v) {
  DCM_ElementRecord e{};
  e.tag = tag;
  e.representation = static_cast<uint32_t>(vr);
  e.length = static_cast<uint32_t>(v.size());
  e.value = const_cast<char *>(v.data());
  return DCM_AddElement(obj, &e);
}

// Takes the bytes as they lie in memory, so numbers enter the object in host byte order.
std::string bytes_of(const void *p, size_t n) { return std::string(static_cast<const char *>(p), n); }

TEST(DicomAccess, ValuesInPiecesTextAndLists) {
  DCM_OBJECT obj = nullptr;
  ASSERT_EQ(DCM_CreateObject(&obj, DCM_NOGROUPLENGTH), DCM_OK);
  std::string hundred(100, '\0');
  // Byte i holds the value i, so a read at offset 92 can be recognised by its first byte being 92.
  for (int i = 0; i < 100; i++) hundred[i] = static_cast<char>(i);
  const uint16_t us = 513;
  const int32_t sl = -5;
  ASSERT_EQ(add(&obj, 0x00091001, DCM_OB, hundred), DCM_OK);
  ASSERT_EQ(add(&obj, 0x00280010, DCM_US, bytes_of(&us, 2)), DCM_OK);
  ASSERT_EQ(add(&obj, 0x00180088, DCM_DS, "A\\B\\ C"), DCM_OK);
  ASSERT_EQ(add(&obj, 0x00080070, DCM_LO, "abc "), DCM_OK);
  ASSERT_EQ(add(&obj, 0x00091002, DCM_SL, bytes_of(&sl, 4)), DCM_OK);

  // 40, 40 and 20 bytes with one context
  char buf[40];
  DCM_ElementRecord e{};
  e.tag = 0x00091001;
  e.representation = DCM_OB;
  e.length = sizeof buf;
  e.value = buf;
  // The read position travels in ctx between calls and has to start at 0; reusing it is what makes
  // the second call go on at byte 40 instead of starting over.
  uint64_t ctx = 0;
  uint64_t *cp = &ctx;
  uint32_t n = 0;
  std::string got;
  // A buffer smaller than what is left gives a warning, not an error: n is still 40 and the bytes
  // are usable. Only the call that reaches the end returns DCM_OK.
  EXPECT_EQ(DCM_GetElementValue(&obj, &e, &n, cp), DCM_WARN_INCOMPLETE);
  got += bytes_of(buf, n);
  EXPECT_EQ(DCM_GetElementValue(&obj, &e, &n, cp), DCM_WARN_INCOMPLETE);
  got += bytes_of(buf, n);
  EXPECT_EQ(DCM_GetElementValue(&obj, &e, &n, cp), DCM_OK);
  EXPECT_EQ(n, 20U);
  got += bytes_of(buf, n);
  EXPECT_EQ(got, hundred);
  // The value has 100 bytes, so position 101 lies behind its end and is refused.
  ctx = 101;
  EXPECT_EQ(DCM_GetElementValue(&obj, &e, &n, cp), DCM_ERR_ILLEGAL_CONTEXT);
  // ctx is still 101 here, so getting the sequence error shows that the representation is checked
  // before the position.
  e.representation = DCM_SQ;
  EXPECT_EQ(DCM_GetElementValue(&obj, &e, &n, cp), DCM_ERR_SEQUENCE_VALUE);
  e.representation = DCM_OB;
  e.length = 8;
  // 95 + 8 = 103 runs past the 100 bytes, while 92 + 8 = 100 just fits. An offset read must be
  // filled completely; there is no partial result.
  EXPECT_EQ(DCM_GetElementValueOffset(&obj, &e, 95), DCM_ERR_OFFSET_LENGTH);
  EXPECT_EQ(DCM_GetElementValueOffset(&obj, &e, 92), DCM_OK);
  EXPECT_EQ(static_cast<unsigned char>(buf[0]), 92);
  (void)PopCondition(1);

  struct T {
    uint32_t tag;
    const char *text;
  } texts[] = {{0x00280010, "513"}, {0x00091002, "-5"}, {0x00080070, "abc"}, {0x00180088, "A\\B\\ C"}};
  for (const T &t : texts) {
    char *s = DCM_GetElementText(&obj, t.tag);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, t.text);
    // The text is a heap copy that the caller must free.
    free(s);
  }
  // An absent element gives null without leaving a condition, which the depth of 0 confirms.
  EXPECT_EQ(DCM_GetElementText(&obj, 0x00100010), nullptr);
  EXPECT_EQ(DCM_ConditionDepth(), 0);

  DCM_ListHead *list = DCM_ListCreate();
  // Text at offset 0 would overwrite the links at the start of the member, so the call is refused.
  EXPECT_EQ(DCM_GetElementValueList(&obj, 0x00180088, 32, 0, &list), DCM_ERR_ILLEGAL_CONTEXT);
  (void)PopCondition(1);
  // list members start with their links: the text lies behind them
  const size_t at = sizeof(DCM_ListNode);
  // Each member gets at + 4 bytes: the links, then room for a short text and its terminator.
  ASSERT_EQ(DCM_GetElementValueList(&obj, 0x00180088, at + 4, at, &list), DCM_OK);
  std::vector<std::string> values;
  while (char *m = static_cast<char *>(DCM_ListDequeue(&list))) {
    values.push_back(m + at);
    // Dequeued members belong to the caller; destroying the list afterwards only has the empty
    // head left to deal with.
    free(m);
  }
  (void)DCM_ListDestroy(&list);
  // The third value is "C", not " C": splitting into a list strips the leading blank that the text
  // form keeps.
  EXPECT_EQ(values, (std::vector<std::string>{"A", "B", "C"}));
  // not found: a group that exists without elements names "DCM_GetSequenceTag"
  ASSERT_EQ(add(&obj, 0x00200010, DCM_SH, "ab"), DCM_OK);
  ASSERT_EQ(DCM_RemoveElement(&obj, 0x00200010), DCM_OK);
  // Returns the message of the newest condition, or "found" for any other outcome. It empties the
  // stack on the way out, so calls do not see each other's messages.
  auto missing = [&](uint32_t tag, bool sequence) {
    DCM_ListHead *l = DCM_ListCreate();
    DCM_ListHead *items = nullptr;
    const DCM_CONDITION c =
        sequence ? DCM_GetSequenceList(&obj, tag, &items) : DCM_GetElementValueList(&obj, tag, at + 4, at, &l);
    (void)DCM_ListDestroy(&l);
    DCM_CONDITION code;
    char text[200];
    (void)PeekCondition(&code, text, sizeof text);
    (void)PopCondition(1);
    return c == DCM_ERR_ELEMENT_NOT_FOUND ? std::string(text) : std::string("found");
  };
  for (bool sequence : {false, true}) {
    EXPECT_EQ(missing(0x00200011, sequence), "Requested element (20 11) not found in DCM_GetSequenceTag");
    // Group 0018 still holds (0018,0088), so here the message names the routine that was called.
    EXPECT_EQ(missing(0x00180089, sequence), std::string("Requested element (18 89) not found in ") +
                                                 (sequence ? "DCM_GetSequenceList" : "DCM_GetElementValueList"));
  }

  EXPECT_EQ(DCM_HasGroup(&obj, 0x0009), 1);
  EXPECT_EQ(DCM_HasGroup(&obj, 0x0010), 0);
  std::vector<uint32_t> order;
  DCM_ElementRecord *r = nullptr;
  for (DCM_CONDITION c = DCM_GetFirstElement(&obj, &r); c == DCM_OK; c = DCM_GetNextElement(&obj, &r))
    order.push_back(r->tag);
  // Iteration goes by ascending tag, not by order of insertion: (0009,1001) was added first but
  // comes second. The emptied group 0020 contributes nothing.
  EXPECT_EQ(order, (std::vector<uint32_t>{0x00080070, 0x00091001, 0x00091002, 0x00180088, 0x00280010}));

  DCM_OBJECT other = nullptr;
  ASSERT_EQ(DCM_CreateObject(&other, DCM_NOGROUPLENGTH), DCM_OK);
  ASSERT_EQ(add(&other, 0x00080020, DCM_DA, "20240102"), DCM_OK);
  ASSERT_EQ(add(&other, 0x00080070, DCM_LO, "xyz "), DCM_OK);
  std::vector<std::string> seen;
  // Both objects are walked together by tag. A tag present on one side only arrives with a null
  // record for the other, which the callback prints as 0; so (0008,0020), found only in other,
  // gives "00000000 00080020".
  DCM_CompareAttributes(
      &obj, &other,
      [](const DCM_ElementRecord *a, const DCM_ElementRecord *b, void *ctx) {
        char line[64];
        snprintf(line, sizeof line, "%08x %08x", a ? a->tag : 0U, b ? b->tag : 0U);
        static_cast<std::vector<std::string> *>(ctx)->push_back(line);
      },
      &seen);
  // Later tags may produce more calls, so only a minimum is required and the first two lines are
  // compared.
  ASSERT_GE(seen.size(), 2U);
  EXPECT_EQ(seen[0], "00000000 00080020");
  EXPECT_EQ(seen[1], "00080070 00080070");
  (void)DCM_CloseObject(&other);
  (void)DCM_CloseObject(&obj);
}

TEST(DicomAccess, PixelDataLeftInABigEndianFile) {
  ornu_test::TempDir dir("dicomacc");
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(
      ornu_test::run_python_file(std::string(ORNU_SOURCE_ROOT) + "/image/tests/dicom_fixtures.py", {dir.path()}).ok());
  DCM_OBJECT obj = nullptr;
  ASSERT_EQ(DCM_OpenFile(dir.file("explicit_big.dcm").c_str(), DCM_ORDERLITTLEENDIAN | DCM_PART10FILE, &obj), DCM_OK);
  uint16_t pixels[12] = {0};
  DCM_ElementRecord e{};
  e.tag = 0x7FE00010;
  e.representation = DCM_OW;
  e.length = sizeof pixels;
  e.value = pixels;
  uint64_t ctx = 0;
  uint64_t *cp = &ctx;
  uint32_t n = 0;
  // The 24 bytes are stored big-endian but must arrive as host numbers 100 to 111, so the read has
  // to swap each 16-bit pixel.
  EXPECT_EQ(DCM_GetElementValue(&obj, &e, &n, cp), DCM_OK);
  EXPECT_EQ(n, 24U);
  for (int i = 0; i < 12; i++) EXPECT_EQ(pixels[i], 100 + i);
  // a sequence element from the first item
  char uid[64] = {0};
  DCM_ElementRecord ref{};
  ref.tag = 0x00081155;
  ref.representation = DCM_UI;
  // One byte less than the zeroed buffer, so the UID stays terminated whatever its length.
  ref.length = sizeof uid - 1;
  ref.value = uid;
  EXPECT_EQ(DCM_GetSequenceElement(&obj, 0x00081140, &ref), DCM_OK);
  EXPECT_STREQ(uid, "1.2.3.9");
  // the items by their offsets, and their listing
  DCM_ListHead *items = nullptr;
  // The list is lent, not copied: the search below returns the very same item object. It is
  // therefore not freed here and is valid only while obj is open.
  ASSERT_EQ(DCM_GetSequenceList(&obj, 0x00081140, &items), DCM_OK);
  ASSERT_NE(items, nullptr);
  auto *first = static_cast<DCM_SequenceItem *>(DCM_ListFirst(&items));
  ASSERT_NE(first, nullptr);
  DCM_OBJECT found = nullptr;
  EXPECT_EQ(DCM_FindSequenceItem(&obj, 0x00081140, first->object->startOffset, &found), DCM_OK);
  EXPECT_EQ(found, first->object);
  found = nullptr;
  // An offset that matches no item returns 0, leaves the result null and pushes no condition,
  // unlike a missing sequence further down.
  EXPECT_EQ(DCM_FindSequenceItem(&obj, 0x00081140, 123456789, &found), 0U);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(DCM_ConditionDepth(), 0);
  // Throws away output buffered earlier, so that the next take holds the listing alone.
  free(XVQ_take_buffer());
  EXPECT_EQ(DCM_PrintSequenceList(&obj, 0x00081140), DCM_OK);
  char *listing = XVQ_take_buffer();
  ASSERT_NE(listing, nullptr);
  char want[96];
  snprintf(want, sizeof want, "size: %6d offset: %6d, pixel offset: %6d\n", static_cast<int>(first->object->byteCount),
           static_cast<int>(first->object->startOffset), static_cast<int>(first->object->pixelDataOffset));
  // rfind with position 0 matches only at the very start, so the listing may continue after this
  // first line.
  EXPECT_EQ(std::string(listing).rfind(want, 0), 0U) << listing;
  free(listing);
  // a sequence that is not there: the condition names the routine asked
  for (const char *routine : {"DCM_PrintSequenceList", "DCM_FindSequenceItem"}) {
    const bool print = std::strcmp(routine, "DCM_PrintSequenceList") == 0;
    EXPECT_NE(print ? DCM_PrintSequenceList(&obj, 0x00089215) : DCM_FindSequenceItem(&obj, 0x00089215, 0, &found),
              DCM_OK);
    char text[256] = {0};
    DCM_CONDITION code = 0;
    (void)PeekCondition(&code, text, sizeof text);
    EXPECT_NE(std::strstr(text, routine), nullptr) << text;
    (void)PopCondition(1);
  }
  (void)DCM_CloseObject(&obj);
  (void)PopCondition(1);
}

}  // namespace
