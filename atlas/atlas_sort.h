// The most frequent value of an int array and sorted unique values.  The
// permutation sorts live in runtime/permutation_sorts.h and the random
// ordering of a range (z_rand_order) in image/random_order.h; both are
// included here for the callers that looked for them here.  Every array
// returned is new (malloc) and belongs to the caller.
#pragma once

#include "image/random_order.h"
#include "runtime/permutation_sorts.h"

// The most frequent value (ties: the smallest); sorts x ascending in place.
int z_imode(int* x, int nx);

// Sorted unique values; *kunq receives their number.  With is_sorted set the
// input is taken as sorted and only runs of equal neighbours are collapsed.
int* UniqueInt(int* y, int ysz, int* kunq, int is_sorted);
short* UniqueShort(short* y, int ysz, int* kunq, int is_sorted);
unsigned char* UniqueByte(unsigned char* y, int ysz, int* kunq, int is_sorted);
