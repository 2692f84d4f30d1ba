#pragma once
// Binary searches over ascending lists (narrowing a caller-held segment
// seg[0]..seg[1], both inclusive) and reordering of arrays by an index list.

// true on a match (seg = its position twice) or, with exact_only 0, when
// the target lies between two neighbours (seg = those two positions).
bool PLIV_binSearch(const float* nodeList, float target, int* seg, bool exact_only);
// Exact matches only.
bool PLIV_ibinSearch(const int* indexList, int target, int* seg);
// Position found in 0..N-1 (the lower neighbour when not exact), or -1.
int PLIV_binFind(const float* nodeList, int N, float target, bool exact_only);
int PLIV_ibinFind(const int* indexList, int N, int target);
// target itself for a null list, a negative target, or indexList[target]
// equal to target; otherwise PLIV_ibinFind.
int PLIV_ibinFind_identity(const int* indexList, int N, int target);

// New arrays (free them) whose element i is element isort[i] of y; null for
// a null isort, N below 1, or a failed allocation.  PLIV_reorder of a null y
// gives a copy of isort; the others give null.  PLIV_sreorder copies the
// pointers, not the texts.
int* PLIV_reorder(const int* y, const int* isort, int N);
char** PLIV_sreorder(char** y, const int* isort, int N);
unsigned char* PLIV_breorder(const unsigned char* y, const int* isort, int N);
float* PLIV_freorder(const float* y, const int* isort, int N);
float* PLIV_freorder_triplets(const float* y, const int* isort, int N);
double* PLIV_dreorder(const double* y, const int* isort, int N);
