#pragma once
// Argument pre-filter: strips the global options that every program accepts
// (-Dname=val, -Vname=, -overwrite, -echo_edu, -skip_ornurc, -pad_to_node,
// -np/-npq/-npb, -pif, help forms ...) from a command line before the
// program parses its own options, and expands '<<XY list' inclusion
// arguments into further arguments.  Also holds the settings those options
// drive and the two help texts of the global options.

// Runs once per process.  May replace *argc and *argv (a new list owned by
// the process); returns the number of consumed options removed.
int ORNU_prefilter_args(int* argc, char*** argv);

// 1 for an inclusion argument: "<<" then I/G, then 1/M (either case), then
// white space, at least 6 characters in all.
int ORNU_is_valid_inclusion_string(const char* s);

void THD_set_overwrite(int ok);
int THD_get_overwrite(void);
// 1 when -overwrite was given or ORNU_DECONFLICT is exactly OVERWRITE.
int THD_overwrite_allowed(void);
// 1 when ORNU_DECONFLICT begins with an upper-case N.
int THD_deconflict_is_no(void);

// Image global-range mode: 0 slice, 1 volume, 2 dataset.
void ORNU_set_globalrange(int mode);
int ORNU_globalrange_mode(void);
const char* ORNU_globalrange_label(void);
int ORNU_globalrange_cycle(void);

const char* ORNU_global_options_help(void);
const char* ORNU_help_options_help(void);

// Edges ("e"), nodes ("n" or "v") or triangles ("t") of a subdivided
// icosahedron: linear division into depth parts, or 2^depth when binary.
// -1 for a negative depth, an unknown letter or a count beyond int.
int PLIV_IcosahedronCount(int depth, int binary, const char* what);

// Node count minus one up to which surface datasets are padded (-1: none).
extern int ORNU_pad_to_node;
