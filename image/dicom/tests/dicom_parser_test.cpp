// The DICOM parser and header dump against files written and read back by
// pydicom, and a table of damaged files that must fail cleanly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "image/image.h"
#include "runtime/trace.h"
#include "tests/support/oracle.h"

namespace {

// Each name here needs a companion file named with ".expect" appended, and three other places
// depend on the names: options_for picks the open flags by name, the parse test expects an open
// descriptor for every file but defined_lengths.dcm, and the offset-free dump uses entry 0.
const char *const kFiles[] = {"explicit_little.dcm", "implicit_little.dcm", "explicit_big.dcm", "implicit_plain.dcm",
                              "defined_lengths.dcm"};

// The Python script runs once for the whole suite and its result is kept in made. Every test of
// the fixture therefore starts by asserting made, so a failed script shows up there and not as a
// puzzling parse error. The directory is shared, so files written by one test stay visible to
// later ones.
class DicomFiles : public ::testing::Test {
 protected:
  static ornu_test::TempDir *dir;
  static bool made;
  static void SetUpTestSuite() {
    dir = new ornu_test::TempDir("dicomfx");
    // The && keeps the script from running when the directory could not be created; made is then
    // false.
    made = dir->ok() &&
           ornu_test::run_python_file(std::string(ORNU_SOURCE_ROOT) + "/image/tests/dicom_fixtures.py", {dir->path()})
               .ok();
  }
  static void TearDownTestSuite() {
    delete dir;
    // Nulling the pointer leaves no dangling directory between suite runs, for instance when the
    // tests are repeated in one process.
    dir = nullptr;
  }
  // Only builds the name. The file need not exist, which MissingAndEmptyFiles relies on.
  static std::string path(const std::string &name) { return dir->file(name); }
};
ornu_test::TempDir *DicomFiles::dir = nullptr;
bool DicomFiles::made = false;

// Decides which values are compared as characters. Types not listed fall through in value_text to
// decimal numbers (US, SS, UL, SL) or to hex bytes, so a new text type in the fixtures has to be
// added here.
bool is_text(uint32_t vr) {
  switch (vr) {
    case DCM_AE:
    case DCM_AS:
    case DCM_CS:
    case DCM_DA:
    case DCM_DS:
    case DCM_IS:
    case DCM_LO:
    case DCM_LT:
    case DCM_SH:
    case DCM_ST:
    case DCM_TM:
    case DCM_UI:
    case DCM_PN:
    case DCM_DT:
    case DCM_UT: return true;
    default: return false;
  }
}

// Renders one value the way the last field of an .expect line holds it. Pixel data gives "-"
// before the value pointer is looked at, because those bytes may still be on disk. Sequences must
// not come here, since their value is a list and not bytes; walk handles them first.
std::string value_text(const DCM_ElementRecord &e) {
  if (e.tag == 0x7FE00010) return "-";
  const unsigned char *p = static_cast<const unsigned char *>(e.value);
  // 0xFFFFFFFF marks an undefined length, not a byte count. Taking it as 0 keeps the loops below
  // from reading about 4 GB past the value.
  const size_t n = e.length == 0xFFFFFFFFU ? 0 : e.length;
  if (is_text(e.representation)) {
    std::string s(reinterpret_cast<const char *>(p), n);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
  }
  std::ostringstream out;
  if (e.representation == DCM_US || e.representation == DCM_SS || e.representation == DCM_UL ||
      e.representation == DCM_SL) {
    // Values are read in host order, so a big-endian file matches its .expect lines only if the
    // parser has already swapped them. The loop takes whole values only: 4 bytes of US holding 16
    // and 12 print as "16,12", and a leftover byte would be ignored. memcpy avoids any alignment
    // demand on the value pointer.
    const size_t w = (e.representation == DCM_US || e.representation == DCM_SS) ? 2 : 4;
    for (size_t i = 0; i + w <= n; i += w) {
      long v;
      if (e.representation == DCM_US) {
        uint16_t x;
        memcpy(&x, p + i, 2);
        v = x;
      } else if (e.representation == DCM_SS) {
        int16_t x;
        memcpy(&x, p + i, 2);
        v = x;
      } else if (e.representation == DCM_UL) {
        uint32_t x;
        memcpy(&x, p + i, 4);
        v = x;
      } else {
        int32_t x;
        memcpy(&x, p + i, 4);
        v = x;
      }
      out << (i ? "," : "") << v;
    }
    return out.str();
  }
  // Two digits and the terminator. The bytes are unsigned, so 0xFF prints as "ff" without sign
  // extension, and "abcd" becomes 61626364.
  char hex[3];
  for (size_t i = 0; i < n; i++) {
    snprintf(hex, sizeof hex, "%02x", p[i]);
    out << hex;
  }
  return out.str();
}

// The object's elements in the oracle's line form.
void walk(DCM_ObjectRecord *o, int depth, std::vector<std::string> &lines) {
  // snprintf cuts a longer line at 511 characters, so fixture values have to stay short enough to
  // fit with the fields before them.
  char line[512];
  // The links are followed through local pointers, so the recursion into sequence items cannot
  // disturb the place reached in an outer list.
  for (auto *g = static_cast<DCM_GroupRecord *>(o->groups->first); g != nullptr;
       g = static_cast<DCM_GroupRecord *>(g->node.next))
    for (auto *it = static_cast<DCM_ElementItem *>(g->elements->first); it != nullptr;
         it = static_cast<DCM_ElementItem *>(it->node.next)) {
      const DCM_ElementRecord &e = it->element;
      const char *vr = DCM_VRName(e.representation);
      // Group 2 elements get the word "meta" in place of length and offset, so those two numbers
      // are not compared for them. Values that are not text are reduced to "-".
      if (g->group == 2) {
        snprintf(line, sizeof line, "0|%08x|%s|meta|meta|%s", e.tag, vr,
                 is_text(e.representation) ? value_text(e).c_str() : "-");
        lines.push_back(line);
        continue;
      }
      if (e.representation == DCM_SQ) {
        // The cast to int makes an undefined length print as -1, the form the .expect files and
        // the header dump share. The offset is "-" because a sequence has no single run of value
        // bytes.
        snprintf(line, sizeof line, "%d|%08x|SQ|%d|-|SQ", depth, e.tag, static_cast<int>(e.length));
        lines.push_back(line);
        auto *list = static_cast<DCM_ListHead *>(e.value);
        for (auto *si = static_cast<DCM_SequenceItem *>(list->first); si != nullptr;
             si = static_cast<DCM_SequenceItem *>(si->node.next)) {
          // An item line has just two fields. The elements of the item follow one level deeper, so
          // those inside a top-level sequence begin with "1|".
          lines.push_back(std::to_string(depth + 1) + "|ITEM");
          walk(si->object, depth + 1, lines);
        }
        continue;
      }
      // Offsets are compared at the top level only; elements inside items show "-".
      const std::string off = depth == 0 ? std::to_string(e.valueOffset) : "-";
      snprintf(line, sizeof line, "%d|%08x|%s|%d|%s|%s", depth, e.tag, vr, static_cast<int>(e.length), off.c_str(),
               value_text(e).c_str());
      lines.push_back(line);
    }
}

// Empty lines are dropped, and a last line without a newline still counts.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) out.push_back(l);
  return out;
}

