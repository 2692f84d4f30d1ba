// Requests that combine named models: contrasts and commonality analyses.
#include "programs/Quorrel/models.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/rdm.h"
#include "programs/Quorrel/fitted_model_requests.h"
#include "runtime/messages.h"

namespace {

// Model m negated, or null when it enters contrasts as it is.
std::shared_ptr<THD_rdm> negated_if_other_sense(const rsa_run &run, int m) {
  const rsa_model &mod = run.models[(size_t)m];
  if (rsa_model_in_neural_sense(run, mod)) return nullptr;  // so it has a fixed RDM
  THD_rdm *neg = rsa_negated_rdm(mod.rdm);
  if (neg == nullptr) ERROR_exit("Quorrel: cannot allocate the contrast matrices");
  // The deleter lets copies of a contrast share one matrix, which is freed with the last copy.
  return std::shared_ptr<THD_rdm>(neg, THD_rdm_free);
}

}  // namespace

// Returns a new matrix that the caller must free, or null when it cannot be allocated. The sense
// flag flips with the sign, so a distance of 0.3 becomes -0.3 marked as a similarity. The values
// are not shifted to 1 - d; a Pearson or rank correlation is blind to such an offset.
THD_rdm *rsa_negated_rdm(const THD_rdm *r) {
  THD_rdm *neg = THD_rdm_new(r->n);
  if (neg == nullptr) return nullptr;
  for (size_t k = 0; k < (size_t)r->n * r->n; k++) neg->mat[k] = -r->mat[k];
  neg->is_dist = r->is_dist ? 0 : 1;
  return neg;
}

// The models must already be in run.models, because a contrast stores positions in that list and
// takes its negated matrices from it.
void build_contrasts(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  for (const char *req : o.contrasts) {
    int best_a = -1, best_b = -1;
    // Resolved over models and fitted models (a request that names no pair,
    // or mixes the two kinds, ends the run there); a fitted pair is stored
    // there, a fixed pair comes back here.
    if (rsa_resolve_contrast(run, req, &best_a, &best_b)) continue;
    rsa_contrast c;
    c.name = std::string(req).substr(0, 159);
    c.a = best_a, c.b = best_b;
    // A model of the other sense enters negated: the plain rA - rB mixed senses or reversed the sign.
    c.neg_a = negated_if_other_sense(run, c.a);
    c.neg_b = negated_if_other_sense(run, c.b);
    run.contrasts.push_back(c);
  }
  if (!run.contrasts.empty()) {
    const bool classic = o.mode == RSA_MODE_CLASSIC;
    if (!o.contrast_hyp_given && !o.quiet)
      WARNING_message("Quorrel: -model_contrast is using -contrast_hypothesis legacy;\n"
                      "       specify superiority or alignment to make the scientific null explicit");
    // The two guards mirror each other: in classic mode alignment needs the condition null and
    // superiority the subject null. Other hypotheses pass both.
    if (classic && o.contrast_hyp == RSA_CONTRAST_ALIGNMENT && !o.classic_conditions)
      ERROR_exit("Quorrel: classic -classic_null subjects tests paired superiority, not a sharp alignment null;\n"
                 "       use -classic_null conditions for -contrast_hypothesis alignment");
    if (classic && o.contrast_hyp == RSA_CONTRAST_SUPERIORITY && o.classic_conditions)
      ERROR_exit("Quorrel: the shared condition-label contrast null does not test equal nonzero model performance;\n"
                 "       use -contrast_hypothesis alignment, or -classic_null subjects for superiority");
    // (The contrast list is printed at the end of stage 3.)
  }
}

// fitted chooses the list that c.a and c.b index, the fitted models or the fixed ones.
std::string rsa_contrast_sign_text(const rsa_run &run, const rsa_contrast &c, bool fitted) {
  const std::string &A = fitted ? run.fitted.fits[(size_t)c.a].name : run.models[(size_t)c.a].name;
  const std::string &B = fitted ? run.fitted.fits[(size_t)c.b].name : run.models[(size_t)c.b].name;
  std::string text = "positive means " + A + " matches the neural geometry better";
  if (!c.neg_a && !c.neg_b) return text;
  const char *neural = rsa_neural_dissimilar(*run.opts) ? "neural distances" : "neural similarities";
  // Either negation serves when both exist, since both models then differ from the same neural
  // sense. The flag is that of the negated copy, so the words are swapped: a distance model
  // against neural similarities has a copy with is_dist 0 and prints "a distance".
  const THD_rdm *one = c.neg_a ? c.neg_a.get() : c.neg_b.get();  // its negation: the other sense
  if (c.neg_a && c.neg_b)
    return text + " (" + A + " and " + B + ", " + (one->is_dist ? "similarities" : "distances") + " against " + neural +
           ", enter as -r)";
  return text + " (" + (c.neg_a ? A : B) + ", " + (one->is_dist ? "a similarity" : "a distance") + " against " +
         neural + ", enters as -r)";
}

