// Encapsulated PostScript of a pixel picture: the header, a prologue that
// stands in for colorimage on interpreters without it, the image operator
// lines, and the pixel bytes as hexadecimal text, 32 bytes to a line.  The
// first row of the pixels is the bottom row of the picture.
#pragma once

#include <string>

// The whole EPS text of width x height pixels of components bytes each
// (1 grey, 3 RGB).
std::string PLIV_eps_text(const unsigned char *pixels, int components, int width, int height);
// Writes that text to path under the overwrite rule: 0 written, 2 when the
// file exists (and may not be replaced), cannot be opened or the write
// fails (after a message).
int PLIV_write_eps_file(const char *path, const unsigned char *pixels, int components, int width, int height);
