// Outputs of the volume-to-surface mapping: the equivalent command line
// (the command record of the options), the 1-D result table, the surface
// dataset of the results and a single markup data element.
//
// No writer replaces an existing file unless overwriting is allowed
// (-overwrite or ORNU_DECONFLICT=OVERWRITE); a refusal prints
// "** refusing to over-write '<file>' (use -overwrite)" and counts as a
// failure of that writer.
#pragma once

#include "surface/vol2surf/vol2surf_options.h"

// Builds sopt->cmd (owned by the record) as the "Quennet" command line that
// reproduces the mapping, and sets cmd.fake to 1.  Returns 0 (also after
// doing nothing for a null argument).
int tvk_make_command(tvk_opts_t *sopt, const tvk_param_t *p);

// Prints the command record on standard output (arguments holding "(" or
// "[" in single quotes).  1 without printing when it holds fewer than two
// arguments or no first argument, else 0.
int disp_tvk_command(const tvk_opts_t *sopt);

// Releases the command record's arguments and list; fake and argc become
// 0 and the list null.
void tvk_free_cmd(tvk_opts_t *sopt);

// Appends a copy of `str` to the list (*nall slots, *nused used), growing it
// 32 slots at a time.  After "** LA2L: cannot alloc list" the list stays as
// it was, without the text.  Missing arguments do nothing.
void loc_add_2_list(char ***list, int *nall, int *nused, const char *str);

// Writes the 1-D table of the results to sopt->outfile_1D (headers unless
// no_head).  0; -1 after "** failure to open '%s' for writing" or a refused
// over-write.
int tvk_write_outfile_1D(const tvk_opts_t *sopt, const tvk_results *r, const char *label);

// Writes the results as a surface dataset (node indices, one float column
// per value column, the command as history, the grid parent's statistic
// symbols) to sopt->outfile_zarl in markup form.  With free_vals set the
// node array and the value columns are released from `r` (set to null)
// once copied.  0 on success, 1 on failure.
int tvk_write_outfile_NSD(tvk_results *r, const tvk_opts_t *sopt, const tvk_param_t *p, int free_vals);

// Writes one binary markup data element "Quennet_dataset" (an int column of
// node indices, one float column per value column) to "file:" +
// sopt->outfile_zarl.  0 on success (also when outfile_zarl is null), 1 on
// failure.  With free_vals set the value columns and their array are
// released from `r`.
int tvk_write_outfile_zarl(const tvk_opts_t *sopt, tvk_results *r, int free_vals);

// 1 when `fname` may be written: it does not exist, or overwriting is
// allowed.  Otherwise prints the refusal above and returns 0.
int tvk_output_may_be_written(const char *fname);
