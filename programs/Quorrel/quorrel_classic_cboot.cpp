// Condition bootstrap of classic RSA: the resampled conditions of every
// draw (whole condition groups of -cond_group, or single conditions), and
// per location the interval of each model effect over the usable draws.  A
// draw's condition pairs are its position pairs whose conditions differ, so
// a condition is never paired with its own copy.
#include "programs/Quorrel/quorrel_classic_cboot.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "analysis/joint_regression.h"
#include "analysis/rdm_compare.h"
#include "analysis/resample_sets.h"
#include "programs/Quorrel/quorrel_boot.h"
#include "programs/Quorrel/quorrel_classic.h"
#include "runtime/messages.h"

namespace {

// Common ending of every build failure; callers that know the cause print it first with
// ERROR_message.
[[noreturn]] void cboot_fail(void) { ERROR_exit("Quorrel: cannot build condition-bootstrap samples"); }

struct file_closer {
  // unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
  // fclose.
  void operator()(FILE *f) const { fclose(f); }
};

// One group label per condition from the -cond_group file.
std::vector<std::string> read_groups(const char *name, int K) {
  std::unique_ptr<FILE, file_closer> fp(fopen(name, "r"));
  if (!fp) {
    ERROR_message("Quorrel: cannot open -cond_group file '%s'", name);
    cboot_fail();
  }
  std::vector<std::string> labels;
  char buf[4096];
  while (fgets(buf, sizeof buf, fp.get()) != nullptr) {
    char *p = buf;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' || *p == '\v') p++;
    // Blank and comment lines are skipped without using up a condition: the n-th remaining line
    // labels the n-th condition.
    if (*p == '\0' || *p == '#') continue;
    char *hash = strchr(p, '#');
    // Cuts a trailing comment, so "faces # left" gives the label "faces".
    if (hash != nullptr) *hash = '\0';
    std::vector<std::string> words;
    for (char *w = strtok(p, " \t\r\n\f\v"); w != nullptr; w = strtok(nullptr, " \t\r\n\f\v")) words.emplace_back(w);
    if (words.size() != 1 || words[0].size() > 511) {
      ERROR_message("Quorrel: -cond_group '%s' needs one label per line", name);
      cboot_fail();
    }
    // Tested before the label is stored, so a surplus label stops the reading at once; a shortage
    // can only be seen after the loop.
    if ((int)labels.size() >= K) {
      ERROR_message("Quorrel: -cond_group '%s' has more than %d condition labels", name, K);
      cboot_fail();
    }
    labels.push_back(words[0]);
  }
  if ((int)labels.size() != K) {
    ERROR_message("Quorrel: -cond_group '%s' has %d labels; need %d (one per condition)", name, (int)labels.size(), K);
    cboot_fail();
  }
  return labels;
}

}  // namespace

