/*
 * Lays colour planes over one another into a single RGBA array, one plane at a time. Each plane is
 * first expanded to one entry per element, which for tract and bundle planes means repeating a
 * colour over the points they span. The entries are then written or blended into glcolar, with
 * isColored recording which elements already hold a colour to blend with. That array is read as it
 * arrives and is not cleared here, so the caller sets it to 0 for a fresh mix.
 */
#include "surface/colour/plane_mixing.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/trace.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"

namespace {

constexpr float kGrey = 0.3f;

float clamp1(float v) { return v > 1.0f ? 1.0f : v; }

}  // namespace

bool PLIV_ElementarizeOverlay(PLIV_OVERLAYS *Sover, float **ColVec, int **NodeDef, int *N_NodeDef,
                              float **LocalOpacity) {
  static const char FuncName[] = {"PLIV_ElementarizeOverlay"};
  ENTRY("PLIV_ElementarizeOverlay");
  if (Sover == nullptr || ColVec == nullptr || NodeDef == nullptr || N_NodeDef == nullptr || LocalOpacity == nullptr) {
    PLR_Err("NULL Overlay, or NULL return slots");
    RETURN(false);
  }
  // These are the plane's own arrays, not copies. PLIV_MixOverlays recognises this case by
  // comparing the returned colour pointer with Sover->ColVec and then frees nothing.
  if (Sover->dtlvl == 0) {
    *ColVec = Sover->ColVec;
    *NodeDef = Sover->NodeDef;
    *N_NodeDef = Sover->N_NodeDef;
    *LocalOpacity = Sover->LocalOpacity;
    RETURN(true);
  }
  void *ado = PLIV_Overlay_OwnerADO(Sover);
  if (ado == nullptr) {
    PLR_Err("Can't get owner ado");
    RETURN(false);
  }
  const int kind = *static_cast<const int *>(ado);
  if (kind != TRACT_type) {
    PLR_Err("Not ready for non-elementary overlays for ado %s\n", PLIV_colour_upcalls().object_label(ado));
    RETURN(false);
  }
  if (Sover->dtlvl != 1 && Sover->dtlvl != 2) {
    PLR_Err("Not ready for datum level %d", Sover->dtlvl);
    RETURN(false);
  }
  const bool tracts = Sover->dtlvl == 1;
  if (Sover->NodeDef == nullptr) {
    PLR_Err(tracts ? "No tract definition" : "No bundle definition");
    RETURN(false);
  }
  VANDREL_NETWORK *net = static_cast<PLIV_TractDO *>(ado)->net;
  // The highest point index plus one is the number of points, and so the number of output entries
  // there is room for. At least one slot is requested, because calloc of zero bytes may return
  // null and would look like a failed allocation.
  const int P = PLIV_colour_upcalls().max_datum_index_lev(ado, 0) + 1;
  const size_t n_slots = P > 0 ? static_cast<size_t>(P) : 1;
  float *col = static_cast<float *>(std::calloc(3 * n_slots, sizeof(float)));
  int *def = static_cast<int *>(std::calloc(n_slots, sizeof(int)));
  float *locop = static_cast<float *>(std::calloc(n_slots, sizeof(float)));
  if (col == nullptr || def == nullptr || locop == nullptr) {
    std::free(col);
    std::free(def);
    std::free(locop);
    PLR_Crit("Failed to allocate for %d points", P);
    RETURN(false);
  }
  int n = 0, errors = 0;
  for (int i = 0; i < Sover->N_NodeDef; ++i) {
    // Both mappings yield an inclusive range of points p0..p1. The tract call reports success by
    // returning 1, while the bundle call returns the first point itself, negative on failure.
    int p0 = -1, p1 = -1;
    const bool mapped = tracts ? Network_1T_to_TB(net, Sover->NodeDef[i], nullptr, nullptr, &p0, &p1) == 1
                               : (p0 = Network_1B_to_1P(net, Sover->NodeDef[i], &p1)) >= 0;
    if (!mapped || p0 < 0 || p1 < p0) {
      if (errors == 0)
        PLR_Err(tracts ? "Failed to map to p0, p1.Further errors muted"
                       : "Failed to map bundle to p0, p1.Further errors muted");
      ++errors;
      continue;
    }
    // a tract or bundle named more than once would overrun the one entry per point: the excess is dropped
    for (int pt = p0; pt <= p1 && n < P; ++pt, ++n) {
      // Entry i of the plane is repeated for each of its points: a tract with points 10..12 adds
      // three entries with the same colour and opacity, and def 10, 11, 12.
      for (int j = 0; j < 3; ++j) col[3 * n + j] = Sover->ColVec[3 * i + j];
      locop[n] = Sover->LocalOpacity != nullptr ? Sover->LocalOpacity[i] : 1.0f;
      def[n] = pt;
    }
  }
  if (errors > 0)
    PLR_Warn(tracts ? "%d errors occurred when mapping %d tracts" : "%d errors occurred when mapping %d bundles",
             errors, Sover->N_NodeDef);
  *ColVec = col;
  *NodeDef = def;
  *N_NodeDef = n;
  *LocalOpacity = locop;
  RETURN(true);
}

