/*
 * Builds the condition-bootstrap draws and computes contrasts, commonality and intervals for one
 * location at a time. A draw is a list of condition positions, which becomes a list of kept
 * condition pairs, and the same pairs then select values from the subject and model triangles.
 * Comparisons are made per subject on those values, and the spread over draws gives either
 * percentile limits or a dual variance that also uses the subject draws. Intermediate results live
 * in one rsa_classic_work, which must be sized for the run's draws before use and is overwritten
 * from call to call.
 */
#include "programs/Quorrel/classic_contrasts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "analysis/commonality.h"
#include "analysis/group_tests.h"
#include "analysis/intervals.h"
#include "analysis/joint_regression.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "numeric/stat_convert.h"
#include "runtime/messages.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Clipping keeps a perfect correlation finite: r = 1 gives 4 and r = 0.5 gives about 0.549. The
// cut lies almost exactly where atanh reaches 4, so there is no visible jump. A NaN fails both
// comparisons and so reaches atanh.
float cz(float r) {
  if (r < -0.99932897f) return -4.0f;
  if (r > 0.99932897f) return 4.0f;
  return (float)atanh(r);  // NaN stays NaN
}

// Lets the unique_ptr close the file on each early return of the reader.
struct file_closer {
  void operator()(FILE *f) const { fclose(f); }
};

// Carriage returns count as blank, so files with either line-ending style give the same labels.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Group number of every condition from a -cond_group file; false after an
// error message.
bool read_cond_groups(const char *name, int K, std::vector<int> &group, int &ngroup) {
  std::unique_ptr<FILE, file_closer> fp(fopen(name, "r"));
  if (!fp) {
    ERROR_message("Quorrel: cannot open -cond_group file '%s'", name);
    return false;
  }
  std::vector<std::string> labels;
  char buf[4096];
  while (fgets(buf, sizeof buf, fp.get()) != nullptr) {
    char *p = buf;
    while (is_blank(*p)) p++;
    if (*p == '\0' || *p == '#') continue;
    // Cuts a trailing remark, so "faces # left" yields the single label "faces". A hash inside a
    // word ends the label as well.
    if (char *h = strchr(p, '#')) *h = '\0';
    std::vector<std::string> words;
    while (*p) {
      while (is_blank(*p)) p++;
      if (!*p) break;
      // A word is cut at 511 characters and the rest starts another word, so an overlong label is
      // refused below as two labels.
      std::string w;
      while (*p && !is_blank(*p) && w.size() < 511) w.push_back(*p++);
      words.push_back(w);
    }
    if (words.size() != 1) {
      ERROR_message("Quorrel: -cond_group '%s' needs one label per line", name);
      return false;
    }
    // Tested before the label is stored, so the list can never grow past K.
    if ((int)labels.size() >= K) {
      ERROR_message("Quorrel: -cond_group '%s' has more than %d condition labels", name, K);
      return false;
    }
    labels.push_back(words[0]);
  }
  if ((int)labels.size() != K) {
    ERROR_message("Quorrel: -cond_group '%s' has %d labels; need %d (one per condition)", name, (int)labels.size(), K);
    return false;
  }
  // Groups are numbered by first appearance, with exact text comparison: labels a, b, a, c give
  // groups 0, 1, 0, 2 and a group count of 3.
  std::vector<std::string> seen;
  group.assign(K, 0);
  for (int c = 0; c < K; c++) {
    int g = -1;
    for (size_t q = 0; q < seen.size() && g < 0; q++)
      if (seen[q] == labels[c]) g = (int)q;
    if (g < 0) g = (int)seen.size(), seen.push_back(labels[c]);
    group[c] = g;
  }
  ngroup = (int)seen.size();
  // A draw needs three distinct conditions to be usable, and fewer than three groups is refused
  // here whatever their sizes.
  if (ngroup < 3) {
    ERROR_message("Quorrel: -cond_group '%s' defines only %d groups; need at least 3", name, ngroup);
    return false;
  }
  return true;
}

}  // namespace

