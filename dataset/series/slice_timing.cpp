/*
 * Turns an acquisition pattern into slice offsets: a named pattern gives a visiting order, and the
 * k-th slice visited, counting from 0, gets k TR / n. The array starts zeroed, which is already
 * the answer for simultaneous slices, and a pattern starting with '@' takes its values from a file
 * instead.
 */
#include "dataset/series/slice_timing.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/files/mri_read_1D.h"
#include "image/mri_image.h"
#include "runtime/messages.h"

namespace {

// The slice order of a named pattern, or false for an unknown name.
bool pattern_order(const char *p, int n, std::vector<int> *order) {
  // Stops at either end of the stack, so a start outside it adds nothing: with n = 1, alt-z2
  // starts at -1 and slice 0 comes from the second run.
  auto run = [&](int first, int step) {
    for (int s = first; s >= 0 && s < n; s += step) order->push_back(s);
  };
  if (!strcmp(p, "alt+z") || !strcmp(p, "altplus")) {
    run(0, 2), run(1, 2);
  } else if (!strcmp(p, "alt+z2")) {
    run(1, 2), run(0, 2);
  } else if (!strcmp(p, "alt-z") || !strcmp(p, "altminus")) {
    run(n - 1, -2), run(n - 2, -2);
  } else if (!strcmp(p, "alt-z2")) {
    run(n - 2, -2), run(n - 1, -2);
  } else if (!strcmp(p, "seq+z") || !strcmp(p, "seqplus")) {
    run(0, 1);
  } else if (!strcmp(p, "seq-z") || !strcmp(p, "seqminus")) {
    run(n - 1, -1);
  } else {
    return false;
  }
  return true;
}

}  // namespace

float *THD_tpattern_offsets(int n, const char *pattern, float TR) {
  if (n < 1) return nullptr;
  float *off = static_cast<float *>(calloc(size_t(n), sizeof(float)));
  if (off == nullptr) return nullptr;
  if (pattern == nullptr || pattern[0] == '\0' || !strcasecmp(pattern, "zero") || !strcasecmp(pattern, "simult"))
    return off;
  if (TR < 0.0f) TR = 1.0f;
  if (pattern[0] == '@') {
    const char *file = pattern + 1;
    MRI_IMAGE *im = mri_read_1D(file);
    if (im == nullptr) ERROR_exit("Can't read tpattern file %s", file);
    const long long nv = (long long)im->nx * (long long)im->ny;
    if (nv < n) ERROR_exit("tpattern file %s has %lld values but have %d slices", file, nv, n);
    const float *v = MRI_FLOAT_PTR(im);
    for (int i = 0; i < n; i++) {
      if (v[i] < 0.0f || v[i] > TR) ERROR_exit("Illegal value %g in tpattern file %s", double(v[i]), file);
      off[i] = v[i];
    }
    mri_free(im);
    return off;
  }
  std::vector<int> order;
  if (!pattern_order(pattern, n, &order)) {
    ERROR_message("Unknown tpattern = %s", pattern);
    free(off);
    return nullptr;
  }
  const float step = TR / float(n);
  float t = 0.0f;
  // For n = 5, TR = 2 and alt+z the order is 0, 2, 4, 1, 3 and the step 0.4, so off becomes 0,
  // 1.2, 0.4, 1.6, 0.8.
  for (size_t k = 0; k < order.size(); k++) {
    off[order[k]] = t;
    t += step;
  }
  return off;
}