bool PLIV_MixOverlays(PLIV_OVERLAYS **Overlays, int N_Overlays, const int *ShowOverlays, int NshowOverlays,
                      float *glcolar, int N_Node, unsigned char *isColored, bool FillBlank) {
  static const char FuncName[] = {"PLIV_MixOverlays"};
  ENTRY("PLIV_MixOverlays");
  if (Overlays == nullptr) {
    PLIV_SL_Err("Null Overlays!");
    RETURN(false);
  }
  if (glcolar == nullptr) {
    PLIV_SL_Err("Null glcolar!");
    PLR_Note("Null glcolar!");
    DBG_print_stack(stderr);
    RETURN(false);
  }
  if (isColored == nullptr) {
    std::fprintf(stderr, "Error %s: isColored is NULL.\n", FuncName);
    RETURN(false);
  }
  const int mode = PLIV_colour_upcalls().colour_mix_mode();
  const int n_mix = ShowOverlays ? NshowOverlays : N_Overlays;
  for (int p = 0; p < n_mix; ++p) {
    const int ind = ShowOverlays ? ShowOverlays[p] : p;
    if (ind < 0 || ind >= N_Overlays || Overlays[ind] == nullptr) {
      std::fprintf(stderr, "Error %s:\nNULL ShowOverlays[%d]\n", FuncName, ind);
      RETURN(false);
    }
    PLIV_OVERLAYS *S = Overlays[ind];
    const bool Full = S->FullList != 0;
    bool Glob = false, Loc = false;
    // The bottom plane keeps both flags false, so its colours are copied as they are. For later
    // planes a negative global opacity turns blending off, and a negative first local opacity
    // turns the per-entry factors off for the whole plane.
    if (p > 0) {
      Glob = S->GlobalOpacity >= 0.0f;
      if (S->LocalOpacity == nullptr) {
        PLR_Err("NULL Overlays[%d]->LocalOpacity\n", ind);
        RETURN(false);
      }
      Loc = S->LocalOpacity[0] >= 0.0f;
    }
    float *col = nullptr, *locop = nullptr;
    int *def = nullptr, n_def = 0;
    if (!PLIV_ElementarizeOverlay(S, &col, &def, &n_def, &locop)) {
      PLR_Err("Failed to elementarize overlay");
      RETURN(false);
    }
    if (col == nullptr || (!Full && def == nullptr) || (Loc && locop == nullptr)) {
      PLR_Err("Plane %s has no colours to mix", S->Name ? S->Name : "(unnamed)");
      RETURN(false);
    }
    const bool own = col == S->ColVec;  // else made by the expansion, freed below
    // Entries in use never exceed the plane's arrays (its dataset's rows).
    const int n_alloc = (own && S->dset_link && S->dset_link->dnel) ? S->dset_link->dnel->vec_len : n_def;
    int n_entries = n_def < n_alloc ? n_def : n_alloc;
    // In a full plane entry k belongs to element k, so entries past the element count have nowhere
    // to go.
    if (Full && n_entries > N_Node) n_entries = N_Node;
    const float g = S->GlobalOpacity;
    for (int k = 0; k < n_entries; ++k) {
      const int e = Full ? k : def[k];
      if (e < 0 || e >= N_Node) continue;
      const float *c = col + 3 * k;
      const float l = Loc ? locop[k] : 1.0f;
      float *o = glcolar + 4 * e;
      for (int j = 0; j < 3; ++j) {
        float v;
        // Nothing lies beneath this element yet, so the old content of glcolar is ignored and the
        // global opacity has no effect; the local factor still scales the colour.
        if (!isColored[e]) {
          v = Loc ? l * c[j] : c[j];
          if (Glob && Loc && mode == 1 && Full) v = clamp1(v);
        } else if (!Glob) {
          // Without a global opacity the plane replaces the colour beneath it.
          v = Loc ? l * c[j] : c[j];
        } else if (mode == 0) {
          // Weighted average: with g 0.25, o 0.8, l 0.5 and c 0.4 the result is 0.75 * 0.8 + 0.25
          // * 0.5 * 0.4 = 0.65.
          v = Loc ? (1.0f - g) * o[j] + g * l * c[j] : (1.0f - g) * o[j] + g * c[j];
        } else {
          // Here the new colour is added without the weight g, so the sum can pass 1: g 0.25, o
          // 0.8 and c 0.6 without a local factor give 0.6 + 0.6 = 1.2, cut to 1.
          v = clamp1(Loc ? (1.0f - g) * o[j] + l * c[j] : (1.0f - g) * o[j] + c[j]);
        }
        o[j] = v;
      }
      // Set only after all three channels, since each channel tests the flag; setting it earlier
      // would blend green and blue with stale values. An element listed twice in one plane is
      // blended over its own first colour.
      isColored[e] = 1;
    }
    if (!own) {
      std::free(col);
      std::free(def);
      std::free(locop);
    }
  }
  // Grey also after a full last plane: one shorter than the element count
  // would otherwise leave the rest with whatever colours they held.
  if (FillBlank) {
    for (int e = 0; e < N_Node; ++e) {
      if (isColored[e]) continue;
      glcolar[4 * e] = glcolar[4 * e + 1] = glcolar[4 * e + 2] = kGrey;
    }
  }
  RETURN(true);
}
