// Writing an output file of the surface library under the overwrite rule:
// an existing file is replaced only when overwriting is allowed
// (THD_overwrite_allowed), and the content goes to an exclusive temporary
// in the same directory that is renamed into place only when complete, so
// that a failed write leaves the old file (or no file) behind.
//
//   bool ok = PLIV_write_replacing("lh.1D.roi", ".1D.roi", "PLIV_Write_DrawnROI_1D",
//                                  [&](const std::string &tmp) { ... write tmp ...; return true; });
#pragma once

#include <functional>
#include <string>

// Runs write(tmp) on a fresh temporary for final_name (ext is kept at its
// end) and renames it to final_name when write returns true.  False, with
// "Error <routine>: file <name> exists, will not overwrite." when the file
// exists and may not be replaced, with a message naming the file when the
// temporary cannot be made or renamed, or when write returns false (the
// temporary is then removed).  With replace_ok the caller has already
// been allowed to replace the file (a user's answer).
bool PLIV_write_replacing(const std::string &final_name, const std::string &ext, const char *routine,
                          const std::function<bool(const std::string &tmp)> &write, bool replace_ok = false);
