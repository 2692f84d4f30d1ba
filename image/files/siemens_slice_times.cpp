/*
 * Keeps one process-wide list of slice times, refilled from the DICOM reader's last scan.
 * populate_g_siemens_times must run before test_g_siemens_times, which only examines what is
 * already kept; get_and_display_siemens_times does its own refill and so replaces the list.
 */
#include "image/files/siemens_slice_times.h"

#include <cstdio>
#include <cstdlib>

#include "image/dicom/dicom_dump.h"

siemens_times_t g_siemens_times = {0, nullptr};

namespace {

// Pointer and count are cleared together, so a count above zero implies a valid array.
void empty_kept(void) {
  std::free(g_siemens_times.times);
  g_siemens_times.times = nullptr;
  g_siemens_times.nused = 0;
}

}  // namespace

int populate_g_siemens_times(int tunits) {
  int capacity = 0, t = 0;
  float *src = nullptr;
  if (siemens_slice_times_get(&capacity, &t, &src) != 0 || (t > 0 && src == nullptr)) {
    std::fprintf(stderr, "** PGST: odd failure getting siemens slice times\n");
    empty_kept();
    return 1;
  }
  if (t <= 0) {
    empty_kept();
    return 0;
  }
  if (t != g_siemens_times.nused) {
    // The result goes to a separate pointer because a failed realloc leaves the old block
    // allocated, and empty_kept still has to free it.
    auto *p = static_cast<float *>(std::realloc(g_siemens_times.times, sizeof(float) * static_cast<size_t>(t)));
    if (p == nullptr) {
      std::fprintf(stderr, "** siemens AGST: failed to alloc %d floats\n", t);
      empty_kept();
      return 1;
    }
    g_siemens_times.times = p;
    g_siemens_times.nused = t;
  }
  // With code 77002 a time of 1250 is kept as 1.25. An unknown code is reported, but the copy goes
  // ahead unscaled and the call still returns 0.
  double factor = 1.0;
  if (tunits == 77002) {
    factor = 0.001;
  } else if (tunits != 77001) {
    std::fprintf(stderr, "** PGST: bad time units %d\n", tunits);
  }
  for (int i = 0; i < t; ++i) g_siemens_times.times[i] = static_cast<float>(src[i] * factor);
  return 0;
}

int test_g_siemens_times(int nslices, float TR, int fail_on_range, int verb) {
  const int n = g_siemens_times.nused;
  if (nslices != n) {
    if (verb) {
      std::fprintf(stderr, "** ERROR: have %d siemens times but %d slices\n", n, nslices);
      std::fprintf(stderr, "   Consider 'quellir -slice_times' for details.\n");
    }
    return 0;
  }
  // Zero slices with an empty list count as a match.
  if (n < 1) return 1;
  const float *t = g_siemens_times.times;
  float lo = t[0], hi = t[0];
  for (int i = 1; i < n; ++i) {
    if (t[i] < lo) lo = t[i];
    if (t[i] > hi) hi = t[i];
  }
  const int prec = (verb >= 2 && hi > 100.0f) ? 1 : 3;
  if (verb >= 2) {
    std::printf("-- using Siemens slice timing (%d) :", nslices);
    for (int i = 0; i < n; ++i) std::printf(" %.*f", prec, t[i]);
    std::printf("\n");
  }
  // TR must be in the unit the times were stored in, as nothing is converted here. Both limits are
  // inclusive, so a time equal to TR passes.
  if (lo < 0.0f) {
    if (verb) std::printf("** min slice time %.*f outside TR range [0.0, %.*f]\n", prec, lo, prec, TR);
    return fail_on_range ? 0 : 1;
  }
  if (hi > TR) {
    if (verb) std::printf("** max slice time %.*f outside TR range [0.0, %.*f]\n", prec, hi, prec, TR);
    return fail_on_range ? 0 : 1;
  }
  return 1;
}

int get_and_display_siemens_times(void) {
  if (populate_g_siemens_times(77001) != 0) return 1;
  if (g_siemens_times.nused > 0) {
    std::printf("-- Siemens timing (%d entries):", g_siemens_times.nused);
    for (int i = 0; i < g_siemens_times.nused; ++i) std::printf(" %.1f", g_siemens_times.times[i]);
    std::printf("\n");
  } else {
    std::printf("-- no Siemens timing found\n");
  }
  return 0;
}
