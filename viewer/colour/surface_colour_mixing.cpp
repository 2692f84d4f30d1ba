/*
 * Sorts a surface's shown planes into a background and a foreground stack, has PLIV_MixOverlays
 * blend each into its own RGBA buffer, and joins the two buffers node by node into the caller's
 * array. The mixer also fills a coverage flag per node, and the two flags pick the rule for that
 * node: both stacks, one of them, or plain grey. The controller's current plane can narrow the
 * foreground, supply fading opacities and ask for an outline. Foreground smoothing comes before
 * the join, final smoothing after it.
 */
#include "viewer/colour/surface_colour_mixing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "runtime/trace.h"
#include "surface/colour/plane_mixing.h"
#include "surface/colour/threshold_outline.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/neighbour_smoothing.h"
#include "viewer/common_fields.h"
#include "viewer/objects/object_controller.h"

namespace {

constexpr float kGrey = 0.3f;

// Repetitions of the foreground and of the final smoothing.
int fore_smoothing() { return PLIVg_CF && PLIVg_CF->X ? PLIVg_CF->X->NumForeSmoothing : 0; }
int final_smoothing() { return PLIVg_CF && PLIVg_CF->X ? PLIVg_CF->X->NumFinalSmoothing : 0; }

// A plane stack of one kind, indices into SO->Overlays, bottom first.
std::vector<int> stack_of(const PLIV_SurfaceObject *SO, bool background, const PLIV_OVERLAYS *only) {
  std::vector<int> out;
  for (int i = 0; i < SO->N_Overlays; ++i) {
    const PLIV_OVERLAYS *S = SO->Overlays[i];
    // Only an exact 0 hides a plane; a negative GlobalOpacity passes and is left to the mixer.
    if (S == nullptr || (S->ShowMode != 1 && S->ShowMode != 3) || S->GlobalOpacity == 0.0f) continue;
    if ((S->isBackGrnd != 0) != background) continue;
    if (!background && only != nullptr && S != only) continue;
    out.push_back(i);
  }
  // Planes with equal PlaneOrder keep their array order, so the stack does not vary between calls.
  std::stable_sort(out.begin(), out.end(),
                   [SO](int a, int b) { return SO->Overlays[a]->PlaneOrder < SO->Overlays[b]->PlaneOrder; });
  return out;
}

// Smooths the 4-float node colours of col N_rep times; the new array (caller
// frees) or null after "Smoothing failed." (logged).
float *smoothed(const char *FuncName, const PLIV_SurfaceObject *SO, const float *col, int N_rep) {
  float *out = nullptr;
  // The neighbour list must have been built for this node count; otherwise nothing is computed and
  // the null is reported as a failure.
  if (SO->FN != nullptr && SO->FN->N_Node == SO->N_Node)
    out = PLIV_SmoothAttr_Neighb_Rec(col, 4 * SO->N_Node, nullptr, SO->FN, 4, N_rep, nullptr, 1);
  if (out == nullptr) PLIV_SL_Err("Smoothing failed.\n");
  return out;
}

// a·F + (1 − a)·grey, formed in double precision.
float over_grey(float a, float f) {
  // With a = 0.25 and f = 0.8 this gives 0.2 + 0.75 · 0.3 = 0.425.
  return static_cast<float>(static_cast<double>(a) * f + (1.0 - static_cast<double>(a)) * kGrey);
}

}  // namespace

int PLIV_ColMixMode_Current(void) { return PLIVg_CF != nullptr ? PLIVg_CF->ColorMixingMode : 0; }

