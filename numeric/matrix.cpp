/*
 * Implements dense matrix and vector arithmetic on heap-allocated records. An operation that makes
 * a result has a create function release and re-allocate it before filling it, and many of the
 * arithmetic ones add to file-wide counters. Because the result is released before the operands
 * are read, a result record must not be one of the operands, whose by-value copies still point at
 * the caller's storage. Mismatched sizes are reported through matrix_error and come back as a
 * failure value, while exhausted memory stops the program. File and console input fill the same
 * records, passing through single precision.
 */
#include "numeric/matrix.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/files/mri_read_1D.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"
#include "runtime/trace.h"

namespace {
// Doubles let the counts grow past the range of int. g_dot_len sums the lengths of matrix-vector
// dot products and g_dot_num counts them: a 3 x 5 matrix times a vector adds 15 and 3, a mean
// length of 5.
double g_flops = 0.0, g_dot_len = 0.0, g_dot_num = 0.0;
}  // namespace

void matrix_error(const char* message) {
  // Report and return (the caller gets status 0 and an empty result) where
  // the package once ended the program; on standard error, as every message.
  std::fprintf(stderr, "Matrix error: %s \n", message ? message : "");
  DBG_traceback();
}

void matrix_add_flops(double count) { g_flops += count; }
double matrix_flop_count(void) { return g_flops; }
double matrix_mean_dot_length(void) { return g_dot_num > 0.0 ? g_dot_len / g_dot_num : 0.0; }

// Overwrites the pointers without freeing them, so it suits a fresh record; one that already holds
// storage goes through matrix_destroy.
void matrix_initialize(matrix* m) {
  m->rows = m->cols = 0;
  m->elts = nullptr;
  m->mat = nullptr;
}

// The pointers must be null or come from malloc or calloc, since both are freed. Resetting the
// record afterwards makes a second call harmless.
void matrix_destroy(matrix* m) {
  std::free(m->elts);
  std::free(m->mat);
  matrix_initialize(m);
}

// Elements start at 0, which matrix_identity, matrix_grow and matrix_augment_01_columns rely on. A
// size with a zero side keeps its dimensions but has null pointers, so code that reads elts[i]
// must first know that both sides are above 0. Negative sizes leave the record empty, because the
// old contents go first.
int matrix_create(int rows, int cols, matrix* m) {
  matrix_destroy(m);
  if (rows < 0 || cols < 0) {
    matrix_error("Illegal dimensions for new matrix");
    return 0;
  }
  m->rows = rows;
  m->cols = cols;
  if (rows > 0 && cols > 0) {
    m->elts = static_cast<double**>(std::malloc(sizeof(double*) * static_cast<size_t>(rows)));
    // Widening to size_t before multiplying keeps a size such as 50000 x 50000 from overflowing
    // int.
    m->mat = static_cast<double*>(std::calloc(static_cast<size_t>(rows) * cols, sizeof(double)));
    if (m->elts == nullptr || m->mat == nullptr)
      ORNU_fatal_stop("matrix_create", "Memory allocation error");  // exhaustion ends the program
    // Row pointers into one block allow both elts[i][j] and a single memcpy of mat: with cols = 4,
    // row 2 starts at mat + 8.
    for (int i = 0; i < rows; ++i) m->elts[i] = m->mat + static_cast<size_t>(i) * cols;
  }
  return 1;
}

void vector_initialize(vector* v) {
  v->dim = 0;
  v->elts = nullptr;
}

void vector_destroy(vector* v) {
  std::free(v->elts);
  vector_initialize(v);
}

namespace {
// routine only names the caller in the fatal message. zero picks cleared storage, needed by a
// result built by accumulation; otherwise the elements are indeterminate until the caller has
// filled them all.
int vector_make(const char* routine, int dim, vector* v, bool zero) {
  vector_destroy(v);
  if (dim < 0) {
    matrix_error("Illegal dimensions for new vector");
    return 0;
  }
  v->dim = dim;
  if (dim > 0) {
    v->elts = static_cast<double*>(zero ? std::calloc(static_cast<size_t>(dim), sizeof(double))
                                        : std::malloc(sizeof(double) * static_cast<size_t>(dim)));
    if (v->elts == nullptr) ORNU_fatal_stop(routine, "Memory allocation error");
  }
  return 1;
}

// Refuses operands of different shapes: a message and an emptied result.
int refuse_matrix(matrix* c, const char* message) {
  // Emptying c keeps a caller from reading an earlier result, and the 0 can be returned directly
  // as the refusing routine's status.
  matrix_error(message);
  matrix_destroy(c);
  return 0;
}
}  // namespace

