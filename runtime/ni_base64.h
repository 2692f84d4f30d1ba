// Base64 codec with configurable line length and line ends.
#pragma once

void NI_base64_set_linelen(int ll);
void NI_base64_set_eol(int mode);
// Encode nbytes; *nb64 and *b64 receive the malloc'ed text and its length.
void NI_base64_encode(int nbytes, const unsigned char *bytes, int *nb64, char **b64);
// Decode nb64 characters; *nbytes and *bytes receive the malloc'ed result.
void NI_base64_decode(int nb64, const char *b64, int *nbytes, unsigned char **bytes);

// Decoding table: value of a base64 letter ("=" counts 0), or 255 for a
// byte that is not a letter.  Shared with the stream base64 reader.
const unsigned char *NI_base64_dtable(void);
