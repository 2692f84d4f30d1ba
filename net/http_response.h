// The record of one HTTP answer as it arrives: every byte received (status
// line, header and body), how far the header reaches, the status line's
// version and code, and the document taken out of it.
#pragma once

#include <cstddef>
#include <cstdio>

typedef struct {
  char *data;                // every byte received, followed by a zero byte (malloc'ed)
  size_t header_length;      // first body byte once the header is complete, else how far it was scanned
  int header_complete;       // 1 once the blank line ending the header was seen
  size_t received;           // bytes in data
  long long content_length;  // the Content-Length, -1 when there is none
  size_t allocated;          // capacity of data (the block holds one byte more)
  float version;             // protocol version of the status line (0.9 without "HTTP/")
  int status;                // status code (200 without "HTTP/"); 0 until parsed
  int pieces;                // pieces appended
  int compressed;            // 1 for a URL ending in ".gz"; -1 after a failed decompression
  char *body;                // the document, once taken (malloc'ed, zero-ended)
  size_t body_length;        // its length
} http_response;

// Zeroes the record and sets the compressed flag from the URL's ending;
// 0 for a null record or URL, else 1.
int http_response_init(http_response *resp, const char *url);
// Frees data and body and zeroes the record.
void http_response_clear(http_response *resp);
// Appends count bytes to the data, growing the capacity by multiples of
// 4096 bytes; with terminate a zero byte follows the data.  Counts a
// piece.  0 when memory ran out (the record unchanged), else 1.
int url_buffer_append(const char *bytes, size_t count, http_response *resp, int terminate);
// Reads the version and the status from the first line, once; 0 with no
// data yet, else 1.
int http_parse_status_line(http_response *resp);
// 1 when the status is 400 or more.
int http_status_failed(const http_response *resp);
// Advances the scan for the blank line ("\r\n\r\n") that ends the header;
// once found the header is complete and turned to upper case in place.
// Returns 1.
int http_locate_header_end(http_response *resp);
// A new copy of the header text, or null while the header is incomplete.
char *http_copy_header(const http_response *resp);
// The first body byte: the whole data for versions below 1.1, after the
// header for 1.1 once it is complete; else null.
const char *http_body_start(const http_response *resp);
// 1 when a 1.1 answer with a complete header has received its content
// length (at once when it has none).
int http_body_complete(const http_response *resp);
// Takes the bytes after the header as the body (decompressed for a
// compressed record, at most max_bytes after decompression; 0: no limit);
// its length, or -1.  A body already taken gives 1.
long long http_response_take_body(http_response *resp, size_t max_bytes = 0);
// Writes the record as tagged text to fp (standard error when null) after
// lead when given; returns 1.
int http_response_dump(const http_response *resp, FILE *fp, const char *lead);
