// The one road by which GIFTI files are read through gifticlib.
//
// gifticlib keeps its parser state in process-wide variables and trusts
// the files it reads: it crashes on elements in places the format does not
// put them, allocates whatever sizes a file declares, pads short data with
// zeros, skips characters that are not base64, reads words in ASCII data as
// 0 and opens any external data file a file names.  Every GIFTI read goes
// through gifti_read_checked, which
//   - holds the process-wide GIFTI lock, so files are read on one thread at
//     a time (readers of other formats go on in parallel);
//   - first walks the file with expat and refuses, with a message naming
//     the file, what gifticlib cannot read safely or would read wrongly:
//     XML that is not well formed; elements outside their place in the
//     format (GIFTI > MetaData > MD > Name | Value, GIFTI > LabelTable >
//     Label, GIFTI > DataArray > MetaData | CoordinateSystemTransformMatrix
//     > DataSpace | TransformedSpace | MatrixData, DataArray > Data) or
//     repeated where the format has one; a NumberOfDataArrays that is not
//     the count of DataArray elements; an unknown DataType or Encoding;
//     dimensions that are not 1 to 6 positive sizes; data that do not hold
//     exactly what the dimensions declare (ASCII values that are not
//     numbers, bad or truncated base64, corrupt or truncated compressed
//     data); a compressed array declaring more than
//     kGiftiCompressedFloorBytes and more than kGiftiCompressionRatio times
//     its compressed size; any array over kGiftiArrayCapBytes; and an
//     external data file that is not a plain file name (no directory part)
//     of a regular file in the GIFTI file's own directory, or that is
//     shorter than its offset and the declared data;
//   - then reads the file through gifticlib, external data from the file
//     in the GIFTI file's own directory.
#pragma once

extern "C" {
#include <gifti_io.h>
}

#include <mutex>

// Largest data array (bytes) a GIFTI file may declare.
constexpr long long kGiftiArrayCapBytes = 2147483647LL;
// A compressed array may always declare up to this many bytes ...
constexpr long long kGiftiCompressedFloorBytes = 16LL << 20;
// ... and beyond that at most this many times its compressed size.
constexpr long long kGiftiCompressionRatio = 64;

// The process-wide lock of gifticlib (recursive: a holder may call the
// readers and writers, which take it again).  Code that calls gifticlib or
// changes the GIFTI settings holds it for the whole call.
std::unique_lock<std::recursive_mutex> gifti_library_lock();

// Reads a GIFTI file (values too when read_data is set) after the checks
// above, under the GIFTI lock.  The image is the caller's (gifti_free_image,
// also under the lock when other threads may read GIFTI).  Null after a
// message on standard error naming the file (and, for an external data
// file, that file too).
gifti_image *gifti_read_checked(const char *fname, int read_data);
