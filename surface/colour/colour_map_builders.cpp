/*
 * Builds colour maps row by row, bottom first, out of a few fiducial colours, and copies or
 * reverses finished maps. Both interpolators check their input, work out the row count, allocate a
 * matrix of four components per row, fill it segment by segment and pass it to finish, which wraps
 * it in a record. Each segment writes its lower fiducial and the steps above it but leaves the
 * upper one to the next segment, so the topmost colour needs its own step at the end. A builder
 * that fails releases what it allocated and returns null.
 */
#include "surface/colour/colour_map_builders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "surface/colour/colour_map_surface.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/report.h"

// The record is zeroed, so a half-built one can go to PLIV_Free_ColorMap when the matrix or the
// name copy fails. M0 stays 0 as well; the caller fills it once row 0 is known.
PLIV_COLOR_MAP *PLIV_NewColorMap(int N_Col, int N_Comp, const char *Name) {
  if (N_Col < 1 || N_Comp < 1) return nullptr;
  auto *cm = static_cast<PLIV_COLOR_MAP *>(std::calloc(1, sizeof(PLIV_COLOR_MAP)));
  if (cm == nullptr) return nullptr;
  cm->N_Col = N_Col;
  cm->N_Comp = N_Comp;
  cm->M = static_cast<float **>(PLIV_allocate2D(N_Col, N_Comp, 4));
  if (Name != nullptr) cm->Name = strdup(Name);
  if (cm->M == nullptr || (Name != nullptr && cm->Name == nullptr)) {
    PLIV_Free_ColorMap(cm);
    return nullptr;
  }
  return cm;
}

// Works on the first three values and leaves a fourth alone. The marker counts only when all three
// are exactly -1: a row of -1, -1, 0.5 becomes 0, 0, 0.5.
void PLIV_ColourBelowZeroAsZero(float *row) {
  if (row[0] == -1.0f && row[1] == -1.0f && row[2] == -1.0f) return;
  for (int c = 0; c < 3; ++c) row[c] = std::max(row[c], 0.0f);
}

namespace {

bool check_fiducials(const char *FuncName, float **Fid, int N_Fid, unsigned char alpha) {
  for (int i = 0; i < N_Fid; ++i) {
    // Without alpha only three floats per fiducial are read, since the caller's arrays need hold
    // no more.
    const int nc = alpha ? 4 : 3;
    for (int c = 0; c < nc; ++c) {
      const float v = Fid[i][c];
      // Written as a negated range test so that NaN, for which both comparisons are false, is
      // refused as well.
      if (!(v >= 0.0f && v <= 1.0f)) {
        std::fprintf(stderr, "Error %s: Fiducial colors must be between 0 & 1 (found %f)\n", FuncName,
                     static_cast<double>(v));
        return false;
      }
    }
  }
  return true;
}

bool check_common(const char *FuncName, float **Fid, int N_Fid, unsigned char alpha) {
  if (alpha > 1) {
    PLIV_report(MLK_Error, 0, FuncName, __FILE__, __LINE__, "Not too good there %d", alpha);
    return false;
  }
  // Two fiducials make at least one segment, which keeps the divisor S in PLIV_Sorvant from being
  // 0.
  if (Fid == nullptr || N_Fid < 2) {
    std::fprintf(stderr, "Error %s: Need at least two fiducial colours.\n", FuncName);
    return false;
  }
  return check_fiducials(FuncName, Fid, N_Fid, alpha);
}

// Takes over M: both failure paths release it, so the callers must not free it after a null
// return. A null name becomes an empty string, whereas PLIV_NewColorMap leaves Name null. M0
// copies the bottom row, so N must be at least 1.
PLIV_COLOR_MAP *finish(const char *FuncName, float **M, int N, const char *Name) {
  auto *cm = static_cast<PLIV_COLOR_MAP *>(std::calloc(1, sizeof(PLIV_COLOR_MAP)));
  if (cm == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for SM.\n", FuncName);
    PLIV_free2D(M, N);
    return nullptr;
  }
  cm->M = M;
  cm->N_Col = N;
  cm->N_Comp = 4;
  cm->Name = strdup(Name != nullptr ? Name : "");
  if (cm->Name == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for SM->Name.\n", FuncName);
    PLIV_Free_ColorMap(cm);
    return nullptr;
  }
  for (int c = 0; c < 4; ++c) cm->M0[c] = M[0][c];
  return cm;
}

}  // namespace

