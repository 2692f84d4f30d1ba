// Scanning a pydicom-written big-endian file: wanted elements are copied
// (pixel data from the file, swapped to host order), every other element
// reaches the callback in the object's order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"
#include "tests/support/oracle.h"

namespace {

struct Seen {
  std::vector<uint32_t> tags;
  size_t stopAfter = 0;  // 0: never stop
};

DCM_CONDITION record(const DCM_ElementRecord *e, void *ctx) {
  Seen *s = static_cast<Seen *>(ctx);
  s->tags.push_back(e->tag);
  return s->stopAfter != 0 && s->tags.size() >= s->stopAfter ? DCM_WARN_CALLBACK_ABORTED : DCM_OK;
}

DCM_FlaggedElement wanted(uint32_t tag, uint32_t vr, void *buf, uint32_t length, uint64_t flag, uint64_t *word) {
  DCM_FlaggedElement w{};
  w.element.tag = tag;
  w.element.representation = vr;
  w.element.length = length;
  w.element.value = buf;
  w.flag = flag;
  w.flagAddress = word;
  return w;
}

TEST(DicomObjectScan, WantedCopiedOthersToCallbackInOrder) {
  ornu_test::TempDir dir("dicomscan");
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(
      ornu_test::run_python_file(std::string(ORNU_SOURCE_ROOT) + "/image/tests/dicom_fixtures.py", {dir.path()}).ok());
  DCM_OBJECT obj = nullptr;
  ASSERT_EQ(DCM_OpenFile(dir.file("explicit_big.dcm").c_str(), DCM_ORDERLITTLEENDIAN | DCM_PART10FILE, &obj), DCM_OK);

  // every stored tag, in order, by the element iteration
  std::vector<uint32_t> all;
  DCM_ElementRecord *e = nullptr;
  for (DCM_CONDITION c = DCM_GetFirstElement(&obj, &e); c == DCM_OK; c = DCM_GetNextElement(&obj, &e))
    all.push_back(e->tag);

  uint16_t rows = 0;
  uint16_t pixels[12] = {};
  char maker[5 + 1];  // text buffers hold length + 1
  char modality[10 + 1];
  memset(modality, 'x', sizeof modality);
  uint64_t word = 0;
  std::vector<DCM_FlaggedElement> want = {
      wanted(0x00280010, DCM_US, &rows, 2, 1, &word),
      wanted(0x7FE00010, DCM_OW, pixels, sizeof pixels, 2, &word),
      wanted(0x00080070, DCM_LO, maker, 5, 4, &word),  // stored "ACME", 4 bytes
      wanted(0x00080060, DCM_CS, modality, 10, 8, &word),
      wanted(0x00081140, DCM_SQ, nullptr, 0, 16, &word),  // a sequence is not copied
      wanted(0x00091234, DCM_LO, nullptr, 0, 32, &word),  // absent
  };
  Seen seen;
  EXPECT_EQ(DCM_ScanParseObject(&obj, nullptr, 0, want.data(), static_cast<int>(want.size()), record, &seen), DCM_OK);
  EXPECT_EQ(rows, 4);
  for (int i = 0; i < 12; i++) EXPECT_EQ(pixels[i], 100 + i) << i;
  EXPECT_STREQ(maker, "ACME");
  EXPECT_STREQ(modality, "MR");
  EXPECT_EQ(word, 1U | 2U | 4U | 8U | 16U);
  // the sequence's refusal is the only condition
  EXPECT_EQ(DCM_ConditionDepth(), 1);
  DCM_CONDITION code = 0;
  char text[256];
  EXPECT_EQ(PeekCondition(&code, text, sizeof text), DCM_ERR_SEQUENCE_VALUE);
  EXPECT_NE(strstr(text, "copyData (DCM internal)"), nullptr) << text;
  (void)PopCondition(1);

  std::vector<uint32_t> others;
  for (uint32_t t : all)
    if (t != 0x00280010 && t != 0x7FE00010 && t != 0x00080070 && t != 0x00080060 && t != 0x00081140)
      others.push_back(t);
  EXPECT_EQ(seen.tags, others);
  ASSERT_GT(others.size(), 3U);

  // a callback that refuses ends the scan at once, still with DCM_OK
  Seen stop;
  stop.stopAfter = 2;
  EXPECT_EQ(DCM_ScanParseObject(&obj, nullptr, 0, nullptr, 0, record, &stop), DCM_OK);
  EXPECT_EQ(stop.tags, std::vector<uint32_t>(all.begin(), all.begin() + 2));
  EXPECT_EQ(DCM_CloseObject(&obj), DCM_OK);
  EXPECT_EQ(DCM_ScanParseObject(&obj, nullptr, 0, nullptr, 0, record, &stop), DCM_ERR_NULL_OBJECT);
  (void)PopCondition(1);
}

}  // namespace
