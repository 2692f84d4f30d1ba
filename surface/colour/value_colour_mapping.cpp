/*
 * Turns plane values into RGB triples by choosing rows of a colour map, and manages the option and
 * result records that this needs. A mapping call flags masked values first, then clips, replaces a
 * map of unequal panes with an equal-pane copy where rows are chosen by range, applies brightness,
 * and finally picks a row and colour for each value. The mask flags in the result record link
 * these steps: later ones skip flagged values and flag further values that find no usable row. The
 * label-key entry point only forwards to the general mapping, while the volume-viewer one runs its
 * own variant of the same steps with a range it works out itself. The result record must be
 * created for at least as many values as are mapped.
 */
#include "surface/colour/value_colour_mapping.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/text_buffer.h"
#include "runtime/trace.h"
#include "surface/colour/colour_map_key_hash.h"
#include "surface/colour/colour_map_linearise.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"

namespace {

// Calls with a map whose top fraction is set (the warning comes every 25),
// and whether the "No contouring" warning was given.
int top_frac_calls = 0;
bool no_contour_warned = false;

// Owns the equal-pane copy of a map for one call.
struct LinearCopy {
  // Freed on every return path of the mapping that holds it. The mapping points its own ColMap at
  // this copy, so nothing taken from the copy may outlive the call.
  PLIV_COLOR_MAP *cm = nullptr;
  ~LinearCopy() { PLIV_Free_ColorMap(cm); }
};

// Reads frac[0] without a null test, so it is called only once PLIV_NeedsLinearizing has said yes.
// Just the first fraction is compared with the sign flag, and a mismatch warns without stopping
// the mapping.
void pane_sign_warnings(const char *FuncName, const PLIV_COLOR_MAP *cm) {
  if (cm->frac[0] > 0.0f && cm->Sgn == -1) PLR_Warn("Color map fractions are positive with Sgn flag = -1");
  if (cm->frac[0] < 0.0f && cm->Sgn == 1) PLR_Warn("Color map fractions are negative with Sgn flag = 1");
}

const char *interp_mode_name(int mode) {
  switch (mode) {
    case PLIV_UNDEFINED_MODE: return "Undefined";
    case PLIV_DIRECT: return "Direct";
    case PLIV_NEAREST_NEIGHBOR: return "NearestNeighbor";
    case PLIV_INTERPOLATE: return "Interpolate";
    default: return "Unknown";
  }
}

// true when the environment value of `env` is unset or exactly "YES", false
// when exactly "NO"; any other value prints `warning` (the routine's name
// for its %s) and gives true.
bool yes_no_env(const char *FuncName, const char *env, const char *warning) {
  // The comparison is exact and case-sensitive: "yes" prints the warning and still gives true. As
  // `warning` is itself the format string, it must hold exactly one %s.
  const char *v = std::getenv(env);
  if (v == nullptr || std::strcmp(v, "YES") == 0) return true;
  if (std::strcmp(v, "NO") == 0) return false;
  std::fprintf(stderr, warning, FuncName);
  return true;
}

// A row is empty when its first component is below 0 or not a number.
bool empty_row(const float *row) { return !(row[0] >= 0.0f); }

// The map's rows, scaled by a brightness factor for the call (owned here).
struct MapRows {
  // Borrowed from the map at brightness 1, otherwise the same pointer as `scaled`; never freed
  // through this member.
  float **rows = nullptr;    // rows used by the mapping
  float **scaled = nullptr;  // owned scaled copy, or null
  // Row count of the map, kept because releasing the scaled copy needs it.
  int n = 0;
  ~MapRows() {
    if (scaled != nullptr) PLIV_free2D(scaled, n);
  }
};

// Brightness step shared by both mappings.  False only when memory runs out.
bool prepare_brightness(const char *FuncName, const PLIV_COLOR_MAP *cm, PLIV_HUEMARK_OPT *Opt, MapRows &mr,
                        const char *warning, bool scale_mask_alpha) {
  mr.rows = cm->M;
  mr.n = cm->N_Col;
  const float b = Opt->BrightFact;
  // The accepted range is above 0 up to and including 2. An outside value is reset to 1 in the
  // caller's options, so the warning does not come again for the same record, and the rows are
  // used unscaled.
  if (b <= 0.0f || b > 2.0f) {
    PLR_Warn("%s", warning);
    Opt->BrightFact = 1.0f;
    return true;
  }
  if (b == 1.0f) return true;
  mr.scaled = static_cast<float **>(PLIV_allocate2D(cm->N_Col, cm->N_Comp, 4));
  if (mr.scaled == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    return false;
  }
  for (int i = 0; i < cm->N_Col; ++i) {
    for (int j = 0; j < cm->N_Comp; ++j) {
      // Capped only from above: with b = 1.5, 0.4 becomes 0.6 and 0.8 becomes 1 instead of 1.2. As
      // b is positive, a negative first component stays negative, so empty rows are still
      // recognised as empty in the scaled copy.
      const float s = cm->M[i][j] * b;
      mr.scaled[i][j] = s > 1.0f ? 1.0f : s;
    }
  }
  mr.rows = mr.scaled;
  // PLIV_Huemark passes false and scales three mask components; PLIV_Huemark_alaORNU passes true
  // and also scales the fourth when the map's rows have four.
  const int nmask = (scale_mask_alpha && cm->N_Comp == 4) ? 4 : 3;
  for (int j = 0; j < nmask; ++j) {
    Opt->MaskColor[j] *= b;
    if (Opt->MaskColor[j] > 1.0f) Opt->MaskColor[j] = 1.0f;
  }
  return true;
}

// Only sets flags and never clears one, so marks already in the result survive. Both ends of
// MaskRange are included: with 2 to 5, the values 2 and 5 are masked. NaN fails both tests and has
// to be dealt with by the callers.
void apply_mask(const float *V, int N_V, const PLIV_HUEMARK_OPT *Opt, unsigned char *isMasked) {
  for (int i = 0; i < N_V; ++i) {
    const bool in_range = Opt->ApplyMask && V[i] >= Opt->MaskRange[0] && V[i] <= Opt->MaskRange[1];
    const bool zero = Opt->MaskZero && V[i] == 0.0f;
    if (in_range || zero) isMasked[i] = 1;
  }
}

void put_colour(float *cV, int i, const float *c) {
  cV[3 * i] = c[0];
  cV[3 * i + 1] = c[1];
  cV[3 * i + 2] = c[2];
}

// Position of v on a map of N rows over [Vmin, Vmin + D], D > 0, clamped.
// A position that is no number (a range with an infinite end) takes the
// first row, so that it never reaches the conversion to a row index.
float range_position(float v, float Vmin, float D, int N) {
  // With N = 10 over [0, 1], v = 0.25 gives 2.5, meaning halfway through row 2. v = Vmax gives
  // exactly N, one past the last row, so callers must lower the row index to N - 1 themselves.
  float p = (v - Vmin) / D * static_cast<float>(N);
  if (!(p >= 0.0f)) p = 0.0f;
  if (p > static_cast<float>(N)) p = static_cast<float>(N);
  return p;
}

// Colour of position p (row r) in mode 2 or 3.
void range_colour(float **M, int N, int mode, float p, int r, float *out) {
  // The last row has no successor to blend with, so it is used flat even when interpolating; this
  // also keeps M[r + 1] within the map.
  if (mode == PLIV_NEAREST_NEIGHBOR || r + 1 == N) {
    for (int j = 0; j < 3; ++j) out[j] = M[r][j];
    return;
  }
  // The fraction within the pane is the blend weight: p = 2.5 gives row 2, f = 0.5 and a colour
  // midway between rows 2 and 3.
  const float f = p - static_cast<float>(r);
  for (int j = 0; j < 3; ++j) out[j] = M[r][j] + f * (M[r + 1][j] - M[r][j]);
}

// Row of a direct value v in index mode, or -1 (masked).
int direct_row(float v, int N) {
  // With N = 10, -3 gives row 0, 2.9 gives row 2 and 12 gives row 9. The bounds are tested before
  // the cast because converting a NaN, infinite or oversized float to int is undefined; comparing
  // as double keeps a large N exact.
  if (N <= 0 || std::isnan(v)) return -1;
  if (v < 0.0f) return 0;
  if (static_cast<double>(v) >= static_cast<double>(N)) return N - 1;
  return static_cast<int>(v);
}

}  // namespace