void rsa_report_contrast_signs(const rsa_run &run, FILE *fp) {
  for (const auto &c : run.contrasts)
    fprintf(fp, "# contrast sign: %s -> %s\n", c.name.c_str(), rsa_contrast_sign_text(run, c).c_str());
}

// The commonality requests: two or three distinct models and the names of
// their components.
void build_commonality(rsa_run &run) {
  const rsa_opts &o = *run.opts;
  // Running offset of the components over all requests. Two models give 5 names and three give 10,
  // so "A,B" followed by "A,B,C" get first = 0 and 5.
  int pos = 0;
  for (const char *req : o.commonality) {
    if (o.metric != RDM_CMP_PEARSON && o.metric != RDM_CMP_SPEARMAN)
      ERROR_exit("Quorrel: -model_commonality requires -metric pearson or spearman;\n"
                 "       its R2 decomposition is a regression statistic");
    const std::string text = std::string(req).substr(0, 511);
    // With empty pieces refused and a comma required, the split below yields at least two names,
    // none of them empty.
    if (text.empty() || text.find(',') == std::string::npos || text.front() == ',' || text.back() == ',' ||
        text.find(",,") != std::string::npos)
      ERROR_exit("Quorrel: -model_commonality '%s' must be 'A,B' or 'A,B,C'", req);
    std::vector<std::string> parts;
    size_t a = 0;
    // For "A,B" the pieces start at 0 and 2; after the last one a is size + 1, which ends the
    // loop.
    while (a <= text.size()) {
      size_t b = text.find(',', a);
      if (b == std::string::npos) b = text.size();
      parts.push_back(text.substr(a, b - a));
      a = b + 1;
    }
    // Must precede the loop that fills c.m by position, so that at most three slots are written.
    if (parts.size() > 3) ERROR_exit("Quorrel: -model_commonality '%s' names more than three models", req);
    rsa_commonality c;
    c.nmodel = (int)parts.size();
    bool ok = true;
    for (int k = 0; k < c.nmodel; k++) {
      c.m[k] = -1;
      for (size_t j = 0; j < run.models.size(); j++)
        if (run.models[j].name == parts[k]) {
          c.m[k] = (int)j;
          break;
        }
      if (c.m[k] < 0) ok = false;
      // Catches a model named twice, as in "A,A".
      for (int q = 0; q < k; q++)
        if (c.m[q] == c.m[k]) ok = false;
    }
    if (!ok) {
      std::string known;
      for (const auto &m : run.models) known += (known.empty() ? "" : ", ") + m.name;
      ERROR_exit("Quorrel: -model_commonality '%s' must name two or three DISTINCT models\n"
                 "       as 'A,B' or 'A,B,C'.  Known models: %s",
                 req, known.c_str());
    }
    // The precisions in the formats cut long model names, so no component name exceeds 155
    // characters and the buffer cannot truncate one.
    char b[512];
    const char *A = parts[0].c_str(), *B = parts[1].c_str();
    if (c.nmodel == 2) {
      snprintf(b, sizeof b, "uniq_%.150s", A), c.names.emplace_back(b);
      snprintf(b, sizeof b, "uniq_%.150s", B), c.names.emplace_back(b);
      snprintf(b, sizeof b, "common_%.70s_%.70s", A, B), c.names.emplace_back(b);
      snprintf(b, sizeof b, "partialR2_%.145s", A), c.names.emplace_back(b);
      snprintf(b, sizeof b, "partialR2_%.145s", B), c.names.emplace_back(b);
    } else {
      const char *C = parts[2].c_str();
      snprintf(b, sizeof b, "uniq_%.45s_given_%.45s_%.45s", A, B, C), c.names.emplace_back(b);
      snprintf(b, sizeof b, "uniq_%.45s_given_%.45s_%.45s", B, A, C), c.names.emplace_back(b);
      snprintf(b, sizeof b, "uniq_%.45s_given_%.45s_%.45s", C, A, B), c.names.emplace_back(b);
      // The shares of two models that exclude the third, in the order AB, AC, BC.
      snprintf(b, sizeof b, "common_%.40s_%.40s_not_%.40s", A, B, C), c.names.emplace_back(b);
      snprintf(b, sizeof b, "common_%.40s_%.40s_not_%.40s", A, C, B), c.names.emplace_back(b);
      snprintf(b, sizeof b, "common_%.40s_%.40s_not_%.40s", B, C, A), c.names.emplace_back(b);
      snprintf(b, sizeof b, "common_%.40s_%.40s_%.40s", A, B, C), c.names.emplace_back(b);
      snprintf(b, sizeof b, "partialR2_%.40s_given_%.40s_%.40s", A, B, C), c.names.emplace_back(b);
      snprintf(b, sizeof b, "partialR2_%.40s_given_%.40s_%.40s", B, A, C), c.names.emplace_back(b);
      snprintf(b, sizeof b, "partialR2_%.40s_given_%.40s_%.40s", C, A, B), c.names.emplace_back(b);
    }
    c.first = pos;
    // Advanced before the move below, which may leave c.names empty.
    pos += (int)c.names.size();
    run.comm.push_back(std::move(c));
  }
}

