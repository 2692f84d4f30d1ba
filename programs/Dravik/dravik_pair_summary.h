// Fast summaries of many member lists over one subject x subject matrix:
// the group permutation and the condition swaps ask for the pairwise
// median or Fisher mean of thousands of member lists of the same matrix.
//
// The matrix's pair values are ranked once per unit; a list's median is
// then the k-th smallest rank among its pairs (a bit set over the ranks),
// and its Fisher mean adds the pairs' atanh values, formed once, in the
// list's own order.  Both give the same bits as isc_pairwise on the list.
#pragma once

#include <cstdint>
#include <vector>

// Pair lists of several member lists: list l holds the pair indices (row
// order of the upper triangle of an nsubj x nsubj matrix) of its members
// (i < j in the list's order), as isc_pairwise visits them.
struct isc_pair_lists {
  int nsubj = 0;
  std::vector<int> start;  // nlist + 1 offsets into idx
  std::vector<int> idx;
  std::vector<uint8_t> idx8;  // idx as bytes, while every pair index fits one
  int count() const { return int(start.size()) - 1; }
};

// Appends the list of nmem distinct members (each in [0, nsubj)); false
// when a member is out of range or repeated (the list is not added).
bool isc_pair_lists_add(isc_pair_lists &pl, int nmem, const int *members);

// Per-unit ranked pair values of one matrix.
struct isc_pair_table {
  int npair = 0, kind = 0;
  std::vector<uint32_t> rank;  // npair: rank of pair p by value
  std::vector<float> sorted;   // npair values ascending
  std::vector<double> sorted_z;  // kind 1: their Fisher z (clamped to +-0.999999 as the summaries clamp)
  std::vector<double> fz;      // npair atanh of the clamped values (kind 2)
  std::vector<uint64_t> bits;  // scratch bit set over the ranks
  std::vector<int> order;      // scratch
  // With at most 256 pairs: per pair its rank as a one-bit set of 4 words,
  // so that a list's set is the union of its pairs' sets.
  std::vector<uint64_t> onehot;  // npair x 4 (kind 1, npair <= 256)
  // Kind 1: per subject the ranks of its pairs as a bit set (nsubj x words).
  int nsubj = 0;
  std::vector<uint64_t> subj_bits;
  std::vector<uint64_t> below, equal;  // scratch bit sets over the ranks
  // Kind 1: per rank the ranks of its value, [tie_lo, tie_hi), and the
  // pair's two subjects; the ranks in use as a bit set (npair bits).
  std::vector<int> tie_lo, tie_hi, pair_a, pair_b;
  std::vector<uint64_t> valid;
  std::vector<uint64_t> split;  // scratch: two bit sets over the ranks
  // Kind 1 with at most 256 pairs: subj_bits and valid in 4 words each (the
  // words past the ranks zero), so that a split's sets stay in registers.
  std::vector<uint64_t> subj_bits4, valid4;
  std::vector<uint64_t> prefix4;  // 257 x 4: per rank count k the set of the ranks below k
  // Kind 1 with at most 256 pairs: per rank count k and subject i the set of
  // the subjects whose pair with i has a rank below k ((npair + 1) x nsubj),
  // so that a member's count of its list's pairs below a median is one word.
  std::vector<uint32_t> below_subj;
};

// Fills the table from the nsubj x nsubj matrix (every value finite) for
// summary kind 1 (median) or 2 (Fisher mean).
void isc_pair_table_fill(int nsubj, const float *mat, int kind, isc_pair_table &t);

// The summary of list l, equal to isc_pairwise of its members on the
// matrix; NaN for a list without pairs.
float isc_pair_table_summary(isc_pair_table &t, const isc_pair_lists &pl, int l);

// What a median's variance from its list's subjects needs, for a kind-1
// table's list l, whose nmem members are mem: the median med (that of
// isc_pair_table_summary), per member the count of its pairs below med (a
// tie a half) as their sum S over the pairs, the sum Q of the pairs'
// squared counts and the sum R2 of the members' squared counts, and the
// list's order statistics at the places plo and phi (0-based, ascending) in
// lo and hi (the places kept beside them), with the three values' Fisher z.
// False for a list of fewer than 2 pairs.
struct isc_pair_median_parts {
  float med = 0.0f, lo = 0.0f, hi = 0.0f;
  double zmed = 0.0, zlo = 0.0, zhi = 0.0;  // their Fisher z
  int plo = 0, phi = 0;
  double S = 0.0, Q = 0.0, R2 = 0.0;
};
bool isc_pair_table_median_parts(isc_pair_table &t, const isc_pair_lists &pl, int l, int nmem, const int *mem,
                                 int plo, int phi, isc_pair_median_parts &out);

// The median parts of both lists of a split of the table's subjects: the
// na members a and the nb others b (together every subject once), at the
// places pa[0], pa[1] of a's list and pb[0], pb[1] of b's, in out[0] and
// out[1]; the same values as isc_pair_table_median_parts gives each list.
// A list's pairs are those that no subject of the other list is in.  False
// for a list of fewer than 2 pairs.
bool isc_pair_table_split_parts(isc_pair_table &t, int na, const int *a, int nb, const int *b, const int *pa,
                                const int *pb, isc_pair_median_parts *out);
