// Raw reads for the foreign surface-file readers: a stretch of a binary
// file as numbers of one value type, a whole file as one terminated text,
// and in-place byte reversal of single values.
#pragma once

#include <cstdint>

// Byte-order codes of PLIV_BinarySuck (0: take the values as they lie).
#define PLIV_LSB_FIRST 1
#define PLIV_MSB_FIRST 2

// Reads the values of value type `data_type` (byte, short, int or float)
// stored from byte `start` up to, not including, byte `end` (0 or negative:
// the end of the file); trailing bytes that do not fill a value are not
// read.  Values of more than one byte are reversed when `endian` names an
// order other than the machine's.  Returns a new array the caller frees
// and sets *N_Vals to its length; null with *N_Vals 0 after an error naming
// the file (missing file, negative start, start past the end, bad or
// unsupported type, short read).
void *PLIV_BinarySuck(const char *fname, int data_type, int endian, int64_t start, int64_t end, int *N_Vals);

// The whole file as a new text the caller frees: the bytes read, a zero
// byte and room for three more.  *nread (optional) gets the byte count.
// Null with *nread 0, silently, for a null or empty name and a missing,
// empty or unreadable file.
char *PLIV_file_suck(const char *fname, int64_t *nread);

// Reverse the 2, 4 or 8 bytes of the value at `ptr` in place.
void PLIV_swap_2bytes(void *ptr);
void PLIV_swap_4bytes(void *ptr);
void PLIV_swap_8bytes(void *ptr);
