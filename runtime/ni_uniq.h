// Identifier codes, UUID-shaped texts and unique file names.
#pragma once

// A text that differs from call to call and process to process (malloc'ed).
char *UNIQ_seed_text(void);
// Identifier code of a text: prefix, "_", 22 digest characters (malloc'ed,
// 32 bytes).  Equal texts give equal codes; null/empty are hashed as one
// fixed text.
char *UNIQ_hashcode(const char *str);
char *UNIQ_idcode(void);         // a new code on every call (malloc'ed)
void UNIQ_idcode_fill(char *buf);  // buf of at least 32 bytes
void UNIQ_prefix_from_env(char *buf);  // buf of at least 4 bytes
const char *UNIQ_idcode_prefix(void);
char *UNIQ_idcode_short(void);   // 11 characters (malloc'ed)
char *UUID_from_text(const char *str);
char *UUID_new(void);
// Replace the final "XXXXXX" of the template with fresh characters until no
// file of that name exists.  Null (and template[0] = NUL) otherwise.
char *NI_unique_name(char *templ);
