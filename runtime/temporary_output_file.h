// Output files written whole under a temporary name beside their final
// name and moved into place only once complete, so a failed or interrupted
// write never leaves a partial file under the final name and never
// replaces an existing file unless overwriting is allowed.
//
//   PLIV_TemporaryOutput out;
//   if (!out.open("lh.topo")) ...;             // creates ".ornu.tmpXXXXXXXXXX", mode 0600
//   std::fprintf(out.fp(), ...);
//   if (!out.commit(false)) ...;              // false: refuses to replace lh.topo
//   // an uncommitted output is removed when it goes out of scope
//
// A name that is a device or a FIFO (/dev/null, a named pipe) is no file to
// replace: it is opened and written in place, never given a temporary.
#pragma once

#include <cstdio>
#include <string>

class PLIV_TemporaryOutput {
 public:
  PLIV_TemporaryOutput() = default;
  PLIV_TemporaryOutput(const PLIV_TemporaryOutput &) = delete;
  PLIV_TemporaryOutput &operator=(const PLIV_TemporaryOutput &) = delete;
  ~PLIV_TemporaryOutput();

  // Creates the temporary file for final_name (exclusive creation, owner
  // only), or opens final_name itself when it is a device or a FIFO.  False
  // when it cannot be made; nothing is left behind.
  bool open(const std::string &final_name);
  // True when name is taken by something only the overwrite switch may
  // replace: a file, a directory or a link in any form (a dangling link
  // too); false for a free name and for a device or FIFO.
  static bool taken(const std::string &name);
  // The stream to write to; null before open and after commit.
  std::FILE *fp() const { return fp_; }
  // Flushes and closes the stream, gives the file the usual mode (0666 less
  // the umask) and moves it to the final name: replacing an existing file
  // only when overwrite is true.  False when a write failed, the final name
  // exists and overwrite is false, or the move failed; the temporary is
  // then removed and an existing final file stays as it was.  A device or
  // FIFO opened in place is flushed and closed (false when that fails).
  bool commit(bool overwrite);

 private:
  void discard();
  std::FILE *fp_ = nullptr;
  std::string tmp_, final_;
  bool in_place_ = false;
};