std::unique_ptr<rsa_cond_boot_set> rsa_cond_boot_build(const rsa_opts &o, int K, int nsubj) {
  // A null result means that no condition bootstrap was asked for; rsa_cond_boot_location
  // dereferences the set and must not be called then.
  if (o.cond_bootstrap <= 0) return nullptr;
  const int B = o.cond_bootstrap;
  // Group numbers by first appearance of each label.
  std::vector<int> group((size_t)K);
  int G = K;
  if (o.cond_group != nullptr) {
    const std::vector<std::string> labels = read_groups(o.cond_group, K);
    std::vector<std::string> seen;
    for (int c = 0; c < K; c++) {
      int g = -1;
      for (size_t q = 0; q < seen.size() && g < 0; q++)
        if (seen[q] == labels[(size_t)c]) g = (int)q;
      // Labels a, b, a, c become groups 0, 1, 0, 2, so G is 3. Members of a group need not be
      // adjacent in the file.
      if (g < 0) g = (int)seen.size(), seen.push_back(labels[(size_t)c]);
      group[(size_t)c] = g;
    }
    G = (int)seen.size();
    if (G < 3) {
      ERROR_message("Quorrel: -cond_group '%s' defines only %d groups; need at least 3", o.cond_group, G);
      cboot_fail();
    }
  } else {
    // Without a group file every condition is a group of its own, and the rest of the build runs
    // unchanged.
    for (int c = 0; c < K; c++) group[(size_t)c] = c;
  }
  std::vector<std::vector<int>> members((size_t)G);
  for (int c = 0; c < K; c++) members[(size_t)group[(size_t)c]].push_back(c);

  // Resamples groups, not conditions: index holds G group numbers per draw, draw b starting at b *
  // G. It is needed only until the positions are expanded below, and each path frees it.
  THD_boot_set *gb = THD_boot_set_build(G, B, (uint64_t)o.seed);
  if (gb == nullptr) cboot_fail();
  auto set = std::make_unique<rsa_cond_boot_set>();
  set->ndraw = B, set->ncond = K, set->ngroup = G;
  set->npos.assign((size_t)B, 0), set->offset.assign((size_t)B + 1, 0), set->usable.assign((size_t)B, 0);
  std::vector<unsigned char> mark((size_t)K);
  for (int b = 0; b < B; b++) {
    int64_t np = 0;
    // The number of positions varies between draws when groups differ in size: with groups of 1, 2
    // and 3 conditions, drawing the third twice and the first once gives 7 positions.
    for (int j = 0; j < G; j++) np += (int64_t)members[(size_t)gb->index[(size_t)b * G + j]].size();
    // Offsets are stored as int, so the running total is tested in 64 bits before it is narrowed.
    if ((int64_t)set->offset[(size_t)b] + np >= ((int64_t)1 << 31)) {
      THD_boot_set_free(gb);
      ERROR_message("Quorrel: condition-bootstrap index set is too large");
      cboot_fail();
    }
    set->npos[(size_t)b] = (int)np;
    set->offset[(size_t)b + 1] = set->offset[(size_t)b] + (int)np;
    if (np > set->maxpos) set->maxpos = (int)np;
    std::fill(mark.begin(), mark.end(), 0);
    int distinct = 0;
    for (int j = 0; j < G; j++)
      for (int c : members[(size_t)gb->index[(size_t)b * G + j]]) {
        set->pos.push_back(c);
        // Counts different conditions, not positions: a group drawn twice adds its members to pos
        // twice but to distinct once.
        if (!mark[(size_t)c]) mark[(size_t)c] = 1, distinct++;
      }
    // An unusable draw keeps its positions and offset, so all arrays stay indexed by the draw
    // number; only the flag excludes it.
    if (distinct >= 3) set->usable[(size_t)b] = 1, set->nusable++;
  }
  THD_boot_set_free(gb);
  // A product below 2^32 has a half below 2^31, so maxpairs fits in an int.
  if ((int64_t)set->maxpos * (set->maxpos - 1) >= ((int64_t)1 << 32)) {
    ERROR_message("Quorrel: -cond_group bootstrap sample is too large (%d positions)", set->maxpos);
    cboot_fail();
  }
  set->maxpairs = (int)((int64_t)set->maxpos * (set->maxpos - 1) / 2);
  if (set->nusable < 10) {
    ERROR_message("Quorrel: only %d condition-bootstrap draws retained 3 distinct\n"
                  "       conditions; need at least 10 usable draws",
                  set->nusable);
    cboot_fail();
  }
  if (!o.quiet) {
    if (o.bootstrap > 0) {
      // The smaller of the two resampled units sets the printed degrees of freedom: 20 subjects
      // and 12 groups give 11.
      const int df = (nsubj < G ? nsubj : G) - 1;
      INFO_message("Quorrel: %d synchronized subject x condition draws over %d condition group%s; %.3g%% "
                   "corrected-variance t CI (df=%d)%s",
                   B, G, G == 1 ? "" : "s", (double)o.boot_ci, df,
                   set->nusable < B ? "; invalid condition draws omitted" : "");
    } else {
      INFO_message("Quorrel: %d condition-bootstrap samples over %d group%s, %.3g%% percentile CI%s", B, G,
                   G == 1 ? "" : "s", (double)o.boot_ci,
                   set->nusable < B ? " (draws with <3 distinct conditions omitted)" : "");
    }
  }
  return set;
}