// Starts from zeroed memory, so fields not set below, such as ApplyMask, ApplyClip, ColsContMode
// and BiasVect, begin as off or null.
PLIV_HUEMARK_OPT *PLIV_HuemarkOptInit(void) {
  static const char FuncName[] = {"PLIV_HuemarkOptInit"};
  ENTRY("PLIV_HuemarkOptInit");
  auto *opt = static_cast<PLIV_HUEMARK_OPT *>(std::calloc(1, sizeof(PLIV_HUEMARK_OPT)));
  if (opt == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for options.\n", FuncName);
    RETURN(nullptr);
  }
  opt->ThreshStats[0] = opt->ThreshStats[1] = -1.0f;
  opt->BrightMap[0] = 0.3f;
  opt->BrightMap[1] = 0.8f;
  opt->BrightFact = 1.0f;
  opt->interpmode = PLIV_INTERPOLATE;
  opt->AutoIntRange = opt->AutoBrtRange = -1;
  opt->UseThr = true;
  opt->BiasMode = 1;
  opt->CoordBiasRange[0] = 0.0;
  opt->CoordBiasRange[1] = 10.0;
  opt->find = opt->tind = opt->bind = 0;
  opt->MaskZero = yes_no_env(FuncName, "PLIV_MaskZero",
                             "Warning %s:\nBad value for environment variable PLIV_MaskZero\nAssuming default of YES");
  opt->ThrMode = yes_no_env(FuncName, "PLIV_AbsThreshold",
                            "Warning %s:\nBad value for environment variable PLIV_AbsThresh_tbold\nAssuming default of YES")
                     ? PLIV_ABS_LESS_THAN
                     : PLIV_LESS_THAN;
  opt->ClustOpt = PLIV_create_Brenlow_Opt("InteractiveClust");
  RETURN(opt);
}

