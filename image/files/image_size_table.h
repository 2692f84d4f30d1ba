// The image-size table: environment variables ORNU_IMSIZE_n, KDX_IMSIZE_n,
// ORNU_IMSIZE_0n, KDX_IMSIZE_0n (n = 1..99; the first one set counts) that
// declare headerless raw files of a given byte size to be read through a
// raw-image specification:
//   "size=prefix"          a file of exactly `size` bytes is prefix+name;
//   "%size+header=prefix"  a file of header + k*size bytes is
//                          prefix + k + ":" + name.
// The table is read once, on the first call, and kept for the process.
#pragma once

// The name rewritten through the table, or an unchanged copy; null for a
// null name.  The caller frees the result with free().
char *imsized_fname(const char *fname);
