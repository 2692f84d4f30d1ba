/*
 * Translates argument field and source codes through two tables indexed by code; names are found
 * by scanning from code 1 after the empty text is handled.
 */
#include "surface/log/engine_field_codes.h"

#include <cstring>

namespace {

// Slot 0 holds null, so scans must start at 1. A new code needs its text here too, because strcmp
// reads each later slot.
const char *const field_names[SEF_BadCode] = {
    nullptr, "fm", "im", "fv3", "iv3",   "fv15",  "iv15", "i",    "f",   "s",
    "vp",    "cp", "fp", "ip",  "iv200", "fv200", "ivec", "fvec", "ngr", "nel",
};

const char *const source_names[SES_Unknown + 1] = {
    "", "ornu", "pliv", "pliv_widget", "pliv_from_ornu", "pliv_from_any", "unknown",
};

}  // namespace

int PLIV_EngineFieldCode(const char *name) {
  if (name[0] == '\0') return SEF_Empty;
  for (int code = 1; code < SEF_BadCode; ++code)
    if (std::strcmp(name, field_names[code]) == 0) return code;
  return SEF_BadCode;
}

const char *PLIV_EngineFieldString(int code) {
  if (code < 1 || code >= SEF_BadCode) return "Unknown";
  return field_names[code];
}

int PLIV_EngineSourceCode(const char *name) {
  if (name[0] == '\0') return SES_Empty;
  for (int code = 1; code <= SES_Unknown; ++code)
    if (std::strcmp(name, source_names[code]) == 0) return code;
  return SES_Unknown;
}

void PLIV_EngineSourceString(char *buffer, int code) {
  // The longest result, "Undetermined flag", has 17 characters and with its terminator fills
  // exactly PLIV_SOURCE_NAME_SIZE.
  const char *name = (code >= 0 && code <= SES_Unknown) ? source_names[code] : "Undetermined flag";
  std::memcpy(buffer, name, std::strlen(name) + 1);
}
