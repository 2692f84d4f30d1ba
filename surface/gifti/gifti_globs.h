// The settings of the GIFTI bridge, apart from the GIFTI library's headers
// so that code beside the dataset headers can read them.
#pragma once

// Settings of the GIFTI bridge, one process-wide instance.
typedef struct {
  int add_index_list;  // 1: make up / keep writing an identity node list
  int write_mode;      // markup output mode of the elements made: 1 binary, 0 text
  int g_encoding;      // encoding forced on written data arrays (0 none .. 4)
  int gverb;           // verbosity handed to gifticlib
  int verb;            // verbosity of the bridge's own messages
} gifti_globs_t;

extern gifti_globs_t gifti_globs;

// Reads ORNU_NSD_ADD_NODES, ORNU_ZARL_TEXT_DATA, ORNU_GIFTI_VERB and
// ORNU_ZARL_DEBUG into gifti_globs.
void gifti_globs_from_env(void);
