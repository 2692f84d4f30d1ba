// The library's 128-bit digest and SHA-256.
//
// The 128-bit digest follows the MD5 steps but keeps every state word and
// intermediate as an unsigned 64-bit number; its values therefore differ
// from standard MD5 (the empty input gives e4c23762ed2823a27e62a64b95c024e7).
// Stored identifier codes depend on these exact values, so it must never be
// replaced by a library MD5.
#pragma once

#include <cstdint>

typedef struct {
  uint64_t state[4];
  uint64_t count[2];
  unsigned char buffer[64];
} MD5_CTX;

void MD5_init(MD5_CTX *ctx);
void MD5_update(MD5_CTX *ctx, const unsigned char *input, unsigned int len);
void MD5_final(unsigned char digest[16], MD5_CTX *ctx);
void MD5_transform(uint64_t state[4], const unsigned char block[64]);

// Hex digests in one shared static text (overwritten by the next call).
char *MD5_array_to_hex(int n, const unsigned char *bytes);
char *MD5_string_to_hex(const char *str);
char *MD5_file_to_hex(const char *fname);
// The same in new malloc'ed 33-byte texts.
char *MD5_array_to_hex_copy(int n, const unsigned char *bytes);
char *MD5_string_nul_to_hex_copy(const char *str);
char *MD5_file_to_hex_copy(const char *fname);
// Base64 forms (malloc'ed), trailing padding and line end cut off.
char *MD5_array_to_b64(int n, const unsigned char *bytes);
char *MD5_string_to_b64(const char *str);
char *MD5_file_to_b64(const char *fname);

void SHA256_transform(uint32_t state[8], const unsigned char block[64]);
void SHA256_array(int n, const unsigned char *bytes, unsigned char out[32]);
