/*
 * Caches float copies of a plane's intensity and threshold columns and answers percentile queries
 * from them. PLIV_OverlayPercentile picks the column from the plane's options, has
 * PLIV_SetOverlay_Vecs load it and build its percentile table when needed, then reads one table
 * entry. The table comes from PLIV_PercFullRangeVol, which passes an even grid of percentiles to
 * PLIV_PercRangeVol. A cache stays valid as long as its stored key matches letter, column and
 * dataset id, so values changed in place are noticed only after a clear, a reset or the dataset's
 * reset mark. PLIV_PercRange and PLIV_dPercRange work on plain arrays and leave the cache alone.
 */
#include "surface/colour/overlay_value_vectors.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "markup/ni_element.h"
#include "runtime/trace.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/index_sort.h"

namespace {

// The five cache fields of one letter.
struct VecFields {
  // These point into the plane itself, so writing through them changes the plane; they hold no
  // data of their own.
  float **vec;
  int *n;
  char *id;
  float **perc;
  int *n_perc;
};

// Any letter other than 'T' selects the V fields, so callers must have ruled out 'A' and bad
// letters first.
VecFields fields_of(PLIV_OVERLAYS *S, char vec) {
  if (vec == 'T') return {&S->T, &S->N_T, S->T_identifier, &S->Tperc, &S->N_Tperc};
  return {&S->V, &S->N_V, S->V_identifier, &S->Vperc, &S->N_Vperc};
}

void clear_fields(const VecFields &f) {
  std::free(*f.vec);
  *f.vec = nullptr;
  *f.n = -1;
  // An empty key can't match a built one, which starts with its letter, so the next update is
  // forced to load the column again.
  f.id[0] = '\0';
  *f.n_perc = -1;
  std::free(*f.perc);
  *f.perc = nullptr;
}

// Visitor for overlay_visit: it receives planes showing any dataset and acts only on those whose
// link is the very record passed as data.
void clear_plane_of(PLIV_OVERLAYS *S, void *data) {
  if (S != nullptr && S->dset_link == static_cast<PLIV_DSET *>(data)) {
    (void)PLIV_SetOverlay_Vecs(S, 'A', -1, "clear", -1);
  }
}

// Index of a percentile in n sorted values, as the rule gives it.
int perc_index(float P, int n) {
  // Nearest-rank rule without interpolation; halves go to the even index in the default rounding
  // mode. For P = 50 and n = 4, 50 * 3 / 100 = 1.5 gives index 2. Callers refuse n = 0, which at P
  // = 100 would give index -1.
  const float prod = P * static_cast<float>(n - 1);
  return static_cast<int>(std::rint(static_cast<double>(prod) / 100.0));
}

}  // namespace

