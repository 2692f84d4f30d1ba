// Fetching a document named by an http:// or ftp:// URL, into memory or
// into a new temporary file.
//
// HTTP is spoken here over a TCP channel (HTTP/1.0 by default, HTTP/1.1
// after url_set_http11): the status line and header are parsed and never
// handed back as data; a status of 400 or more, a body shorter than its
// Content-Length, a broken chunked body, no answer within the time-out of
// each wait (ORNU_URL_TIMEOUT seconds, default 15), a transfer whose rate
// stays below a floor for a stretch of time (ORNU_URL_LOW_SPEED_LIMIT
// bytes/s, default 10, for ORNU_URL_LOW_SPEED_TIME seconds, default 60), a
// fetch not complete within an overall limit when one is set
// (ORNU_URL_DEADLINE seconds, none by default, for the whole fetch with its
// redirects), a bad Content-Length, and a document over the size cap
// (ORNU_URL_MAX_MB, default 2000; for ".gz" documents also after
// decompression) are errors with a message naming the URL and what
// happened: no connection, a connection accepted but never answered, a
// time-out, the rate and the floor, the overall limit, or the size cap.
// Redirects are followed at most 5 times, to http:// URLs only.  ftp:// goes
// through the markup library's passive-mode client, under the same overall
// limit.  A URL with a blank, a
// control character or another scheme is refused; https:// documents come
// through wget or curl.  Documents whose URL ends in ".gz" come back decompressed.
// ORNU_WWW_DEBUG traces each step on standard error.
#pragma once

#include <string>

#include "net/io_channels.h"

// The document in a new malloc'ed buffer (*data, followed by a zero byte
// not counted); its length, or -1 after an error message.
int url_read(const char *url, char **data);
// The document saved in a new file of the temporary directory, created
// exclusively with mode 0600 under a unique name that keeps the URL's
// last part as its ending (less ".gz"); *tname receives the path (new
// text, the caller removes the file and frees the text).  Bytes written,
// or -1 (nothing left behind).
int url_read_to_tmpfile(const char *url, char **tname);
// As url_read for "http://" URLs, with the time-out of each wait in ms.
int url_read_http(const char *url, int ms, char **data);
// As url_read_http with HTTP/1.1 requests; *data must be null on entry.
// When header is not null (and *header null) it receives the answer's
// header text, upper-cased (a new string the caller frees).
int url_read_http11(const char *url, int ms, char **data, char **header);
// As url_read for "https://" URLs, through wget or else curl (run without
// a shell); the document is not decompressed.
int url_read_external(const char *url, char **data);
// As url_read for "ftp://" URLs (passive mode, under the overall limit).
int url_read_ftp(const char *url, char **data);

// A TCP channel on which the GET request for path has been sent and an
// answer is waiting; null on failure (the caller releases the channel).
IOCHAN *url_open_socket(const char *host, int port, const char *path, int ms);
IOCHAN *url_open_http(const char *url, int ms);

// 1 when the URL is one url_read can fetch (http:// or ftp://, a host, no
// blank or control character); otherwise 0 after a message when verbose.
int url_is_fetchable(const char *url, int verbose);

// A plain file name for what the URL names: its last part, less ".gz",
// with every character other than a letter, digit, '.', '_', '-' or '+'
// replaced by '_' (never empty, never a path).
std::string url_file_name(const std::string &url);

// Settings (process-wide).
void url_set_http10(int flag);
void url_set_http11(int flag);
void url_set_user_agent(const char *agent);  // null or "": "read_URL"
// Both are replaced when each is 1..127 characters of printable text.
void url_set_ftp_login(const char *name, const char *password);
void url_set_progress(int flag);
// Chooses the temporary directory ($TMPDIR, else $TEMPDIR, else /tmp/).
void url_tmpdir_init(void);
// The temporary directory, ending in "/".
const char *url_tmpdir(void);

// Position just after pattern within the first n characters (0: up to
// 1024) of an HTTP/1.1 header text, matched without regard to case; null
// when absent or the text does not start like an HTTP/1.1 answer.
const char *http_find_in_header(const char *header, const char *pattern, int n);
// The decimal number after pattern, else dflt.
long http_header_number(const char *header, const char *pattern, int n, long dflt);
