// Fuzz entry over the DICOM stream parser and header dump: the input is
// parsed from memory in every encoding and, through a file, by the header
// reader; every object made is dumped and closed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "image/dicom_conditions.h"
#include "image/dicom_dump.h"
#include "image/dicom_parser.h"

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
  if (written) free(mri_dicom_header(name));
  unlink(name);
  return 0;
}
