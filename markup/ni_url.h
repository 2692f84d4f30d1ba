// Whole-document fetch of http:// and ftp:// URLs.
#pragma once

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
// buffer (*out); returns its size, or -1 for data that are not valid.
int NI_gunzip(const char *in, int nin, char **out);
