#include "numeric/matrix.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/mri_read_1D.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {
double g_flops = 0.0, g_dot_len = 0.0, g_dot_num = 0.0;
}  // namespace

void matrix_add_flops(double count) { g_flops += count; }
double matrix_flop_count(void) { return g_flops; }
double matrix_mean_dot_length(void) { return g_dot_num > 0.0 ? g_dot_len / g_dot_num : 0.0; }

void matrix_error(const char* message) {
  DBG_traceback();
  ERROR_exit("Matrix error: %s", message);
}

void matrix_initialize(matrix* m) {
  m->rows = m->cols = 0;
  m->elts = nullptr;
  m->mat = nullptr;
}

void matrix_destroy(matrix* m) {
  std::free(m->elts);
  std::free(m->mat);
  matrix_initialize(m);
}

void matrix_create(int rows, int cols, matrix* m) {
  matrix_destroy(m);
  if (rows < 0 || cols < 0) matrix_error("Illegal dimensions for new matrix");
  m->rows = rows;
  m->cols = cols;
  if (rows > 0 && cols > 0) {
    m->elts = static_cast<double**>(std::malloc(sizeof(double*) * static_cast<size_t>(rows)));
    m->mat = static_cast<double*>(std::calloc(static_cast<size_t>(rows) * cols, sizeof(double)));
    if (m->elts == nullptr || m->mat == nullptr) matrix_error("Memory allocation error");
    for (int i = 0; i < rows; ++i) m->elts[i] = m->mat + static_cast<size_t>(i) * cols;
  }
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
void vector_make(int dim, vector* v, bool zero) {
  vector_destroy(v);
  if (dim < 0) matrix_error("Illegal dimensions for new vector");
  v->dim = dim;
  if (dim > 0) {
    v->elts = static_cast<double*>(zero ? std::calloc(static_cast<size_t>(dim), sizeof(double))
                                        : std::malloc(sizeof(double) * static_cast<size_t>(dim)));
    if (v->elts == nullptr) matrix_error("Memory allocation error");
  }
}
}  // namespace

void vector_create(int dim, vector* v) { vector_make(dim, v, true); }
void vector_create_uninit(int dim, vector* v) { vector_make(dim, v, false); }

void matrix_equate(matrix a, matrix* b) {
  matrix_create(a.rows, a.cols, b);
  if (a.rows > 0 && a.cols > 0)
    std::memcpy(b->mat, a.mat, sizeof(double) * static_cast<size_t>(a.rows) * a.cols);
}

void matrix_identity(int n, matrix* a) {
  if (n < 0) matrix_error("Illegal dimensions for identity matrix");
  matrix_create(n, n, a);
  for (int i = 0; i < n; ++i) a->elts[i][i] = 1.0;
}

void matrix_add(matrix a, matrix b, matrix* c) {
  if (a.rows != b.rows || a.cols != b.cols) matrix_error("Incompatible dimensions for matrix addition");
  matrix_create(a.rows, a.cols, c);
  for (int i = 0; i < a.rows; ++i)
    for (int j = 0; j < a.cols; ++j) c->elts[i][j] = a.elts[i][j] + b.elts[i][j];
  g_flops += static_cast<double>(a.rows) * a.cols;
}

void matrix_subtract(matrix a, matrix b, matrix* c) {
  if (a.rows != b.rows || a.cols != b.cols) matrix_error("Incompatible dimensions for matrix subtraction");
  matrix_create(a.rows, a.cols, c);
  for (int i = 0; i < a.rows; ++i)
    for (int j = 0; j < a.cols; ++j) c->elts[i][j] = a.elts[i][j] - b.elts[i][j];
  g_flops += static_cast<double>(a.rows) * a.cols;
}

void matrix_multiply(matrix a, matrix b, matrix* c) {
  if (a.cols != b.rows) matrix_error("Incompatible dimensions for matrix multiplication");
  matrix_create(a.rows, b.cols, c);
  for (int i = 0; i < a.rows; ++i)
    for (int j = 0; j < b.cols; ++j) {
      double s = 0.0;
      for (int k = 0; k < a.cols; ++k) s += a.elts[i][k] * b.elts[k][j];
      c->elts[i][j] = s;
    }
  g_flops += 2.0 * a.rows * b.cols * b.cols;
}

void matrix_scale(double k, matrix a, matrix* c) {
  matrix_create(a.rows, a.cols, c);
  for (int i = 0; i < a.rows; ++i)
    for (int j = 0; j < a.cols; ++j) c->elts[i][j] = k * a.elts[i][j];
  g_flops += static_cast<double>(a.rows) * a.cols;
}