// Returns a set that the caller owns, or null on failure. Groups are resampled whole, so the
// number of positions varies from draw to draw. It works in two passes: the first sizes the draws
// and sets their offsets, the second fills in the conditions.
rsa_cond_boot_set *rsa_cond_boot_build(const char *cond_group, int K, int B, uint64_t seed) {
  if (K < 1 || B < 1) return nullptr;
  std::vector<int> group;
  int G = K;
  if (cond_group != nullptr) {
    if (!read_cond_groups(cond_group, K, group, G)) return nullptr;
  } else {
    // Without a group file each condition is its own group, so each draw has exactly K positions.
    group.resize(K);
    for (int c = 0; c < K; c++) group[c] = c;
  }
  // Members of each group in increasing condition order.
  std::vector<int> count(G, 0), start(G + 1, 0), member(K);
  for (int c = 0; c < K; c++) count[group[c]]++;
  // Running totals give each group its slice of the member list. Groups 0, 1, 0, 2 have counts 2,
  // 1, 1 and starts 0, 2, 3, 4, and the member list becomes 0, 2, 1, 3.
  for (int g = 0; g < G; g++) start[g + 1] = start[g] + count[g];
  {
    // The fill cursors are a copy, because start is needed unchanged when the draws are expanded.
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int c = 0; c < K; c++) member[fill[group[c]]++] = c;
  }
  // Each of the B draws holds G group numbers. This set is temporary and not held by a smart
  // pointer, so each way out below must free it.
  THD_boot_set *gb = THD_boot_set_build(G, B, seed);
  if (gb == nullptr) return nullptr;
  auto cb = std::make_unique<rsa_cond_boot_set>();
  cb->ndraw = B, cb->ncond = K, cb->ngroup = G;
  cb->npos.assign(B, 0);
  cb->offset.assign(B + 1, 0);
  cb->usable.assign(B, 0);
  int64_t total = 0;
  for (int b = 0; b < B; b++) {
    int64_t np = 0;
    for (int l = 0; l < G; l++) np += count[gb->index[(size_t)b * G + l]];
    // Offsets are stored as int, so the running total is kept in 64 bits and checked before it is
    // narrowed.
    if (total + np >= ((int64_t)1 << 31)) {
      ERROR_message("Quorrel: condition-bootstrap index set is too large");
      THD_boot_set_free(gb);
      return nullptr;
    }
    cb->npos[b] = (int)np;
    cb->offset[b] = (int)total;
    total += np;
    cb->maxpos = std::max(cb->maxpos, (int)np);
  }
  cb->offset[B] = (int)total;
  cb->pos.resize((size_t)total);
  std::vector<unsigned char> mark(K);
  for (int b = 0; b < B; b++) {
    int *out = cb->pos.data() + cb->offset[b];
    // Replaces each drawn group by its members. With the groups above, the draw 0, 0, 2 becomes
    // conditions 0, 2, 0, 2, 3: five positions from only four conditions.
    for (int l = 0; l < G; l++) {
      const int g = gb->index[(size_t)b * G + l];
      for (int k = start[g]; k < start[g + 1]; k++) *out++ = member[k];
    }
    // Counts distinct conditions, as repeats add no new pairs. The example draw has three (0, 2
    // and 3) and is just usable.
    std::fill(mark.begin(), mark.end(), 0);
    int distinct = 0;
    for (int k = 0; k < cb->npos[b]; k++) {
      const int c = cb->pos[cb->offset[b] + k];
      if (!mark[c]) mark[c] = 1, distinct++;
    }
    if (distinct >= 3) cb->usable[b] = 1, cb->nusable++;
  }
  THD_boot_set_free(gb);
  const uint64_t mp = (uint64_t)cb->maxpos;
  // The limit on the doubled pair count ensures that its half fits in an int. The test on mp
  // avoids unsigned wrap-around at zero.
  if (mp * (mp > 0 ? mp - 1 : 0) >= ((uint64_t)1 << 32)) {
    ERROR_message("Quorrel: -cond_group bootstrap sample is too large (%d positions)", cb->maxpos);
    return nullptr;
  }
  cb->maxpairs = (int)(mp * (mp > 0 ? mp - 1 : 0) / 2);
  if (cb->nusable < 10) {
    ERROR_message("Quorrel: only %d condition-bootstrap draws retained 3 distinct\n"
                  "       conditions; need at least 10 usable draws",
                  cb->nusable);
    return nullptr;
  }
  // Ownership passes to the caller here; on the earlier error returns the unique_ptr deletes the
  // set.
  return cb.release();
}

