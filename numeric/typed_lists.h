#pragma once
// Small growable arrays of one item type, with the count in use (num) and the
// count allocated (nall).  The record belongs to the caller; the operations
// manage only the storage `list` points to.  Every operation returns -1 for
// a null record (or, when an allocation fails, leaving the list as it was).

#include <cstdint>

typedef struct int_list {
  int num, nall;
  int* list;
} int_list;
typedef struct float_list {
  int num, nall;
  float* list;
} float_list;
typedef struct short_list {
  int num, nall;
  short* list;
} short_list;
typedef struct double_list {
  int num, nall;
  double* list;
} double_list;
// copy != 0: the list owns its strings (duplicated on add, freed on clear/free).
typedef struct string_list {
  int num, nall, copy;
  char** list;
} string_list;

int init_int_list(int_list* l, int n);
int init_float_list(float_list* l, int n);
int init_short_list(short_list* l, int n);
int init_double_list(double_list* l, int n);
int init_string_list(string_list* l, int n, int copy);

// Grows by inc (at least 1) when full; returns the new num.
int add_to_int_list(int_list* l, int value, int inc);
int add_to_float_list(float_list* l, float value, int inc);
int add_to_string_list(string_list* l, const char* str, int inc);

int append_int_list(int_list* dst, const int_list* src);
int append_string_list(string_list* dst, const string_list* src);

int resize_int_list(int_list* l, int n);

int clear_int_list(int_list* l);
int clear_float_list(float_list* l);
int clear_string_list(string_list* l);

int free_int_list(int_list* l);
int free_float_list(float_list* l);
int free_short_list(short_list* l);
int free_double_list(double_list* l);
int free_string_list(string_list* l);
