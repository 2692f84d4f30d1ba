// Sorts that return the permutation they applied, the most frequent value of
// an int array, and sorted unique values (the random ordering of a range,
// z_rand_order, is in image/random_order.h).
// Permutation entry k is the index before sorting of the element now at k.
// Every array returned is new (malloc) and belongs to the caller.
#pragma once

#include "image/random_order.h"

int* z_idqsort(int* x, int nx);        // int, descending
int* z_idqsort_asc(int* x, int nx);    // int, ascending
int* z_iqsort(float* x, int nx);       // float, descending
int* z_idoubleqsort(double* x, int nx);  // double, descending
int* z_istrqsort(char** x, int nx);    // texts ascending by strcmp, nulls first

// The most frequent value (ties: the smallest); sorts x ascending in place.
int z_imode(int* x, int nx);

// Sorted unique values; *kunq receives their number.  With is_sorted set the
// input is taken as sorted and only runs of equal neighbours are collapsed.
int* UniqueInt(int* y, int ysz, int* kunq, int is_sorted);
short* UniqueShort(short* y, int ysz, int* kunq, int is_sorted);
unsigned char* UniqueByte(unsigned char* y, int ysz, int* kunq, int is_sorted);