// Writes the kept pairs of draw b and returns their count; the three buffers must hold maxpairs
// entries. Positions 0, 2, 0, 2, 3 form 10 pairs, of which 0-0 and 2-2 are dropped, leaving 8.
// Repeated pairs such as 0-2 stay in, which is how resampling weights them.
int rsa_cond_boot_pairs(const rsa_cond_boot_set &cb, int b, int *tri_pos, int *ci, int *cj) {
  const int *pos = cb.pos.data() + cb.offset[b];
  const int np = cb.npos[b], K = cb.ncond;
  int k = 0;
  for (int p = 0; p < np; p++)
    for (int q = p + 1; q < np; q++) {
      const int a = pos[p], c = pos[q];
      if (a == c) continue;  // a condition is never paired with its own copy
      // The triangle stores each pair once with the smaller condition first, so the order is fixed
      // for the lookup, while ci and cj keep the draw's order.
      tri_pos[k] = a < c ? rsa_tri_pos(K, a, c) : rsa_tri_pos(K, c, a);
      ci[k] = a, cj[k] = c;
      k++;
    }
  return k;
}

// Forms a t interval around the mean of z from three bootstrap variances: subjects alone,
// conditions alone and both at once. v is n x ndraw, with each subject's value on each condition
// draw. On unusable input it returns without touching lower and upper, so callers must set them
// beforehand.
void rsa_dual_boot_interval(int n, const float *z, const THD_boot_set *subj_boot, const rsa_cond_boot_set *cb,
                            const float *v, int transform, float alpha, float *scratch, float *lower,
                            float *upper) {
  if (z == nullptr || subj_boot == nullptr || cb == nullptr || v == nullptr || scratch == nullptr) return;
  // Subject draw j is paired with condition draw j, so the counts must match. Two subjects and two
  // groups are the least for which the correction factors below are finite.
  if (n < 2 || cb->ngroup <= 1 || subj_boot->nboot != cb->ndraw || subj_boot->nboot < 1) return;
  const int nb = subj_boot->nboot, nd = cb->ndraw;
  double m = 0.0;
  for (int s = 0; s < n; s++) m += z[s];
  m /= n;
  // The scratch buffer is split into one run of subject draws and two of condition draws, the
  // layout reserved by rsa_classic_work::size().
  float *S = scratch, *C = scratch + nb, *Dm = scratch + nb + nd;
  int k = 0;
  for (int j = 0; j < nb; j++) {
    const int *idx = subj_boot->index + (size_t)j * subj_boot->n;
    double s = 0.0;
    for (int l = 0; l < n; l++) s += z[idx[l]];
    S[j] = (float)(s / n);
    // Subject means are kept for each draw, but the condition and joint means only for usable
    // ones, so k counts the latter.
    if (!cb->usable[j]) continue;
    double c = 0.0, d = 0.0;
    for (int s2 = 0; s2 < n; s2++) c += v[(size_t)s2 * nd + j];
    for (int l = 0; l < n; l++) d += v[(size_t)idx[l] * nd + j];
    C[k] = (float)(c / n), Dm[k] = (float)(d / n);
    k++;
  }
  if (k <= 1) return;
  auto var = [](const float *x, int cnt) {
    if (cnt < 2) return 0.0;
    double mu = 0.0;
    for (int i = 0; i < cnt; i++) mu += x[i];
    mu /= cnt;
    double ss = 0.0;
    for (int i = 0; i < cnt; i++) ss += (x[i] - mu) * (x[i] - mu);
    return ss / (cnt - 1);
  };
  const double vs = var(S, nb), vc = var(C, k), vd = var(Dm, k);
  // These factors undo the shrinkage of bootstrap variances. With 10 subjects and 5 groups, a is
  // 1.111 and b is 1.25; for vs = 0.04, vc = 0.08 and vd = 0.14, w is 0.0444 + 0.1 - 0.0278 =
  // 0.1167.
  const double a = (double)n / (n - 1), b = (double)cb->ngroup / (cb->ngroup - 1);
  const double w = a * vs + b * vc - a * b * (vd - vs - vc);
  // The estimate is raised to the larger corrected one-axis variance if it falls below it, then
  // capped by the joint variance, and the cap wins. In the example 0.1167 lies between 0.1 and
  // 0.14 and stands.
  const double V = std::max(0.0, std::min(vd, std::max(std::max(b * vc, a * vs), w)));
  const double t = ttest_p2t(alpha, std::min(cb->ngroup, n) - 1);
  const double half = t * std::sqrt(V);
  float lo = (float)(m - half), hi = (float)(m + half);
  // Limits are symmetric in z but not after tanh: 0.5 plus or minus 0.3 becomes about 0.197 to
  // 0.664.
  if (transform) lo = std::tanh(lo), hi = std::tanh(hi);
  *lower = lo, *upper = hi;
}