int vector_create(int dim, vector* v) { return vector_make("vector_create", dim, v, true); }
int vector_create_uninit(int dim, vector* v) { return vector_make("vector_create_uninit", dim, v, false); }

void matrix_equate(matrix a, matrix* b) {
  if (!matrix_create(a.rows, a.cols, b)) return;
  // Both blocks are contiguous, so one copy moves all rows; an empty matrix has null blocks and is
  // skipped.
  if (a.rows > 0 && a.cols > 0)
    std::memcpy(b->mat, a.mat, sizeof(double) * static_cast<size_t>(a.rows) * a.cols);
}

int matrix_identity(int n, matrix* a) {
  // Checked here so that the message names the identity matrix; matrix_create is then not reached,
  // so a must be emptied by hand.
  if (n < 0) {
    matrix_error("Illegal dimensions for identity matrix");
    matrix_destroy(a);
    return 0;
  }
  if (!matrix_create(n, n, a)) return 0;
  for (int i = 0; i < n; ++i) a->elts[i][i] = 1.0;
  return 1;
}

int matrix_add(matrix a, matrix b, matrix* c) {
  if (a.rows != b.rows || a.cols != b.cols) return refuse_matrix(c, "Incompatible dimensions for matrix addition");
  if (!matrix_create(a.rows, a.cols, c)) return 0;
  for (int i = 0; i < a.rows; ++i)
    for (int j = 0; j < a.cols; ++j) c->elts[i][j] = a.elts[i][j] + b.elts[i][j];
  // One operation per element; the cast makes the product a double before it can overflow int.
  g_flops += static_cast<double>(a.rows) * a.cols;
  return 1;
}

int matrix_subtract(matrix a, matrix b, matrix* c) {
  if (a.rows != b.rows || a.cols != b.cols)
    return refuse_matrix(c, "Incompatible dimensions for matrix subtraction");
  if (!matrix_create(a.rows, a.cols, c)) return 0;
  for (int i = 0; i < a.rows; ++i)
    for (int j = 0; j < a.cols; ++j) c->elts[i][j] = a.elts[i][j] - b.elts[i][j];
  g_flops += static_cast<double>(a.rows) * a.cols;
  return 1;
}

int matrix_multiply(matrix a, matrix b, matrix* c) {
  if (a.cols != b.rows) return refuse_matrix(c, "Incompatible dimensions for matrix multiplication");
  if (!matrix_create(a.rows, b.cols, c)) return 0;
  for (int i = 0; i < a.rows; ++i)
    for (int j = 0; j < b.cols; ++j) {
      // Entry (i, j) is row i of a against column j of b; when a has no columns the sum is empty
      // and the entry is 0.
      double s = 0.0;
      for (int k = 0; k < a.cols; ++k) s += a.elts[i][k] * b.elts[k][j];
      c->elts[i][j] = s;
    }
  g_flops += 2.0 * a.rows * b.cols * b.cols;
  return 1;
}

void matrix_scale(double k, matrix a, matrix* c) {
  if (!matrix_create(a.rows, a.cols, c)) return;
  for (int i = 0; i < a.rows; ++i)
    for (int j = 0; j < a.cols; ++j) c->elts[i][j] = k * a.elts[i][j];
  g_flops += static_cast<double>(a.rows) * a.cols;
}

void matrix_transpose(matrix a, matrix* t) {
  if (!matrix_create(a.cols, a.rows, t)) return;
  for (int i = 0; i < a.cols; ++i)
    for (int j = 0; j < a.rows; ++j) t->elts[i][j] = a.elts[j][i];
}