bool PLIV_Overlays_2_GLCOLAR4_SO(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv, float *glcolar) {
  static const char FuncName[] = {"PLIV_Overlays_2_GLCOLAR4_SO"};
  ENTRY("PLIV_Overlays_2_GLCOLAR4_SO");
  auto *cont = SO != nullptr ? reinterpret_cast<PLIV_X_SurfCont *>(SO->SurfCont) : nullptr;
  auto *cur = cont != nullptr ? static_cast<PLIV_OVERLAYS *>(cont->curColPlane) : nullptr;
  // Any value but 1 is stored back as 0, so the plain truth test further down means exactly 1.
  if (cur != nullptr && cur->AlphaOpacityFalloff != 1) cur->AlphaOpacityFalloff = 0;
  if (SO == nullptr || sv == nullptr || glcolar == nullptr) {
    PLIV_SL_Err("Null input to PLIV_Overlays_2_GLCOLAR4_SO!");
    RETURN(false);
  }
  if (SO->N_Overlays > 0 && SO->Overlays == nullptr) {
    PLR_Err("NULL Overlays pointer.");
    RETURN(false);
  }
  const int N = SO->N_Node > 0 ? SO->N_Node : 0;
  const PLIV_OVERLAYS *only = cont != nullptr && cont->ShowOneOnly ? cur : nullptr;
  const bool one_only = cont != nullptr && cont->ShowOneOnly;
  const std::vector<int> back = stack_of(SO, true, nullptr);
  std::vector<int> fore = stack_of(SO, false, only);
  // stack_of takes a null filter as no filter, so without this all shown foreground planes would
  // be mixed.
  if (one_only && only == nullptr) fore.clear();  // no current plane: nothing in front

  const bool mix_back = sv->ShowBackground && !back.empty();
  const bool mix_fore = sv->ShowForeground && !fore.empty();
  std::vector<float> B, F;
  // The flags, not the colours, tell whether a plane reached a node: a node painted black would
  // look like the zeros the buffers start with.
  std::vector<unsigned char> inB, inF;
  if (mix_back) {
    B.assign(4 * static_cast<size_t>(N), 0.0f);
    inB.assign(N, 0);
    if (!PLIV_MixOverlays(SO->Overlays, SO->N_Overlays, back.data(), static_cast<int>(back.size()), B.data(), N,
                          inB.data(), false)) {
      PLR_Err("Failed in PLIV_MixOverlays.");
      RETURN(false);
    }
  }
  if (mix_fore) {
    F.assign(4 * static_cast<size_t>(N), 0.0f);
    inF.assign(N, 0);
    if (!PLIV_MixOverlays(SO->Overlays, SO->N_Overlays, fore.data(), static_cast<int>(fore.size()), F.data(), N,
                          inF.data(), false)) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_MixOverlays.\n", FuncName);
      RETURN(false);
    }
    // inF is not smoothed with F, so colour that spreads to uncovered nodes is never drawn there.
    if (fore_smoothing() > 0) {
      float *sm = smoothed(FuncName, SO, F.data(), fore_smoothing());
      if (sm != nullptr) {
        std::copy(sm, sm + F.size(), F.begin());
        std::free(sm);
      }
    }
  }

  // Per-node opacities from the current plane's threshold; nodes without a
  // threshold row are not faded.
  float *alpha = nullptr;
  int N_alpha = 0;
  if (cur != nullptr && cur->AlphaOpacityFalloff && cur->OptScl != nullptr && cur->OptScl->UseThr) {
    alpha = alphaOpacitiesForOverlay(SO, cur);
    N_alpha = alpha != nullptr ? cur->N_T : 0;
  }
  auto opacity = [&](int n) { return n < N_alpha ? alpha[n] : 1.0f; };

  const float m = sv->Back_Modfact;
  for (int n = 0; n < N; ++n) {
    float *k = glcolar + 4 * n;
    const float *f = mix_fore ? F.data() + 4 * n : nullptr;
    const float *b = mix_back ? B.data() + 4 * n : nullptr;
    const bool hasF = mix_fore && inF[n], hasB = mix_back && inB[n];
    if (hasF && hasB) {
      const float s = (b[0] + b[1] + b[2]) * (m / 3.0f);
      const float a = opacity(n);
      for (int j = 0; j < 3; ++j) {
        // For f = 0.8, b = 0.6 in all channels and m = 1, s is 0.6 and the unfaded result 0.48;
        // with a = 0.5 it is 0.8 · 0.3 + 0.5 · 0.6 = 0.54.
        if (alpha == nullptr)
          k[j] = m != 0.0f ? f[j] * s : f[j];
        else
          k[j] = m != 0.0f ? f[j] * (a * s) + (1.0f - a) * b[j] : a * f[j] + (1.0f - a) * b[j];
      }
    } else if (hasF) {
      const float a = opacity(n);
      // With a background stack mixed, uncovered nodes go through over_grey even at a = 1, which
      // gives f back up to rounding; without one, nodes at a = 1 are copied exactly.
      const bool fade = alpha != nullptr && (mix_back || a != 1.0f);
      for (int j = 0; j < 3; ++j) k[j] = fade ? over_grey(a, f[j]) : f[j];
    } else if (hasB) {
      for (int j = 0; j < 3; ++j) k[j] = b[j];
    } else {
      k[0] = k[1] = k[2] = kGrey;
    }
  }
  std::free(alpha);

  if ((mix_back || mix_fore) && final_smoothing() > 0) {
    float *sm = smoothed(FuncName, SO, glcolar, final_smoothing());
    if (sm != nullptr) {
      std::copy(sm, sm + 4 * static_cast<size_t>(N), glcolar);
      std::free(sm);
    }
  }
  if (cur != nullptr && cur->BoxOutlineThresh) (void)drawThresholdOutline(SO, sv);
  RETURN(true);
}