void matrix_transpose(matrix a, matrix* t) {
  matrix_create(a.cols, a.rows, t);
  for (int i = 0; i < a.cols; ++i)
    for (int j = 0; j < a.rows; ++j) t->elts[i][j] = a.elts[j][i];
}

void matrix_grow(matrix* a, int extra_rows, int extra_cols) {
  if (extra_rows < 0) extra_rows = 0;
  if (extra_cols < 0) extra_cols = 0;
  if (extra_rows == 0 && extra_cols == 0) return;
  matrix b;
  matrix_initialize(&b);
  matrix_create(a->rows + extra_rows, a->cols + extra_cols, &b);
  for (int i = 0; i < a->rows; ++i)
    if (a->cols > 0) std::memcpy(b.elts[i], a->elts[i], sizeof(double) * static_cast<size_t>(a->cols));
  matrix_destroy(a);
  *a = b;
}

void matrix_select_columns(matrix a, int n, const int* list, matrix* b) {
  matrix_create(a.rows, n, b);
  for (int i = 0; i < a.rows; ++i)
    for (int j = 0; j < n; ++j) b->elts[i][j] = a.elts[i][list[j]];
}

void matrix_select_rows(matrix a, int n, const int* list, matrix* b) {
  matrix_create(n, a.cols, b);
  for (int i = 0; i < n; ++i)
    if (a.cols > 0) std::memcpy(b->elts[i], a.elts[list[i]], sizeof(double) * static_cast<size_t>(a.cols));
}

void matrix_augment_01_columns(matrix a, int n, const int* list, matrix* b) {
  if (list == nullptr || n <= 0) {
    matrix_equate(a, b);
    return;
  }
  for (int i = 0; i < n; ++i)
    if (list[i] < 0 || list[i] >= a.rows) {
      std::fprintf(stderr, "** ERROR: bad index in matrix_augment_01_columns\n");
      return;
    }
  matrix_create(a.rows, a.cols + n, b);
  for (int r = 0; r < a.rows; ++r)
    for (int j = 0; j < a.cols; ++j) b->elts[r][j] = a.elts[r][j];
  for (int i = 0; i < n; ++i) b->elts[list[i]][a.cols + i] = 1.0;
}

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
  if (nzero == 0 || nzero == a.rows) return nzero;
  matrix_create(a.rows - nzero, a.cols, b);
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

void matrix_from_float_rows(int rows, int cols, const float* const* data, matrix* a) {
  matrix_create(rows, cols, a);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) a->elts[i][j] = data[i][j];
}

void vector_equate(vector a, vector* b) {
  vector_create_uninit(a.dim, b);
  if (a.dim > 0) std::memcpy(b->elts, a.elts, sizeof(double) * static_cast<size_t>(a.dim));
}

void vector_from_floats(int n, const float* f, vector* v) {
  vector_create_uninit(n, v);
  for (int i = 0; i < n; ++i) v->elts[i] = f[i];
}

void vector_to_floats(vector v, float* f) {
  for (int i = 0; i < v.dim; ++i) f[i] = static_cast<float>(v.elts[i]);
}

void vector_from_column(matrix a, int j, vector* v) {
  vector_create_uninit(a.rows, v);
  for (int i = 0; i < a.rows; ++i) v->elts[i] = a.elts[i][j];
}

void vector_from_row(matrix a, int i, vector* v) {
  vector_create_uninit(a.cols, v);
  for (int j = 0; j < a.cols; ++j) v->elts[j] = a.elts[i][j];
}

void vector_add(vector a, vector b, vector* c) {
  if (a.dim != b.dim) matrix_error("Incompatible dimensions for vector addition");
  vector_create_uninit(a.dim, c);
  for (int i = 0; i < a.dim; ++i) c->elts[i] = a.elts[i] + b.elts[i];
  g_flops += a.dim;
}

void vector_subtract(vector a, vector b, vector* c) {
  if (a.dim != b.dim) matrix_error("Incompatible dimensions for vector subtraction");
  vector_create_uninit(a.dim, c);
  for (int i = 0; i < a.dim; ++i) c->elts[i] = a.elts[i] - b.elts[i];
  g_flops += a.dim;
}

