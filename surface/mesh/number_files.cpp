#include "surface/mesh/number_files.h"

#include <cstdio>
#include <cstdlib>

#include "image/files/mri_read_1D.h"
#include "image/mri_image.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"

namespace {

enum class Got { Value, End, NotANumber };

// Reads one value with fmt ("%d" or "%f") into *out; on text that is not a
// number the text is reported and left consumed.
Got read_value(FILE *f, const char *fmt, void *out, const char *FuncName, const char *fname) {
  const int r = std::fscanf(f, fmt, out);
  if (r == 1) return Got::Value;
  if (r == EOF) return Got::End;
  char tok[64] = "";
  if (std::fscanf(f, "%63s", tok) != 1) return Got::End;
  PLR_Err("Text \"%s\" in %s is not a number; reading stops there", tok, fname);
  return Got::NotANumber;
}

// After a short read: asks on standard error whether to end, reading the
// answer from standard input until it is 0 or 1.  At the end of standard
// input nobody can answer: the read goes on with the points it has.
void ask_after_short_read(int count) {
  for (;;) {
    std::fprintf(stderr, "End Execution (Yes (1) No (0) ? : ");
    int answer = -1;
    const int r = std::scanf("%d", &answer);
    if (r == EOF) break;
    if (r != 1) {  // a word that is no number: skip it and ask again
      int c;
      while ((c = std::getchar()) != EOF && c != '\n') {
      }
      continue;
    }
    if (answer == 1) {
      std::fprintf(stderr, "Exiting @ PLIV_Read_file function\n");
      std::exit(1);  // the user's answer ends the run; status 1, as every stop on a failed read
    }
    if (answer == 0) break;
  }
  std::fprintf(stderr, "\nContinuing execution with %d points\n", count);
}

// A missing file is reported and returned to the caller (a library routine
// does not end the program there); text that is not a number ends the read
// with its message, where counting it would give values never read.
template <typename T>
int read_list(T *x, const char *fname, int n, const char *fmt, const char *FuncName) {
  FILE *f = fname ? std::fopen(fname, "r") : nullptr;
  if (f == nullptr) {
    std::fprintf(stderr, "\aCould not open %s \n", fname ? fname : "(null)");
    return -1;
  }
  int count = 0;
  while (count < n) {
    T v{};
    if (read_value(f, fmt, &v, FuncName, fname) != Got::Value) break;
    x[count++] = v;
  }
  std::fclose(f);
  if (count < n) {
    std::fprintf(stderr, "\a\nAttempt to read %d points failed,\n file contains %d points only.\n", n, count);
    ask_after_short_read(count);
  }
  return count;
}

// Text that is not a number ends the read with the rows completed so far,
// instead of leaving the rest of the matrix unread behind a full count.
template <typename T>
int read_matrix(const char *fname, T **x, int n_rows, int n_cols, const char *fmt, const char *FuncName) {
  FILE *f = fname ? std::fopen(fname, "r") : nullptr;
  if (f == nullptr) {
    std::fprintf(stderr, "%s: \aCould not open %s \n", FuncName, fname ? fname : "(null)");
    return -1;
  }
  for (int r = 0; r < n_rows; ++r)
    for (int c = 0; c < n_cols; ++c) {
      T v{};
      const Got g = read_value(f, fmt, &v, FuncName, fname);
      if (g != Got::Value) {
        if (g == Got::End) std::fprintf(stderr, "Error %s: Premature EOF\n", FuncName);
        std::fclose(f);
        return r;
      }
      x[r][c] = v;
    }
  std::fclose(f);
  return n_rows > 0 ? n_rows : 0;
}

}  // namespace

int PLIV_Read_dfile(int *x, const char *fname, int n) { return read_list(x, fname, n, "%d", "PLIV_Read_dfile"); }

int PLIV_Read_file(float *x, const char *fname, int n) { return read_list(x, fname, n, "%f", "PLIV_Read_file"); }