// Adds zero rows below and zero columns at the right, keeping each old element at its index.
// Negative extras count as 0.
void matrix_grow(matrix* a, int extra_rows, int extra_cols) {
  if (extra_rows < 0) extra_rows = 0;
  if (extra_cols < 0) extra_cols = 0;
  if (extra_rows == 0 && extra_cols == 0) return;
  matrix b;
  matrix_initialize(&b);
  if (!matrix_create(a->rows + extra_rows, a->cols + extra_cols, &b)) return;
  // Rows are copied singly because added columns change where each row starts in mat.
  for (int i = 0; i < a->rows; ++i)
    if (a->cols > 0) std::memcpy(b.elts[i], a->elts[i], sizeof(double) * static_cast<size_t>(a->cols));
  // The record b is handed to a whole, storage included, so b must not be destroyed afterwards.
  matrix_destroy(a);
  *a = b;
}

// Column j of b is column list[j] of a, so indices may repeat and come in any order. They are not
// checked and must lie in 0 to a.cols - 1; a negative n is refused by matrix_create.
int matrix_select_columns(matrix a, int n, const int* list, matrix* b) {
  if (!matrix_create(a.rows, n, b)) return 0;
  for (int i = 0; i < a.rows; ++i)
    for (int j = 0; j < n; ++j) b->elts[i][j] = a.elts[i][list[j]];
  return 1;
}

int matrix_select_rows(matrix a, int n, const int* list, matrix* b) {
  if (!matrix_create(n, a.cols, b)) return 0;
  // The indices must lie in 0 to a.rows - 1, as nothing here tests them. Without columns there are
  // no row pointers to follow, hence the guard.
  for (int i = 0; i < n; ++i)
    if (a.cols > 0) std::memcpy(b->elts[i], a.elts[list[i]], sizeof(double) * static_cast<size_t>(a.cols));
  return 1;
}

int matrix_augment_01_columns(matrix a, int n, const int* list, matrix* b) {
  if (list == nullptr || n <= 0) {
    matrix_equate(a, b);
    return 1;
  }
  // The whole list is checked before matrix_create releases b; testing inside the fill loop would
  // lose b on a bad index.
  for (int i = 0; i < n; ++i)
    if (list[i] < 0 || list[i] >= a.rows) {
      std::fprintf(stderr, "** ERROR: bad index in matrix_augment_01_columns\n");
      return 0;  // b unchanged
    }
  if (!matrix_create(a.rows, a.cols + n, b)) return 0;
  for (int r = 0; r < a.rows; ++r)
    for (int j = 0; j < a.cols; ++j) b->elts[r][j] = a.elts[r][j];
  // Each list entry gets its own new column with a single 1: a 3 x 2 matrix with list 2, 0 becomes
  // 3 x 4 with ones at (2, 2) and (0, 3).
  for (int i = 0; i < n; ++i) b->elts[list[i]][a.cols + i] = 1.0;
  return 1;
}

// Returns the number of all-zero rows. The first pass counts them so that b can be created at its
// final size; the second copies the other rows in order.
int matrix_drop_zero_rows(matrix a, matrix* b) {
  if (b == nullptr || a.rows <= 0 || a.cols <= 0) return 0;
  int nzero = 0;
  for (int i = 0; i < a.rows; ++i) {
    bool allzero = true;
    for (int j = 0; j < a.cols; ++j)
      if (a.elts[i][j] != 0.0) {  // a NaN counts as non-zero
        allzero = false;
        break;
      }
    if (allzero) ++nzero;
  }
  // b is left untouched when no row or every row is zero, so a caller must compare the result with
  // 0 and a.rows before using b.
  if (nzero == 0 || nzero == a.rows) return nzero;
  if (!matrix_create(a.rows - nzero, a.cols, b)) return nzero;
  int r = 0;
  for (int i = 0; i < a.rows; ++i) {
    bool allzero = true;
    for (int j = 0; j < a.cols; ++j)
      if (a.elts[i][j] != 0.0) {
        allzero = false;
        break;
      }
    if (!allzero) std::memcpy(b->elts[r++], a.elts[i], sizeof(double) * static_cast<size_t>(a.cols));
  }
  return nzero;
}

// data holds one pointer per row, each to at least cols floats.
int matrix_from_float_rows(int rows, int cols, const float* const* data, matrix* a) {
  if (!matrix_create(rows, cols, a)) return 0;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) a->elts[i][j] = data[i][j];
  return 1;
}

