// Whole-document fetch of http:// and ftp:// URLs.
#pragma once

#include <cstddef>

// Fetch the document; *data receives a new malloc'ed buffer (not
// NUL-terminated).  Returns the byte count, or -1.  Documents whose URL
// ends in ".gz" come back decompressed.
int NI_read_URL(const char *url, char **data);
// Fetch and save the document in the temporary directory under the URL's
// last part (without ".gz"); *tname receives the path (malloc'ed).
int NI_read_URL_tmpdir(const char *url, char **tname);
void ni_tmpdir_init(void);
// The temporary-directory prefix (ends in "/").
const char *ni_tmpdir_prefix(void);
// FTP identity used for ftp:// fetches (default user "anonymous").
void NI_set_URL_ftp_ident(const char *user, const char *pass);
// Decompresses gzip (or zlib) data held in memory into a new malloc'ed
// buffer (*out); returns its size, -1 for data that are not valid, or -2
// (nothing handed out) when the data decompress to more than max_out bytes.
int NI_gunzip_limited(const char *in, int nin, char **out, size_t max_out);
// An overall time limit for the ftp fetches of the calling thread, from
// now (0 or less: none); every wait stops at it.  NI_URL_time_limit_passed
// is 1 when a wait since the last setting stopped at the limit.
void NI_set_URL_time_limit(double seconds);
int NI_URL_time_limit_passed(void);