// A new fixture that has to be opened without DCM_PART10FILE must be named here; any other name
// gets that flag.
unsigned long options_for(const std::string &name) {
  return name == "implicit_plain.dcm" || name == "defined_lengths.dcm" ? DCM_ORDERLITTLEENDIAN
                                                                       : DCM_ORDERLITTLEENDIAN | DCM_PART10FILE;
}

TEST_F(DicomFiles, ParsesTheElementsPydicomReads) {
  ASSERT_TRUE(made) << "pydicom fixtures could not be written";
  for (const char *name : kFiles) {
    SCOPED_TRACE(name);
    DCM_OBJECT obj = nullptr;
    ASSERT_EQ(DCM_OpenFile(path(name).c_str(), options_for(name), &obj), DCM_OK);
    // A successful open must leave nothing on the condition stack, so even a warning pushed along
    // the way fails the test.
    EXPECT_EQ(DCM_ConditionDepth(), 0);
    std::vector<std::string> got;
    walk(obj, 0, got);
    EXPECT_EQ(got, lines_of(ornu_test::read_file(path(name) + ".expect")));
    EXPECT_EQ(obj->bitsAllocated, 16);
    // the pixel data was left on disk, its file kept open by the object
    EXPECT_EQ(obj->fileDescriptor >= 0, std::string(name) != "defined_lengths.dcm");
    EXPECT_EQ(DCM_CloseObject(&obj), DCM_OK);
    EXPECT_EQ(obj, nullptr);
  }
}

