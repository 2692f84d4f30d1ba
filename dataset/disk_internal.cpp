#include "dataset/disk_internal.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "dataset/temporary_output.h"
#include "runtime/trace.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

int thd_create_temp_beside(const std::string &final_name, std::string &tmp) {
  // A short name in the same directory, so that a long final name still
  // leaves room for it and the rename stays within one file system.
  size_t sl = final_name.rfind('/');
  std::string dir = sl == std::string::npos ? std::string() : final_name.substr(0, sl + 1);
  std::string buf = dir + ".ornu_tmp_XXXXXX";
  THD_fatal_signals_held held;  // created and registered as one step
  int fd = mkostemp(buf.data(), O_CLOEXEC);  // O_EXCL, mode 0600
  if (fd < 0) return -1;
  tmp = buf;
  THD_register_temporary_output(tmp);  // removed if a fatal signal ends the write
  return fd;
}

bool thd_commit_temp(const std::string &tmp, const std::string &final_name) {
  return THD_commit_temporary_output(tmp, final_name);
}

void thd_discard_temp(const std::string &tmp) { THD_discard_temporary_output(tmp); }
