/*
 * Recognises surface-dataset format words among command-line arguments. PLIV_isIOFormatFromArg
 * splits off the direction prefix and looks up the rest; the three narrower tests go through
 * format_of_direction, which filters its result by direction.
 */
#include "surface/formats/format_words.h"

#include <cctype>
#include <string>

#include "surface/datasets/surface_dataset_format_guess.h"
#include "surface/log/report.h"

namespace {

// The tests run left to right and stop at the end of a short argument, so arg[2] is read only when
// arg[1] is a character.
bool prefixed(const char *arg, char letter) {
  return arg[0] == '-' && arg[1] != '\0' && std::tolower(static_cast<unsigned char>(arg[1])) == letter && arg[2] == '_';
}

// Asks for one direction (or any, when want is 0): starts from a code of 0
// and writes *format only on success.
bool format_of_direction(const char *arg, int *format, int want) {
  // Starting from 0 instead of the caller's value keeps the "already specified" warning from
  // firing here.
  int code = 0, direction = 0;
  if (!PLIV_isIOFormatFromArg(arg, &code, &direction)) return false;
  if (want != 0 && direction != want) return false;
  if (format != nullptr) *format = code;
  return true;
}

}  // namespace

bool PLIV_isIOFormatFromArg(const char *arg, int *format, int *direction) {
  static const char FuncName[] = "PLIV_isIOFormatFromArg";
  if (arg == nullptr) return false;
  int dir = 0;
  const char *rest = arg;
  if (prefixed(arg, 'o')) {
    dir = 1;
    rest = arg + 3;
  } else if (prefixed(arg, 'i')) {
    dir = -1;
    rest = arg + 3;
  }
  // For "-O_GII" the direction is 1 and the word looked up is "gii".
  std::string word(rest);
  for (char &c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const int code = PLIV_FormatFromFormString(word.c_str());
  const bool real = code != -1 && code != 0;
  if (real && format != nullptr && *format != 0) PLIV_SL_Warn("output type already specified.");
  // Written before the success test, so the caller learns the direction even when the result is
  // false.
  if (direction != nullptr) *direction = dir;
  if (!real || format == nullptr) return false;
  *format = code;
  return true;
}

bool PLIV_isOutputFormatFromArg(const char *arg, int *format) { return format_of_direction(arg, format, 1); }

bool PLIV_isInputFormatFromArg(const char *arg, int *format) { return format_of_direction(arg, format, -1); }

bool PLIV_isFormatFromArg(const char *arg, int *format) { return format_of_direction(arg, format, 0); }
