// The DICOM exporter: byte layouts of the three header forms, part-10
// files read back by pydicom, size computation, and its refusals.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"
#include "runtime/file_name_lists.h"
#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "tests/support/oracle.h"

namespace {

// Exports DICOM objects to a callback or a file and compares the result byte by byte, with pydicom
// as an independent reader. The first test covers the header forms, the order in which refusals
// appear and the values whose layout differs from plain text. The second writes a Part 10 file,
// checks its computed size and tries the rules for replacing existing files. Callbacks steer the
// stream: collect gathers data and counts final calls, while refuse stops the export with an
// error.
DCM_CONDITION add(DCM_OBJECT &obj, uint32_t tag, int vr, const void *v, uint32_t n) {
  DCM_ElementRecord e{};
  e.tag = tag;
  e.representation = static_cast<uint32_t>(vr);
  e.length = n;
  e.value = const_cast<void *>(v);
  return DCM_AddElement(&obj, &e);
}

DCM_CONDITION collect(void *buffer, unsigned long count, int last, void *ctx) {
  auto *out = static_cast<std::pair<std::string, int> *>(ctx);
  out->first.append(static_cast<const char *>(buffer), count);
  // Adds up the last flags, so a total of 1 proves a single final call and not merely that one
  // occurred.
  out->second += last;
  return DCM_OK;
}

DCM_CONDITION refuse(void *, unsigned long, int, void *) { return DCM_ERR_FILE_IO; }

TEST(DicomExport, HeaderFormsAndByteOrders) {
  DCM_OBJECT obj = nullptr;
  ASSERT_EQ(DCM_CreateObject(&obj, 0), DCM_OK);
  ASSERT_EQ(add(obj, 0x00100010, DCM_PN, "Doe^John", 8), DCM_OK);
  // The same element in three forms: tag and 32-bit length; tag, VR and 16-bit length; and the
  // latter with its numbers in big-endian order. The text itself is never swapped.
  const struct {
    unsigned long options;
    std::string header;
  } cases[] = {
      {2, std::string("\x10\x00\x10\x00\x08\x00\x00\x00", 8)},
      {4, std::string("\x10\x00\x10\x00PN\x08\x00", 8)},
      {5, std::string("\x00\x10\x00\x10PN\x00\x08", 8)},
  };
  unsigned char buf[64];
  for (const auto &c : cases) {
    std::pair<std::string, int> got;
    ASSERT_EQ(DCM_ExportStream(&obj, c.options, buf, sizeof(buf), collect, &got), DCM_OK);
    EXPECT_EQ(got.first, c.header + "Doe^John") << c.options;
    EXPECT_EQ(got.second, 1);  // one final call
  }
  std::pair<std::string, int> got;
  EXPECT_EQ(DCM_ExportStream(&obj, 0, buf, sizeof(buf), collect, &got), DCM_ERR_STREAM_OPTION);
  // The callback's own error code is not passed on; the exporter reports the abort with its own
  // warning.
  EXPECT_EQ(DCM_ExportStream(&obj, 2, buf, sizeof(buf), refuse, nullptr), DCM_WARN_CALLBACK_ABORTED);
  // The Part 10 form needs the transfer syntax element (0002,0010), which is added only
  // afterwards; then the same options get as far as the buffer check.
  EXPECT_EQ(DCM_ExportStream(&obj, 0x82, buf, sizeof(buf), collect, &got), DCM_ERR_ELEMENT_NOT_FOUND);
  const char ts[] = "1.2.840.10008.1.2\0";
  // 17 characters and a zero byte, since DICOM values have an even length.
  ASSERT_EQ(add(obj, 0x00020010, DCM_UI, ts, 18), DCM_OK);
  EXPECT_EQ(DCM_ExportStream(&obj, 0x82, buf, 100, collect, &got), DCM_ERR_EXPORT_BUFFER);
  (void)PopCondition(1);
  const unsigned char ob[4] = {1, 2, 3, 4};
  DCM_OBJECT obj2 = nullptr;
  ASSERT_EQ(DCM_CreateObject(&obj2, 0), DCM_OK);
  ASSERT_EQ(add(obj2, 0x00291010, DCM_OB, ob, 4), DCM_OK);
  got = {};
  ASSERT_EQ(DCM_ExportStream(&obj2, 4, buf, sizeof(buf), collect, &got), DCM_OK);
  // In explicit form OB has two reserved bytes and a 32-bit length after the VR, so the header
  // takes 12 bytes instead of 8.
  EXPECT_EQ(got.first, std::string("\x29\x00\x10\x10OB\x00\x00\x04\x00\x00\x00\x01\x02\x03\x04", 16));
  (void)DCM_CloseObject(&obj2);
  // AT values: group, then element, in the target order, little and big endian
  const uint32_t at = 0x00280010;
  DCM_OBJECT obj3 = nullptr;
  ASSERT_EQ(DCM_CreateObject(&obj3, 0), DCM_OK);
  ASSERT_EQ(add(obj3, 0x00209165, DCM_AT, &at, 4), DCM_OK);
  for (unsigned long options : {2UL, 4UL, 5UL}) {
    got = {};
    ASSERT_EQ(DCM_ExportStream(&obj3, options, buf, sizeof(buf), collect, &got), DCM_OK);
    const std::string value = got.first.substr(got.first.size() - 4);
    // The tag is written as two 16-bit numbers, group first. Swapping it as one 32-bit number
    // would give 10 00 28 00 in little endian.
    EXPECT_EQ(value, options == 5 ? std::string("\x00\x28\x00\x10", 4) : std::string("\x28\x00\x10\x00", 4))
        << options;
  }
  (void)DCM_CloseObject(&obj3);
  (void)DCM_CloseObject(&obj);
}

TEST(DicomExport, Part10FileReadBackByPydicom) {
  ornu_test::TempDir dir("dicomex");
  DCM_OBJECT obj = nullptr;
  ASSERT_EQ(DCM_CreateObject(&obj, 0), DCM_OK);
  const char ts[] = "1.2.840.10008.1.2.2\0";  // the data set in big-endian explicit VR
  ASSERT_EQ(add(obj, 0x00020010, DCM_UI, ts, 20), DCM_OK);
  ASSERT_EQ(add(obj, 0x00100010, DCM_PN, "Doe^John", 8), DCM_OK);
  const uint16_t rows = 2, cols = 3, bits = 16;
  ASSERT_EQ(add(obj, 0x00280010, DCM_US, &rows, 2), DCM_OK);
  ASSERT_EQ(add(obj, 0x00280011, DCM_US, &cols, 2), DCM_OK);
  ASSERT_EQ(add(obj, 0x00280100, DCM_US, &bits, 2), DCM_OK);
  const uint16_t pix[6] = {1, 2, 300, 4000, 50000, 6};
  ASSERT_EQ(add(obj, 0x7FE00010, DCM_OW, pix, 12), DCM_OK);
  const std::string f = dir.file("out.dcm");
  // No byte order is given in the options: it comes from the transfer syntax stored in the object.
  ASSERT_EQ(DCM_WriteFile(&obj, 0x80, f.c_str()), DCM_OK);
  uint64_t size = 0;
  ASSERT_EQ(DCM_ComputeExportSize(&obj, 0x80, &size), DCM_OK);
  // The computed size must cover the whole file, preamble and meta group included, and needs the
  // same options as the write.
  EXPECT_EQ(static_cast<int64_t>(size), THD_filesize(f.c_str()));

  // An existing file is replaced only under the overwrite switch, and only
  // by a whole export: a refused or failed one leaves it as it was.
  const std::string keep = dir.write("keep.dcm", "the old file");
  (void)PopCondition(1);
  EXPECT_EQ(DCM_WriteFile(&obj, 0x80, keep.c_str()), DCM_ERR_FILE_CREATE);
  char text[256];
  DCM_CONDITION code;
  (void)PeekCondition(&code, text, sizeof text);
  EXPECT_EQ(std::string(text), "DCM failed to create file " + keep + " (" + std::strerror(EEXIST) + ")");
  // A process-wide switch, so it is set back below to keep it from affecting other tests.
  THD_set_overwrite(1);
  EXPECT_EQ(DCM_WriteFile(&obj, 0, keep.c_str()), DCM_ERR_STREAM_OPTION);  // no byte order: the export fails
  EXPECT_EQ(dir.read("keep.dcm"), "the old file");
  EXPECT_EQ(DCM_WriteFile(&obj, 0x80, keep.c_str()), DCM_OK);
  THD_set_overwrite(0);
  EXPECT_EQ(THD_filesize(keep.c_str()), static_cast<int64_t>(size));
  // A missing directory is reported with the same code as an existing file; directories are not
  // created.
  EXPECT_EQ(DCM_WriteFile(&obj, 0x80, dir.file("no/such/dir.dcm").c_str()), DCM_ERR_FILE_CREATE);
  (void)PopCondition(1);
  THD_STRING_LIST *all = THD_get_all_filenames(dir.path().c_str());
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->num, 2);  // out.dcm and keep.dcm: no temporary left
  THD_destroy_string_list(all);
  (void)DCM_CloseObject(&obj);
  const auto r = ornu_test::run_python(
      "import sys, numpy, pydicom\n"
      "d = pydicom.dcmread(sys.argv[1])\n"
      "print(d.file_meta.TransferSyntaxUID, d.is_little_endian, d.PatientName, d.Rows, d.Columns)\n"
      "print(' '.join(str(int(v)) for v in numpy.frombuffer(d.PixelData, '>u2')))\n",
      {f});
  ASSERT_TRUE(r.ok()) << r.out;
  // 50000 is above 32767 and would show up as negative if the pixels were taken as signed, and
  // swapped bytes would change all six values.
  EXPECT_EQ(r.out, "1.2.840.10008.1.2.2 False Doe^John 2 3\n1 2 300 4000 50000 6\n");
  // Closing has set the handle to null, so using it again gives a condition instead of touching
  // freed memory.
  EXPECT_EQ(DCM_WriteFile(&obj, 0x80, f.c_str()), DCM_ERR_NULL_OBJECT);
  (void)PopCondition(1);
}

}  // namespace
