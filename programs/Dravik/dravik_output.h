// The result bucket of Dravik: one float brick per output map, labelled,
// painted back onto the grid; and the closing report.
#pragma once

#include <cstdio>
#include <string>

#include "dataset/records.h"
#include "programs/Dravik/dravik_config.h"
#include "programs/Dravik/dravik_design.h"
#include "programs/Dravik/dravik_inputs.h"
#include "programs/Dravik/dravik_loop.h"

// Makes the empty output dataset and refuses an existing one now, before
// the computation.
THD_3DIM_DATASET *isc_prepare_output(const std::string &prefix, THD_3DIM_DATASET *ref);
// Every output of the run checked before the computation and the first
// write: the result bucket (returned, empty, owned by the caller), the
// pair-map bucket, the atlas (a bad one stops the run now rather than after
// the computation) and every name of the output set.
THD_3DIM_DATASET *isc_check_outputs(const isc_config &cfg, const isc_inputs &in);
// Labels, paints and writes the bucket; a refused or failed write exits 1.
void isc_write_result(const isc_config &cfg, const isc_design &d, const isc_inputs &in, isc_results &res,
                      THD_3DIM_DATASET *out, int argc, char **argv);
// With -save_pairwise: the Fisher-z pair-map bucket and the group-model
// tables that list every map.
void isc_write_pairwise(const isc_config &cfg, const isc_design &d, const isc_inputs &in, isc_results &res, int argc,
                        char **argv);
// Under -roi_only: the per-region statistics table from the compact maps,
// which it then frees.
void isc_write_roi_table(const isc_config &cfg, const isc_design &d, const isc_inputs &in, isc_results &res);
// The run's warning on subjects without data at some units (whole series
// and stretches inside them, with their counts: the unit loop's, the
// region table's and the edge analysis's); nothing when there were none.
void isc_warn_no_data(const isc_config &cfg, const isc_inputs &in, const isc_results &res);
void isc_closing_report(const isc_config &cfg, const isc_design &d, const isc_inputs &in, const isc_results &res);

// The run's outputs form one set: every name is entered (and checked) before
// the computation, each is written under a temporary name, and all are
// renamed into place at the end; a failed run leaves an older set untouched.
// Each output is entered once: a name entered twice is two outputs in one
// name, which the check refuses.
void isc_output_add(const std::string &name, bool dataset);
// Names the files the run reads (the data table, its InputFiles, -mask,
// -censor, -atlas): no output may replace one of them.
void isc_output_inputs(const isc_config &cfg);
// Ends the run when output `name` is one of the run's inputs (by any name).
void isc_output_refuse_input(const std::string &name);
// Checks every entered name (existing files, directories); a problem ends
// the run before anything is written.
void isc_outputs_check(void);
// Opens the temporary of text output `name` (entered when new); a failure
// ends the run with cant_msg (a format taking the name), or "Dravik: cannot
// write '%s'" without one.
FILE *isc_output_open(const std::string &name, const char *cant_msg = nullptr);
// Closes a stream of isc_output_open; a write error ends the run.
void isc_output_close(FILE *f, const std::string &name);
// Renames the whole set into place; a failure ends the run.
void isc_outputs_commit(void);