void vector_equate(vector a, vector* b) {
  if (!vector_create_uninit(a.dim, b)) return;
  if (a.dim > 0) std::memcpy(b->elts, a.elts, sizeof(double) * static_cast<size_t>(a.dim));
}

int vector_from_floats(int n, const float* f, vector* v) {
  if (!vector_create_uninit(n, v)) return 0;
  for (int i = 0; i < n; ++i) v->elts[i] = f[i];
  return 1;
}

// f must have room for v.dim floats; narrowing drops digits beyond single precision.
void vector_to_floats(vector v, float* f) {
  for (int i = 0; i < v.dim; ++i) f[i] = static_cast<float>(v.elts[i]);
}

// j must be a valid column of a, and i in vector_from_row a valid row; neither is checked.
void vector_from_column(matrix a, int j, vector* v) {
  if (!vector_create_uninit(a.rows, v)) return;
  for (int i = 0; i < a.rows; ++i) v->elts[i] = a.elts[i][j];
}

void vector_from_row(matrix a, int i, vector* v) {
  if (!vector_create_uninit(a.cols, v)) return;
  for (int j = 0; j < a.cols; ++j) v->elts[j] = a.elts[i][j];
}

namespace {
int refuse_vector(vector* c, const char* message) {
  matrix_error(message);
  vector_destroy(c);
  return 0;
}
}  // namespace

int vector_add(vector a, vector b, vector* c) {
  if (a.dim != b.dim) return refuse_vector(c, "Incompatible dimensions for vector addition");
  if (!vector_create_uninit(a.dim, c)) return 0;
  for (int i = 0; i < a.dim; ++i) c->elts[i] = a.elts[i] + b.elts[i];
  g_flops += a.dim;
  return 1;
}

int vector_subtract(vector a, vector b, vector* c) {
  if (a.dim != b.dim) return refuse_vector(c, "Incompatible dimensions for vector subtraction");
  if (!vector_create_uninit(a.dim, c)) return 0;
  for (int i = 0; i < a.dim; ++i) c->elts[i] = a.elts[i] - b.elts[i];
  g_flops += a.dim;
  return 1;
}

namespace {
// Dot product of a row with b: the first (n mod 4) terms one by one, then
// groups of four.
inline double row_dot(const double* r, const double* b, int n) {
  // Taking the remainder first leaves a multiple of four, so the grouped loop never reads past n:
  // for n = 10 it adds 2 single terms, then groups starting at 2 and 6. The grouping also affects
  // rounding, so the last bits can differ from those of vector_dot.
  int head = n % 4;
  double s = 0.0;
  int j = 0;
  for (; j < head; ++j) s += r[j] * b[j];
  for (; j < n; j += 4) s += r[j] * b[j] + r[j + 1] * b[j + 1] + r[j + 2] * b[j + 2] + r[j + 3] * b[j + 3];
  return s;
}
}  // namespace

int vector_multiply(matrix a, vector b, vector* c) {
  if (a.cols != b.dim) {
    char text[128];
    std::snprintf(text, sizeof text, "Incompatible dimensions for vector multiplication: %dx%d X %d", a.rows, a.cols,
                  b.dim);
    matrix_error(text);
    vector_destroy(c);
    return 0;
  }
  if (!vector_create_uninit(a.rows, c)) return 0;
  // A matrix without columns has no row pointers; its products are empty sums, hence 0.
  for (int i = 0; i < a.rows; ++i) c->elts[i] = a.cols > 0 ? row_dot(a.elts[i], b.elts, a.cols) : 0.0;
  g_flops += 2.0 * a.rows * a.cols;
  g_dot_len += static_cast<double>(a.rows) * a.cols;
  g_dot_num += a.rows;
  return 1;
}

int vector_multiply_transpose(matrix a, vector b, vector* c) {
  if (a.rows != b.dim) {
    char text[128];
    std::snprintf(text, sizeof text, "Incompatible dimensions for vector_multiply_transpose: [%dx%d]' X %d", a.rows,
                  a.cols, b.dim);
    matrix_error(text);
    vector_destroy(c);
    return 0;
  }
  // Zeroed storage is needed because each row of a adds its share to every element of c. Going by
  // rows reads a in memory order and avoids building the transpose.
  if (!vector_create(a.cols, c)) return 0;
  for (int i = 0; i < a.rows; ++i) {
    double bi = b.elts[i];
    for (int j = 0; j < a.cols; ++j) c->elts[j] += bi * a.elts[i][j];
  }
  g_flops += 2.0 * a.rows * a.cols;
  g_dot_len += static_cast<double>(a.rows) * a.cols;
  // The result has a.cols elements, so that many dot products of length a.rows are counted,
  // although the loops run by rows.
  g_dot_num += a.cols;
  return 1;
}

