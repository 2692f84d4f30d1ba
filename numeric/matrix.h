#pragma once
// A small dense linear-algebra package in double precision: matrix and
// vector records, element-wise and product operations, selections, console
// and file input and output, and two running statistics (an operation count
// and the mean length of the matrix-vector dot products).
//
// Operands are passed by value (sharing the caller's storage) and results
// through a pointer to the caller's record; every result record is released
// and re-created, so it must be initialised (or created) before first use.
// Inconsistent operands end the program through matrix_error.

typedef struct matrix {
  int rows, cols;
  double** elts;  // rows row pointers into mat
  double* mat;    // rows*cols elements, row after row
} matrix;

typedef struct vector {
  int dim;
  double* elts;
} vector;

// Prints "Matrix error: <message>" with the trace-back as a fatal error and
// exits with status 1.
[[noreturn]] void matrix_error(const char* message);

void matrix_initialize(matrix* m);
void matrix_destroy(matrix* m);
void matrix_create(int rows, int cols, matrix* m);
void vector_initialize(vector* v);
void vector_destroy(vector* v);
void vector_create(int dim, vector* v);
void vector_create_uninit(int dim, vector* v);
double matrix_flop_count(void);
double matrix_mean_dot_length(void);

void matrix_equate(matrix a, matrix* b);
void matrix_identity(int n, matrix* a);
void matrix_add(matrix a, matrix b, matrix* c);
void matrix_subtract(matrix a, matrix b, matrix* c);
void matrix_multiply(matrix a, matrix b, matrix* c);
void matrix_scale(double k, matrix a, matrix* c);
void matrix_transpose(matrix a, matrix* t);
void matrix_grow(matrix* a, int extra_rows, int extra_cols);
void matrix_select_columns(matrix a, int n, const int* list, matrix* b);
void matrix_select_rows(matrix a, int n, const int* list, matrix* b);
void matrix_augment_01_columns(matrix a, int n, const int* list, matrix* b);
int matrix_drop_zero_rows(matrix a, matrix* b);
void matrix_from_float_rows(int rows, int cols, const float* const* data, matrix* a);
void vector_equate(vector a, vector* b);
void vector_from_floats(int n, const float* f, vector* v);
void vector_to_floats(vector v, float* f);
void vector_from_column(matrix a, int j, vector* v);
void vector_from_row(matrix a, int i, vector* v);
void vector_add(vector a, vector b, vector* c);
void vector_subtract(vector a, vector b, vector* c);
void vector_multiply(matrix a, vector b, vector* c);
void vector_multiply_transpose(matrix a, vector b, vector* c);
double vector_multiply_subtract(matrix a, vector b, vector c, vector* d);
double vector_dot(vector a, vector b);
double vector_sumsq(vector a);
double matrix_norm_inf(matrix a);
double matrix_sumsq(matrix a);
void matrix_column_norms(matrix a, vector* v);

void matrix_print(matrix a);
void matrix_print_titled(const char* title, matrix a);
void vector_print(vector v);
void vector_print_titled(const char* title, vector v);
// Writes the rows in "  %g" form; returns 0, or -1 (after a message) when
// the file cannot be opened.
int matrix_write_file(const char* name, matrix a);
// Reads a numeric table into a rows x cols matrix; with error_exit set a
// mismatch or unreadable file is fatal, otherwise m is emptied.
void matrix_read_file(const char* name, int rows, int cols, matrix* m, int error_exit);
void matrix_read_console(matrix* m);

// Adds to the operation count (used by the solver module).
void matrix_add_flops(double count);