bool PLIV_SetOverlay_Vecs(PLIV_OVERLAYS *Sover, char vec, int icol, const char *task, int perc) {
  static const char FuncName[] = {"PLIV_SetOverlay_Vecs"};
  ENTRY("PLIV_SetOverlay_Vecs");
  if (task == nullptr) task = "update";
  if (Sover == nullptr) {
    PLR_Err("NULL input");
    RETURN(false);
  }
  PLIV_DSET *dset = Sover->dset_link;
  if (dset == nullptr) RETURN(true);
  if (dset->dnel != nullptr) {
    const char *mark = NI_get_attribute(dset->dnel, "ResetOverlay_Vecs");
    if (mark != nullptr && std::strcmp(mark, "yes") == 0) {
      // The mark must change before the caches are cleared: the visit below calls this function
      // again for planes of the same dataset, and a mark still at "yes" would make it recurse
      // without end.
      NI_set_attribute(dset->dnel, "ResetOverlay_Vecs", "nope");
      clear_fields(fields_of(Sover, 'T'));
      clear_fields(fields_of(Sover, 'V'));
      (void)PLIV_DSET_ClearOverlay_Vecs(dset);
    }
  }
  // Handled ahead of the letter check below because 'A' is accepted for this task alone.
  if (std::strcmp(task, "clear") == 0) {
    if (vec == 'A') {
      clear_fields(fields_of(Sover, 'T'));
      clear_fields(fields_of(Sover, 'V'));
    } else if (vec == 'T' || vec == 'V') {
      clear_fields(fields_of(Sover, vec));
    } else {
      PLR_Err("Bad vec=%c", vec);
      RETURN(false);
    }
    RETURN(true);
  }
  if (vec != 'T' && vec != 'V') {
    PLR_Err("vec of %c not valid down here", vec);
    RETURN(false);
  }
  // Clearing first empties the key, so the update that follows reloads the column even when
  // letter, column and dataset are unchanged.
  if (std::strcmp(task, "reset") == 0) {
    if (!PLIV_SetOverlay_Vecs(Sover, vec, icol, "clear", perc)) {
      PLR_Err("Failed to clear");
      RETURN(false);
    }
    if (!PLIV_SetOverlay_Vecs(Sover, vec, icol, "update", perc)) {
      PLR_Err("Failed to update under reset");
      RETURN(false);
    }
    RETURN(true);
  }
  if (std::strcmp(task, "update") != 0) {
    PLR_Err("Bad task %s", task);
    RETURN(false);
  }
  const VecFields f = fields_of(Sover, vec);
  char key[PLIV_OVERLAY_VEC_ID_SIZE];
  const char *dsid = PLIV_sdset_id(dset);
  std::snprintf(key, sizeof(key), "%c_%d_%s", vec, icol, dsid ? dsid : "");
  // A new key means another column or dataset. The old percentile table goes together with the old
  // values, so the two can't describe different columns.
  if (std::strcmp(key, f.id) != 0) {
    clear_fields(f);
    *f.vec = PLIV_DsetCol2Float(dset, icol, 0);
    if (*f.vec == nullptr) {
      PLIV_SL_Err("Failed to get %c", vec);  // the one error entered in the message log
      RETURN(false);
    }
    *f.n = dset->dnel ? dset->dnel->vec_filled : 0;
    if (perc) *f.perc = PLIV_PercFullRangeVol(*f.vec, *f.n, 3, 1, f.n_perc);
    // The key is stored only once the column is loaded; after a failed load it stays empty and the
    // next update tries again.
    std::snprintf(f.id, PLIV_OVERLAY_VEC_ID_SIZE, "%s", key);
  } else if (perc && *f.perc == nullptr) {
    *f.perc = PLIV_PercFullRangeVol(*f.vec, *f.n, 3, 1, f.n_perc);
    if (*f.perc == nullptr) {
      PLR_Err("Failed in PLIV_PercFullRangeVol for %c", vec);
      RETURN(false);
    }
  }
  RETURN(true);
}

bool PLIV_DSET_ClearOverlay_Vecs(PLIV_DSET *dset) {
  ENTRY("PLIV_DSET_ClearOverlay_Vecs");
  if (dset == nullptr) RETURN(false);
  // Planes are filtered in clear_plane_of, which goes through the "clear" task and so touches no
  // column data of the dataset.
  PLIV_colour_upcalls().overlay_visit(clear_plane_of, dset);
  RETURN(true);
}

float PLIV_OverlayPercentile(PLIV_OVERLAYS *Sover, char vec, float p) {
  static const char FuncName[] = {"PLIV_OverlayPercentile"};
  ENTRY("PLIV_OverlayPercentile");
  // The negated test on p also turns away NaN, which would pass a plain p < 0 comparison.
  if (Sover == nullptr || (vec != 'T' && vec != 'V') || !(p >= 0.0f) || p > 100.0f || Sover->OptScl == nullptr) {
    PLR_Err("NULL or bad input %p, %c, %f, %p", static_cast<void *>(Sover), vec, p,
                Sover ? static_cast<void *>(Sover->OptScl) : nullptr);
    RETURN(0.0f);
  }
  const int icol = vec == 'V' ? Sover->OptScl->find : Sover->OptScl->tind;
  if (icol < 0) {
    PLR_Err(vec == 'V' ? "No find?" : "No tind?");
    RETURN(0.0f);
  }
  if (!PLIV_SetOverlay_Vecs(Sover, vec, icol, "update", 1)) {
    PLR_Err("Failed to update");
    RETURN(0.0f);
  }
  const int c = vec == 'V' ? Sover->N_Vperc : Sover->N_Tperc;
  const float *table = vec == 'V' ? Sover->Vperc : Sover->Tperc;
  const float f = static_cast<float>((c - 1) / 100.0);
  // Truncates to the table's step. With 1001 entries f is 10, so p = 95 reads entry 950 and p =
  // 2.56 reads entry 25, the 2.5 percentile.
  const int i = static_cast<int>(f * p);
  // The table can be null even after a successful update: a freshly loaded column of zeros is
  // cached, but leaves no values to take percentiles of.
  if (table == nullptr || i < 0 || i >= c) {
    PLR_Err("How can this be? ii=%d", i);
    RETURN(0.0f);
  }
  RETURN(table[i]);
}

