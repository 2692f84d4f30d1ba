// The location maps of one tested effect (and its family-wise null), and
// a contrast of two models.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct THD_rdm;

// A contrast of two models (fixed or fitted).  A fixed model whose sense
// differs from the neural matrices' enters the difference negated (its
// comparison is then its matching-positive r): neg_a and neg_b hold those
// negated matrices, null where the model enters as it is.
struct rsa_contrast {
  std::string name;
  int a = 0, b = 0;  // model indices
  std::shared_ptr<THD_rdm> neg_a, neg_b;
};

// The matrices contrast c compares at a location (mrdm: the location's
// model matrices; neg: where only some subjects have data there, the
// location's own negated matrices of the contrast, A's then B's).
inline const THD_rdm *rsa_contrast_a(const rsa_contrast &c, THD_rdm *const *mrdm, const THD_rdm *const *neg = nullptr) {
  return c.neg_a ? (neg != nullptr ? neg[0] : c.neg_a.get()) : mrdm[c.a];
}
inline const THD_rdm *rsa_contrast_b(const rsa_contrast &c, THD_rdm *const *mrdm, const THD_rdm *const *neg = nullptr) {
  return c.neg_b ? (neg != nullptr ? neg[1] : c.neg_b.get()) : mrdm[c.b];
}

// The negated matrices of contrast c in a location's cneg (A's and B's of
// each contrast in turn), for rsa_contrast_a and rsa_contrast_b; null
// where cneg has none (the contrast's own).
inline const THD_rdm *const *rsa_contrast_neg(const std::vector<const THD_rdm *> &cneg, size_t c) {
  return 2 * c + 1 < cneg.size() ? cneg.data() + 2 * c : nullptr;
}

// Per-effect location maps and FWE/FDR results of one family.
struct rsa_family {
  std::vector<float> effect, second, p, z, q, pfwe, zfwe;
  std::vector<float> maxnull;  // one entry per relabelling
  // Where the null compares a statistic other than the effect (the joint
  // tests' pivotal statistic), its observed value per location with the
  // effect's sign; the family-wise p reads it.  Empty otherwise.
  std::vector<float> pivot;
  // Per location 1 where the location takes no part in the maxima (its null
  // cannot reach p 0.05 there): its family-wise p is 1.  Empty: none.
  std::vector<unsigned char> outside;
  // The maxima of the locations of each subject count (family_wise_counts.h):
  // per count met, that count and one maximum per draw.  Where subjects
  // without data leave locations of unequal counts, the family-wise p reads
  // these; with one count, maxnull alone.
  std::vector<std::pair<int, std::vector<float>>> bycount;
};

// Marks location l of a family of L locations outside its maxima.
inline void rsa_family_leave_out(rsa_family &f, int L, int l) {
  if (f.outside.empty()) f.outside.assign((size_t)L, 0);
  f.outside[(size_t)l] = 1;
}

// True when location l takes no part in the family's maxima.
inline bool rsa_family_outside(const rsa_family &f, int l) {
  return (size_t)l < f.outside.size() && f.outside[(size_t)l] != 0;
}
