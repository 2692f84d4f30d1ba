// Small operations on int arrays (where a value occurs, distinct values)
// and three text/count helpers.  Returned arrays are new, sized to exactly
// what they hold, and freed by the caller with free().
#pragma once

// Positions (ascending) where x[0..n) equals value; *count gets their
// number.  Null with *count 0 when there are none (or no memory).
int *PLIV_Find_inIntVect(const int *x, int n, int value, int *count);
// Offset from first of the first element equal to value in [first, end),
// or -1 (also when end is not after first).
int PLIV_find_int_in_array(const int *first, const int *end, int value);
// Distinct values of y[0..n): with sorted 0 a sorted copy is reduced to its
// ascending distinct values (y is not changed); with sorted non-zero only
// repeats that stand next to each other are dropped.  *count gets the
// number kept.  Null (count 0) for n <= 0 or when memory runs out.
int *PLIV_UniqueInt(const int *y, int n, int *count, int sorted);
// For ascending y: the distinct values, and through *first_pos a new array
// of the positions where each value's run begins.  Null (count 0) for
// n <= 0 or on failure.
int *PLIV_UniqueInt_ind(const int *y, int n, int *count, int **first_pos);
// Writes heading (or "Chunk in question:" with an underline) and the bytes
// of [start, end) to standard error, then a newline.
void PLIV_show_text_span(const char *start, const char *end, const char *heading);
// Line feeds, form feeds and carriage returns in [start, end); 0 when start
// is not before end.
int PLIV_count_line_breaks(const char *start, const char *end);
// Largest power of two not above n; 0 for n <= 0.
int PLIV_pow2_floor(int n);
