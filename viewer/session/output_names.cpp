/*
 * Cleans text for use in file names, tries numbered names in turn and settles whether a taken name
 * may be written. Only existence is tested and nothing is created.
 */
#include "viewer/session/output_names.h"

#include <cctype>
#include <cstdio>

#include "runtime/file_system.h"
#include "runtime/prefilter.h"

std::string PLIV_safe_name_component(const char *text) {
  if (text == nullptr || *text == '\0') return "unnamed";
  std::string out;
  for (const char *c = text; *c != '\0'; ++c) {
    // isalnum is defined only for unsigned char values and EOF, so a negative char is converted
    // first.
    const unsigned char u = static_cast<unsigned char>(*c);
    out += (std::isalnum(u) || u == '_' || u == '-' || u == '.') ? static_cast<char>(u) : '_';
  }
  // Runs after the replacements: "../x" is ".._x" by now and becomes "_._x".
  if (out[0] == '.') out[0] = '_';
  return out;
}

std::string PLIV_next_free_name(const std::string &prefix, const std::string &suffix, int start) {
  char num[16];
  for (int i = start < 0 ? 0 : start; i < 100000; ++i) {
    std::snprintf(num, sizeof num, "%05d", i);
    const std::string name = prefix + num + suffix;
    if (!THD_name_exists(name.c_str())) return name;
  }
  return "";
}

bool PLIV_may_write_output(const std::string &path, const char *caller) {
  if (!THD_name_exists(path.c_str()) || THD_overwrite_allowed()) return true;
  std::fprintf(stderr, "Error %s: Output file %s exists; not replaced.\n", caller != nullptr ? caller : "PLIV",
               path.c_str());
  return false;
}