void PLIV_FreeHuemarkOpt(PLIV_HUEMARK_OPT *opt) {
  ENTRY("PLIV_FreeHuemarkOpt");
  if (opt == nullptr) return;
  // The clustering options and bias vector belong to the record and go before it, since their
  // pointers are read from it. A caller that attaches a BiasVect hands over ownership, and it must
  // come from malloc or calloc.
  if (opt->ClustOpt != nullptr) opt->ClustOpt = PLIV_free_Brenlow_Opt(opt->ClustOpt);
  std::free(opt->BiasVect);
  std::free(opt);
}

char *PLIV_HuemarkOpt_Info(const PLIV_HUEMARK_OPT *opt) {
  ENTRY("PLIV_HuemarkOpt_Info");
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  if (opt == nullptr) {
    SS = PLIV_StringAppend(SS, "NULL Huemark options\n");
  } else {
    SS = PLIV_StringAppend(SS, "Huemark options:\n");
    SS = PLIV_StringAppend_va(SS, "ApplyMask = %d\n", opt->ApplyMask);
    SS = PLIV_StringAppend_va(SS, "MaskRange = %f %f\n", opt->MaskRange[0], opt->MaskRange[1]);
    SS = PLIV_StringAppend_va(SS, "MaskColor = %f %f %f\n", opt->MaskColor[0], opt->MaskColor[1], opt->MaskColor[2]);
    SS = PLIV_StringAppend_va(SS, "ApplyClip = %d\n", opt->ApplyClip);
    SS = PLIV_StringAppend_va(SS, "BrightFact = %f\n", opt->BrightFact);
    SS = PLIV_StringAppend_va(SS, "MaskZero = %d\n", opt->MaskZero);
    SS = PLIV_StringAppend_va(SS, "find = %d\n", opt->find);
    SS = PLIV_StringAppend_va(SS, "IntRange = %f %f\n", opt->IntRange[0], opt->IntRange[1]);
    SS = PLIV_StringAppend_va(SS, "AutoIntRange = %d\n", opt->AutoIntRange);
    SS = PLIV_StringAppend_va(SS, "tind = %d (use:%d). Mode %d\n", opt->tind, opt->UseThr, opt->ThrMode);
    SS = PLIV_StringAppend_va(SS, "ThreshRange = %f %f\n", opt->ThreshRange[0], opt->ThreshRange[1]);
    SS = PLIV_StringAppend_va(SS, "ThreshStats = %f %f\n", opt->ThreshStats[0], opt->ThreshStats[1]);
    SS = PLIV_StringAppend_va(SS, "bind = %d (use:%d)\n", opt->bind, opt->UseBrt);
    SS = PLIV_StringAppend_va(SS, "BrightRange = %f %f\n", opt->BrightRange[0], opt->BrightRange[1]);
    SS = PLIV_StringAppend_va(SS, "BrightMap = %f %f\n", opt->BrightMap[0], opt->BrightMap[1]);
    SS = PLIV_StringAppend_va(SS, "AutoBrtRange = %d\n", opt->AutoBrtRange);
    SS = PLIV_StringAppend_va(SS, "alaORNU = %d\n", opt->alaORNU);
    SS = PLIV_StringAppend_va(SS, "interpmode = %d (%s)\n", opt->interpmode, interp_mode_name(opt->interpmode));
    SS = PLIV_StringAppend_va(SS, "ColsContMode = %d \n", opt->ColsContMode);
    SS = PLIV_StringAppend_va(SS, "BiasMode = %d, Range=%f, %f \n", opt->BiasMode, opt->CoordBiasRange[0],
                              opt->CoordBiasRange[1]);
    SS = PLIV_StringAppend(SS, opt->BiasVect ? "BiasVect is NOT NULL\n" : "BiasVect is NULL\n");
    SS = PLIV_StringAppend_va(SS, "Clusterize = %d, RecomputeCluseters = %d\n", opt->Clusterize, opt->RecomputeClust);
    SS = PLIV_StringAppend(SS, opt->ClustOpt ? "Have ClustOpt, should show it ...\n" : "NULL ClustOpt\n");
  }
  SS = PLIV_StringAppend(SS, nullptr);
  if (SS == nullptr) RETURN(nullptr);
  // The text buffer passes to the caller and only the wrapper around it is freed here, so the
  // caller's free of the text completes the release.
  char *s = SS->s;
  std::free(SS);
  RETURN(s);
}