namespace {
// Dot product of a row with b: the first (n mod 4) terms one by one, then
// groups of four.
inline double row_dot(const double* r, const double* b, int n) {
  int head = n % 4;
  double s = 0.0;
  int j = 0;
  for (; j < head; ++j) s += r[j] * b[j];
  for (; j < n; j += 4) s += r[j] * b[j] + r[j + 1] * b[j + 1] + r[j + 2] * b[j + 2] + r[j + 3] * b[j + 3];
  return s;
}
}  // namespace

void vector_multiply(matrix a, vector b, vector* c) {
  if (a.cols != b.dim) {
    char msg[160];
    std::snprintf(msg, sizeof msg, "Incompatible dimensions for vector multiplication: %dx%d X %d", a.rows, a.cols, b.dim);
    matrix_error(msg);
  }
  vector_create_uninit(a.rows, c);
  for (int i = 0; i < a.rows; ++i) c->elts[i] = a.cols > 0 ? row_dot(a.elts[i], b.elts, a.cols) : 0.0;
  g_flops += 2.0 * a.rows * a.cols;
  g_dot_len += static_cast<double>(a.rows) * a.cols;
  g_dot_num += a.rows;
}

void vector_multiply_transpose(matrix a, vector b, vector* c) {
  if (a.rows != b.dim) {
    char msg[160];
    std::snprintf(msg, sizeof msg, "Incompatible dimensions for vector_multiply_transpose: [%dx%d]' X %d", a.rows,
                  a.cols, b.dim);
    matrix_error(msg);
  }
  vector_create(a.cols, c);
  for (int i = 0; i < a.rows; ++i) {
    double bi = b.elts[i];
    for (int j = 0; j < a.cols; ++j) c->elts[j] += bi * a.elts[i][j];
  }
  g_flops += 2.0 * a.rows * a.cols;
  g_dot_len += static_cast<double>(a.rows) * a.cols;
  g_dot_num += a.cols;
}

double vector_multiply_subtract(matrix a, vector b, vector c, vector* d) {
  if (a.cols != b.dim || a.rows != c.dim) matrix_error("Incompatible dimensions for vector multiplication-subtraction");
  vector_create_uninit(a.rows, d);
  double ss = 0.0;
  for (int i = 0; i < a.rows; ++i) {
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
  if (a.dim != b.dim) matrix_error("Incompatible dimensions for vector dot product");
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

void matrix_column_norms(matrix a, vector* v) {
  vector_create(a.cols, v);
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
  if (name == nullptr) matrix_error("Missing matrix file name");
  FILE* fp = std::fopen(name, "w");
  if (fp == nullptr) {
    ERROR_message("Can't open matrix file %s for writing", name);
    return -1;
  }
  for (int i = 0; i < a.rows; ++i) {
    for (int j = 0; j < a.cols; ++j) std::fprintf(fp, "  %g", a.elts[i][j]);
    std::fprintf(fp, " \n");
  }
  std::fprintf(fp, " \n");
  std::fclose(fp);
  return 0;
}

void matrix_read_file(const char* name, int rows, int cols, matrix* m, int error_exit) {
  if (name == nullptr) matrix_error("Missing matrix file name");
  MRI_IMAGE* im = mri_read_1D(name);
  if (im == nullptr) {
    if (error_exit) {
      char msg[1200];
      std::snprintf(msg, sizeof msg, "Unable to read matrix from file: %s", name);
      matrix_error(msg);
    }
    matrix_destroy(m);
    return;
  }
  if (im->nx != rows || im->ny != cols) {
    int ar = im->nx, ac = im->ny;
    mri_free(im);
    if (error_exit) {
      char msg[1200];
      std::snprintf(msg, sizeof msg, "In matrix file: %s   Expected: %d x %d   Actual: %d x %d", name, rows, cols,
                    ar, ac);
      matrix_error(msg);
    }
    matrix_destroy(m);
    return;
  }
  matrix_create(rows, cols, m);
  const float* p = static_cast<const float*>(mri_data_pointer(im));
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) m->elts[i][j] = p[i + static_cast<size_t>(j) * rows];
  mri_free(im);
}

void matrix_read_console(matrix* m) {
  int rows = 0, cols = 0;
  std::printf("Enter number of rows: ");
  std::fflush(stdout);
  if (std::scanf("%d", &rows) != 1) rows = 0;
  std::printf("Enter number of cols: ");
  std::fflush(stdout);
  if (std::scanf("%d", &cols) != 1) cols = 0;
  matrix_create(rows, cols, m);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      float f = 0.0f;
      std::printf("elts[%d][%d] = ", i, j);
      std::fflush(stdout);
      if (std::scanf("%f", &f) != 1) f = 0.0f;
      m->elts[i][j] = f;
    }
}
