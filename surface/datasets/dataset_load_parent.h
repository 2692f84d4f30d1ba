// The load parent of the dataset readers: a text put in front of a 1-D
// file's name when its id code is hashed, so that one file loaded for two
// surfaces gets two codes.
#pragma once

// The text is copied; null clears it.  The getter gives the copy or null.
void PLIV_set_dset_load_parent(const char *parent);
const char *PLIV_get_dset_load_parent(void);
