#pragma once
// The dataset-name helpers of the dataset layer that the runtime's parsed
// file names call.  They are defined in dataset/ and archived into the one
// core library; the runtime declares them here so that it does not include
// a higher layer's headers.

// Storage-mode code of a dataset name (2: header/brick pair), and its name
// (a constant text).
int storage_mode_from_prefix(const char* fname);
const char* storage_mode_name(int mode);
// Pointer into fname at the known dataset extension that ends it, or null.
const char* find_filename_extension(const char* fname);
// fname without its known dataset extension (rotating static buffers).
const char* without_ornu_filename_extension(const char* fname);
