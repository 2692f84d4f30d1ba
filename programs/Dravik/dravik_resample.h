// Resampling sets of the subjects, drawn once per run and shared by every
// unit: group relabellings (exact enumeration of the distinct two-label
// assignments, or random relabellings with row 0 the identity) and
// within-group bootstrap draws.  Local to Dravik.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct isc_perm_rows {
  int nrow = 0;
  int n = 0;
  bool exact = false;
  std::vector<int> rows;  // nrow x n: position i -> subject taking its place
  const int *row(int r) const { return rows.data() + size_t(r) * n; }
};

// Group relabellings from the shared exchangeability scheme: exact when the
// number of distinct assignments is at most 200000 and either exact_pref or
// draws reaches it; else random relabellings with row 0 the identity.
// gcode holds 0/1 per subject.  0 on success; 1 when the codes do not give
// two distinct labels; 2 when the set cannot be built.
int isc_build_group_perms(int n, const int *gcode, bool exact_pref, int draws, int64_t seed, isc_perm_rows &out);

// nb draws (shared bootstrap tables within strata); position i holds a
// subject drawn with replacement from the group of subject i.  False when
// the table cannot be built.
bool isc_build_boot(int n, const int *gcode, int nb, int64_t seed, std::vector<int> &out);

// Benjamini-Hochberg q-values over the tests with mask[k] != 0 (others 1)
// (the shared routine).
void isc_fdr_qvalues_mask(int n, const float *p, const unsigned char *mask, float *q);
// Two-sided (tail 0) or one-sided normal equivalent of p, signed for two-sided.
float isc_perm_p2z(float p, float stat, int twosided);

// Within-subject condition swaps: nrow x n bytes, 1 = swap the subject's
// two conditions.  Exact (all 2^n patterns) when 2^n <= 200000 and either
// exact_pref or draws reaches 2^n; else random rows with row 0 unswapped.
struct isc_swap_rows {
  int nrow = 0;
  int n = 0;
  bool exact = false;
  std::vector<unsigned char> rows;
  const unsigned char *row(int r) const { return rows.data() + size_t(r) * n; }
};
// False when the set cannot be built.
bool isc_build_swaps(int n, bool exact_pref, int draws, int64_t seed, isc_swap_rows &out);

// Circular shifts (shared shift tables): N draws of n shifts, draw 0 all
// zero, others in [K, T - K].  False when 2K >= T.
bool isc_build_shifts(int n, int T, int N, int K, int64_t seed, std::vector<int> &out);
// Every alignment of one shift for all n units, once (draw 0 the identity,
// then each shift in [K, T - K]); false when 2K >= T.
bool isc_enumerate_shifts(int n, int T, int K, std::vector<int> &out);
// N draws of those alignments with replacement, the identity among them
// (draw 0 the identity); false when 2K >= T.
bool isc_draw_alignments(int n, int T, int N, int K, int64_t seed, std::vector<int> &out);
