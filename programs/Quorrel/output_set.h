// The one output set of a Quorrel run: the table, the dataset and the
// -save_rdm matrices are checked before the first write, written under
// temporary names and renamed into place together at the end.
#pragma once

#include "analysis/output_set.h"
#include "analysis/rdm.h"
#include "programs/Quorrel/options.h"

// The run's set (created on first use, named "Quorrel").
THD_output_set *rsa_outset(void);
// Enters one planned output of the run and returns its index: a name
// planned for two outputs is in the set twice, which the check refuses
// ("named twice in one run") before anything is written.
int rsa_outset_plan(const char *name, bool dataset);
// As rsa_outset_plan, for a dataset written in view `view` (-1: not known).
int rsa_outset_plan_view(const char *name, bool dataset, int view);
// Index of output `name` of this kind (a file or a dataset), the first one
// planned in that name, entering it when new.  A file and a dataset in one
// name are two outputs.
int rsa_outset_entry(const char *name, bool dataset);
// Names every file the options and the data table (its cells that are not
// numbers), the model files and the subject manifest make the run read:
// no output may replace one of them.
void rsa_outset_add_inputs(const rsa_opts &o);
// Checks the whole set; a problem ends the run (nothing was written).
void rsa_outset_check_or_exit(void);
// Writes one -save_rdm matrix under its temporary name; a failure ends the
// run with no output replaced.
void rsa_save_matrix(const char *name, const THD_rdm *r);
// Renames the set into place; a failure ends the run.
void rsa_outset_commit_or_exit(void);
