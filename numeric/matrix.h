#pragma once
// A small dense linear-algebra package in double precision: matrix and
// vector records, element-wise and product operations, selections, console
// and file input and output, and two running statistics (an operation count
// and the mean length of the matrix-vector dot products).
//
// Operands are passed by value (sharing the caller's storage) and results
// through a pointer to the caller's record; every result record is released
// and re-created, so it must be initialised (or created) before first use.
//
// Routines that can be handed inconsistent operands (negative sizes,
// mismatched dimensions, an unreadable file) return a status: 1 when the
// result is made, 0 after matrix_error's message, with the result record
// left empty (0 x 0).  Callers test it; a refused product is never a value.
// Running out of memory stops the program.

typedef struct matrix {
  int rows, cols;
  double** elts;  // rows row pointers into mat
  double* mat;    // rows*cols elements, row after row
} matrix;

typedef struct vector {
  int dim;
  double* elts;
} vector;

// Prints "Matrix error: TEXT " and the routine traceback on standard error;
// the refusing routine then returns its failure status.
void matrix_error(const char* message);

void matrix_initialize(matrix* m);
void matrix_destroy(matrix* m);
[[nodiscard]] int matrix_create(int rows, int cols, matrix* m);
void vector_initialize(vector* v);
void vector_destroy(vector* v);
[[nodiscard]] int vector_create(int dim, vector* v);
[[nodiscard]] int vector_create_uninit(int dim, vector* v);
double matrix_flop_count(void);
double matrix_mean_dot_length(void);

void matrix_equate(matrix a, matrix* b);
[[nodiscard]] int matrix_identity(int n, matrix* a);
[[nodiscard]] int matrix_add(matrix a, matrix b, matrix* c);
[[nodiscard]] int matrix_subtract(matrix a, matrix b, matrix* c);
[[nodiscard]] int matrix_multiply(matrix a, matrix b, matrix* c);
void matrix_scale(double k, matrix a, matrix* c);
void matrix_transpose(matrix a, matrix* t);
void matrix_grow(matrix* a, int extra_rows, int extra_cols);
[[nodiscard]] int matrix_select_columns(matrix a, int n, const int* list, matrix* b);
[[nodiscard]] int matrix_select_rows(matrix a, int n, const int* list, matrix* b);
// 0 (b unchanged, "** ERROR: bad index ..." printed) when a listed row is
// outside a.
[[nodiscard]] int matrix_augment_01_columns(matrix a, int n, const int* list, matrix* b);
int matrix_drop_zero_rows(matrix a, matrix* b);
[[nodiscard]] int matrix_from_float_rows(int rows, int cols, const float* const* data, matrix* a);
void vector_equate(vector a, vector* b);
[[nodiscard]] int vector_from_floats(int n, const float* f, vector* v);
void vector_to_floats(vector v, float* f);
void vector_from_column(matrix a, int j, vector* v);
void vector_from_row(matrix a, int i, vector* v);
[[nodiscard]] int vector_add(vector a, vector b, vector* c);
[[nodiscard]] int vector_subtract(vector a, vector b, vector* c);
[[nodiscard]] int vector_multiply(matrix a, vector b, vector* c);
[[nodiscard]] int vector_multiply_transpose(matrix a, vector b, vector* c);
// d = c - a b and its sum of squares; -1 (d emptied) when the sizes differ.
[[nodiscard]] double vector_multiply_subtract(matrix a, vector b, vector c, vector* d);
// NaN (after a message) when the lengths differ.
[[nodiscard]] double vector_dot(vector a, vector b);
double vector_sumsq(vector a);
double matrix_norm_inf(matrix a);
double matrix_sumsq(matrix a);
void matrix_column_norms(matrix a, vector* v);

void matrix_print(matrix a);
void matrix_print_titled(const char* title, matrix a);
void vector_print(vector v);
void vector_print_titled(const char* title, vector v);
// Writes the rows in "  %g" form, beside the name and then moved into
// place; returns 0, or -1 (after a message) when there is no name, the
// name is taken (in any form) without the overwrite switch, or the file
// cannot be made or written.
int matrix_write_file(const char* name, matrix a);
// Reads a numeric table into a rows x cols matrix: 1, or 0 with m emptied
// when the file is unreadable or its size differs (with a message when
// report is set; a missing name is always reported).
[[nodiscard]] int matrix_read_file(const char* name, int rows, int cols, matrix* m, int report);
// 0 (m emptied) when the sizes typed are negative.
[[nodiscard]] int matrix_read_console(matrix* m);

// Adds to the operation count (used by the solver module).
void matrix_add_flops(double count);
