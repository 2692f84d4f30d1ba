// In-memory zlib compression streams (zlib format, RFC 1950), piece by
// piece or in one call, and their Base64 text forms. One compressor and one
// decompressor exist per process (single-threaded use). Every buffer handed
// back is malloc'ed and owned by the caller (release with free).
#pragma once

#include <cstdint>

// Non-zero keeps the compressed bytes (the default); 0 only counts them.
void zz_compress_keep(int keep);
// Default level 1..9 (anything else sets 6); returns the level in force.
int zz_compress_level(int level);

// The compressor state machine:
//   count 0, or count > 0 with a null pointer: start (level count if 1..9);
//   count > 0 with data: compress count bytes at ptr; returns the total
//     compressed so far;
//   count < 0: finish; ptr, when not null, is a char** that receives the
//     kept bytes; returns their length (or the total when not kept).
// -1 on failure (after an error message).
int zz_compress_some(int count, void *ptr);
// Compresses count bytes in one call; *dest (when dest is not null)
// receives the stream. Returns the compressed size, 0 on failure.
int zz_compress_whole(int count, const void *data, char **dest);

// The decompressor state machine: count > 0 starts on count bytes at src;
// count 0 drains more output; count < 0 finishes; count -666 aborts.
// Writes at most capacity bytes into out; returns the count written, 0, or
// -1 (stream end with nothing written, or failure).
int zz_uncompress_some(int count, const void *src, int capacity, char *out);
// Decompresses a whole zlib stream into a new buffer (*dest). Returns its
// size, or -1 for bad arguments, corrupt or truncated input, or output
// beyond the limit set by zz_uncompress_limit (nothing is stored then).
int zz_uncompress_whole(int count, const void *src, char **dest);
// Largest output zz_uncompress_whole accepts (bytes; 0 or below: no limit
// beyond the int range). Returns the previous limit.
int64_t zz_uncompress_limit(int64_t max_bytes);

// Base64 text of the compressed bytes (level 9), broken into lines of
// line_length characters when line_length > 3; null on failure.
char *zz_compress_b64(int count, const void *data, int line_length);
// Decodes and decompresses Base64 text; returns the size (0 or -1 on
// failure) with the new buffer in *dest.
int zz_uncompress_b64(const char *text, char **dest);