bool PLIV_ShowHuemarkOpt(const PLIV_HUEMARK_OPT *opt, FILE *out) {
  ENTRY("PLIV_ShowHuemarkOpt");
  char *s = PLIV_HuemarkOpt_Info(opt);
  std::fprintf(out ? out : stdout, "%s\n", s ? s : "");
  std::free(s);
  RETURN(true);
}

PLIV_COLOR_SCALED_VECT *PLIV_Create_ColorScaledVect(int N, int contour) {
  static const char FuncName[] = {"PLIV_Create_ColorScaledVect"};
  ENTRY("PLIV_Create_ColorScaledVect");
  if (N < 0) {
    std::fprintf(stderr, "Error %s: Bad count %d.\n", FuncName, N);
    RETURN(nullptr);
  }
  auto *S = static_cast<PLIV_COLOR_SCALED_VECT *>(std::calloc(1, sizeof(PLIV_COLOR_SCALED_VECT)));
  if (S == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for S.\n", FuncName);
    RETURN(nullptr);
  }
  // At least one element is requested even for N = 0, because calloc of zero bytes may return null
  // and would look like a failed allocation.
  const size_t n = N > 0 ? static_cast<size_t>(N) : 1;
  S->cV = static_cast<float *>(std::calloc(3 * n, sizeof(float)));
  S->isMasked = static_cast<unsigned char *>(std::calloc(n, 1));
  if (contour) S->VCont = static_cast<int *>(std::calloc(n, sizeof(int)));
  if (S->cV == nullptr || S->isMasked == nullptr || (contour && S->VCont == nullptr)) {
    std::fprintf(stderr, "Error %s: Failed to allocate for S->cV or S->isMasked.\n", FuncName);
    // The zeroed record holds null for whatever was not allocated, so the normal release routine
    // can also clean up a half-built one.
    PLIV_Free_ColorScaledVect(S);
    RETURN(nullptr);
  }
  S->N_Node = N;
  RETURN(S);
}

