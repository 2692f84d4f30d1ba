// Coding of NUL bytes inside string header attributes.
#include "dataset/zero_blocks.h"

void THD_zblock(int n, char *b) {
  if (n < 1 || b == nullptr) return;
  // A '~' in the text becomes '*' for good, since decoding would otherwise turn it into a NUL.
  for (int i = 0; i < n; i++) {
    if (b[i] == '~')
      b[i] = '*';
    else if (b[i] == '\0')
      b[i] = '~';
  }
}

void THD_unzblock(int n, char *b) {
  if (n < 1 || b == nullptr) return;
  for (int i = 0; i < n; i++)
    if (b[i] == '~') b[i] = '\0';
  // Ends the text whatever the last byte held, so a final character other than NUL is lost.
  b[n - 1] = '\0';
}

void THD_zblock_ch(int n, char *b, char c) {
  if (n < 1 || b == nullptr) return;
  for (int i = 0; i < n; i++)
    if (b[i] == '\0') b[i] = c;
}

void THD_unzblock_ch(int n, char *b, char c) {
  if (n < 1 || b == nullptr) return;
  for (int i = 0; i < n; i++)
    if (b[i] == c) b[i] = '\0';
  b[n - 1] = '\0';
}