float *PLIV_PercFullRangeVol(const float *V, int N_V, int p10, int exclude_zeros, int *N_p) {
  static const char FuncName[] = {"PLIV_PercFullRangeVol"};
  ENTRY("PLIV_PercFullRangeVol");
  if (N_p) *N_p = -1;
  if (V == nullptr) {
    PLR_Err("NULL input");
    RETURN(nullptr);
  }
  if (p10 < 1 || p10 > 6) {
    PLR_Err("I suspect you jest p10 = %d", p10);
    RETURN(nullptr);
  }
  // p10 sets the resolution: 3 gives m = 1000, a step of 0.1 percent and 1001 entries, both ends
  // included.
  const int m = static_cast<int>(std::pow(10.0, p10));
  std::vector<float> P(static_cast<size_t>(m) + 1);
  const float s = static_cast<float>(100.0 / m);
  for (int i = 0; i <= m; ++i) P[i] = static_cast<float>(i) * s;
  auto *out = static_cast<float *>(std::malloc(sizeof(float) * (static_cast<size_t>(m) + 1)));
  if (out == nullptr) {
    PLR_Err("Failed to allocate");
    RETURN(nullptr);
  }
  // With no mask passed, zeros are skipped during the copy and V stays untouched. The sorted copy
  // serves only as a success flag here and is freed below.
  float *sorted = PLIV_PercRangeVol(V, nullptr, N_V, P.data(), m + 1, out, nullptr, exclude_zeros, nullptr);
  if (sorted == nullptr) {
    PLR_Err("Failed to get percentiles");
    std::free(out);
    RETURN(nullptr);
  }
  std::free(sorted);
  if (N_p) *N_p = m + 1;
  RETURN(out);
}

float *PLIV_PercRangeVol(const float *V, unsigned char *mask, int N_V, const float *PercRange, int N_PercRange,
                         float *PercRangeVal, int *iPercRangeVal, int exclude_zeros, int *N_Vmsort) {
  static const char FuncName[] = {"PLIV_PercRangeVol"};
  ENTRY("PLIV_PercRangeVol");
  if (N_Vmsort) *N_Vmsort = -1;
  if (V == nullptr || PercRange == nullptr || PercRangeVal == nullptr || N_V < 0 || N_PercRange < 0) {
    PLR_Err("NULL or bad input");
    RETURN(nullptr);
  }
  for (int j = 0; j < N_PercRange; ++j) {
    if (!(PercRange[j] >= 0.0f && PercRange[j] <= 100.0f)) {
      PLR_Err("Values in PercRange (%d=%f) must be between 0 and 100.", j, PercRange[j]);
      RETURN(nullptr);
    }
  }
  // Zeros are folded into the mask here, so with a mask the two passes below need to test only its
  // bytes.
  if (mask != nullptr && exclude_zeros) {
    for (int i = 0; i < N_V; ++i)
      if (V[i] == 0.0f) mask[i] = 0;
  }
  int n = 0;
  for (int i = 0; i < N_V; ++i) {
    // This test must stay identical to the one in the copying pass, since the count made here
    // sizes the buffer that pass fills.
    const bool keep = mask != nullptr ? mask[i] != 0 : (!exclude_zeros || V[i] != 0.0f);
    if (keep) ++n;
  }
  if (n == 0) {  // nothing kept: refused rather than read past an empty copy
    PLR_Err("No values left to take percentiles of");
    RETURN(nullptr);
  }
  auto *Vmsort = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(n)));
  if (Vmsort == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for Vmsort.\n", FuncName);
    RETURN(nullptr);
  }
  n = 0;
  for (int i = 0; i < N_V; ++i) {
    const bool keep = mask != nullptr ? mask[i] != 0 : (!exclude_zeros || V[i] != 0.0f);
    if (keep) Vmsort[n++] = V[i];
  }
  // Vmsort is sorted in place; the returned order array is not needed and is freed at once.
  int *order = PLIV_z_qsort(Vmsort, n);
  if (order == nullptr) {
    std::free(Vmsort);
    RETURN(nullptr);
  }
  std::free(order);
  if (N_Vmsort) *N_Vmsort = n;
  for (int j = 0; j < N_PercRange; ++j) {
    // The index refers to the kept values, not to V. If 11 of 20 values are kept, percentile 50 is
    // sorted entry 5.
    const int i = perc_index(PercRange[j], n);
    PercRangeVal[j] = Vmsort[i];
    if (iPercRangeVal) iPercRangeVal[j] = i;
  }
  RETURN(Vmsort);
}

