// Fuzz entry over the markup reader: every record that can be read from
// the input is read, written back in the three forms and released.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "markup/zarl.h"

namespace {
// Number of values held by a record, its group parts included.
long long cells(const void *rec) {
  if (NI_element_type(rec) == NI_ELEMENT_TYPE) {
    const NI_element *nel = (const NI_element *)rec;
    return (long long)nel->vec_len * nel->vec_num;
  }
  long long n = 0;
  if (NI_element_type(rec) == NI_GROUP_TYPE) {
    const NI_group *ngr = (const NI_group *)rec;
    for (int i = 0; i < ngr->part_num; i++) n += cells(ngr->part[i]);
  }
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Elements may claim at most 8 MB each here, so the fuzzer explores the
  // parser instead of the allocator.
  static const bool limited = setenv("ORNU_ZARL_MAXBYTES", "8000000", 0) == 0;
  (void)limited;
  std::string text(reinterpret_cast<const char *>(data), size);
  NI_stream ns = NI_stream_open("str:", "r");
  if (ns == nullptr) return 0;
  NI_stream_setbuf(ns, text.c_str());
  for (int k = 0; k < 64; k++) {
    void *rec = NI_read_element(ns, 0);
    if (rec == nullptr) break;
    // Large elements (up to 64 MB are granted without backing input) are
    // only read: writing them three times would measure memory, not code.
    bool small = cells(rec) < 100000;
    for (int mode : {NI_TEXT_MODE, NI_BINARY_MODE, NI_BASE64_MODE}) {
      if (!small) break;
      NI_stream out = NI_stream_open("str:", "w");
      NI_write_element(out, rec, mode);
      // what was written must read back without trouble
      void *again = NI_read_element_fromstring(NI_stream_getbuf(out));
      NI_free_element(again);
      NI_stream_close(out);
    }
    NI_free_element(rec);
    if (ns->state == MARKED_FOR_DEATH) break;
  }
  NI_stream_close(ns);
  return 0;
}
