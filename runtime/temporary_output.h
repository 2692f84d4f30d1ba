// Output files written under a temporary name and renamed into place.
//
// The temporary lies in the directory of the final file (so the rename
// stays within one file system), has a random name, is created
// exclusively (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600: a file or symbolic
// link planted at that name is never written through) and is registered
// with the runtime's temporary-file registry, so that a fatal signal
// removes it.  Committing gives it the permissions of a new file (0666
// less the umask) and renames it over the final name.
#pragma once

#include <signal.h>

#include <string>

// Creates "<dir>/.ornu.tmp<random><ext>" for the final name
// "<dir>/<base><ext>" (ext, such as ".nii.gz", is kept at the end so that
// readers still know the format; an ending of more than 32 characters is
// not), a name no longer than 19 characters and the ending whatever the
// length of the final name, and returns its open descriptor
// (O_WRONLY, close-on-exec; the caller closes it); tmp gets the name.
// Returns -1 with errno set when no file could be created.
int THD_create_temporary_output(const std::string &final_name, const std::string &ext, std::string &tmp);
// The ending of a file name from the last dot of its last component (".gif",
// ".ps"), to keep at the end of its temporary; "" when that has no dot.
std::string THD_name_ending(const std::string &name);
// Registers an existing temporary created by other code (the dataset
// layer's native-format writer), so that a fatal signal removes it.
void THD_register_temporary_output(const std::string &tmp);
// Holds the signals from outside (SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGXCPU
// and the others of runtime/crash.h) and SIGPIPE back for the life of a
// scope, in every thread (they are delivered when it ends), so that a file
// is never created without being registered and a set of renames is never
// cut.
class THD_fatal_signals_held {
 public:
  THD_fatal_signals_held();
  ~THD_fatal_signals_held();
  THD_fatal_signals_held(const THD_fatal_signals_held &) = delete;
  THD_fatal_signals_held &operator=(const THD_fatal_signals_held &) = delete;

 private:
  sigset_t saved_;
};
// Gives tmp mode 0666 less the umask and renames it to final_name; on
// failure removes tmp and returns false (errno from the failing call).
// The registration ends either way.
bool THD_commit_temporary_output(const std::string &tmp, const std::string &final_name);
// Removes tmp and ends its registration (an empty name is ignored).
void THD_discard_temporary_output(const std::string &tmp);
