// Foreign-format readers and writers whose module is not in this build yet.
// They are declared weak: callers test the address and report the format as
// unavailable instead of failing to link.
#pragma once

#include "dataset/formats/markup_dataset_files.h"
#include "dataset/records.h"

#define THD_WEAK __attribute__((weak))

THD_3DIM_DATASET *THD_open_analyze(const char *fname) THD_WEAK;
void THD_load_analyze(THD_DATABLOCK *blk) THD_WEAK;