PLIV_COLOR_MAP *PLIV_Sorvant(float **Fiducials, int N_Fid, unsigned char alpha, int Ncols, unsigned char SkipLast,
                             const char *Name) {
  static const char FuncName[] = "PLIV_Sorvant";
  if (!check_common(FuncName, Fiducials, N_Fid, alpha)) return nullptr;
  const int S = N_Fid - 1;
  const int I = SkipLast ? Ncols - S : Ncols - N_Fid;
  if (I < 0 || I % S != 0) {
    const float q = static_cast<float>(I) / static_cast<float>(S);
    const int r = static_cast<int>(std::nearbyint(q));
    std::fprintf(stderr,
                 "Error %s: The choice of Ncols does not work with the number\nof fiducial colours.\nTry Ncols = %d\n",
                 FuncName, SkipLast ? N_Fid + S * r - 1 : N_Fid + S * r);
    return nullptr;
  }
  const int n = I / S;
  auto **M = static_cast<float **>(PLIV_allocate2D(Ncols, 4, 4));
  if (M == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for M.\n", FuncName);
    return nullptr;
  }
  int L = 0;
  for (int j = 0; j < S; ++j) {
    const float *A = Fiducials[j], *B = Fiducials[j + 1];
    float step[4];
    // n inner rows make n + 1 steps from A to B, so k = 0 gives A itself and k = n stops one step
    // short of B.
    for (int c = 0; c < 3; ++c) step[c] = (B[c] - A[c]) / static_cast<float>(n + 1);
    step[3] = alpha ? (B[3] - A[3]) / static_cast<float>(n + 1) : 0.0f;
    for (int k = 0; k <= n; ++k) {
      if (L + k >= Ncols) continue;
      for (int c = 0; c < 3; ++c) M[L + k][c] = A[c] + static_cast<float>(k) * step[c];
      M[L + k][3] = alpha ? A[3] + static_cast<float>(k) * step[3] : 1.0f;
    }
    L += n + 1;
  }
  if (!SkipLast) {
    if (L >= Ncols) {
      PLIV_report(MLK_Critical, 0, FuncName, __FILE__, __LINE__, "Unexpected logic error");
      PLIV_free2D(M, Ncols);
      return nullptr;
    }
    const float *Z = Fiducials[N_Fid - 1];
    for (int c = 0; c < 3; ++c) M[L][c] = Z[c];
    M[L][3] = alpha ? Z[3] : 1.0f;
  }
  return finish(FuncName, M, Ncols, Name);
}

PLIV_COLOR_MAP *PLIV_Sorvant_v2(float **Fiducials, int N_Fid, unsigned char alpha, const int *Nind,
                                unsigned char SkipLast, const char *Name) {
  static const char FuncName[] = "PLIV_Sorvant_v2";
  if (alpha > 1) {
    PLIV_report(MLK_Error, 0, FuncName, __FILE__, __LINE__, "Not too good there %d", alpha);
    return nullptr;
  }
  if (Fiducials == nullptr || Nind == nullptr || N_Fid < 2) {
    std::fprintf(stderr, "Error %s: Need at least two fiducial colours.\n", FuncName);
    return nullptr;
  }
  if (Nind[0] != 0) {
    std::fprintf(stderr, "Error %s: The index of the first color (%d) must be 0, \nindexing starts at 0 not 1.\n",
                 FuncName, Nind[0]);
    return nullptr;
  }
  // The last index sets the row count and the differences are used as segment lengths, so both
  // rely on this order.
  for (int j = 1; j < N_Fid; ++j) {
    if (Nind[j] < Nind[j - 1]) {
      std::fprintf(stderr, "Error %s: Fiducial indices must not decrease (%d after %d).\n", FuncName, Nind[j],
                   Nind[j - 1]);
      return nullptr;
    }
  }
  if (!check_fiducials(FuncName, Fiducials, N_Fid, alpha)) return nullptr;
  const int N = SkipLast ? Nind[N_Fid - 1] : Nind[N_Fid - 1] + 1;
  float **M = N > 0 ? static_cast<float **>(PLIV_allocate2D(N, 4, 4)) : nullptr;
  if (M == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for M.\n", FuncName);
    return nullptr;
  }
  int row = 0;
  for (int j = 0; j + 1 < N_Fid; ++j) {
    const int d = Nind[j + 1] - Nind[j];
    // Two fiducials on the same index form an empty segment, which gives a sharp edge. Indices 0,
    // 2, 2, 4 fill rows 0 and 1 from the first colour towards the second, rows 2 and 3 from the
    // third towards the fourth, and row 4 with the fourth; the second colour itself gets no row.
    if (d <= 0) continue;
    const float *A = Fiducials[j], *B = Fiducials[j + 1];
    for (int k = 0; k < d && row < N; ++k, ++row) {
      for (int c = 0; c < 3; ++c) M[row][c] = A[c] + static_cast<float>(k) * (B[c] - A[c]) / static_cast<float>(d);
      M[row][3] = alpha ? A[3] + static_cast<float>(k) * (B[3] - A[3]) / static_cast<float>(d) : 1.0f;
    }
  }
  if (!SkipLast && row < N) {
    const float *Z = Fiducials[N_Fid - 1];
    for (int c = 0; c < 3; ++c) M[row][c] = Z[c];
    M[row][3] = alpha ? Z[3] : 1.0f;
  }
  return finish(FuncName, M, N, Name);
}