TEST_F(DicomFiles, HeaderDumpListsTheElements) {
  ASSERT_TRUE(made);
  // These settings outlive a single call and stay on until the end of the test. With both set, the
  // text after "//" is expected to be the value alone, with US values in decimal.
  mri_dicom_no_descriptions(1);
  mri_dicom_decimal_values(1);
  for (const char *name : kFiles) {
    SCOPED_TRACE(name);
    char *text = mri_dicom_header(path(name).c_str());
    ASSERT_NE(text, nullptr);
    const std::string dump = text;
    free(text);
    // rfind with position 0 can match only at the start, so this checks that the dump begins with
    // the file's name.
    EXPECT_EQ(dump.rfind("DICOM File: " + path(name) + "\n", 0), 0U);
    EXPECT_NE(dump.find("DCM Dump Elements Complete\n"), std::string::npos);
    for (const std::string &l : lines_of(ornu_test::read_file(path(name) + ".expect"))) {
      // depth|tag|VR|length|offset|value
      std::vector<std::string> f;
      std::stringstream ss(l);
      for (std::string part; std::getline(ss, part, '|');) f.push_back(part);
      // Skips item lines (two fields), nested elements and the meta group. The size check comes
      // first so that f[3] exists. An element with an empty value is skipped too, because getline
      // yields no sixth field after the last "|".
      if (f.size() < 6 || f[0] != "0" || f[3] == "meta") continue;
      char head[64];
      const unsigned tag = static_cast<unsigned>(std::stoul(f[1], nullptr, 16));
      if (f[2] == "SQ") {
        snprintf(head, sizeof head, "%04x %04x %8d [%-8lu] //SEQUENCE\n", tag >> 16, tag & 0xFFFF, std::stoi(f[3]),
                 0UL);
      } else {
        // For tag 0x00280010, length 2 and offset 32 this gives "0028 0010        2 [32      ]
        // //". Finding it in the dump checks tag, length and offset in one step.
        snprintf(head, sizeof head, "%04x %04x %8d [%-8lu] //", tag >> 16, tag & 0xFFFF, std::stoi(f[3]),
                 std::stoul(f[4]));
      }
      const size_t at = dump.find(head);
      ASSERT_NE(at, std::string::npos) << head;
      // The value runs from the end of head to the end of that line. For a sequence, head already
      // includes the newline, so the count wraps to npos and rest becomes the remainder of the
      // dump; the branches below do not use it then.
      const std::string rest = dump.substr(at + strlen(head), dump.find('\n', at) - at - strlen(head));
      if (tag == 0x7FE00010) {
        EXPECT_EQ(rest, "Data on disk");
        int64_t off = 0;
        unsigned int len = 0;
        // Reports where the latest header call found the pixel data. The length of 24 bytes is
        // twelve 16-bit pixels.
        mri_dicom_pixel_location(&off, &len);
        EXPECT_EQ(off, std::stol(f[4]));
        EXPECT_EQ(len, 24U);
      } else if (f[2] == "US") {
        // The dump puts a blank before each number, so "16,12" in the .expect line becomes " 16
        // 12".
        std::string want;
        std::stringstream vs(f[5]);
        for (std::string v; std::getline(vs, v, ',');) want += " " + v;
        EXPECT_EQ(rest, want);
      } else if (f[2] != "SQ" && f[2] != "OB" && f[2] != "UN") {
        std::string shown = rest;  // the dump shows the value with its padding
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        EXPECT_EQ(shown, f[5]);
      }
    }
    EXPECT_EQ(DCM_ConditionDepth(), 0);
  }
  // Without the offsets each element line goes from its tag straight to the description marks.
  mri_dicom_show_offsets(0);
  char *text = mri_dicom_header(path(kFiles[0]).c_str());
  // Switched back on before the assertion, which returns from the test on a null dump and would
  // leave later dumps without offsets.
  mri_dicom_show_offsets(1);
  ASSERT_NE(text, nullptr);
  const std::string plain = text;
  free(text);
  // The length column goes away together with the offset, so the tag is followed at once by "//"
  // and the blank that precedes a US value.
  EXPECT_NE(plain.find("\n0028 0010 // "), std::string::npos) << plain;
  EXPECT_EQ(plain.find(" ["), std::string::npos) << plain;
  mri_dicom_no_descriptions(0);
  mri_dicom_decimal_values(0);
}

