#include "surface/formats/mesh_file_reads.h"

#include "runtime/whole_file_read.h"
#include "surface/log/report.h"

bool PLIV_read_mesh_file(const char *FuncName, const char *name, std::string &text, const char *failure_text) {
  std::string why;
  if (ORNU_read_whole_file(name, text, why)) return true;
  // The reason (missing, a directory, a device) follows the file's name: it tells the user what to mend.
  if (failure_text != nullptr) {
    PLIV_SL_Err("%s\n(%s: it %s)", failure_text, name ? name : "(null)", why.c_str());
    return false;
  }
  PLIV_SL_Err("Cannot read file %s: it %s.", name ? name : "(null)", why.c_str());
  return false;
}
