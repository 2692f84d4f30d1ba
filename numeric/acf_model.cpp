/*
 * Turns scattered correlation values at grid offsets into a radial curve, fits a three-parameter
 * model to it and tabulates the result. Offsets become radii, are sorted and merged, and the first
 * value at or below 0.5 supplies the starting guess. The minimiser then calls ACF_model_cost,
 * which reads the merged points from file-scope vectors. Those vectors, like the stored table, are
 * shared state, so two fits must not run at the same time.
 */
#include "numeric/acf_model.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "numeric/floatvec.h"
#include "numeric/powell.h"
#include "numeric/sort.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Parallel arrays of equal length, kept at file scope because the minimiser hands the cost
// function nothing but the parameters. They are empty between fits.
std::vector<float> g_rad, g_acf;  // the current fit's merged points
MRI_IMAGE* g_model = nullptr;

const float_quad kFail = {-1.0f, -1.0f, -1.0f, -1.0f};

void release_work() {
  g_rad.clear();
  g_acf.clear();
}

}  // namespace

MRI_IMAGE* ACF_get_model_image(void) { return g_model; }

double ACF_model_cost(int npar, double* par) {
  double a = par[0], b = par[1], c = par[2], sum = 0.0;
  for (size_t k = 0; k < g_rad.size(); ++k) {
    double r = g_rad[k];
    double d = a * std::exp(-0.5 * r * r / (b * b)) + (1.0 - a) * std::exp(-r / c) - g_acf[k];
    sum += d * d;
  }
  return sum;
}

float_quad ACF_points_to_modelE(int npt, const short* ii, const short* jj, const short* kk,
                                const float* val, float dx, float dy, float dz) {
  ENTRY("ACF_cluster_to_modelE");
  // The old table goes before the inputs are checked, so a failed call leaves null, and a pointer
  // obtained earlier is invalid after this.
  if (g_model != nullptr) {
    mri_free(g_model);
    g_model = nullptr;
  }
  if (npt < 5 || ii == nullptr || jj == nullptr || kk == nullptr || val == nullptr) RETURN(kFail);
  // Written as a negated test so that a NaN size also becomes 1.
  if (!(dx > 0.0f)) dx = 1.0f;
  if (!(dy > 0.0f)) dy = 1.0f;
  if (!(dz > 0.0f)) dz = 1.0f;
  g_rad.resize(npt);
  g_acf.resize(npt);
  for (int p = 0; p < npt; ++p) {
    float x = std::abs(static_cast<int>(ii[p])) * dx, y = std::abs(static_cast<int>(jj[p])) * dy,
          z = std::abs(static_cast<int>(kk[p])) * dz;
    g_rad[p] = std::sqrt(x * x + y * y + z * z);
    g_acf[p] = val[p];
  }
  // Merging and the search for the first low value both rely on ascending radii.
  qsort_floatfloat(npt, g_rad.data(), g_acf.data());
  // Merge radii within 1% of a group's smallest radius.
  int count = npt;
  // Radii 1.000, 1.005 and 1.020 give a limit of 1.010: the first two become one point at 1.000
  // with their mean value, and 1.020 starts its own group.
  for (int i = 0; i < count - 1; ++i) {
    float lim = 1.01f * g_rad[i];
    int last = i;
    while (last + 1 < count && g_rad[last + 1] <= lim) ++last;
    if (last == i) continue;
    float sum = 0.0f;
    for (int q = i; q <= last; ++q) sum += g_acf[q];
    g_acf[i] = sum / static_cast<float>(last - i + 1);
    int removed = last - i;
    for (int q = last + 1; q < count; ++q) {
      g_rad[q - removed] = g_rad[q];
      g_acf[q - removed] = g_acf[q];
    }
    count -= removed;
  }
  g_rad.resize(count);
  g_acf.resize(count);
  int first = -1;
  for (int q = 0; q < count; ++q)
    if (g_acf[q] <= 0.5f) {
      first = q;
      break;
    }
  if (first < 0) {
    ERROR_message("largest ACF found is %g -- too big for model fit!", static_cast<double>(g_acf[count - 1]));
    release_work();
    RETURN(kFail);
  }
  float r = g_rad[first], A = g_acf[first];
  if (!(A > 0.0f) || !(r > 0.0f)) {
    // The logarithm of the start values has no finite value.
    ERROR_message("ACF value %g at radius %g cannot start the model fit", static_cast<double>(A), static_cast<double>(r));
    release_work();
    RETURN(kFail);
  }
  // Each width alone would pass through (r, A). With r = 4 and A = 0.5, b0 is about 3.40 and c0
  // about 5.77. A is at most 0.5, so its logarithm is negative and the root is real.
  float b0 = r * std::sqrt(-0.5f / std::log(A));
  float c0 = -r / std::log(A);
  // The positive lower bounds keep b and c away from zero, by which the cost divides.
  double xbot[3] = {0.006, 0.05 * b0, 0.05 * c0}, xtop[3] = {0.994, 5.55 * b0, 5.55 * c0};
  double par[3] = {0.5, b0, c0};
  int ret = powell_newuoa_constrained(3, par, nullptr, xbot, xtop, 666, 44, 9, 0.05, 0.0005, 999, ACF_model_cost);
  if (ret < 0) {
    ERROR_message("optimization of ACF model fit fails :-(");
    release_work();
    RETURN(kFail);
  }
  float a = static_cast<float>(par[0]), b = static_cast<float>(par[1]), c = static_cast<float>(par[2]);
  MRI_IMAGE* im = mri_new(count, 4, MRI_float);
  float* t = MRI_FLOAT_PTR(im);
  for (int q = 0; q < count; ++q) {
    float rr = g_rad[q];
    t[q] = rr;
    t[q + count] = g_acf[q];
    t[q + 2 * count] = a * expf(-0.5f * rr * rr / (b * b)) + (1.0f - a) * expf(-rr / c);
  }
  float fwhm = 0.0f;
  floatvec* fv = MAKE_floatvec(count);
  if (fv != nullptr && fv->values != nullptr) {
    // The vector is used twice: with model values to find the position of 0.5, then with radii to
    // read the half width there.
    for (int q = 0; q < count; ++q) fv->values[q] = t[q + 2 * count];
    float tt = invert_floatvec(fv, 0.5f);
    for (int q = 0; q < count; ++q) fv->values[q] = g_rad[q];
    fwhm = 2.0f * interp_floatvec(fv, tt);
  }
  free_floatvec(fv);
  // A width of 10 gives s = 4.2466, for which the Gaussian is 0.5 at radius 5.
  float s = static_cast<float>(fwhm * 0.4246609);
  for (int q = 0; q < count; ++q) {
    float rr = g_rad[q];
    t[q + 3 * count] = expf(-0.5f * rr * rr / (s * s));
  }
  g_model = im;
  release_work();
  float_quad out = {a, b, c, fwhm};
  RETURN(out);
}