float *PLIV_PercRange(const float *V, float *Vsort, int N_V, float *PercRange, float *PercRangeVal,
                      int *iPercRangeVal) {
  static const char FuncName[] = {"PLIV_PercRange"};
  ENTRY("PLIV_PercRange");
  // Both percentiles are read before any result is written, which is what lets PercRange and
  // PercRangeVal be one array.
  const float P0 = PercRange[0], P1 = PercRange[1];
  if (!(P0 >= 0.0f && P0 <= 100.0f && P1 >= 0.0f && P1 <= 100.0f)) {
    PLR_Err("Values in PercRange must be between 0 and 100.\nVsort will be freed.");
    // A caller's Vsort is released on this path too, so after a null return the caller must not
    // use or free it again.
    std::free(Vsort);
    RETURN(nullptr);
  }
  if (N_V < 1) {  // no values: refused rather than read past an empty copy
    PLR_Err("No values to take percentiles of");
    std::free(Vsort);
    RETURN(nullptr);
  }
  // A given Vsort is trusted to be in ascending order with N_V entries, and V is then not read.
  // Passing back the copy returned by an earlier call saves the second sort.
  if (Vsort == nullptr) {
    if (V == nullptr) {
      PLR_Err("NULL input");
      RETURN(nullptr);
    }
    Vsort = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(N_V)));
    if (Vsort == nullptr) {
      std::fprintf(stderr, "Error %s: Failed to allocate for Vsort.\n", FuncName);
      RETURN(nullptr);
    }
    std::memcpy(Vsort, V, sizeof(float) * static_cast<size_t>(N_V));
    int *order = PLIV_z_qsort(Vsort, N_V);
    if (order == nullptr) {
      std::free(Vsort);
      RETURN(nullptr);
    }
    std::free(order);
  }
  const int i0 = perc_index(P0, N_V), i1 = perc_index(P1, N_V);
  PercRangeVal[0] = Vsort[i0];
  PercRangeVal[1] = Vsort[i1];
  if (iPercRangeVal) {
    iPercRangeVal[0] = i0;
    iPercRangeVal[1] = i1;
  }
  RETURN(Vsort);
}

double *PLIV_dPercRange(const double *V, double *Vsort, int N_V, double *PercRange, double *PercRangeVal,
                        int *iPercRangeVal) {
  static const char FuncName[] = {"PLIV_dPercRange"};
  ENTRY("PLIV_dPercRange");
  const double P0 = PercRange[0], P1 = PercRange[1];
  if (!(P0 >= 0.0 && P0 <= 100.0 && P1 >= 0.0 && P1 <= 100.0)) {
    std::fprintf(stderr, "Error %s: Values in PercRange must be between 0 and 100.\nVsort will be freed.\n", FuncName);
    std::free(Vsort);
    RETURN(nullptr);
  }
  if (N_V < 1) {  // no values: refused rather than read past an empty copy
    std::fprintf(stderr, "Error %s: No values to take percentiles of.\n", FuncName);
    std::free(Vsort);
    RETURN(nullptr);
  }
  if (Vsort == nullptr) {
    if (V == nullptr) RETURN(nullptr);
    Vsort = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(N_V)));
    if (Vsort == nullptr) {
      std::fprintf(stderr, "Error %s: Failed to allocate for Vsort.\n", FuncName);
      RETURN(nullptr);
    }
    std::memcpy(Vsort, V, sizeof(double) * static_cast<size_t>(N_V));
    int *order = PLIV_z_doubqsort(Vsort, N_V);
    if (order == nullptr) {
      std::free(Vsort);
      RETURN(nullptr);
    }
    std::free(order);
  }
  // Same rounding as perc_index, but computed in double throughout. For N_V = 11, 2.5 percent
  // gives 0.25 and index 0, while 97.5 percent gives 9.75 and index 10.
  const int i0 = static_cast<int>(std::rint(P0 * (N_V - 1) / 100.0));
  const int i1 = static_cast<int>(std::rint(P1 * (N_V - 1) / 100.0));
  PercRangeVal[0] = Vsort[i0];
  PercRangeVal[1] = Vsort[i1];
  if (iPercRangeVal) {
    iPercRangeVal[0] = i0;
    iPercRangeVal[1] = i1;
  }
  RETURN(Vsort);
}
