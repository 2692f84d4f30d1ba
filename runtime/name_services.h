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

// Provided by the network layer: a support file looked for as given and in
// the package's directories; a static text, "" when not found.
char* find_ornu_file(const char* fname, int niname, const char* altpath);

// Provided by the atlas layer's text helpers (in place on writable texts):
// white space removed at both ends; one pair of enclosing quotes removed
// (q = 0: the quote of the first character).
char* deblank_str(char* s);
char* unquote_str(char* s, char q);
// 1 when s begins (ends) with the text; with trim, s is deblanked in place.
int begins_with(char* s, const char* prefix, int trim);
int ends_with(char* s, const char* suffix, int trim);