void PLIV_Free_ColorScaledVect(PLIV_COLOR_SCALED_VECT *SV) {
  ENTRY("PLIV_Free_ColorScaledVect");
  if (SV == nullptr) return;
  std::free(SV->cV);
  std::free(SV->isMasked);
  std::free(SV->BiasCoordVec);
  std::free(SV->VCont);
  std::free(SV);
}

// Every failure returns before the first colour is written, so cV is unchanged on false. The mask
// flags, V and the options' brightness may already have been altered by then, and a bias vector
// may already be attached to SV.
bool PLIV_Huemark(float *V, int N_V, float Vmin, float Vmax, const PLIV_COLOR_MAP *ColMap, PLIV_HUEMARK_OPT *Opt,
                  PLIV_COLOR_SCALED_VECT *SV) {
  static const char FuncName[] = {"PLIV_Huemark"};
  ENTRY("PLIV_Huemark");
  if (ColMap == nullptr) {
    PLIV_SL_Err("NULL ColMap");
    RETURN(false);
  }
  if (Opt == nullptr) {
    PLIV_SL_Err("NULL Opt");
    RETURN(false);
  }
  if (SV == nullptr) {
    PLIV_SL_Err("NULL SV");
    RETURN(false);
  }
  if (V == nullptr) {
    PLIV_SL_Err("NULL V");
    RETURN(false);
  }
  if (N_V < 0 || N_V > SV->N_Node) {
    PLIV_SL_Err("%d values do not fit a scaled vector of %d entries", N_V, SV->N_Node);
    RETURN(false);
  }
  if (ColMap->M == nullptr || ColMap->N_Comp < 3) {
    PLIV_SL_Err("Colour map %s has no usable rows", ColMap->Name ? ColMap->Name : "(unnamed)");
    RETURN(false);
  }
  unsigned char *isMasked = SV->isMasked;
  // Masking comes before clipping so that it sees the values as passed in. A value that clipping
  // would move into or out of MaskRange is judged by where it was.
  apply_mask(V, N_V, Opt, isMasked);

  if (ColMap->top_frac > 0.0f) {
    if (top_frac_calls % 25 == 0) {
      PLIV_SL_Warn(
          "\nColormaps for PLIV usage must have 1 for top value.\nAny scaling should be done using the "
          "range options.\nThe top value for this colormap will be forced to 1.0\nThis warning will be "
          "shown intermittently when using.\nPLIV's GUI.\n");
    }
    ++top_frac_calls;
  }

  if (Opt->ApplyClip) {
    for (int i = 0; i < N_V; ++i) {
      if (isMasked[i]) continue;
      // The negated comparison also catches NaN, which becomes the lower bound. With IntRange 0 to
      // 10, -3 and NaN become 0 and 12 becomes 10, so the NaN test in the range loop only matters
      // when clipping is off.
      if (!(static_cast<double>(V[i]) > Opt->IntRange[0])) V[i] = static_cast<float>(Opt->IntRange[0]);
      if (!(static_cast<double>(V[i]) < Opt->IntRange[1])) V[i] = static_cast<float>(Opt->IntRange[1]);
    }
    // With clipping on, the Vmin and Vmax passed by the caller are replaced, and colours are
    // spread over IntRange.
    Vmin = static_cast<float>(Opt->IntRange[0]);
    Vmax = static_cast<float>(Opt->IntRange[1]);
  }

  // Bias modes 2 to 5 need a fresh vector, and all other modes need none, so a leftover from an
  // earlier call is refused in either case. The new vector belongs to SV at once and is released
  // with it, also when a later step fails.
  if (Opt->BiasMode >= 2 && Opt->BiasMode <= 5) {
    if (SV->BiasCoordVec != nullptr) {
      PLIV_SL_Err("Do not expect this not to be null here ... ");
      RETURN(false);
    }
    SV->BiasCoordVec = static_cast<float *>(std::calloc(N_V > 0 ? N_V : 1, sizeof(float)));
    if (SV->BiasCoordVec == nullptr) {
      PLIV_SL_Crit("Failed to allocate");
      RETURN(false);
    }
  } else if (SV->BiasCoordVec != nullptr) {
    PLIV_SL_Err("Do NOT expect this not to be null here ... ");
    RETURN(false);
  }

  bool contour = Opt->ColsContMode != 0;
  // Room for contour rows exists only if SV was created with a non-zero contour argument; turning
  // ColsContMode on afterwards is not enough.
  if (contour && SV->VCont == nullptr) {
    PLIV_SL_Err("Contour rows asked for, but the scaled vector has no room for them");
    RETURN(false);
  }
  LinearCopy lin;
  // range_position treats every row as equally wide, so unequal panes must be evened out before
  // the range modes. Direct mode picks rows by index or key, where pane widths play no part, and
  // keeps the caller's map.
  if (PLIV_NeedsLinearizing(ColMap)) {
    if (Opt->interpmode == PLIV_NEAREST_NEIGHBOR || Opt->interpmode == PLIV_INTERPOLATE) {
      pane_sign_warnings(FuncName, ColMap);
      lin.cm = PLIV_Linearize_Color_Map(ColMap, -1);
      if (lin.cm == nullptr) {
        // Going on with the unequal panes would give wrong colours.
        PLIV_SL_Err("Could not make an equal-pane copy of colour map %s", ColMap->Name ? ColMap->Name : "(unnamed)");
        RETURN(false);
      }
      ColMap = lin.cm;
      if (contour && !no_contour_warned) {
        PLIV_SLP_Warn(
            "No contouring for colormaps that \ndo not have equal size panes. \nThis warning will be "
            "shown once this session.");
        no_contour_warned = true;
      }
      // Row numbers now refer to the equal-pane copy rather than the caller's map, so they are not
      // recorded as contour rows.
      contour = false;
    } else if (Opt->interpmode != PLIV_DIRECT) {
      PLIV_SL_Err("Not expected interpmode.");
    }
  }

  MapRows mr;
  if (!prepare_brightness(FuncName, ColMap, Opt, mr, "Opt->BrightFact must be between ]0 2], Defaulting to 1\n",
                          false)) {
    RETURN(false);
  }
  float **M = mr.rows;
  // Must be read after ColMap may have been switched to the equal-pane copy, whose row count can
  // differ from the caller's map.
  const int N = ColMap->N_Col;
  float *cV = SV->cV;
  float *bias = SV->BiasCoordVec;
  const int mode = Opt->interpmode;
  if (mode < 1 || mode > 3) {
    std::fprintf(stderr, "Error %s: Opt->interpmode is incorrectly specified (%d).\n", FuncName, mode);
    RETURN(false);
  }
  SV->N_VCont = 0;
  if (mode == PLIV_NEAREST_NEIGHBOR || mode == PLIV_INTERPOLATE) {
    const float D = Vmax - Vmin;
    if (D < 0.0f) {
      std::fprintf(stderr, "Error %s: Vmax (%f)< Vmin(%f).\n", FuncName, Vmax, Vmin);
      RETURN(false);
    }
    if (N <= 0) {
      PLIV_SL_Err("Colour map without rows");
      RETURN(false);
    }
    if (D > 0.0f) {
      for (int i = 0; i < N_V; ++i) {
        if (isMasked[i]) {
          // Masked entries get a colour too, so cV is filled for all N_V values.
          put_colour(cV, i, Opt->MaskColor);
          continue;
        }
        if (std::isnan(V[i])) {
          isMasked[i] = 1;
          put_colour(cV, i, Opt->MaskColor);
          continue;
        }
        const float p = range_position(V[i], Vmin, D, N);
        int r = static_cast<int>(p);
        if (r >= N) r = N - 1;
        // Stores the fractional position, not the row, so bias varies smoothly within a pane. If
        // the value turns out to be masked just below, the final bias loop resets it to 0.
        if (bias) bias[i] = p;
        if (empty_row(M[r])) {
          isMasked[i] = 1;
          put_colour(cV, i, Opt->MaskColor);
          continue;
        }
        // Contour rows are packed in the order the values are coloured, without gaps for masked
        // ones. With value 0 masked, value 1 writes VCont[0], so an index into VCont is not a
        // value index.
        if (contour) SV->VCont[SV->N_VCont++] = r;
        float c[3];
        range_colour(M, N, mode, p, r, c);
        put_colour(cV, i, c);
      }
    } else {
      // A range of zero width gives no position to divide out, so the middle row serves all
      // unmasked values: row 4 for both N = 9 and N = 10, row 0 for N = 1.
      const int mid = (N - 1) / 2;
      for (int i = 0; i < N_V; ++i) {
        if (isMasked[i]) {
          put_colour(cV, i, Opt->MaskColor);
          continue;
        }
        put_colour(cV, i, M[mid]);
        if (bias) bias[i] = static_cast<float>(mid);
      }
    }
  } else {
    // Vmax is truncated first, so anything above -2 up to -1 counts as -1 here, while Vmin must
    // match exactly.
    bool key_mode = Vmin == -1.0f && std::trunc(Vmax) == -1.0f;
    // The key hash is a cache of the map's idvec, built on first need.
    if (key_mode && ColMap->chd == nullptr && !PLIV_CreateCmapHash(const_cast<PLIV_COLOR_MAP *>(ColMap))) {
      PLIV_SLP_Err("Cannot create hash. HashMode turned off.");
      key_mode = false;
    }
    for (int i = 0; i < N_V; ++i) {
      if (isMasked[i]) {
        put_colour(cV, i, Opt->MaskColor);
        continue;
      }
      int r = -1;
      if (key_mode) {
        // The limit lies just under the largest int (2147483647), so the cast cannot overflow. The
        // fraction is dropped: 7.9 looks up key 7. NaN and larger magnitudes keep r = -1 and end
        // up masked.
        if (!std::isnan(V[i]) && std::fabs(V[i]) < 2.0e9f) r = PLIV_CmapKeyRow(ColMap, static_cast<int>(V[i]));
      } else {
        r = direct_row(V[i], N);
      }
      if (r < 0 || r >= N || empty_row(M[r])) {
        isMasked[i] = 1;
        put_colour(cV, i, Opt->MaskColor);
        continue;
      }
      if (contour) SV->VCont[SV->N_VCont++] = r;
      put_colour(cV, i, M[r]);
      if (bias) bias[i] = static_cast<float>(r);
    }
  }

  if (bias) {
    // Converts row positions to the coordinate bias range. With 20 rows and a range of 0 to 10, s
    // is 0.5 and position 7.5 becomes 3.75; masked values get 0, whatever the lower end of the
    // range is.
    const float s = static_cast<float>((Opt->CoordBiasRange[1] - Opt->CoordBiasRange[0]) / N);
    for (int i = 0; i < N_V; ++i) {
      bias[i] = isMasked[i] ? 0.0f : static_cast<float>(bias[i] * s + Opt->CoordBiasRange[0]);
    }
  }
  RETURN(true);
}

