// Region mean series over the voxels with data: a dropout at part of a
// region (some voxels zero over some frames) leaves those voxels out of the
// mean at those frames, instead of a step in the mean that no rule sees.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/no_data.h"
#include "analysis/subject_subsets.h"
#include "programs/Dravik/dravik_inputs.h"

namespace {

// Per unit of a region: the sum and count of its finite retained values,
// and whether the no-data rule must look at its series (an exact zero or
// three equal values in a row), found in the pass that forms the sums.
struct unit_screen {
  std::vector<double> sum;
  std::vector<int> finite;
  std::vector<unsigned char> look;
  std::vector<float> p1, p2;  // the unit's last two retained values
  void reset(size_t n) {
    sum.assign(n, 0.0);
    finite.assign(n, 0);
    look.assign(n, 0);
    p1.assign(n, NAN);
    p2.assign(n, NAN);
  }
  void see(size_t i, float x) {
    if (std::isfinite(x)) sum[i] += x, finite[i]++;
    look[i] |= (x == 0.0f) | ((x == p1[i]) & (p1[i] == p2[i]));
    p2[i] = p1[i];
    p1[i] = x;
  }
};

}  // namespace

int isc_region_means(const isc_store &st, int d, const std::vector<int> &units, const std::vector<int> &retained,
                     const unsigned char *known, float *dst, unsigned char *ok, unsigned char *gap,
                     long long *values) {
  const size_t Tr = retained.size(), nu = units.size();
  thread_local unit_screen scr;
  scr.reset(nu);
  std::vector<double> sum(Tr, 0.0);
  std::fill(ok, ok + Tr, 1);
  std::fill(gap, gap + Tr, 0);
  bool known_any = false;
  for (size_t k = 0; k < Tr && known != nullptr; k++) known_any = known_any || known[retained[k]];
  if (st.grid && st.all_float) {
    // Each volume read once, across the region's voxels.
    const float *const *vols = st.vols.data() + size_t(d) * size_t(st.T);
    for (size_t k = 0; k < Tr; k++) {
      const float *vol = vols[retained[k]];
      double s = 0.0;
      bool fin = true;
      for (size_t i = 0; i < nu; i++) {
        const float x = vol[st.unit_to_grid[units[i]]];
        scr.see(i, x);
        if (!std::isfinite(x)) fin = false;
        else s += x;
      }
      ok[k] = fin ? 1 : 0;
      sum[k] = s;
    }
  } else {
    std::vector<float> full(size_t(st.T));
    for (size_t i = 0; i < nu; i++) {
      st.series(d, units[i], full.data());
      for (size_t k = 0; k < Tr; k++) {
        const float x = full[size_t(retained[k])];
        scr.see(i, x);
        if (!std::isfinite(x)) ok[k] = 0;
        else sum[k] += x;
      }
    }
  }
  // The units whose retained series hold values without data, and those flags.
  std::vector<size_t> which;
  std::vector<unsigned char> none;
  int ruled = 0;  // units with values the rule flags (the known volumes aside)
  {
    std::vector<float> full(size_t(st.T)), ser(Tr);
    std::vector<unsigned char> f(Tr);
    for (size_t i = 0; i < nu; i++) {
      if (!scr.look[i] && !known_any) continue;
      st.series(d, units[i], full.data());
      for (size_t k = 0; k < Tr; k++) ser[k] = full[size_t(retained[k])];
      size_t n = THD_series_no_data(Tr, ser.data(), f.data());
      for (size_t k = 0; k < Tr && known_any; k++)
        if (known[retained[k]]) n -= f[k], f[k] = 1;
      if (values != nullptr) *values += (long long)n;
      ruled += n > 0;
      for (size_t k = 0; k < Tr && known_any; k++) n += known[retained[k]];
      if (n == 0) continue;
      which.push_back(i);
      none.insert(none.end(), f.begin(), f.end());
    }
  }
  const double count = double(nu);
  if (which.empty()) {
    for (size_t k = 0; k < Tr; k++) sum[k] = ok[k] ? sum[k] / count : std::nan("");
    isc_centred_means(sum.data(), Tr, dst);  // less the series' own level, not the means themselves
    return 0;
  }
  const int out_units = ruled;
  // Each unit less its own level over its points with data: the sums less
  // the flagged values, less the levels of the units with data at a point.
  std::vector<double> level(nu, 0.0);
  std::vector<int> with(nu, 0);  // 1: the unit holds data somewhere
  for (size_t i = 0; i < nu; i++) {
    level[i] = scr.finite[i] > 0 ? scr.sum[i] / scr.finite[i] : 0.0;
    with[i] = scr.finite[i] > 0;
  }
  std::vector<float> full(size_t(st.T));
  std::vector<double> drop(Tr, 0.0), drop_level(Tr, 0.0);
  std::vector<int> gone(Tr, 0);
  for (size_t j = 0; j < which.size(); j++) {
    const size_t i = which[j];
    const unsigned char *f = none.data() + j * Tr;
    st.series(d, units[i], full.data());
    double s = 0.0;
    int c = 0;
    for (size_t k = 0; k < Tr; k++) {
      const float x = full[size_t(retained[k])];
      if (!f[k] && std::isfinite(x)) s += x, c++;
    }
    level[i] = c > 0 ? s / c : 0.0;
    with[i] = c > 0;
    for (size_t k = 0; k < Tr; k++) {
      if (!f[k]) continue;
      const float x = full[size_t(retained[k])];
      drop[k] += std::isfinite(x) ? double(x) : 0.0;
      gone[k]++;
    }
  }
  double levels = 0.0;
  for (size_t i = 0; i < nu; i++) levels += with[i] ? level[i] : 0.0;
  for (size_t j = 0; j < which.size(); j++) {
    const size_t i = which[j];
    const unsigned char *f = none.data() + j * Tr;
    for (size_t k = 0; k < Tr; k++)
      if (f[k] && with[i]) drop_level[k] += level[i];
  }
  for (size_t k = 0; k < Tr; k++) {
    const int n = int(nu) - gone[k];
    gap[k] = ok[k] && n == 0;
    sum[k] = ok[k] && n > 0 ? (sum[k] - drop[k] - (levels - drop_level[k])) / double(n) : std::nan("");
  }
  isc_centred_means(sum.data(), Tr, dst);
  for (size_t k = 0; k < Tr; k++)
    if (gap[k]) dst[k] = 0.0f;
  return out_units;
}
