#pragma once
// Registry of the temporary files of writes in progress.  A writer that
// creates a file under a temporary name registers it, and forgets it once
// the file has been renamed into place or removed.  Whatever is still
// registered when the program stops is removed: by the fatal-signal
// handlers (runtime/crash.cpp) on an interrupt, a termination or a crash,
// and at exit when the program stops through exit() (ERROR_exit, a fatal
// error, a return from main), so that no run leaves partial temporaries.
//
// The table grows in blocks that are published whole and never freed, and
// is drained with unlink and rmdir alone, so removal is async-signal-safe.
// Registration is not (it allocates and may call getcwd): call it from
// normal code only.  A folder may be registered too (a writer's private
// folder): it is removed, when empty, after the files.

// Records path (made absolute against the working directory when
// relative) and, on the first registration, arranges for
// ORNU_remove_temporary_files to run at exit.  Returns the slot number
// (>= 0) to give to ORNU_forget_temporary_file, or -1 when the table is
// full (ORNU_TEMPORARY_FILES_MAX names at once) or the path is empty or
// too long (the write goes on, but its temporary is not removed for it).
int ORNU_register_temporary_file(const char *path);
// Forgets a slot returned by ORNU_register_temporary_file (a negative slot
// is ignored).  Does not touch the file.
void ORNU_forget_temporary_file(int slot);
// Unlinks every registered temporary and empties the table; returns how
// many files were removed.  Async-signal-safe; also run at exit.
int ORNU_remove_temporary_files(void);

// The most temporaries registered at one time.
#define ORNU_TEMPORARY_FILES_MAX 65536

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
