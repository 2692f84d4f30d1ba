/*
 * Writes output under a temporary name, so that the final name receives it only once it is
 * complete. open() starts a temporary and commit() moves it into place. discard() deletes one left
 * uncommitted.
 */
#include "surface/temporary_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

PLIV_TemporaryOutput::~PLIV_TemporaryOutput() { discard(); }

void PLIV_TemporaryOutput::discard() {
  if (fp_) std::fclose(fp_);
  fp_ = nullptr;
  if (!tmp_.empty()) ::unlink(tmp_.c_str());
  tmp_.clear();
}

bool PLIV_TemporaryOutput::open(const std::string &final_name) {
  discard();
  if (final_name.empty()) return false;
  // Staying in the final name's directory keeps rename() and link() within one file system.
  std::vector<char> templ(final_name.begin(), final_name.end());
  const char suffix[] = ".tmpXXXXXX";
  templ.insert(templ.end(), suffix, suffix + sizeof(suffix));  // with the zero byte
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) return false;
  tmp_ = templ.data();
  fp_ = ::fdopen(fd, "w");
  if (!fp_) {
    ::close(fd);
    discard();
    return false;
  }
  final_ = final_name;
  return true;
}

bool PLIV_TemporaryOutput::commit(bool overwrite) {
  if (!fp_) return false;
  bool ok = std::fflush(fp_) == 0 && !std::ferror(fp_);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // mkstemp gives mode 0600; with a umask of 022 this makes it 0644.
  ok = ok && ::fchmod(::fileno(fp_), 0666 & ~mask) == 0;
  // fclose stands first so that it runs even after a failure.
  ok = (std::fclose(fp_) == 0) && ok;
  fp_ = nullptr;
  if (ok) {
    if (overwrite) {
      ok = ::rename(tmp_.c_str(), final_.c_str()) == 0;
    } else {
      // link() fails when the final name exists, so nothing is replaced.
      ok = ::link(tmp_.c_str(), final_.c_str()) == 0;
    }
  }
  // A successful link() leaves the temporary as a second name; rename() does not.
  if (!overwrite || !ok) ::unlink(tmp_.c_str());
  tmp_.clear();
  return ok;
}
