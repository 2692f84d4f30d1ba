#pragma once
// Registry of the temporary files of writes in progress.  A writer that
// creates a file under a temporary name registers it, and forgets it once
// the file has been renamed into place or removed.  The fatal-signal
// handlers call ORNU_remove_temporary_files, so that an interrupted or
// terminated program leaves no partial temporaries behind.
//
// The table has a fixed number of slots of fixed size and is drained with
// unlink alone, so removal is async-signal-safe.  Registration is not
// (it may call getcwd): call it from normal code only.

// Records path (made absolute against the working directory when
// relative); returns the slot number (>= 0) to give to
// ORNU_forget_temporary_file, or -1 when the table is full or the path too
// long (the write goes on, but its temporary is not removed on a signal).
int ORNU_register_temporary_file(const char *path);
// Forgets a slot returned by ORNU_register_temporary_file (a negative slot
// is ignored).  Does not touch the file.
void ORNU_forget_temporary_file(int slot);
// Unlinks every registered temporary and empties the table; returns how
// many files were removed.  Async-signal-safe.
int ORNU_remove_temporary_files(void);

#ifdef __cplusplus
#include <string>

// A registration held for the life of a scope: the temporary is forgotten
// when the scope ends (after a rename, or after the writer removed it).
class ORNU_temporary_file_guard {
 public:
  explicit ORNU_temporary_file_guard(const std::string &path) : slot_(ORNU_register_temporary_file(path.c_str())) {}
  ~ORNU_temporary_file_guard() { ORNU_forget_temporary_file(slot_); }
  ORNU_temporary_file_guard(const ORNU_temporary_file_guard &) = delete;
  ORNU_temporary_file_guard &operator=(const ORNU_temporary_file_guard &) = delete;

 private:
  int slot_;
};
#endif
