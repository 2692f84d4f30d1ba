// The two dataset checks of Quorrel: mask labels and finite input data.
#pragma once

#include <string>
#include <vector>

struct THD_3DIM_DATASET;
typedef struct THD_datatable THD_datatable;

// Stops at a data-table cell (row r, column c) that is not a usable
// single-precision number: a finite number beyond its range is named as too
// large, anything else as non-finite.  what names the value ("model",
// "nuisance").
[[noreturn]] void rsa_refuse_table_value(const THD_datatable *dt, int r, int c, const char *what);

// Every voxel of the first sub-brick must be finite (a stored value beyond
// the single-precision range is named as too large); with integer_labels,
// every positive value must be a whole number.  Fatal otherwise.
void rsa_check_mask_values(THD_3DIM_DATASET *dset, int integer_labels, const char *option);

// Loads the dataset and stops at the first non-finite value (a stored value
// beyond the single-precision range is named as too large) (lowest
// sub-brick, then lowest voxel) among the voxels of the locations; a
// dataset that was not fully in memory before is purged again.
void rsa_load_check_finite(THD_3DIM_DATASET *dset, const std::vector<std::vector<int>> &locations,
                           const char *role, const char *context);
// The same check returning the fatal message instead ("" when every value
// is finite), for checks that run on several workers; with keep the
// dataset stays in memory for the reading that follows instead of being
// purged.
std::string rsa_nonfinite_message(THD_3DIM_DATASET *dset, const std::vector<std::vector<int>> &locations,
                                  const char *role, const char *context, bool keep = false);
