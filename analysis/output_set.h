// The set of files one program run writes, made all-or-nothing: every name
// is checked before the first write (existing files without -overwrite,
// missing or unwritable directories, a name given twice, a temporary's
// path the system would not take), every output is written under a short
// name of its own in a private folder of the run beside its final one
// (made exclusively, with a random name), and the set is moved into place
// only when every output succeeded; only the files the run made there are
// ever moved or removed.  Without -overwrite the commit never replaces a
// file, not even one put at an output name while the run computed; a
// commit that fails puts back every file it moved, so that the folder
// holds the old set (or, without -overwrite, what it held before the run).
// The temporaries are
// kept in the runtime's registry (runtime/temporary_files.h), so a failed
// run (ERROR_exit or any exit before the commit) or a fatal signal caught by
// the runtime's handlers (SIGINT, SIGTERM, ...) removes them and leaves an
// older set untouched; an interrupt during the commit waits until the whole
// set is in place.  A kill that cannot be caught (SIGKILL) during the
// commit leaves every final name holding a whole file, old or new, where
// the file system can swap two names in one step, and the private folder
// with the files not yet moved: a later run's check names such a folder of
// an ended run (each run holds a lock on its own) and leaves it alone.
//
//   THD_output_set *os = THD_outset_new("Quorrel");
//   int rep = THD_outset_add_file(os, "r.rsa.1D");
//   int ds  = THD_outset_add_dataset(os, "r.nii.gz");
//   if (!THD_outset_check(os)) ERROR_exit("Quorrel: no output was written");
//   ... long computation ...
//   FILE *fp = THD_outset_open(os, rep);          // write, then close
//   THD_outset_write_dataset(os, ds, dset);
//   if (!THD_outset_commit(os)) ERROR_exit(...);
//   THD_outset_free(os);
//
// The routines report with "** ERROR: <program>: ..." and return; the
// program decides to stop.
#pragma once

#include <cstdio>
#include <string>

struct THD_3DIM_DATASET;

typedef struct THD_output_set THD_output_set;

// A new, empty set whose messages start with `program`.  The set is owned by
// the caller (THD_outset_free); it is never null.
THD_output_set *THD_outset_new(const char *program);
// Removes the temporaries of an uncommitted set and frees it (null is fine).
void THD_outset_free(THD_output_set *os);

// Adds one text (or other single) file; returns its index in the set.
int THD_outset_add_file(THD_output_set *os, const char *name);
// Adds a dataset written under `prefix` (any format the dataset writer
// chooses from the prefix); returns its index.  A header-and-brick prefix
// names the dataset without a header or brick ending and without a view
// ("r+orig.HEAD", "r+orig" and "r.BRIK.gz" name the dataset "r"), which
// is written in view `view` of the dataset (0 orig, 1 acpc, 2 tlrc; -1:
// the view the prefix names, else any): the header and bricks of that view
// alone are its files (another view's are another dataset's), and a view
// the prefix names otherwise is warned of.  A NIfTI prefix keeps its
// ending; its twin under the other ending (".nii" and ".nii.gz") is one of
// its files.
int THD_outset_add_dataset(THD_output_set *os, const char *prefix, int view);

// The dataset prefix that `prefix` names, as THD_outset_add_dataset reads
// it ("r+orig.HEAD" and "r.BRIK.gz" give "r"; a NIfTI prefix as it stands),
// for a check made before the set exists, so that it tests the files the
// set writes and replaces.
std::string THD_outset_dataset_prefix(const char *prefix);

// Names a file the run reads.  No output may be that file, by this name
// or any other (another path, a hard or symbolic link), -overwrite or not:
// THD_outset_check and THD_outset_commit refuse it.  A dataset's name may
// carry selectors ("x.nii[0]", "x+orig{2..5}", "s.1D'"); every file the
// reader takes for the dataset counts (a header and its brick under any
// compression ending, an ANALYZE image beside its header, a NIfTI file's
// twin where the name itself is missing).  A name that names no file adds
// nothing (the run's reading reports it).
void THD_outset_add_input(THD_output_set *os, const char *name);
// As THD_outset_add_input for the files of an opened dataset (its header
// and brick names; null adds nothing).
void THD_outset_add_input_dataset(THD_output_set *os, const THD_3DIM_DATASET *dset);
// For a program's own check of one output name before the set's: 1 when
// `file` is one of the run's inputs (by any name), reported as
// THD_outset_check reports it; else 0.
int THD_outset_input_named(const THD_output_set *os, const char *file);

