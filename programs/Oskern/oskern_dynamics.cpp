/*
 * Relates a subject's windows to one another in two ways. The first compares the RDM triangles of
 * each pair of windows and stores the results in a symmetric window x window matrix; two wrappers
 * build it per subject, or per subject and neighborhood, from RDMs already held in the stores. The
 * second goes back to the observations, multiplies partition patterns of one window with those of
 * another, and streams each distance through a callback instead of storing it. Both give NaN for a
 * pair in which either window lacks the subject's data.
 */
#include "programs/Oskern/oskern_dynamics.h"

#include <cmath>
#include <limits>

#include "programs/Oskern/oskern_support.h"
#include "programs/Oskern/oskern_window_data.h"
#include "programs/Oskern/oskern_workers.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

THD_rdm *trdm_dynamics_matrix(THD_rdm *const *rdms, int nwin, int ncond, int method) {
  ENTRY("trdm_dynamics_matrix");
  THD_rdm *m = THD_rdm_new(nwin);
  if (m == nullptr) RETURN(nullptr);
  // Size of the triangle without its diagonal: 4 conditions give 4 * 3 / 2 = 6 entries.
  const int d = ncond * (ncond - 1) / 2;
  std::vector<float> xa(d), xb(d), w1(d), w2(d);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int A = 0; A < nwin; A++) {
    THD_rdm_to_vector(rdms[A], xa.data());
    // Starting at A includes the diagonal, so a window without data gets NaN there too, not a
    // self-similarity.
    for (int B = A; B < nwin; B++) {
      THD_rdm_to_vector(rdms[B], xb.data());
      // A window without the subject's data compares with nothing.
      const bool both = trdm_rdm_has_data(rdms[A]) && trdm_rdm_has_data(rdms[B]);
      float r = both ? THD_rdm_compare(d, xa.data(), xb.data(), method, w1.data(), w2.data()) : nan;
      m->mat[(size_t)A * nwin + B] = r;
      m->mat[(size_t)B * nwin + A] = r;
    }
  }
  m->is_dist = 0;
  RETURN(m);
}

void trdm_cross_time_subject(const trdm_options &o, const trdm_observations &ob, int subj, int nfeat, const int *feat,
                             int nsel, const trdm_windows &win, THD_rdm *const *prim,
                             const std::function<void(int, int, int, int, float)> &emit) {
  ENTRY("trdm_cross_time_subject");
  const int C = ob.ncond();
  int n = 0;
  std::vector<std::vector<std::vector<float>>> pats(win.n);
  // Each call overwrites n, and the last value strides the patterns of all windows below, so every
  // window must yield the same feature count.
  for (int w = 0; w < win.n; w++)
    pats[w] =
        trdm_partition_patterns(ob, subj, win.start[w], o.window_width, o.reduce, o.centering, nfeat, feat, nsel, &n);
  const int R = int(ob.partitions[subj].size());
  // Ordered pairs of different partitions times features: R = 3 and n = 10 give 60. With R = 1 no
  // pair exists and 0 / 0 makes the result NaN.
  const double denom = double(n) * R * (R - 1);
  for (int A = 0; A < win.n; A++)
    for (int B = A; B < win.n; B++)
      for (int a = 0; a < C - 1; a++)
        for (int b = a + 1; b < C; b++) {
          if (A == B) {
            emit(A, B, a, b, prim[A]->mat[(size_t)a * C + b]);
            continue;
          }
          // A window without the subject's data (its primary RDM marked so) pairs with nothing.
          if (!trdm_rdm_has_data(prim[A]) || !trdm_rdm_has_data(prim[B])) {
            emit(A, B, a, b, std::numeric_limits<float>::quiet_NaN());
            continue;
          }
          double sum = 0;
          // Partition r comes from window A and s from window B, so (r, s) and (s, r) are
          // different products and the loop cannot be halved. The sum can be negative.
          for (int r = 0; r < R; r++) {
            const float *pa = pats[A][r].data();
            for (int s = 0; s < R; s++) {
              if (s == r) continue;
              const float *pb = pats[B][s].data();
              for (int k = 0; k < n; k++) {
                double da = double(pa[(size_t)a * n + k]) - double(pa[(size_t)b * n + k]);
                double db = double(pb[(size_t)a * n + k]) - double(pb[(size_t)b * n + k]);
                sum += da * db;
              }
            }
          }
          emit(A, B, a, b, float(sum / denom));
        }
  EXRETURN;
}

std::vector<THD_rdm *> trdm_subject_dynamics(const trdm_options &opts, const trdm_stores &st, const trdm_windows &win,
                                             int ncond) {
  std::vector<THD_rdm *> dyn;
  // The option is both switch and method: 0 returns an empty vector, other values go to the
  // comparison.
  if (!opts.dynamics) return dyn;
  trdm_clock_progress progress(opts.quiet ? nullptr : "subject RDM dynamics", (long long)st.sw.size());
  for (size_t s = 0; s < st.sw.size(); s++) {
    dyn.push_back(trdm_dynamics_matrix(st.sw[s].data(), win.n, ncond, opts.dynamics));
    if (dyn.back() == nullptr) ERROR_exit("Oskern: cannot allocate the dynamics matrix");
    progress.done();
  }
  return dyn;
}

std::vector<std::vector<THD_rdm *>> trdm_neighborhood_dynamics(const trdm_options &opts, const trdm_stores &st,
                                                               const trdm_windows &win, int nneighborhoods, int ncond) {
  std::vector<std::vector<THD_rdm *>> ndyn;
  if (!opts.dynamics) return ndyn;
  // Sized up front because the matrices are stored by index [s][k].
  ndyn.assign(st.snw.size(), std::vector<THD_rdm *>(nneighborhoods, nullptr));
  trdm_clock_progress progress(opts.quiet ? nullptr : "neighborhood RDM dynamics",
                               (long long)st.snw.size() * nneighborhoods);
  for (size_t s = 0; s < st.snw.size(); s++)
    for (int k = 0; k < nneighborhoods; k++) {
      ndyn[s][k] = trdm_dynamics_matrix(st.snw[s][k].data(), win.n, ncond, opts.dynamics);
      if (ndyn[s][k] == nullptr) ERROR_exit("Oskern: cannot allocate the dynamics matrix");
      progress.done();
    }
  return ndyn;
}