double vector_multiply_subtract(matrix a, vector b, vector c, vector* d) {
  if (a.cols != b.dim || a.rows != c.dim) {
    matrix_error("Incompatible dimensions for vector multiplication-subtraction");
    vector_destroy(d);
    // A sum of squares cannot be negative, so -1 stands apart from a real result.
    return -1.0;
  }
  if (!vector_create_uninit(a.rows, d)) return -1.0;
  double ss = 0.0;
  for (int i = 0; i < a.rows; ++i) {
    // The residual and its sum of squares come from one pass; with no columns d is a copy of c.
    double v = c.elts[i];
    if (a.cols > 0) v -= row_dot(a.elts[i], b.elts, a.cols);
    d->elts[i] = v;
    ss += v * v;
  }
  g_flops += 2.0 * a.rows * (a.cols + 1);
  if (a.cols > 0) {
    g_dot_len += static_cast<double>(a.rows) * a.cols;
    g_dot_num += a.rows;
  }
  return ss;
}

double vector_dot(vector a, vector b) {
  if (a.dim != b.dim) {
    matrix_error("Incompatible dimensions for vector dot product");
    // A dot product can be negative, zero or positive, so no ordinary number could mark the
    // refusal.
    return std::nan("");
  }
  double s = 0.0;
  for (int i = 0; i < a.dim; ++i) s += a.elts[i] * b.elts[i];
  g_flops += 2.0 * a.dim;
  return s;
}

double vector_sumsq(vector a) {
  double s = 0.0;
  for (int i = 0; i < a.dim; ++i) s += a.elts[i] * a.elts[i];
  g_flops += 2.0 * a.dim;
  return s;
}

// Largest sum of absolute values along a row: rows (1, -2) and (3, 4) give 3 and 7, so the result
// is 7. An empty matrix gives 0.
double matrix_norm_inf(matrix a) {
  double best = 0.0;
  for (int i = 0; i < a.rows; ++i) {
    double s = 0.0;
    for (int j = 0; j < a.cols; ++j) s += std::fabs(a.elts[i][j]);
    if (s > best) best = s;
  }
  g_flops += 2.0 * a.rows * a.cols;
  return best;
}

double matrix_sumsq(matrix a) {
  double s = 0.0;
  for (int i = 0; i < a.rows; ++i)
    for (int j = 0; j < a.cols; ++j) s += a.elts[i][j] * a.elts[i][j];
  g_flops += 2.0 * a.rows * a.cols;
  return s;
}

// Euclidean length of each column: a column (3, 4) gives 5. With columns but no rows each length
// is 0.
void matrix_column_norms(matrix a, vector* v) {
  if (!vector_create(a.cols, v)) return;
  for (int j = 0; j < a.cols; ++j) {
    double s = 0.0;
    for (int i = 0; i < a.rows; ++i) s += a.elts[i][j] * a.elts[i][j];
    v->elts[j] = std::sqrt(s);
  }
}

void matrix_print(matrix a) {
  if (a.rows <= 0 || a.cols <= 0) return;
  bool ints = true;
  for (int i = 0; i < a.rows && ints; ++i)
    for (int j = 0; j < a.cols; ++j) {
      double v = a.elts[i][j];
      // The negated comparison also turns NaN down. Whole numbers from -99 to 99 fit the %3d
      // field, sign included; a single other value switches the whole matrix to %10.4g.
      if (!(std::fabs(v) <= 99.0) || v != std::floor(v)) {
        ints = false;
        break;
      }
    }
  for (int i = 0; i < a.rows; ++i) {
    for (int j = 0; j < a.cols; ++j) {
      if (ints)
        std::printf(" %3d", static_cast<int>(a.elts[i][j]));
      else
        std::printf(" %10.4g", a.elts[i][j]);
    }
    std::printf(" \n");
  }
  std::printf(" \n");
  std::fflush(stdout);
}