// Works draw by draw: the kept pairs are listed once, then each subject's values and the model
// values are gathered at those pairs, and the subject results are summed per model. Needs the
// built set, the subject triangles of this location in cs.tri, and bound maps reaching index l.
// The work space cs.cbwork is shared by all calls on the same run.
void rsa_cond_boot_location(rsa_run &run, int l) {
  const rsa_opts &o = *run.opts;
  rsa_classic_state &cs = *run.classic;
  const rsa_cond_boot_set &cb = *cs.cond_boot;
  const int n = run.nsubj, K = cs.K, M = (int)run.models.size(), B = cb.ndraw;
  const int rank_mode = o.metric == RSA_CMP_SPEARMAN ? 1 : 2;
  // Index of pair (i, j) in an upper triangle stored row by row without its diagonal; i must be
  // less than j. With K = 5, pair (1, 3) is at 5 - 1 + 1 = 5, after the four pairs of row 0 and
  // pair (1, 2).
  auto tpos = [K](int i, int j) { return i * K - i * (i + 1) / 2 + (j - i - 1); };
  // Per draw the kept condition pairs, then per model the draw statistic.
  std::vector<int> pa((size_t)cb.maxpairs), pb((size_t)cb.maxpairs);
  // Sized for the largest draw so that all draws reuse them; a smaller draw fills only the first c
  // entries of each column. At least one column is allocated even without models.
  std::vector<float> x((size_t)cb.maxpairs), cols((size_t)(M > 0 ? M : 1) * cb.maxpairs), out((size_t)(M > 0 ? M : 1));
  std::vector<const float *> cptr((size_t)(M > 0 ? M : 1));
  std::vector<double> sums((size_t)M * B, 0.0);
  std::vector<unsigned char> valid((size_t)B, 0);
  for (int b = 0; b < B; b++) {
    if (!cb.usable[(size_t)b]) continue;
    const int *pos = cb.pos.data() + cb.offset[(size_t)b];
    const int np = cb.npos[(size_t)b];
    int c = 0;
    // Positions holding 2, 2, 5 give the pair (2, 5) twice and drop (2, 2), so a condition drawn
    // more often weighs more without adding self-pairs.
    for (int p = 0; p < np; p++)
      for (int q = p + 1; q < np; q++)
        if (pos[p] != pos[q]) pa[(size_t)c] = pos[p], pb[(size_t)c] = pos[q], c++;
    valid[(size_t)b] = 1;
    for (int s = 0; s < n; s++) {
      const float *tri = cs.tri.data() + (size_t)s * cs.P;
      for (int k = 0; k < c; k++) {
        // Positions follow the order of the draw, so a pair can come as (5, 2); the triangle index
        // needs the smaller condition first.
        const int i = pa[(size_t)k] < pb[(size_t)k] ? pa[(size_t)k] : pb[(size_t)k];
        const int j = pa[(size_t)k] < pb[(size_t)k] ? pb[(size_t)k] : pa[(size_t)k];
        x[(size_t)k] = tri[tpos(i, j)];
      }
      // Each model's values at the same condition pairs (its matrix at
      // (condition at p, condition at q), or the subject's own triangle).
      for (int m = 0; m < M; m++) {
        float *col = cols.data() + (size_t)m * cb.maxpairs;
        // A model without triangles per subject has no entry or an empty one here, and its one
        // matrix then serves all subjects.
        const bool own = (size_t)m < cs.subj_model_tri.size() && !cs.subj_model_tri[(size_t)m].empty();
        const float *mt = own ? cs.subj_model_tri[(size_t)m].data() + (size_t)s * cs.P : nullptr;
        const THD_rdm *R = run.models[(size_t)m].rdm;
        for (int k = 0; k < c; k++) {
          const int a = pa[(size_t)k], bb = pb[(size_t)k];
          col[k] = own ? mt[tpos(a < bb ? a : bb, a < bb ? bb : a)] : R->mat[(size_t)a * K + bb];
        }
        cptr[(size_t)m] = col;
      }
      if (o.model_joint) {
        // Cleared for each subject because the fit's return value is not used: a coefficient the
        // fit leaves unwritten adds 0 instead of the previous subject's value.
        for (int m = 0; m < M; m++) out[(size_t)m] = 0.0f;
        (void)THD_rdm_joint_regress(c, x.data(), M, cptr.data(), rank_mode, cs.cbwork, out.data());
        for (int m = 0; m < M; m++) sums[(size_t)m * B + b] += out[(size_t)m];
      } else {
        // Each model is compared on its own here, and the sums are of rsa_cz values, which is why
        // tanh is applied to their mean further down but not to joint coefficients.
        for (int m = 0; m < M; m++)
          sums[(size_t)m * B + b] +=
              rsa_cz(THD_rdm_compare(c, x.data(), cptr[(size_t)m], o.metric, cs.cbwork->vec[2], cs.cbwork->vec[3]));
      }
    }
  }
  // Percentile interval of tanh(draw sum / n) (coefficients: sum / n)
  // over the usable draws with a finite value; none: both bounds 0.
  std::vector<float> vals((size_t)B);
  for (int m = 0; m < M; m++) {
    int S = 0;
    for (int b = 0; b < B; b++) {
      if (!valid[(size_t)b]) continue;
      // For 3 subjects with a sum of 1.5 the mean is 0.5: a joint coefficient stays 0.5, a
      // comparison becomes about 0.462.
      const float v = o.model_joint ? (float)(sums[(size_t)m * B + b] / n) : std::tanh((float)(sums[(size_t)m * B + b] / n));
      // Packs the finite values at the front of vals, so S is both the count and the next free
      // place. The buffer is refilled for every model.
      if (std::isfinite(v)) vals[(size_t)S++] = v;
    }
    // The option is a percentage while the call takes the excluded share: 95 gives 0.05.
    rsa_boot_bounds(S, vals.data(), 1.0f - (o.boot_ci / 100.0f), &cs.cblo[(size_t)m][(size_t)l],
                    &cs.cbhi[(size_t)m][(size_t)l]);
  }
}