// ---- damaged files ----

std::string le16(unsigned v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
// One element in implicit little-endian form, with no type letters: elem(0x0008, 0x0060, "MR") is
// 08 00 60 00, then 02 00 00 00, then the two letters, 10 bytes in all. Nothing is padded, so
// "abc" gives an odd length.
std::string elem(unsigned g, unsigned e, const std::string &value) {
  return le16(g) + le16(e) + le32(uint32_t(value.size())) + value;
}
// Writes a tag and a length without any value, so the declared length can disagree with the bytes
// that follow.
std::string header(unsigned g, unsigned e, uint32_t length) { return le16(g) + le16(e) + le32(length); }
std::string some_elements() {
  return elem(0x0008, 0x0060, "MR") + elem(0x0008, 0x0070, "ACME") + elem(0x0010, 0x0010, "Doe^John");
}

// The test also compares what with the text "shorter than 132 bytes" to decide on padding, so that
// case cannot be renamed here alone.
struct BadCase {
  const char *what;
  std::string bytes;
  DCM_CONDITION cause;  // expected below DCM_ERR_FILE_OPEN on the stack (0: none)
  const char *message;  // expected in the stack's text
};

std::vector<BadCase> bad_cases() {
  const std::string good =
      some_elements() + elem(0x0028, 0x0010, le16(4)) + elem(0x0028, 0x0011, le16(3)) + elem(0x0028, 0x0100, le16(16));
  std::string nested;
  // Each round opens a sequence and an item of undefined length and closes neither, 16 bytes a
  // level. 200 levels are well past the limit of 64 named in the expected message.
  for (int i = 0; i < 200; i++) nested += header(0x0008, 0x1140, 0xFFFFFFFF) + header(0xFFFE, 0xE000, 0xFFFFFFFF);
  // The numbers in the messages follow from the bytes. Dropping the last byte leaves 1 of the 2
  // value bytes of (0028,0100), hence "longer (2) than remaining length (1)". The sequence of 8 +
  // 10 bytes has room for an item header and one 10-byte element, while its item claims 40. The
  // length 0x80000000 has to be reported as 2147483648, which a signed 32-bit length could not
  // hold.
  return {
      {"truncated inside a value", good.substr(0, good.size() - 1), DCM_ERR_ELEMENT_TOO_LONG,
       "longer (2) than remaining length (1)"},
      {"trailing bytes shorter than a tag", good + "\x01\x02", DCM_ERR_STREAM_LENGTH, "Illegal Stream Length (2)"},
      {"tag without its length", good + header(0x0028, 0x0101, 2).substr(0, 4), DCM_ERR_STREAM_LENGTH,
       "Illegal Stream Length"},
      {"element length beyond the file", good + header(0x0028, 0x0101, 1000) + "ab", DCM_ERR_ELEMENT_TOO_LONG,
       "(0028 0101) longer (1000)"},
      {"2 GB declared length", good + header(0x0028, 0x0101, 0x80000000U) + "ab", DCM_ERR_ELEMENT_TOO_LONG,
       "longer (2147483648)"},
      {"odd element length", some_elements() + elem(0x0020, 0x0010, "abc"), DCM_ERR_ODD_LENGTH, "uneven length (3)"},
      {"undefined-length sequence without an end",
       some_elements() + header(0x0010, 0x1002, 0xFFFFFFFF) + header(0xFFFE, 0xE000, 0xFFFFFFFF) +
           elem(0x0010, 0x0020, "ID"),
       DCM_ERR_FILE_ACCESS, "failed to access file"},
      {"item longer than its sequence",
       some_elements() + header(0x0010, 0x1002, 8 + 10) + header(0xFFFE, 0xE000, 40) + elem(0x0010, 0x0020, "ID"),
       DCM_ERR_ELEMENT_TOO_LONG, "longer (40)"},
      {"encapsulated pixel data with a fragment beyond the file",
       good + header(0x7FE0, 0x0010, 0xFFFFFFFF) + header(0xFFFE, 0xE000, 0) + header(0xFFFE, 0xE000, 5000) + "abcd",
       DCM_ERR_ELEMENT_TOO_LONG, "longer (5000)"},
      {"sequences nested without bound", some_elements() + nested, DCM_ERR_STREAM_READ, "nested deeper than 64"},
      {"elements out of order", elem(0x0010, 0x0010, "Doe^John") + elem(0x0008, 0x0060, "MR") + std::string(120, 'x'),
       DCM_ERR_ORDER, "out of order (0008 0060)"},
      {"shorter than 132 bytes", some_elements(), 0, "failed to open file"},
  };
}

TEST_F(DicomFiles, DamagedFilesFailCleanly) {
  ASSERT_TRUE(made);
  for (const BadCase &c : bad_cases()) {
    SCOPED_TRACE(c.what);
    // pad short cases with a private text element before the damage so every
    // file passes the 132-byte first read, except the one testing it
    std::string bytes = c.bytes;
    // The padding element is 8 + 130 = 138 bytes, enough alone for the first read. Its group 0002
    // sorts before the groups used in the cases, so it adds no order error of its own.
    if (std::string(c.what) != "shorter than 132 bytes" && bytes.size() < 132 && c.cause != DCM_ERR_ORDER)
      bytes = elem(0x0002, 0x0002, std::string(130, 'x')) + bytes;
    const std::string file = dir->write("bad.dcm", bytes);
    DCM_OBJECT obj = nullptr;
    (void)PopCondition(1);
    const DCM_CONDITION r = DCM_OpenFile(file.c_str(), DCM_ORDERLITTLEENDIAN, &obj);
    // Whatever the cause, the caller sees DCM_ERR_FILE_OPEN; the specific reason is the entry
    // below it on the stack.
    EXPECT_EQ(r, DCM_ERR_FILE_OPEN);
    char text[4096];
    CopyConditionText(text, sizeof text);
    EXPECT_NE(strstr(text, c.message), nullptr) << text;
    EXPECT_NE(strstr(text, file.c_str()), nullptr) << text;
    if (c.cause != 0) {
      (void)PopCondition(0);  // the open failure
      DCM_CONDITION below = 0;
      char t[300];
      PeekCondition(&below, t, sizeof t);
      EXPECT_EQ(below, c.cause) << t;
    }
    // A failed open may still have set obj, so it is closed if present before the descriptor
    // check.
    if (obj != nullptr) (void)DCM_CloseObject(&obj);
    (void)PopCondition(1);
    EXPECT_EQ(DCM_open_file_descriptor(), -1);
    // neither reading of the header succeeds
    char *dump = mri_dicom_header(file.c_str());
    EXPECT_EQ(dump, nullptr);
    free(dump);
    EXPECT_EQ(DCM_ConditionDepth(), 0);
  }
}

TEST_F(DicomFiles, MissingAndEmptyFiles) {
  ASSERT_TRUE(made);
  DCM_OBJECT obj = nullptr;
  const std::string missing = path("no-such-file.dcm");
  EXPECT_EQ(DCM_OpenFile(missing.c_str(), DCM_ORDERLITTLEENDIAN, &obj), DCM_ERR_FILE_OPEN);
  char text[512];
  PeekCondition(nullptr, text, sizeof text);
  EXPECT_EQ(std::string(text), "DCM failed to open file: " + missing + " in DCM_OpenFile");
  (void)PopCondition(1);
  const std::string empty = dir->write("empty.dcm", "");
  // An empty file returns DCM_ERR_FILE_ACCESS directly and pushes nothing, unlike the damaged
  // files, which end in DCM_ERR_FILE_OPEN with entries on the stack.
  EXPECT_EQ(DCM_OpenFile(empty.c_str(), DCM_ORDERLITTLEENDIAN, &obj), DCM_ERR_FILE_ACCESS);
  EXPECT_EQ(DCM_ConditionDepth(), 0);
  DCM_forget_open_file();
  EXPECT_EQ(mri_dicom_header(empty.c_str()), nullptr);
  EXPECT_EQ(DCM_OpenFile(empty.c_str(), 0, &obj), DCM_ERR_STREAM_OPTION);
  (void)PopCondition(1);
}

// In explicit form the type letters and a 16-bit length stand where an implicit reader expects a
// 32-bit length. "UL" with length 4 is 55 4C 04 00, which reads as 0x00044C55, or 281685, an odd
// number.
TEST_F(DicomFiles, PartTenFileNeedsThePartTenOption) {
  ASSERT_TRUE(made);
  DCM_OBJECT obj = nullptr;
  // the explicit meta group read as implicit data has an odd 32-bit length
  EXPECT_EQ(DCM_OpenFile(path("explicit_little.dcm").c_str(), DCM_ORDERLITTLEENDIAN, &obj), DCM_ERR_FILE_OPEN);
  if (obj != nullptr) (void)DCM_CloseObject(&obj);
  (void)PopCondition(1);
  DCM_forget_open_file();
}

TEST(DicomStreams, ImportStreamDecodesExplicitVRs) {
  // explicit little-endian data in memory: CS, US and an OB element
  std::string buf = le16(0x0008) + le16(0x0060) + "CS" + le16(2) + "MR";
  // 512 is stored as 00 02; read in the wrong byte order it would come out as 2.
  buf += le16(0x0028) + le16(0x0010) + "US" + le16(2) + le16(512);
  // OB uses the long header: two reserved bytes, then a 32-bit length, 12 bytes before the value
  // where CS and US have 8.
  buf += le16(0x0029) + le16(0x1010) + "OB" + le16(0) + le32(4) + "abcd";
  DCM_OBJECT obj = nullptr;
  ASSERT_EQ(
      DCM_ImportStream(reinterpret_cast<const unsigned char *>(buf.data()), buf.size(), DCM_EXPLICITLITTLEENDIAN, &obj),
      DCM_OK);
  std::vector<std::string> got;
  walk(obj, 0, got);
  // The offsets are 0 for data imported from memory, although the US value, for one, starts at
  // byte 18 of the buffer.
  EXPECT_EQ(got,
            (std::vector<std::string>{"0|00080060|CS|2|0|MR", "0|00280010|US|2|0|512", "0|00291010|OB|4|0|61626364"}));
  EXPECT_EQ(DCM_CloseObject(&obj), DCM_OK);
  // pixel data stay in the caller's buffer: the value points at them
  const std::string pix = buf + le16(0x7FE0) + le16(0x0010) + "OW" + le16(0) + le32(4) + "wxyz";
  const auto *bytes = reinterpret_cast<const unsigned char *>(pix.data());
  ASSERT_EQ(DCM_ImportStream(bytes, pix.size(), DCM_EXPLICITLITTLEENDIAN, &obj), DCM_OK);
  const DCM_ElementRecord *pixels = nullptr;
  for (auto *gr = static_cast<DCM_GroupRecord *>(DCM_ListHead_first(obj->groups)); gr != nullptr;
       gr = static_cast<DCM_GroupRecord *>(DCM_ListHead_next(obj->groups)))
    for (auto *it = static_cast<DCM_ElementItem *>(DCM_ListHead_first(gr->elements)); it != nullptr;
         it = static_cast<DCM_ElementItem *>(DCM_ListHead_next(gr->elements)))
      if (it->element.tag == 0x7FE00010) pixels = &it->element;
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->value, bytes + pix.size() - 4);
  EXPECT_EQ(pixels->length, 4u);
  EXPECT_EQ(DCM_CloseObject(&obj), DCM_OK);
  // cut short: a failure, and nothing left to free; the buffer reader
  // prints no oversize budget line
  mri_dicom_vr_error_limit(3);
  testing::internal::CaptureStderr();
  // Of the 36 bytes 33 are passed, so the OB element declares 4 value bytes and only 1 is left.
  ASSERT_NE(DCM_ImportStream(reinterpret_cast<const unsigned char *>(buf.data()), buf.size() - 3,
                             DCM_EXPLICITLITTLEENDIAN, &obj),
            DCM_OK);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("oversize length"), std::string::npos);
  if (obj != nullptr) (void)DCM_CloseObject(&obj);
  (void)PopCondition(1);
}