PLIV_COLOR_MAP *PLIV_DuplicateColorMap(const PLIV_COLOR_MAP *ScO, const char *newname) {
  static const char FuncName[] = "PLIV_DuplicateColorMap";
  if (ScO == nullptr) return nullptr;
  const char *name = newname != nullptr ? newname : ScO->Name;
  PLIV_COLOR_MAP *cm = PLIV_NewColorMap(ScO->N_Col, ScO->N_Comp, name);
  if (cm == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for SM.\n", FuncName);
    return nullptr;
  }
  const size_t n = static_cast<size_t>(ScO->N_Col);
  for (int i = 0; i < ScO->N_Col; ++i)
    std::memcpy(cm->M[i], ScO->M[i], sizeof(float) * static_cast<size_t>(ScO->N_Comp));
  std::memcpy(cm->M0, ScO->M0, sizeof cm->M0);
  cm->flipped = ScO->flipped;
  cm->top_frac = ScO->top_frac;
  cm->Sgn = ScO->Sgn;
  // A failed allocation is only noted here, so that one exit below releases the whole copy.
  bool ok = true;
  if (ScO->frac != nullptr) {
    cm->frac = static_cast<float *>(std::malloc(n * sizeof(float)));
    if (cm->frac) std::memcpy(cm->frac, ScO->frac, n * sizeof(float));
    ok = ok && cm->frac != nullptr;
  }
  if (ScO->idvec != nullptr) {
    cm->idvec = static_cast<int *>(std::malloc(n * sizeof(int)));
    if (cm->idvec) std::memcpy(cm->idvec, ScO->idvec, n * sizeof(int));
    ok = ok && cm->idvec != nullptr;
  }
  if (ScO->cname != nullptr) {
    // Zeroed slots stay null for rows without a name and for rows not reached after a failed
    // strdup, so no slot holds a stray pointer at release.
    cm->cname = static_cast<char **>(std::calloc(n, sizeof(char *)));
    ok = ok && cm->cname != nullptr;
    for (size_t i = 0; ok && i < n; ++i) {
      if (ScO->cname[i] == nullptr) continue;
      cm->cname[i] = strdup(ScO->cname[i]);
      ok = cm->cname[i] != nullptr;
    }
  }
  if (!ok) {
    std::fprintf(stderr, "Error %s: Failed to allocate for SM.\n", FuncName);
    PLIV_Free_ColorMap(cm);
    return nullptr;
  }
  return cm;
}

void PLIV_Flip_Color_Map(PLIV_COLOR_MAP *CM) {
  if (CM == nullptr || CM->M == nullptr) return;
  // Swaps row pointers, not floats. With an odd count the middle row stays: of 5 rows, 0 swaps
  // with 4 and 1 with 3.
  for (int j = 0; j < CM->N_Col / 2; ++j) {
    float *t = CM->M[j];
    CM->M[j] = CM->M[CM->N_Col - 1 - j];
    CM->M[CM->N_Col - 1 - j] = t;
  }
  // Must follow the swap, because the new bar is made from the rows in their new order.
  if (CM->bar_SO != nullptr) {
    (void)PLIV_Free_Surface_Object(CM->bar_SO);
    const float ll[3] = {0, 0, 0}, ur[3] = {20, 300, 0};
    PLIV_CmapRows rows = {CM->M, CM->N_Col, CM->N_Comp, CM->frac, CM->Sgn, CM->Name};
    CM->bar_SO = PLIV_Cmap_To_SO(&rows, ll, ur, 0);
  }
  CM->flipped = !CM->flipped;
}