// Unlike the dual version, it writes zeros when there is no subject set or no subject. The draw
// means go to w.means, which therefore needs nboot entries.
void rsa_subject_boot_interval(int n, const float *vals, const THD_boot_set *subj_boot, float alpha, int fisher,
                               rsa_classic_work &w, float *lower, float *upper) {
  if (subj_boot == nullptr || n < 1) {
    *lower = *upper = 0.0f;
    return;
  }
  // Not the draws' percentiles: below 16-30 subjects those held the truth in only 0.78-0.90 of simulated studies.
  const int got = THD_boot_t_mean_interval(n, vals, subj_boot->nboot, subj_boot->index, alpha, fisher, w.means.data(),
                                           lower, upper);
  // Both counters add up over calls that share w, and size() does not reset them.
  w.boot_blank += got == 1;
  w.boot_tied += got == 2 && fisher;  // a model's r at its ceiling (parts tie at 0 by rule)
}

rsa_classic_work::~rsa_classic_work() { THD_rdm_work_free(cwork); }

// Gives the buffers their sizes for the run. The floors of 1 keep them non-empty when a bootstrap
// is off or a count is zero.
void rsa_classic_work::size(int n, int P, const THD_boot_set *subj_boot, const rsa_cond_boot_set *cb, int ncomp) {
  const int nb = subj_boot != nullptr ? subj_boot->nboot : 0;
  const int nd = cb != nullptr ? cb->ndraw : 0;
  const int mp = cb != nullptr ? cb->maxpairs : 0;
  // A draw can keep more pairs than the full triangle has: four conditions have 6 pairs, yet the
  // five-position draw above keeps 8. Pair buffers therefore take the larger of the two sizes.
  const int len = std::max(P, mp);
  diff.assign(std::max(n, 1), 0.0f);
  dualv.assign((size_t)std::max(n, 1) * std::max(nd, 1), 0.0f);
  s1.assign(std::max(len, 1), 0.0f), s2.assign(std::max(len, 1), 0.0f);
  x.assign(std::max(len, 1), 0.0f), y.assign(std::max(len, 1), 0.0f), yb.assign(std::max(len, 1), 0.0f);
  scratch.assign((size_t)nb + 2 * (size_t)nd + 1, 0.0f);
  comp.assign((size_t)std::max(ncomp, 1) * std::max(n, 1), 0.0f);
  jsum.assign(std::max(nd, 1), 0.0f);
  means.assign(std::max(std::max(nb, nd), 1), 0.0f);
  tri_pos.assign(std::max(mp, 1), 0), ci.assign(std::max(mp, 1), 0), cj.assign(std::max(mp, 1), 0);
}