// Checks every output: its directory exists and is writable (the message
// names the directory), no file of it exists unless -overwrite (the message
// names the file that exists; for a dataset, its header and its brick
// under any compression ending count, a NIfTI file's twin too), none is
// one of the run's inputs (THD_outset_add_input), no name is in the set
// twice, none is named ".ornulock" (the lock file of the commits
// into its folder), and its temporaries' names and paths are ones the
// system takes ("File name too long" otherwise).  Reports every problem; 1
// when all are fine, else 0.  Warns of a private folder that an ended run
// left in an output's folder holding files (never moved nor removed).
int THD_outset_check(const THD_output_set *os);

// Opens the temporary file of text output `index` for writing ("w").  The
// stream belongs to the caller, who closes it with THD_outset_close (which
// counts a write or close error as a failed output).  Null (reported) on
// failure.
FILE *THD_outset_open(THD_output_set *os, int index);
// Closes a stream from THD_outset_open; 1 when every write and the close
// succeeded, else 0 (reported with the output's final name).
int THD_outset_close(THD_output_set *os, int index, FILE *fp);
// The temporary name of text output `index` for writers that take a file
// name: a name in the run's private folder with the output's ending
// (created there exclusively, then left free for the writer); null
// (reported) on failure.  Owned by the set.
const char *THD_outset_temp_name(THD_output_set *os, int index);

// Writes dataset output `index` from `dset` under its temporary prefix, in
// the run's private folder (the dataset's prefix is changed to it and stays
// so).  1 on success, else 0.
int THD_outset_write_dataset(THD_output_set *os, int index, THD_3DIM_DATASET *dset);

// The final name of a file the dataset writer made for output `index` under
// its temporary name (for texts that refer to it); other names unchanged.
std::string THD_outset_final_of(const THD_output_set *os, int index, const char *written);

// Renames every written temporary onto its final name.  An output begun but
// not completed fails the commit; one never begun (a planned file the run
// did not need) is skipped.  Every final name is checked first, as far as
// the system can tell: without -overwrite a file at any of them (made
// since THD_outset_check) fails the commit before anything moves; with it,
// a directory there, one of the run's inputs or a file the run may not
// move (another user's, in a folder with the sticky bit) does.  A header-and-brick dataset's final
// names include its brick under every compression ending the run did not
// write (a NIfTI file's, its twin under the other ending): without
// -overwrite such a file is an existing file; with it, it is moved aside
// first, so that the reader never takes an old file for the new one.
// Commits into one folder take turns: a commit waits until another run's
// commit into any of its folders has ended, then checks its names (each
// holds the lock file ".ornulock" in the folder while it runs, and removes
// it; every user who may write into the folder can take it, so the runs
// of several users in a shared folder take turns as well; a folder whose
// lock cannot be taken, on a file system without locks or where a lock
// file is there that the run may not open, is named in one warning, and
// the commit goes on).  With -overwrite each new file and the old one at its
// name change places in one step, and the old one goes aside into the
// private folder; where the file system cannot swap names, the old file
// is moved aside first and the new file takes the name only while no file
// is there.  When a rename fails, every new file placed is removed and
// every old file moved aside is put back.  1 on success; 0 (reported,
// temporaries removed) otherwise.
int THD_outset_commit(THD_output_set *os);
// For tests of the commit: `hook` runs with `data` before each file of a
// commit takes its final name, and before each old brick under another
// ending is moved aside (null: none, the default).
void THD_outset_commit_hook(void (*hook)(const char *final_name, void *data), void *data);
// Removes every temporary of the set and the run's private folders (the
// finals, and any file the run did not make, are untouched).
void THD_outset_abort(THD_output_set *os);
