/*
 * Builds and releases tables of float samples; a failed sample allocation still yields a record,
 * so test values as well as the returned pointer.
 */
#include "image/floatvec.h"

#include <unistd.h>

#include <cstdlib>

floatvec* MAKE_floatvec(int n) {
  floatvec* fv = static_cast<floatvec*>(std::malloc(sizeof(floatvec)));
  if (fv == nullptr) return nullptr;
  fv->n = n;
  fv->dx = 1.0f;
  fv->x0 = 0.0f;
  fv->values = nullptr;
  if (n > 0) fv->values = static_cast<float*>(std::calloc(static_cast<size_t>(n), sizeof(float)));
  // With n of 0 or less, values stays null without any message.
  if (fv->values == nullptr && n > 0) {
    static const char msg[] = "** ERROR: MAKE_floatvec malloc fails\n";
    ssize_t w = write(2, msg, sizeof(msg) - 1);
    (void)w;
  }
  return fv;
}

void free_floatvec(floatvec* fv) {
  if (fv == nullptr) return;
  std::free(fv->values);
  std::free(fv);
}