// Leaves each subject's difference in w.diff, which the test and the interval both read. The dual
// draws use w.s1 and w.s2 again but must not alter w.diff.
void rsa_classic_contrast(const rsa_classic_loc &loc, const float *triA, const float *smA, const float *triB,
                          const float *smB, const rsa_classic_sets &sets, const THD_rdm_test *cond_test,
                          float *null_row, rsa_classic_work &w, rsa_contrast_result &out) {
  const int n = loc.n, K = loc.K, P = loc.P;
  const bool second_moment = loc.metric == RDM_CMP_CORR_COV || loc.metric == RDM_CMP_COSINE_COV;
  const rsa_cond_boot_set *cb = sets.cond_boot_set;
  const bool dual = sets.subj_boot != nullptr && cb != nullptr;
  double rsum = 0.0, zsum = 0.0;
  for (int s = 0; s < n; s++) {
    const float *ts = loc.tri + (size_t)s * P;
    float rA, rB;
    if (second_moment) {
      const float *ms = loc.sm + (size_t)s * K * K;
      rA = THD_matrix_cosine(K, ms, smA), rB = THD_matrix_cosine(K, ms, smB);
    } else {
      rA = THD_rdm_compare(P, ts, triA, loc.metric, w.s1.data(), w.s2.data());
      rB = THD_rdm_compare(P, ts, triB, loc.metric, w.s1.data(), w.s2.data());
    }
    // The z difference uses clipped values while the r difference does not: rA = 1 and rB = 0.5
    // give 4 - 0.549 = 3.451 and 0.5.
    w.diff[s] = cz(rA) - cz(rB);
    rsum += (double)rA - (double)rB;
    zsum += w.diff[s];
  }
  // Dual bootstrap: every subject's difference over each usable draw's kept
  // condition pairs (the subject's values against both models' values at
  // the same pairs).
  for (int j = 0; dual && j < cb->ndraw; j++) {
    if (!cb->usable[j]) {
      for (int s = 0; s < n; s++) w.dualv[(size_t)s * cb->ndraw + j] = 0.0f;
      continue;
    }
    const int kept = rsa_cond_boot_pairs(*cb, j, w.tri_pos.data(), w.ci.data(), w.cj.data());
    // The model values are the same for all subjects, so they are picked once per draw.
    for (int q = 0; q < kept; q++) w.y[q] = triA[w.tri_pos[q]], w.yb[q] = triB[w.tri_pos[q]];
    for (int s = 0; s < n; s++) {
      const float *ts = loc.tri + (size_t)s * P;
      for (int q = 0; q < kept; q++) w.x[q] = ts[w.tri_pos[q]];
      const float ra = THD_rdm_compare(kept, w.x.data(), w.y.data(), loc.metric, w.s1.data(), w.s2.data());
      const float rb = THD_rdm_compare(kept, w.x.data(), w.yb.data(), loc.metric, w.s1.data(), w.s2.data());
      w.dualv[(size_t)s * cb->ndraw + j] = cz(ra) - cz(rb);
    }
  }
  out.zdiff = (float)(zsum / n);
  out.rdiff = (float)(rsum / n);
  THD_rdm_test t;
  // A ready condition test takes precedence and leaves null_row alone; otherwise the signed-rank
  // or sign-flip test runs on the subject differences.
  if (cond_test != nullptr)
    t = *cond_test;
  else if (sets.signedrank)
    t = THD_group_signedrank_test(n, w.diff.data(), sets.subj_perm, null_row);
  else
    t = THD_group_signflip_ttest(n, w.diff.data(), sets.subj_perm, null_row);
  out.stat = t.stat, out.p = t.p, out.z = t.z;
  // Set first because the dual interval may return without writing. Neither call below applies
  // tanh, since a difference of z values is not the z of a correlation.
  out.lo = out.hi = 0.0f;
  if (dual)
    rsa_dual_boot_interval(n, w.diff.data(), sets.subj_boot, cb, w.dualv.data(), 0, sets.alpha, w.scratch.data(),
                           &out.lo, &out.hi);
  else if (sets.subj_boot != nullptr)
    rsa_subject_boot_interval(n, w.diff.data(), sets.subj_boot, sets.alpha, 0, w, &out.lo, &out.hi);
}

