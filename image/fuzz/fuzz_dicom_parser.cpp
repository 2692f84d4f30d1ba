// Fuzz entry over the DICOM stream parser and header dump: the input is
// parsed from memory in every encoding and, through a file, by the header
// reader and by the file parser, whose object is scanned and its
// encapsulated pixel data walked; every object made is dumped and closed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "image/dicom/dicom_compressed_value.h"
#include "image/dicom/dicom_conditions.h"
#include "image/dicom/dicom_dictionary.h"
#include "image/dicom/dicom_dump.h"
#include "image/dicom/dicom_object_scan.h"
#include "image/dicom/dicom_parser.h"

void ignore_fragment(void *, uint32_t, int, int, int, int, void *) {}
DCM_CONDITION ignore_element(const DCM_ElementRecord *, void *) { return DCM_OK; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const unsigned long kOptions[] = {DCM_ORDERLITTLEENDIAN, DCM_ORDERBIGENDIAN, DCM_EXPLICITLITTLEENDIAN,
                                           DCM_EXPLICITBIGENDIAN, DCM_ORDERLITTLEENDIAN | DCM_PART10FILE};
  mri_dicom_vr_error_limit(0);
  siemens_slice_times_verb_set(0);
  for (unsigned long options : kOptions) {
    DCM_OBJECT obj = nullptr;
    (void)DCM_ImportStream(data, size, options, &obj);
    if (obj != nullptr) {
      (void)DCM_DumpElements(&obj, 2);
      (void)DCM_CloseObject(&obj);
    }
    free(XVQ_take_buffer());
    (void)PopCondition(1);
  }
  // the file road, as the image reader takes it
  char name[] = "/tmp/ornu_dicom_fuzz_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return 0;
  const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    free(mri_dicom_header(name));
    DCM_OBJECT obj = nullptr;
    if (DCM_OpenFile(name, DCM_ORDERLITTLEENDIAN | DCM_PART10FILE, &obj) == DCM_OK) {
      unsigned char chunk[61];
      uint16_t rows = 0;
      DCM_FlaggedElement want{};
      uint64_t flags = 0;
      want.element.tag = 0x00280010;
      want.element.representation = DCM_US;
      want.element.length = sizeof rows;
      want.element.value = &rows;
      want.flag = 1;
      want.flagAddress = &flags;
      (void)DCM_ScanParseObject(&obj, nullptr, 0, &want, 1, ignore_element, nullptr);
      (void)DCM_GetCompressedValue(&obj, 0x7FE00010, chunk, sizeof chunk, ignore_fragment, nullptr);
    }
    if (obj != nullptr) (void)DCM_CloseObject(&obj);
    DCM_forget_open_file();
    (void)PopCondition(1);
  }
  unlink(name);
  return 0;
}