// The length-to-end option: a 24-byte block whose (0008,0001) value gives
// the length of the rest, which is then read as the object.
TEST(DicomStreams, LengthToEndBlockGivesTheLengthOfTheRest) {
  ornu_test::TempDir dir("dicom_lte");
  // (the file holds at least the 132 bytes of a preamble)
  const std::string rest =
      le16(0x0008) + le16(0x0060) + "CS" + le16(2) + "MR" + le16(0x0008) + le16(0x0070) + "LO" + le16(100) +
      std::string(100, 'x');
  // The length stored here is 118: 10 bytes for the CS element and 108 for the LO element. Both
  // elements of the block take 12 bytes, which gives the 24 checked below.
  const std::string block = le16(0x0008) + le16(0x0001) + "UL" + le16(4) + le32(static_cast<uint32_t>(rest.size())) +
                            le16(0x0008) + le16(0x0010) + "SH" + le16(4) + "abcd";
  ASSERT_EQ(block.size(), 24u);
  const std::string path = dir.write("lte.dcm", block + rest);
  DCM_OBJECT obj = nullptr;
  ASSERT_EQ(DCM_OpenFile(path.c_str(), DCM_EXPLICITLITTLEENDIAN | DCM_LENGTHTOEND, &obj), DCM_OK);
  std::vector<std::string> got;
  walk(obj, 0, got);
  // Two elements, not four: those of the leading block do not become part of the object, yet
  // offsets still count from the start of the file.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "0|00080060|CS|2|32|MR");  // its value at byte 24 + 8
  EXPECT_EQ(DCM_CloseObject(&obj), DCM_OK);
  // a block without the length element fails the open
  const std::string none = le16(0x0008) + le16(0x0002) + "UL" + le16(4) + le32(10) + le16(0x0008) + le16(0x0010) +
                           "SH" + le16(4) + "abcd";
  // This block is also 24 bytes long and differs in its first tag, (0008,0002), so only the
  // absence of (0008,0001) can make the open fail.
  const std::string bad = dir.write("none.dcm", none + rest);
  EXPECT_NE(DCM_OpenFile(bad.c_str(), DCM_EXPLICITLITTLEENDIAN | DCM_LENGTHTOEND, &obj), DCM_OK);
  if (obj != nullptr) (void)DCM_CloseObject(&obj);
  (void)PopCondition(1);
}

}  // namespace

