/*
 * Expands the command list into a table indexed by code, checks it while compiling, and searches
 * it in both directions. A code indexes its row directly, while a name is found by a linear scan.
 * The two retired calls touch no table: they print an error and return false.
 */
#include "surface/log/engine_command_codes.h"

#include <cstdio>
#include <cstring>

namespace {

struct CommandRow {
  int code;
  const char *name;  // null for the unnamed codes
};

#define COMMAND_ROW(name, code) {code, #name},
#define UNNAMED_ROW(code) {code, nullptr},
constexpr CommandRow command_rows[] = {PLIV_ENGINE_COMMANDS(COMMAND_ROW, UNNAMED_ROW)};
#undef COMMAND_ROW
#undef UNNAMED_ROW

// SE_BadCode is the last row's code plus one, so a gap in the numbering makes this count fail. Two
// swapped rows would pass here and fail the order check below.
static_assert(sizeof command_rows / sizeof command_rows[0] == SE_BadCode, "one row per code below SE_BadCode");
constexpr bool rows_in_code_order() {
  for (int code = 0; code < SE_BadCode; ++code)
    if (command_rows[code].code != code) return false;
  return true;
}
static_assert(rows_in_code_order(), "the row of each code stands at its code");

const char *command_name(int code) { return command_rows[code].name; }

}  // namespace

int PLIV_CommandCode(const char *name) {
  if (name == nullptr) return SE_BadCode;
  if (name[0] == '\0' || std::strcmp(name, "~") == 0) return SE_Empty;
  // Starting at 1 leaves "Empty" unmatched, so it ends as 92. The null test keeps strcmp off rows
  // 70 and 71.
  for (int code = 1; code < SE_BadCode; ++code)
    if (command_name(code) != nullptr && std::strcmp(name, command_name(code)) == 0) return code;
  return SE_BadCode;
}

const char *PLIV_CommandString(int code) {
  if (code < 0 || code >= SE_BadCode || command_name(code) == nullptr) return "BadCode";
  return command_name(code);
}

bool PLIV_GetNextCommand(void) {
  static const char FuncName[] = "PLIV_GetNextCommand";
  std::fprintf(stderr, "Error %s: This function is now obsolete. Must use PLIV_GetListNextCommand instead.\n",
               FuncName);
  return false;
}

bool PLIV_RegisterCommand(void) {
  static const char FuncName[] = "PLIV_RegisterCommand";
  std::fprintf(stderr, "Error %s: This function is now obsolete.\n", FuncName);
  return false;
}
