// Routines of other modules that the disk code calls. Those whose modules
// are not in this build yet are declared weak: callers test the address
// and report the format as unavailable instead of failing to link.
#pragma once

#include "dataset/records.h"
#include "dataset/text_datasets.h"
#include "dataset/entropy.h"
#include "dataset/nifti_read.h"
#include "dataset/nifti_write.h"
#include "dataset/open_dataset.h"
#include "dataset/purge.h"
#include "dataset/time_concatenation.h"
#include "markup/ni_dtable.h"
#include "markup/ni_stat.h"

#include "dataset/template_spaces.h"

#define THD_WEAK __attribute__((weak))

// Foreign-format readers and writers (format layer).
THD_3DIM_DATASET *THD_open_analyze(const char *fname) THD_WEAK;
void THD_load_analyze(THD_DATABLOCK *blk) THD_WEAK;
THD_3DIM_DATASET *THD_open_zarl(const char *fname) THD_WEAK;
int THD_load_zarl(THD_DATABLOCK *blk) THD_WEAK;
bool THD_write_zarl(THD_3DIM_DATASET *dset, int write_data) THD_WEAK;
