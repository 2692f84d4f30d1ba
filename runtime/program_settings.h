#pragma once
// Program-wide settings that the argument pre-filter and start-up set and
// the dataset routines read.

// Output datasets may replace existing files (-overwrite); 0 until set.
void THD_set_overwrite_ok(int flag);
int THD_get_overwrite_ok(void);

// The character that introduces a sub-brick index in dataset names ('#'
// until set, from ORNU_INDEX_PREFIX at start-up).
void EDIT_set_index_prefix(char c);
char EDIT_get_index_prefix(void);

// The debug level of the support-file and where-am-I lookups:
// ORNU_WAMI_DEBUG, read once as an integer (0 when unset or not a number),
// until set.
int atlas_debug_level(void);
void set_atlas_debug_level(int lev);
