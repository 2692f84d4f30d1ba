// Word tests, replacement of a word, character-by-character comparison of
// texts and padding of a label.  Case-insensitive means that only A-Z are
// folded to a-z.  A word occurs in a text when it is a substring of it (an
// empty word occurs in every text).  Texts returned are new allocations the
// caller frees; texts passed in are never changed.
#pragma once

#include <cstddef>

// -2 both null, -1 one null, 1 when `word` occurs in `text`, else 0.
int PLIV_iswordin(const char *text, const char *word);
int PLIV_iswordin_ci(const char *text, const char *word);
// -2 both null, -1 one null, 1 when the texts are equal, else 0.
int PLIV_iswordsame(const char *a, const char *b);
int PLIV_iswordsame_ci(const char *a, const char *b);
// Writes into out (room for out_size bytes) the lower-cased text with the
// first occurrence of `word` (ignoring case) replaced by the lower-cased
// replacement (null: removed).  1 when replaced, 0 when the word does not
// occur, -2 when text and word are both null, -1 when one is, -3 after a
// message when the result needs more than out_size bytes; out is written
// only when the result is 1.
int PLIV_wordswap_ci(const char *text, const char *word, const char *replacement, char *out, size_t out_size);
// The characters of the longer text (s1 at equal lengths) that differ from
// the shorter one at the same place, then the longer one's tail.  Null for
// two nulls; a copy of the other for one null.
char *PLIV_StringDiff(const char *s1, const char *s2);
// The characters on which the texts agree; at a mismatch stop (stop != 0)
// or put `fill` (nothing for the zero byte), and fill the longer one's
// tail.  Null when either is null.
char *PLIV_StringMatch(const char *s1, const char *s2, int stop, char fill);
// The text padded with `pad` to `width` on the right (side 1) or the left
// (side 0); a text at or beyond the width is copied unpadded.  Null after a
// message for a null text or another side.
char *PLIV_pad_str(const char *str, char pad, int width, int side);
