#pragma once
// The few file-system helpers of the dataset layer that the runtime layer
// calls (existence tests and sizes).  They are defined in dataset/; the
// runtime only declares them here so that it does not include a higher
// layer's headers.  All are archived into the one core library.

#include <cstdint>

int THD_is_file(const char* name);
int THD_is_directory(const char* name);
int THD_is_fifo(const char* name);
int64_t THD_filesize(const char* name);
int THD_filename_pure(const char* name);
// 1 when the name has no blanks, control, non-ASCII or shell-special characters.
int THD_filename_is_safe(const char* name);
