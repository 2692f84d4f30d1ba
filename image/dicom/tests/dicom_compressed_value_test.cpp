// Encapsulated pixel data read fragment by fragment from pydicom-written
// files: the frames come back byte for byte, and damaged files fail with a
// condition instead of a read past the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "image/image.h"
#include "tests/support/oracle.h"

namespace {

// Reads encapsulated pixel data through DCM_GetCompressedValue and checks that the pieces handed
// to a callback join up to the original frames. The suite runs a Python script once to write the
// DICOM files, each with a .frames text beside it that holds the expected bytes in hex. collect
// stores every call as a Piece; frame 0 marks bytes of the offset table, frames from 1 on are
// image data, and an empty piece with last set closes a successful read. The second test damages a
// file after it was opened and checks what arrives before the failure.
struct Piece {
  int frame, startOfFrame, last, startOfItem;
  std::string bytes;
};

// Copies the bytes during the call, because the same caller buffer is filled again for the next
// piece.
void collect(void *buffer, uint32_t length, int frame, int startOfFrame, int last, int startOfItem, void *ctx) {
  static_cast<std::vector<Piece> *>(ctx)->push_back(
      {frame, startOfFrame, last, startOfItem, std::string(static_cast<const char *>(buffer), length)});
}

// Two digits make one byte, so "0aff" gives 0x0a and 0xff. A leftover single digit is ignored, and
// text that is not hex makes stoi throw.
std::string unhex(const std::string &h) {
  std::string s;
  for (size_t i = 0; i + 1 < h.size(); i += 2) s += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return s;
}

class DicomCompressedValue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new ornu_test::TempDir("dicomenc");
    // Stays false when the directory or the script fails, so each test asserts it before touching
    // a file.
    made =
        dir->ok() && ornu_test::run_python_file(
                         std::string(ORNU_SOURCE_ROOT) + "/image/tests/dicom_encapsulated_fixtures.py", {dir->path()})
                         .ok();
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  // One line per frame, so index 0 holds the frame that the reader numbers 1.
  static std::vector<std::string> frames(const std::string &name) {
    std::vector<std::string> out;
    const std::string text = dir->read(name + ".frames");
    size_t at = 0;
    while (at < text.size()) {
      const size_t nl = text.find('\n', at);
      out.push_back(unhex(text.substr(at, nl - at)));
      // A last line without a newline is still taken whole: nl is npos, substr runs to the end and
      // the loop stops.
      at = nl == std::string::npos ? text.size() : nl + 1;
    }
    return out;
  }
  static ornu_test::TempDir *dir;
  static bool made;
};
ornu_test::TempDir *DicomCompressedValue::dir = nullptr;
bool DicomCompressedValue::made = false;

