// Reading markup records from streams, texts and files.
#pragma once

#include <cstddef>

#include "markup/ni_element.h"
#include "markup/ni_stream.h"

typedef struct {
  int nattr;
  int empty;
  char *name;
  char **lhs;
  char **rhs;
} header_stuff;

// The next element, group or processing instruction, or null when nothing
// was read within msec (negative: no limit), the stream is bad or the
// input ended.  The caller frees the record with NI_free_element.
void *NI_read_element(NI_stream ns, int msec);
// As NI_read_element, but the whole read never waits past msec, also inside
// a group (whose parts NI_read_element gives 9999 ms each).  On a link (TCP,
// shared memory, descriptor) a record that has not all arrived by then is
// kept in the stream's buffer and read again, whole, by a later call once
// more input has come; one too large to keep is dropped with a message,
// and with it the bytes of it that came.  Other streams are read as by
// NI_read_element.  The instructions the read carries out take at most
// instruction_msec together (negative: msec or 100 ms, whichever is
// longer); the read stops after the one that uses that time up, leaving
// what follows for a later read.
void *NI_read_element_within(NI_stream ns, int msec, int instruction_msec = -1);
void *NI_read_element_fromstring(const char *nstr);
void *NI_read_element_fromfile(const char *fname);
// The first record of the regular file fname, of which at most max_bytes
// are read: a larger file, one that grows past that while it is read, and
// one that is not a regular file are refused (null) with a message naming
// the file, so the read never lasts as long as a file grows or a huge
// file takes.  Null also, after a message, when the file holds no
// whole record.
void *NI_read_element_fromfile_within(const char *fname, size_t max_bytes);
void *NI_read_element_header(NI_stream ns, int msec);

int scan_for_angles(NI_stream ns, int msec);
header_stuff *parse_header_stuff(int ndat, const char *dat, int *nused);
const char *header_find_value(const header_stuff *hs, const char *name);
void destroy_header_stuff(header_stuff *hs);
// The element a header declares; with_storage false leaves its columns
// without storage (the reader then sizes them as rows arrive).
NI_element *make_empty_data_element(header_stuff *hs, bool with_storage = true);
NI_group *make_empty_group_element(header_stuff *hs);

void NI_set_read_header_only(int ff);
int NI_get_read_header_only(void);
void NI_set_skip_procins(int ff);

// Largest total column storage, in bytes, that a header read from a stream
// may ask for (ORNU_ZARL_MAXBYTES, default 4 GiB).
long long NI_max_element_bytes(void);
