#include "surface/formats/mesh_file_reads.h"

#include "runtime/whole_file_read.h"
#include "surface/log/report.h"

bool PLIV_read_mesh_file(const char *FuncName, const char *name, std::string &text) {
  std::string why;
  if (ORNU_read_whole_file(name, text, why)) return true;
  PLIV_SL_Err("Cannot read file %s: it %s.", name ? name : "(null)", why.c_str());
  return false;
}
