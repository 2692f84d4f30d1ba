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
// Goes on following the record that a reading of it kept again from the
// same first byte, from where the follower stood; cut_at as above.  Had the
// follower found a byte where the record could end, it was wrong about
// the rest: it then finds no end, and the record is read again when its
// bytes have doubled or its peer has gone.
void NI_kept_record_follow_on(NI_stream ns, int64_t cut_at);

// Looks at the kept bytes from where the follower stands to the end of the
// buffer.  True at the first byte where the reader could end the record
// (a closing tag that closes it, an instruction inside it, a header the
// reader may refuse at once, or a group nested too deep), once the buffer
// holds the bytes that a header's columns wait for; the follower then
// stands after that byte.  Data read value by value are followed value by
// value: quoted strings in text, the lengths of binary rows of variable
// size.  A refusal of data that are not what their header declares needs
// no such byte, nor does a record whose end the follower cannot tell (a
// binary block without a row count): the record's doubling reads it again.
bool NI_kept_record_may_end(NI_stream ns);

// True while the follower stands inside a header (of the record, or of a
// part of its group) that has not ended: at the buffer's cap the reader
// drops such a header once it reads the record again, which costs only
// the search for its '>'.
bool NI_kept_record_in_header(NI_stream ns);

// True when the reader may refuse an element header as soon as it has it
// (column types that do not exist, rows that cannot be held or exceed the
// storage limit).
bool NI_header_may_be_refused(const header_stuff *hs);

// The bytes of input the reader waits for after an element header that
// declares more columns than are granted without them (0: none).
long long NI_header_columns_waited(const header_stuff *hs);

// The rows an element header declares and the bytes of one row's parts of
// fixed size in binary form; false when the rows cannot be held.
bool NI_header_declared_rows(const header_stuff *hs, long long *rows, long long *wirebytes);