void matrix_print_titled(const char* title, matrix a) {
  std::printf("%s \n", title);
  matrix_print(a);
}

// Unlike matrix_print, this still prints the closing blank line for an empty vector.
void vector_print(vector v) {
  for (int i = 0; i < v.dim; ++i) std::printf("  %10.4g \n", v.elts[i]);
  std::printf(" \n");
  std::fflush(stdout);
}

void vector_print_titled(const char* title, vector v) {
  std::printf("%s \n", title);
  vector_print(v);
}

int matrix_write_file(const char* name, matrix a) {
  if (name == nullptr) {
    matrix_error("Missing matrix file name");
    return -1;
  }
  // Written beside the name and moved into place once whole; a name taken
  // in any form (a dangling link too) is replaced only under the overwrite
  // switch.
  if (PLIV_TemporaryOutput::taken(name) && !THD_overwrite_allowed()) {
    ERROR_message("(FAILED) attempt to over-write file %s", name);
    return -1;
  }
  PLIV_TemporaryOutput out;
  if (!out.open(name)) {
    ERROR_message("matrix_write_file: Can't open matrix file %s for writing", name);
    return -1;
  }
  FILE* fp = out.fp();
  bool ok = true;
  for (int i = 0; i < a.rows; ++i) {
    // fprintf stands before ok so that it runs for each element even after a failure, and one
    // failure keeps ok false. %g keeps six significant digits, so reading the file back may not
    // restore the exact values.
    for (int j = 0; j < a.cols; ++j) ok = std::fprintf(fp, "  %g", a.elts[i][j]) >= 0 && ok;
    ok = std::fprintf(fp, " \n") >= 0 && ok;
  }
  ok = std::fprintf(fp, " \n") >= 0 && ok;
  // A failed write or close (a full disk) is reported, never taken for a written file.
  if (!out.commit(THD_overwrite_allowed() != 0) || !ok) {
    ERROR_message("matrix_write_file: failed to write matrix file %s", name);
    return -1;
  }
  return 0;
}

int matrix_read_file(const char* name, int rows, int cols, matrix* m, int report) {
  // Emptied before any test, so that every failure below leaves m empty.
  matrix_destroy(m);
  if (name == nullptr) {
    matrix_error("Missing matrix file name");
    return 0;
  }
  MRI_IMAGE* im = mri_read_1D(name);
  if (im == nullptr) {
    if (report) {
      std::string text = std::string("Unable to read matrix from file: ") + name;
      matrix_error(text.c_str());
    }
    return 0;
  }
  if (im->nx != rows || im->ny != cols) {
    if (report) {
      char text[1200];
      // The name is cut at 1000 characters so that the sizes after it still fit in text.
      std::snprintf(text, sizeof text, "In matrix file: %.1000s   Expected: %d x %d   Actual: %d x %d", name, rows,
                    cols, im->nx, im->ny);
      matrix_error(text);
    }
    mri_free(im);
    return 0;
  }
  if (!matrix_create(rows, cols, m)) {
    mri_free(im);
    return 0;
  }
  const float* p = static_cast<const float*>(mri_data_pointer(im));
  // The image holds the table with its row index fastest, while mat goes row after row: for 3 x 2,
  // element (1, 1) comes from p[4].
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) m->elts[i][j] = p[i + static_cast<size_t>(j) * rows];
  mri_free(im);
  return 1;
}

int matrix_read_console(matrix* m) {
  int rows = 0, cols = 0;
  std::printf("Enter number of rows: ");
  std::fflush(stdout);
  // An entry that is not a number counts as 0, which leads to an empty matrix rather than a
  // refusal.
  if (std::scanf("%d", &rows) != 1) rows = 0;
  std::printf("Enter number of cols: ");
  std::fflush(stdout);
  if (std::scanf("%d", &cols) != 1) cols = 0;
  if (!matrix_create(rows, cols, m)) return 0;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      float f = 0.0f;
      std::printf("elts[%d][%d] = ", i, j);
      std::fflush(stdout);
      // A failed read stores 0 and the loop goes on; values pass through float, so digits beyond
      // single precision are lost.
      if (std::scanf("%f", &f) != 1) f = 0.0f;
      m->elts[i][j] = f;
    }
  return 1;
}