TEST(DicomHeaderText, PrintBufferGrowthLeavesTraceNotes) {
  FILE *out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  // The trace stream and level are globals. Both are put back before the first check on the text,
  // so a failing assertion cannot leave DBG_fp pointing at the temporary file.
  FILE *old_fp = DBG_fp;
  const int old_trace = DBG_trace;
  DBG_fp = out;
  DBG_trace = 2;
  const std::string chunk(3000, 'x');
  EXPECT_EQ(XVQ_printf("%s", "abc"), 3);
  EXPECT_EQ(XVQ_printf("%s", chunk.c_str()), 3000);
  DBG_trace = old_trace;
  DBG_fp = old_fp;
  // Hands the collected text to the caller, who frees it. The npbuf=3 in the note below is the
  // "abc" already held when the 3000-byte chunk arrives.
  char *text = XVQ_take_buffer();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), "abc" + chunk);
  free(text);
  std::string notes;
  // C requires a reposition between writing a stream and reading it back.
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) notes += char(c);
  std::fclose(out);
  EXPECT_NE(notes.find("initial allocation of pbuf"), std::string::npos) << notes;
  // 2048 + 3000 + 2048/16 + 2048
  EXPECT_NE(notes.find("realloc pbuf: lpbuf=7224 nsbuf=3000 npbuf=3"), std::string::npos) << notes;
}
