/*
 * Looks up link commands in their own small table, whose codes differ from the engine's:
 * "surf_cont" is 1 here but 72 there.
 */
#include "surface/log/link_command_codes.h"

#include <cstring>

#include "surface/log/engine_command_codes.h"

namespace {

const char *const link_names[SE_niBadCode] = {
    "Empty", "surf_cont", "object_cont", "viewer_cont", "recorder_cont", "kill_pliv", "get_label",
};

}  // namespace

int PLIV_niCommandCode(const char *name) {
  if (name == nullptr) return SE_BadCode;
  if (name[0] == '\0' || std::strcmp(name, "~") == 0) return SE_niEmpty;
  // Slot 0 is skipped, so the text "Empty" gives 7, not 0.
  for (int code = 1; code < SE_niBadCode; ++code)
    if (std::strcmp(name, link_names[code]) == 0) return code;
  return SE_niBadCode;
}

const char *PLIV_niCommandString(int code) {
  if (code < 0 || code >= SE_niBadCode) return "BadCode";
  return link_names[code];
}
