// Sorts that return the permutation they applied.  Permutation entry k is
// the index before sorting of the element now at k; the array returned is
// new (malloc) and belongs to the caller.  Null (after a message) on a bad
// count or when memory runs out.
#pragma once

int* z_idqsort(int* x, int nx);          // int, descending
int* z_idqsort_asc(int* x, int nx);      // int, ascending
int* z_iqsort(float* x, int nx);         // float, descending
int* z_idoubleqsort(double* x, int nx);  // double, descending
int* z_istrqsort(char** x, int nx);      // texts ascending by strcmp, nulls first
