// The follower of a record that a bounded read kept unfinished in a
// stream's buffer (NI_read_element_within): it looks at the bytes that
// arrive after it, each once, as the reader would read them (headers,
// groups and their parts, binary blocks, text data, closing tags), and
// tells when a byte has come where the reader could end the record, so
// that the record is read again only then.
#pragma once

#include <cstdint>

#include "markup/ni_read.h"
#include "markup/ni_stream.h"

// Starts following the record now kept in ns's buffer from its first
// byte; cut_at is the offset in the kept bytes where the read that kept it
// ran out of input (-1: not known): the record cannot end before it.
void NI_kept_record_follow(NI_stream ns, int64_t cut_at);

// Looks at the kept bytes from where the follower stands to the end of the
// buffer.  True at the first byte where the reader could end the record
// (a closing tag that closes it, an instruction inside it, or, where the
// follower cannot tell what the reader does, any '>'); the follower then
// stands after that byte.  A refusal (a header or data that are not what
// they declare) needs no such byte: the record's doubling reads it again.
bool NI_kept_record_may_end(NI_stream ns);

// The rows an element header declares and the bytes of one row's parts of
// fixed size in binary form; false when the rows cannot be held.
bool NI_header_declared_rows(const header_stuff *hs, long long *rows, long long *wirebytes);
