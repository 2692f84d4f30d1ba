// Who may open the lock file of the commits into a folder: every user the
// folder lets write into it, whether through its mode or through its
// access ACL (a folder shared with `setfacl -m u:B:rwx` and no default
// ACL gives a new file none of its entries).  The lock file holds no data:
// a lock needs only a descriptor, so each of them must be able to open it.
#pragma once

#include <sys/stat.h>

#include <string>

// The mode a lock file is made with in a folder of mode `folder_mode`:
// read and write for each class of users the folder lets write into it,
// none for the others.
mode_t ORNU_lock_file_mode(mode_t folder_mode);

// Gives the lock file made or reused (descriptor fd, owned by this user)
// to every user who may write folder `dir` (described by `folder`): the
// folder's group, its mode as ORNU_lock_file_mode says, whatever the
// umask, and an ACL where the mode cannot say it all: a read and write
// entry for each named user and group the folder's ACL lets write, for
// the folder's owner when that is another user, and for the folder's
// group when this user may not give the file that group (a user outside
// it).  `was_shut`, when given, tells whether the file let fewer of them
// read it before (a lock file left by a run killed before it gave the
// file away, or by an older build).  False with `why` when that could
// not be done.
bool ORNU_open_lock_file_to_writers(int fd, const std::string &dir, const struct stat &folder, std::string *why,
                                    bool *was_shut = nullptr);