// Returns 1 on failure, with values set to NaN and the limits to 0; the caller then chooses p and
// z. Two models give 5 outputs and three give 10, and w.comp holds one row of n subject values per
// output.
int rsa_classic_commonality(const rsa_classic_loc &loc, int nmodel, const THD_rdm *A, const THD_rdm *B,
                            const THD_rdm *C, const THD_perm_set *cond_perm, const rsa_classic_sets &sets,
                            THD_rdm_work *work, rsa_classic_work &w, float *values, float *p, float *z,
                            float *null_store, float *lo, float *hi) {
  const int S = nmodel == 2 ? 5 : 10, n = loc.n;
  const int rank_mode = loc.metric == RDM_CMP_SPEARMAN ? 1 : 2;
  if (w.comp.size() < (size_t)S * n) w.comp.assign((size_t)S * n, 0.0f);
  const int bad = nmodel == 2 ? THD_commonality2_multi(n, loc.K, loc.tri, A, B, rank_mode, cond_perm, work, values,
                                                       p, z, null_store, w.comp.data())
                              : THD_commonality3_multi(n, loc.K, loc.tri, A, B, C, rank_mode, cond_perm, work,
                                                       values, p, z, null_store, w.comp.data());
  for (int k = 0; k < S; k++) {
    if (lo != nullptr) lo[k] = 0.0f;
    if (hi != nullptr) hi[k] = 0.0f;
  }
  if (bad) {
    for (int k = 0; k < S; k++) values[k] = kNaN;
    return 1;
  }
  if (sets.subj_boot != nullptr && lo != nullptr && hi != nullptr)
    for (int k = 0; k < S; k++)
      rsa_subject_boot_interval(n, w.comp.data() + (size_t)k * n, sets.subj_boot, sets.alpha, 0, w, &lo[k], &hi[k]);
  return 0;
}

// Which outputs are written depends on the sets: lo and hi with a subject set, clo and chi with
// the condition set alone, nothing with neither. The model triangle is either shared or one row of
// P per subject.
void rsa_classic_model_interval(const rsa_classic_loc &loc, const float *mtri, bool per_subject, const float *z,
                                const rsa_classic_sets &sets, rsa_classic_work &w, float *lo, float *hi, float *clo,
                                float *chi) {
  const int n = loc.n, P = loc.P;
  const rsa_cond_boot_set *cb = sets.cond_boot_set;
  const THD_boot_set *sb = sets.subj_boot;
  if (cb == nullptr) {
    if (sb == nullptr) return;
    rsa_subject_boot_interval(n, z, sb, sets.alpha, 1, w, lo, hi);
    return;
  }
  // Every subject's comparison over each usable draw's kept pairs.
  const int nd = cb->ndraw;
  const bool dual = sb != nullptr;
  if (!dual) std::fill(w.jsum.begin(), w.jsum.begin() + nd, 0.0f);
  for (int j = 0; j < nd; j++) {
    if (!cb->usable[j]) continue;
    const int kept = rsa_cond_boot_pairs(*cb, j, w.tri_pos.data(), w.ci.data(), w.cj.data());
    double sum = 0.0;
    for (int s = 0; s < n; s++) {
      const float *ts = loc.tri + (size_t)s * P;
      const float *ms = per_subject ? mtri + (size_t)s * P : mtri;
      for (int q = 0; q < kept; q++) w.x[q] = ts[w.tri_pos[q]], w.y[q] = ms[w.tri_pos[q]];
      const float v = cz(THD_rdm_compare(kept, w.x.data(), w.y.data(), loc.metric, w.s1.data(), w.s2.data()));
      // The dual interval needs each subject's value, while the percentile interval needs only the
      // sum over subjects, so that case skips the larger table.
      if (dual)
        w.dualv[(size_t)s * nd + j] = v;
      else
        sum += v;
    }
    if (!dual) w.jsum[j] = (float)sum;
  }
  if (dual) {
    rsa_dual_boot_interval(n, z, sb, cb, w.dualv.data(), 1, sets.alpha, w.scratch.data(), lo, hi);
    return;
  }
  // Usable draws are packed to the front so that skipped ones cannot enter the percentiles. Each
  // mean is taken in z and then turned back: a sum of 2 over 4 subjects gives tanh(0.5), about
  // 0.462.
  int k = 0;
  for (int j = 0; j < nd; j++)
    if (cb->usable[j]) w.means[k++] = std::tanh(w.jsum[j] / n);
  THD_percentile_interval_step(k, w.means.data(), sets.alpha, clo, chi);
}

