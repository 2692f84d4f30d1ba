/*
 * Saves the options of one display transform as a text markup file. PLIV_SaveXformOpts checks its
 * input, completes the file name, applies the overwrite rule and picks the element to save by the
 * transform's name. It then hands that element to write_file, which opens the output, writes and
 * commits, reporting its own failures.
 */
#include "viewer/view/transform_options_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "markup/ni_output_file.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "surface/datasets/dataset_content_tests.h"
#include "surface/datasets/surface_markup.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

namespace {

const char kExtension[] = ".zarl.xfopts";

// The size test must come first, since s.size() - n would wrap around for a string shorter than
// the tail.
bool ends_with(const std::string &s, const char *tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Opens, writes in text form with comment-line headers, and closes: the
// file is written beside its name and moved into place only when whole.
bool write_file(const char *FuncName, const std::string &path, void *nini, bool logged) {
  NI_OutputFile out;
  NI_stream ns = out.open(path);
  if (ns == nullptr) {
    if (logged) PLIV_SL_Err("Failed to open stream");
    else PLIV_S_Err("Failed to open stream");
    return false;
  }
  // The commit is reached only when the write returned a non-negative result, so a failed write
  // never replaces an existing file.
  const bool ok = NI_write_element(ns, nini, NI_TEXT_MODE | NI_HEADERSHARP_FLAG) >= 0 && out.commit(THD_overwrite_allowed());
  if (!ok) {
    if (logged) PLIV_SL_Err("Failed to write element");
    else PLIV_S_Err("Failed to write element");
  }
  return ok;
}

}  // namespace

void PLIV_SaveXformOpts(const char *fname, const PLIV_Xform *xf) {
  static const char FuncName[] = {"PLIV_SaveXformOpts"};
  if (xf == nullptr || fname == nullptr || fname[0] == '\0' || xf->XformOpts == nullptr) {
    PLIV_S_Err("NULL input");
    return;
  }
  std::string path = fname;
  // "run1" becomes "run1.zarl.xfopts", while a name that already ends so is kept. The existence
  // test below needs this completed path.
  if (!ends_with(path, kExtension)) path += kExtension;
  if (THD_name_exists(path.c_str()) && !THD_overwrite_allowed()) {
    PLIV_SL_Err("File %s exists, not overwritten", path.c_str());
    return;
  }
  if (std::strcmp(xf->name, "Dot") == 0) {
    NI_element *dotopts = PLIV_FindNgrNamedElement(xf->XformOpts, "dotopts");
    if (dotopts == nullptr) {
      PLIV_S_Err("No dotopts");
      return;
    }
    // Tested before write_file opens anything, so a refused element leaves no output behind.
    if (!PLIV_is_AllNumeric_nel(dotopts)) {
      PLIV_SL_Err("Element cannot be written to 1D format");
      return;
    }
    // The result can be dropped because write_file has already reported any failure.
    write_file(FuncName, path, dotopts, true);
    return;
  }
  write_file(FuncName, path, xf->XformOpts, false);
}