bool PLIV_Huemark_alaHASH(float *V, int N_V, const PLIV_COLOR_MAP *ColMap, PLIV_HUEMARK_OPT *Opt,
                          PLIV_COLOR_SCALED_VECT *SV) {
  ENTRY("PLIV_Huemark_alaHASH");
  // The -1 pair only means keys in direct mode. In the two range modes it is a zero-width range,
  // so without clipping every unmasked value gets the middle row's colour.
  RETURN(PLIV_Huemark(V, N_V, -1.0f, -1.0f, ColMap, Opt, SV));
}

bool PLIV_Huemark_alaORNU(float *V, int N_V, float Range, const PLIV_COLOR_MAP *ColMap, PLIV_HUEMARK_OPT *Opt,
                          PLIV_COLOR_SCALED_VECT *SV) {
  static const char FuncName[] = {"PLIV_Huemark_alaORNU"};
  ENTRY("PLIV_Huemark_alaORNU");
  if (V == nullptr || ColMap == nullptr || Opt == nullptr || SV == nullptr || ColMap->M == nullptr ||
      ColMap->N_Comp < 3 || N_V < 0 || N_V > SV->N_Node) {
    PLIV_SL_Err("NULL or bad input");
    RETURN(false);
  }
  float Vmin, Vmax;
  if (Range != 0.0f) {
    Vmax = Range;
    // Range 5 gives [-5, 5] for a map of negative sign and [0, 5] otherwise; a top fraction of 0.5
    // then narrows these to [-2.5, 2.5] and [0, 2.5]. A negative Range makes Vmax smaller than
    // Vmin, which the range modes reject further down.
    Vmin = ColMap->Sgn < 0 ? -Range : 0.0f;
  } else {
    // The extremes are taken over all values, before masking, so masked ones can still widen the
    // range.
    Vmin = N_V > 0 ? V[0] : 0.0f;
    Vmax = Vmin;
    for (int i = 1; i < N_V; ++i) {
      if (V[i] < Vmin) Vmin = V[i];
      if (V[i] > Vmax) Vmax = V[i];
    }
  }
  if (ColMap->top_frac > 0.0f) {
    Vmin *= ColMap->top_frac;
    Vmax *= ColMap->top_frac;
  }
  unsigned char *isMasked = SV->isMasked;
  apply_mask(V, N_V, Opt, isMasked);
  if (Opt->ApplyClip) PLR_Warn("Option Opt->ApplyClip not applicable here.\nOption ignored.");
  for (int i = 0; i < N_V; ++i) {
    if (isMasked[i]) continue;
    // Written as a negated test so that NaN also becomes Vmin. Clipping to the range happens here
    // in every mode, whatever ApplyClip says, and changes the caller's array.
    if (!(V[i] > Vmin)) V[i] = Vmin;
    if (V[i] > Vmax) V[i] = Vmax;
  }
  LinearCopy lin;
  if (PLIV_NeedsLinearizing(ColMap)) {
    pane_sign_warnings(FuncName, ColMap);
    lin.cm = PLIV_Linearize_Color_Map(ColMap, -1);
    if (lin.cm == nullptr) {
      PLIV_SL_Err("Could not make an equal-pane copy of colour map %s", ColMap->Name ? ColMap->Name : "(unnamed)");
      RETURN(false);
    }
    ColMap = lin.cm;
  }
  MapRows mr;
  if (!prepare_brightness(FuncName, ColMap, Opt, mr, "Opt->BrightFact must be between ]0 2]. Defaulting to 1\n",
                          true)) {
    RETURN(false);
  }
  float **M = mr.rows;
  const int N = ColMap->N_Col;
  float *cV = SV->cV;
  const int mode = Opt->interpmode;
  if (mode < 1 || mode > 3) {
    std::fprintf(stderr, "Error %s: Opt->interpmode is incorrectly specified (%d).\n", FuncName, mode);
    RETURN(false);
  }
  const float D = Vmax - Vmin;
  // Direct mode does not use D to pick a row, so a reversed range is refused only for the other
  // two modes.
  if (mode != PLIV_DIRECT && D < 0.0f) {
    std::fprintf(stderr, "Error %s: Vmax (%f)< Vmin(%f).\n", FuncName, Vmax, Vmin);
    RETURN(false);
  }
  for (int i = 0; i < N_V; ++i) {
    if (isMasked[i]) {
      put_colour(cV, i, Opt->MaskColor);
      continue;
    }
    int r;
    float p = 0.0f;
    if (mode == PLIV_DIRECT) {
      r = direct_row(V[i], N);
    } else if (N <= 0) {
      r = -1;
    } else if (D > 0.0f) {
      p = range_position(V[i], Vmin, D, N);
      r = static_cast<int>(p);
      if (r >= N) r = N - 1;
    } else {
      r = (N - 1) / 2;
    }
    // r is tested first so that a map without rows, which gives r = -1, never reaches M[r].
    if (r < 0 || empty_row(M[r])) {
      isMasked[i] = 1;
      put_colour(cV, i, Opt->MaskColor);
      continue;
    }
    // p is only computed for a range of positive width. Direct rows and the middle row of a
    // zero-width range are therefore used as they are, without blending.
    if (mode == PLIV_DIRECT || D == 0.0f) {
      put_colour(cV, i, M[r]);
    } else {
      float c[3];
      range_colour(M, N, mode, p, r, c);
      put_colour(cV, i, c);
    }
  }
  RETURN(true);
}
