// Moving a file onto a name only while no file of any kind (a dangling
// symbolic link included) is at that name, so that a file another run or
// the user put there meanwhile is never replaced; and swapping two names'
// files in one step, so that a name is never without a file.
#pragma once

// Moves `from` to `to` (both in one file system) unless `to` exists.
// Returns 0 on success, else an errno value: EEXIST when a file is at `to`
// (both names are then as they were).  Where the file system has no
// exclusive rename, `from` is linked at `to` and then unlinked; where it
// has no hard links either, an empty file made exclusively at `to` holds
// the name until `from` is renamed over it.
int THD_rename_exclusive(const char *from, const char *to);

// For the tests of the fallbacks: 0 tries every way (the default), 1 starts
// at the hard link, 2 at the held name.
void THD_rename_exclusive_first_way(int way);

// Swaps the files (of any kind) at `a` and `b`, both in one file system,
// in one step.  Returns 0 on success, else an errno value: ENOTSUP where
// the file system (or the system) cannot swap, ENOENT when either name is
// missing; both names are then as they were.
int THD_rename_exchange(const char *a, const char *b);

// For the tests of the forms without a swap: 0 makes THD_rename_exchange
// answer ENOTSUP, 1 (the default) lets it swap where it can.
void THD_rename_exchange_allowed(int allowed);
