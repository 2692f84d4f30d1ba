// Shannon entropy of dataset bricks read as 16-bit words, in bits per word.
#pragma once

#include <cstdint>

#include "dataset/records.h"

void ENTROPY_table_reset(void);
void ENTROPY_table_free(void);
void ENTROPY_count_words(int64_t nbytes, const void *data);
double ENTROPY_bits(void);
// All sub-bricks must be in memory.
double ENTROPY_datablock(THD_DATABLOCK *blk);
double ENTROPY_of_dataset(THD_3DIM_DATASET *dset);