int PLIV_Read_2Dfile(const char *fname, float **x, int n_cols, int n_rows) {
  return read_matrix(fname, x, n_rows, n_cols, "%f", "PLIV_Read_2Dfile");
}

int PLIV_Read_2Ddfile(const char *fname, int **x, int n_rows, int n_cols) {
  return read_matrix(fname, x, n_rows, n_cols, "%d", "PLIV_Read_2Ddfile");
}

int PLIV_float_file_size(const char *fname) {
  static const char FuncName[] = "PLIV_float_file_size";
  FILE *f = fname ? std::fopen(fname, "r") : nullptr;
  if (f == nullptr) {
    std::fprintf(stderr, "\aCould not open %s \n", fname ? fname : "(null)");
    return -1;
  }
  int count = 0;
  float v = 0.0f;
  while (read_value(f, "%f", &v, FuncName, fname) == Got::Value) ++count;
  std::fclose(f);
  return count;
}

int PLIV_float_file_size_1D(const char *fname) {
  static const char FuncName[] = "PLIV_float_file_size_1D";
  MRI_IMAGE *im = fname ? mri_read_1D(fname) : nullptr;
  if (im == nullptr) {
    PLIV_SLP_Err("Failed to read 1D file");
    return -1;
  }
  const int rows = im->nx;
  mri_free(im);
  return rows;
}

PLIV_IRGB *PLIV_Create_IRGB(int n) {
  static const char FuncName[] = "PLIV_Create_IRGB";
  if (n < 0) {
    PLR_Err("Bad count %d", n);
    return nullptr;
  }
  auto *irgb = static_cast<PLIV_IRGB *>(std::calloc(1, sizeof(PLIV_IRGB)));
  if (irgb == nullptr) {
    PLR_Crit("Failed to allocate for i, r, g and/or b.");
    return nullptr;
  }
  const size_t k = n > 0 ? static_cast<size_t>(n) : 1;
  irgb->i = static_cast<int *>(std::calloc(k, sizeof(int)));
  irgb->r = static_cast<float *>(std::calloc(k, sizeof(float)));
  irgb->g = static_cast<float *>(std::calloc(k, sizeof(float)));
  irgb->b = static_cast<float *>(std::calloc(k, sizeof(float)));
  irgb->N = n;
  if (!irgb->i || !irgb->r || !irgb->g || !irgb->b) {
    PLR_Crit("Failed to allocate for i, r, g and/or b.");
    return PLIV_Free_IRGB(irgb);
  }
  return irgb;
}

PLIV_IRGB *PLIV_Free_IRGB(PLIV_IRGB *irgb) {
  if (irgb == nullptr) return nullptr;
  std::free(irgb->i);
  std::free(irgb->r);
  std::free(irgb->g);
  std::free(irgb->b);
  std::free(irgb);
  return nullptr;
}

PLIV_IRGB *PLIV_Read_IRGB_file(const char *fname) {
  static const char FuncName[] = "PLIV_Read_IRGB_file";
  MRI_IMAGE *im = fname ? mri_read_1D(fname) : nullptr;
  if (im == nullptr) {
    PLIV_SLP_Err("Failed to read 1D file");
    return nullptr;
  }
  const int rows = im->nx, cols = im->ny;
  if (rows == 0) {
    PLIV_SL_Err("Empty file");
    mri_free(im);
    return nullptr;
  }
  if (cols != 4) {
    PLIV_SL_Err("File must have\n4 columns.");
    mri_free(im);
    return nullptr;
  }
  PLIV_IRGB *irgb = PLIV_Create_IRGB(rows);
  if (irgb == nullptr) {
    std::fprintf(stderr, "%s: Failed to create irgb.\n", FuncName);
    mri_free(im);
    return nullptr;
  }
  const float *v = mri_float_ptr(im);
  for (int k = 0; k < rows; ++k) {
    irgb->i[k] = static_cast<int>(v[k]);
    irgb->r[k] = v[k + rows];
    irgb->g[k] = v[k + 2 * rows];
    irgb->b[k] = v[k + 3 * rows];
  }
  mri_free(im);
  return irgb;
}
