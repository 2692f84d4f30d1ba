// Byte masks as printable text: the mask packed into bits (voxel v is bit
// v%8 of byte v/8), compressed as one zlib stream, Base64 in lines of 72
// characters, with the final line feed replaced by "===" and the voxel
// count (for example "eNrjZQIAAB4AEA=====10").  And a mask from one
// specification: a dataset name (the nonzero voxels of sub-brick 0), a
// file holding a mask text, or a mask text itself.
#pragma once

#include <cstdint>

// A mask and its voxel count; the record and its array are malloc'ed and
// belong to the caller.
typedef struct THD_byte_mask {
  int nvox;
  uint8_t *mask;  // nvox bytes holding 0 and 1
} THD_byte_mask;

// The ceil(n/8) packed bytes of the mask (nonzero bytes are set bits);
// null for a null mask or n <= 0.  The caller frees the result.
uint8_t *THD_mask_pack_bits(int n, const uint8_t *mask);
// n bytes of 0 and 1 from packed bits; null for null input or n <= 0.
uint8_t *THD_mask_unpack_bits(int n, const uint8_t *bits);

// The text form of the mask (caller frees); null for a null mask, n <= 0
// or a failed compression.
char *THD_mask_to_text(int n, const uint8_t *mask);
// The mask of a text and its count in *nvox; null on any failure (a text
// that decodes to fewer bytes than its count needs included), *nvox then
// unchanged.
uint8_t *THD_mask_from_text(const char *text, int *nvox);
// The voxel count written at the end of a text, or 0.
int THD_mask_text_voxel_count(const char *text);

// The mask of a specification, or null after an error message.
THD_byte_mask *THD_create_mask(const char *spec);
