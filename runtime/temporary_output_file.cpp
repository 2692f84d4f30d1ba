/*
 * Gives a writer a stdio stream whose output appears under the final name only on commit. open
 * creates the temporary and commit renames or links it into place; discard, also run by open and
 * the destructor, drops whatever is unfinished. Devices and FIFOs are written directly, with
 * in_place_ marking that commit has nothing to move.
 */
#include "runtime/temporary_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/file_system.h"
#include "runtime/temporary_output.h"

namespace {

// A device or FIFO at name (links not followed).
bool device_or_fifo(const std::string &name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode));
}

}  // namespace

PLIV_TemporaryOutput::~PLIV_TemporaryOutput() { discard(); }

bool PLIV_TemporaryOutput::taken(const std::string &name) {
  return THD_name_exists(name.c_str()) != 0 && !device_or_fifo(name);
}

void PLIV_TemporaryOutput::discard() {
  if (fp_) std::fclose(fp_);
  fp_ = nullptr;
  in_place_ = false;
  if (!tmp_.empty()) THD_discard_temporary_output(tmp_);
  tmp_.clear();
}

bool PLIV_TemporaryOutput::open(const std::string &final_name) {
  discard();
  if (final_name.empty()) return false;
  if (device_or_fifo(final_name)) {
    // Without O_CREAT only an existing node opens, O_NOFOLLOW refuses a symbolic link, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(final_name.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    fp_ = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (fp_ == nullptr) {
      if (fd >= 0) ::close(fd);
      return false;
    }
    in_place_ = true;
    final_ = final_name;
    return true;
  }
  const int fd = THD_create_temporary_output(final_name, "", tmp_);
  if (fd < 0) {
    tmp_.clear();
    return false;
  }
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
  // fclose stands on the left so that it runs even after a failed flush.
  ok = (std::fclose(fp_) == 0) && ok;
  fp_ = nullptr;
  if (in_place_) {
    in_place_ = false;
    return ok;
  }
  if (!ok) {
    discard();
    return false;
  }
  if (overwrite) {
    ok = THD_commit_temporary_output(tmp_, final_);
    // The temporary name is finished with either way, so clearing tmp_ keeps a later discard from
    // unlinking it.
    tmp_.clear();
    return ok;
  }
  // link() fails when the final name exists, so nothing is replaced.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ok = ::chmod(tmp_.c_str(), 0666 & ~mask) == 0 && ::link(tmp_.c_str(), final_.c_str()) == 0;
  // link gave the data a second name, so removing the temporary one leaves the final file intact.
  discard();
  return ok;
}
