// Region mean series over the voxels with data: a dropout at part of a
// region (some voxels zero over some frames) leaves those voxels out of the
// mean at those frames, instead of a step in the mean that no rule sees.
// The voxels looked at are those holding an exact zero (a dropout, a volume
// given as zeros, a voxel outside the subject's own mask), found in the
// pass that forms the sums; a voxel that holds another constant stays in
// its region's mean (the region's own series is still judged as a voxel's).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/no_data.h"
#include "analysis/subject_subsets.h"
#include "programs/Dravik/dravik_inputs.h"

namespace {

// True when some of the n values is exactly 0 (one pass the compiler runs in vector lanes).
bool has_zero(const float *x, int n) {
  unsigned z = 0;
  for (int t = 0; t < n; t++) z |= unsigned(x[t] == 0.0f);
  return z != 0;
}

}  // namespace

int isc_region_means(const isc_store &st, int d, const std::vector<int> &units, const std::vector<int> &retained,
                     const unsigned char *known, float *dst, unsigned char *ok, unsigned char *gap,
                     long long *values) {
  const size_t Tr = retained.size(), nu = units.size();
  std::vector<double> sum(Tr, 0.0);
  std::fill(ok, ok + Tr, 1);
  std::fill(gap, gap + Tr, 0);
  bool known_any = false;
  for (size_t k = 0; k < Tr && known != nullptr; k++) known_any = known_any || known[retained[k]];
  // The sums, and per unit whether the no-data rule must look at its retained series (an exact zero), found in
  // the same pass.
  std::vector<unsigned char> look(nu, 0);
  std::vector<float> ser(Tr), full(size_t(st.T));
  if (st.grid && st.all_float) {
    // Each volume read once, across the region's voxels.
    const float *const *vols = st.vols.data() + size_t(d) * size_t(st.T);
    for (size_t k = 0; k < Tr; k++) {
      const float *vol = vols[retained[k]];
      // A double sum of floats is finite exactly when every value is, so the loop holds no test of its own
      // beside whether some voxel holds an exact zero, told from the value's bits (an integer or: a min of
      // the sizes would hold a second chain as long as the sum's).
      double s = 0.0;
      uint32_t zero = 0;
      for (size_t i = 0; i < nu; i++) {
        const float x = vol[st.unit_to_grid[units[i]]];
        uint32_t b;
        std::memcpy(&b, &x, sizeof b);
        zero |= uint32_t((b & 0x7fffffffu) == 0);
        s += x;
      }
      for (size_t i = 0; i < nu && zero != 0; i++) look[i] |= vol[st.unit_to_grid[units[i]]] == 0.0f;
      ok[k] = std::isfinite(s) ? 1 : 0;
      sum[k] = s;
    }
  } else {
    for (size_t i = 0; i < nu; i++) {
      const float *x = st.row(d, units[i], full.data());
      for (size_t k = 0; k < Tr; k++) {
        const float v = x[size_t(retained[k])];
        if (!std::isfinite(v)) ok[k] = 0;
        else sum[k] += v;
      }
      look[i] = has_zero(x, st.T);  // a zero at a time point not retained is looked at in vain
    }
  }
  // The units whose retained series hold values without data, and those flags.
  std::vector<size_t> which;
  std::vector<unsigned char> none, f(Tr);
  int ruled = 0;  // units with values the rule flags (the known volumes aside)
  for (size_t i = 0; i < nu; i++) {
    if (!look[i] && !known_any) continue;
    st.series(d, units[i], full.data());
    for (size_t k = 0; k < Tr; k++) ser[k] = full[size_t(retained[k])];
    size_t n = look[i] ? THD_series_no_data(Tr, ser.data(), f.data()) : (std::fill(f.begin(), f.end(), 0), 0);
    for (size_t k = 0; k < Tr && known_any; k++)
      if (known[retained[k]]) n -= f[k], f[k] = 1;
    if (values != nullptr) *values += (long long)n;
    ruled += n > 0;
    for (size_t k = 0; k < Tr && known_any; k++) n += known[retained[k]];
    if (n == 0) continue;
    which.push_back(i);
    none.insert(none.end(), f.begin(), f.end());
  }
  const double count = double(nu);
  if (which.empty()) {
    for (size_t k = 0; k < Tr; k++) sum[k] = ok[k] ? sum[k] / count : std::nan("");
    isc_centred_means(sum.data(), Tr, dst);  // less the series' own level, not the means themselves
    return 0;
  }
  // Each unit less its own level over its points with data, at each point over the units with data there.
  std::vector<double> tot(Tr, 0.0);
  std::vector<int> cnt(Tr, 0);
  size_t j = 0;
  for (size_t i = 0; i < nu; i++) {
    const unsigned char *nd = j < which.size() && which[j] == i ? none.data() + (j++) * Tr : nullptr;
    st.series(d, units[i], full.data());
    double s = 0.0;
    int c = 0;
    for (size_t k = 0; k < Tr; k++) {
      const float x = full[size_t(retained[k])];
      if ((nd == nullptr || !nd[k]) && std::isfinite(x)) s += x, c++;
    }
    const double level = c > 0 ? s / c : 0.0;
    for (size_t k = 0; k < Tr; k++)
      if (nd == nullptr || !nd[k]) tot[k] += double(full[size_t(retained[k])]) - level, cnt[k]++;
  }
  for (size_t k = 0; k < Tr; k++) {
    gap[k] = ok[k] && cnt[k] == 0;
    sum[k] = ok[k] && cnt[k] > 0 ? tot[k] / cnt[k] : std::nan("");
  }
  isc_centred_means(sum.data(), Tr, dst);
  for (size_t k = 0; k < Tr; k++)
    if (gap[k]) dst[k] = 0.0f;
  return ruled;
}