TEST_F(DicomCompressedValue, FramesComeBackByteForByte) {
  ASSERT_TRUE(made);
  // (file, fragments per frame, has an offset table)
  const struct {
    const char *name;
    int perFrame;
    bool table;
  } cases[] = {
      {"encapsulated_table", 1, true}, {"encapsulated_no_table", 1, false}, {"encapsulated_two_fragments", 2, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> want = frames(c.name);
    DCM_OBJECT obj = nullptr;
    ASSERT_EQ(
        DCM_OpenFile(dir->file(std::string(c.name) + ".dcm").c_str(), DCM_ORDERLITTLEENDIAN | DCM_PART10FILE, &obj),
        DCM_OK);
    char buf[100];  // smaller than the largest fragment: chunks
    std::vector<Piece> got;
    EXPECT_EQ(DCM_GetCompressedValue(&obj, 0x7FE00010, buf, sizeof buf, collect, &got), DCM_OK);
    EXPECT_EQ(DCM_ConditionDepth(), 0);
    ASSERT_FALSE(got.empty());
    // the closing call
    EXPECT_EQ(got.back().last, 1);
    EXPECT_TRUE(got.back().bytes.empty());
    // Frames count from 1, so the closing call carries the number of the last frame, which equals
    // the frame count.
    EXPECT_EQ(got.back().frame, static_cast<int>(want.size()));
    std::map<int, std::string> byFrame;
    int starts = 0, items = 0;
    std::string table;
    // Stops one short to leave out the closing call, whose last flag would fail the check below.
    for (size_t i = 0; i + 1 < got.size(); i++) {
      const Piece &p = got[i];
      EXPECT_EQ(p.last, 0);
      EXPECT_LE(p.bytes.size(), sizeof buf);
      // Table bytes are kept apart, since they would otherwise count as a frame and spoil the
      // start and item totals.
      if (p.frame == 0) {
        table += p.bytes;
        continue;
      }
      // a frame's first piece, and only that, is marked
      EXPECT_EQ(p.startOfFrame, byFrame.count(p.frame) == 0 ? 1 : 0) << "piece " << i;
      starts += p.startOfFrame;
      items += p.startOfItem;
      byFrame[p.frame] += p.bytes;
    }
    EXPECT_EQ(starts, static_cast<int>(want.size()));
    // An item start marks a new fragment, not a new chunk. With two fragments per frame there are
    // twice as many item starts as frames, however many 100-byte chunks each fragment needs.
    EXPECT_EQ(items, static_cast<int>(want.size()) * c.perFrame);
    ASSERT_EQ(byFrame.size(), want.size());
    for (size_t k = 0; k < want.size(); k++) EXPECT_EQ(byFrame[static_cast<int>(k) + 1], want[k]) << "frame " << k + 1;
    // the offset table: where each frame's first item begins
    if (c.table) {
      ASSERT_EQ(table.size(), 4 * want.size());
      uint32_t offset = 0;
      for (size_t k = 0; k < want.size(); k++) {
        uint32_t entry;
        memcpy(&entry, table.data() + 4 * k, 4);
        EXPECT_EQ(entry, offset);
        // Offsets include the 8-byte header (tag and length) before each fragment. A 300-byte
        // frame in one fragment moves the next entry on by 308, in two fragments by 316.
        offset += static_cast<uint32_t>(want[k].size() + 8 * c.perFrame);
      }
    } else {
      EXPECT_TRUE(table.empty());
    }
    EXPECT_EQ(DCM_CloseObject(&obj), DCM_OK);
  }
}

TEST_F(DicomCompressedValue, DamageFailsCleanly) {
  ASSERT_TRUE(made);
  const std::string source = dir->read("encapsulated_table.dcm");
  // 1: the file loses its last 300 bytes after it was parsed (the last
  // fragment runs past the end); 2: the element is shorter than its items
  for (int damage = 1; damage <= 2; damage++) {
    SCOPED_TRACE(damage);
    // Writes the whole file again on each turn, so the second damage does not start from the
    // truncated one.
    const std::string path = dir->write("damaged.dcm", source);
    DCM_OBJECT obj = nullptr;
    // The open has to come before the damage: the element must be parsed with its full length for
    // the later read to run into the missing bytes.
    ASSERT_EQ(DCM_OpenFile(path.c_str(), DCM_ORDERLITTLEENDIAN | DCM_PART10FILE, &obj), DCM_OK);
    DCM_CONDITION want;
    if (damage == 1) {
      ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(source.size() - 300)), 0);
      want = DCM_ERR_FILE_ACCESS;
    } else {
      // Changes only the parsed record; the file stays whole, so the items now claim more bytes
      // than the element has.
      locateElement(&obj, 0x7FE00010)->originalLength -= 100;
      want = DCM_ERR_ELEMENT_TOO_LONG;
    }
    char buf[64];
    std::vector<Piece> got;
    EXPECT_EQ(DCM_GetCompressedValue(&obj, 0x7FE00010, buf, sizeof buf, collect, &got), want);
    DCM_CONDITION code = 0;
    char text[256];
    EXPECT_EQ(PeekCondition(&code, text, sizeof text), want);
    if (damage == 1) {
      EXPECT_NE(strstr(text, path.c_str()), nullptr) << text;
    }
    // Exactly one condition per failed read, with the same code as the return value.
    EXPECT_EQ(DCM_ConditionDepth(), 1);
    (void)PopCondition(1);
    // the two short frames came through before the damage; no closing call
    std::string early;
    for (const Piece &p : got) {
      EXPECT_EQ(p.last, 0);
      // Part of a later frame may already have been delivered when the read fails, so only frames
      // 1 and 2 are compared.
      if (p.frame == 1 || p.frame == 2) early += p.bytes;
    }
    EXPECT_EQ(early, frames("encapsulated_table")[0] + frames("encapsulated_table")[1]);
    // A failed read leaves the object intact enough to be closed normally.
    EXPECT_EQ(DCM_CloseObject(&obj), DCM_OK);
  }
  // a missing element and a missing buffer
  DCM_OBJECT empty = nullptr;
  ASSERT_EQ(DCM_CreateObject(&empty, 0), DCM_OK);
  char buf[8];
  std::vector<Piece> got;
  EXPECT_EQ(DCM_GetCompressedValue(&empty, 0x7FE00010, buf, sizeof buf, collect, &got), DCM_ERR_ELEMENT_NOT_FOUND);
  (void)PopCondition(1);
  // With no element to read, the callback is not called at all, not even for closing.
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(DCM_CloseObject(&empty), DCM_OK);
}

}  // namespace
