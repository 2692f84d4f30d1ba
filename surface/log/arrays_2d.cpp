#include "surface/log/arrays_2d.h"

#include <cstdio>
#include <cstdlib>

#include "image/mri_rgb.h"
#include "runtime/messages.h"

namespace {

const char *element_name(int size_code) {
  switch (size_code) {
    case 1: return "char";
    case 2: return "short";
    case 4: return "float";
    default: return "double";
  }
}

}  // namespace

void *PLIV_allocate2D(int rows, int cols, int size_code) {
  static const char FuncName[] = "PLIV_allocate2D";
  if (rows < 1 || cols < 0) {
    std::fprintf(stderr, "--     Error %s (%s:%d):\n", FuncName, "arrays_2d.cpp", __LINE__);
    std::fprintf(stderr, "Allocate2D with rows = %d and cols = %d!\n", rows, cols);
    return nullptr;
  }
  memtrack_pause();
  if (size_code != 1 && size_code != 2 && size_code != 4 && size_code != 8) {
    std::fprintf(stderr, "\nERROR in matrix_allocate: unsupported type\n");
    memtrack_resume();
    return nullptr;
  }
  auto **rowp = static_cast<void **>(std::calloc(static_cast<size_t>(rows), sizeof(void *)));
  if (rowp == nullptr) {
    std::fprintf(stderr, "\nError making pointers in %dx%d %s matrix\n", rows, cols, element_name(size_code));
    memtrack_resume();
    return nullptr;
  }
  for (int i = 0; i < rows; ++i) {
    // A row of no elements still gets its own (one-byte) block, so every
    // row pointer is set.
    const size_t bytes = cols > 0 ? static_cast<size_t>(cols) * static_cast<size_t>(size_code) : 1;
    rowp[i] = std::calloc(1, bytes);
    if (rowp[i] == nullptr) {
      std::fprintf(stderr, "\nError making row %d in %dx%d %s matrix\n", i, rows, cols, element_name(size_code));
      for (int k = 0; k < i; ++k) std::free(rowp[k]);
      std::free(rowp);
      memtrack_resume();
      return nullptr;
    }
  }
  memtrack_resume();
  return rowp;
}

void PLIV_free2D(void *array, int rows) {
  if (array == nullptr) return;
  memtrack_pause();
  auto **rowp = static_cast<void **>(array);
  for (int i = 0; i < rows; ++i) std::free(rowp[i]);
  std::free(rowp);
  memtrack_resume();
}

// A fatal stop, like every other: on standard error with the fatal prefix
// and exit status 1, instead of standard output and status 0.
void PLIV_alloc_problem(const char *origin) {
  std::fflush(stdout);
  ORNU_fatal_stop(origin, "Error in memory allocation");
}

// The error goes to standard error, and the stop (flag 1) is the common
// fatal stop with status 1.
void PLIV_error_message(const char *origin, const char *message, int exit_flag) {
  if (exit_flag == 1) {
    std::fflush(stdout);
    ORNU_fatal_stop(origin, "%s", message ? message : "");
  }
  std::fprintf(stderr, "\n\n\aError: %s\nError origin: %s\n\n", message ? message : "", origin ? origin : "");
}

void PLIV_ShowMemTrace(void) {
  std::fprintf(stderr, "--     Error %s (%s:%d):\n", "PLIV_ShowMemTrace", "arrays_2d.cpp", __LINE__);
  std::fprintf(stderr, "No longer in use, use kdx_malloc_dump_sort() instead\n");
}

bool PLIV_NoOpTrue(void) { return true; }