// Follows the same three cases as the single-model version, but refits all models together on each
// draw. Effects are regression coefficients, so no Fisher z or tanh is applied.
void rsa_classic_joint_intervals(const rsa_classic_loc &loc, int M, const float *const *mtri, const float *coef,
                                 const rsa_classic_sets &sets, THD_rdm_work *cwork, rsa_classic_work &w, float *lo,
                                 float *hi, float *clo, float *chi) {
  const int n = loc.n, P = loc.P;
  const rsa_cond_boot_set *cb = sets.cond_boot_set;
  const THD_boot_set *sb = sets.subj_boot;
  if (w.jcol.size() < (size_t)n) w.jcol.resize(n);
  if (cb == nullptr) {
    if (sb == nullptr) return;
    for (int m = 0; m < M; m++) {
      for (int s = 0; s < n; s++) w.jcol[s] = coef[(size_t)s * M + m];
      rsa_subject_boot_interval(n, w.jcol.data(), sb, sets.alpha, 0, w, &lo[m], &hi[m]);
    }
    return;
  }
  const int nd = cb->ndraw;
  const bool dual = sb != nullptr;
  const int rank_mode = loc.metric == RDM_CMP_SPEARMAN ? 1 : 2;
  const size_t mp = (size_t)std::max(cb->maxpairs, 1);
  // The buffers only grow and are kept for the next location, which is why the sums are cleared
  // below.
  if (dual && w.jdual.size() < (size_t)M * n * nd) w.jdual.resize((size_t)M * n * nd);
  if (w.jsum.size() < (size_t)M * nd) w.jsum.resize((size_t)M * nd);
  if (w.jmod.size() < (size_t)M * mp) w.jmod.resize((size_t)M * mp);
  if (w.jcoef.size() < (size_t)M) w.jcoef.resize(M);
  std::fill(w.jsum.begin(), w.jsum.begin() + (size_t)M * nd, 0.0f);
  std::vector<const float *> cols(M);
  // Column pointers are taken after the resize, which may move the storage. The stride is the
  // largest pair count, so they stay valid whichever number of pairs a draw keeps.
  for (int m = 0; m < M; m++) cols[m] = w.jmod.data() + (size_t)m * mp;
  for (int j = 0; j < nd; j++) {
    if (!cb->usable[j]) continue;
    const int kept = rsa_cond_boot_pairs(*cb, j, w.tri_pos.data(), w.ci.data(), w.cj.data());
    for (int m = 0; m < M; m++)
      for (int q = 0; q < kept; q++) w.jmod[(size_t)m * mp + q] = mtri[m][w.tri_pos[q]];
    for (int s = 0; s < n; s++) {
      const float *ts = loc.tri + (size_t)s * P;
      for (int q = 0; q < kept; q++) w.x[q] = ts[w.tri_pos[q]];
      // Cleared for each subject so that an earlier subject's coefficients cannot carry over into
      // this one.
      std::fill(w.jcoef.begin(), w.jcoef.begin() + M, 0.0f);
      (void)THD_rdm_joint_regress(kept, w.x.data(), M, cols.data(), rank_mode, cwork, w.jcoef.data());
      for (int m = 0; m < M; m++) {
        // Ordered by model, subject and draw, so that each model's part is the n x ndraw table the
        // dual interval expects. With 20 subjects and 1000 draws, model 1, subject 3, draw 7 is at
        // 23007.
        if (dual)
          w.jdual[((size_t)m * n + s) * nd + j] = w.jcoef[m];
        else
          w.jsum[(size_t)m * nd + j] += w.jcoef[m];
      }
    }
  }
  for (int m = 0; m < M; m++) {
    if (dual) {
      // Coefficients are stored subject by subject, so one model's values are M apart and are
      // copied into a plain column first.
      for (int s = 0; s < n; s++) w.jcol[s] = coef[(size_t)s * M + m];
      rsa_dual_boot_interval(n, w.jcol.data(), sb, cb, w.jdual.data() + (size_t)m * n * nd, 0, sets.alpha,
                             w.scratch.data(), &lo[m], &hi[m]);
      continue;
    }
    int k = 0;
    for (int j = 0; j < nd; j++)
      if (cb->usable[j]) w.means[k++] = w.jsum[(size_t)m * nd + j] / n;
    THD_percentile_interval_step(k, w.means.data(), sets.alpha, &clo[m], &chi[m]);
  }
}
