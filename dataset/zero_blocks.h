// Coding of NUL bytes inside string header attributes, so that a text
// header can hold several NUL-terminated texts in one attribute.
#pragma once

// NUL -> '~' and '~' -> '*' over n bytes (each byte looked at once).
void THD_zblock(int n, char *b);
// '~' -> NUL over n bytes, then b[n-1] = NUL.
void THD_unzblock(int n, char *b);
// NUL -> c over n bytes.
void THD_zblock_ch(int n, char *b, char c);
// c -> NUL over n bytes, then b[n-1] = NUL.
void THD_unzblock_ch(int n, char *b, char c);
