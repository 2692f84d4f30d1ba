/*
 * Mixes the colour planes of displayed objects into the colour lists used for drawing.
 * PLIV_MixColors walks a viewer's lists, finds the object behind each one and, where a remix is
 * asked for, passes it with the list's colour array to PLIV_Overlays_2_GLCOLAR4. That function
 * picks the mixer by object type: surfaces go to their own routine, tracts and graph datasets to
 * the helpers here. The Remix flag links the steps: it is set when colours are out of date and
 * cleared once the list has been dealt with.
 */
#include "viewer/colour/colour_list_mixing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "markup/ni_element.h"
#include "runtime/trace.h"
#include "surface/colour/plane_mixing.h"
#include "surface/datasets/graph_edge_indices.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/plain_report.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour/surface_colour_mixing.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/setup/viewer_lookups.h"

namespace {

// A graph dataset's one colour plane copied into its colour list, one
// colour per edge index.
bool mix_graph(PLIV_DSET *dset, float *glcolar) {
  static const char FuncName[] = {"PLIV_Overlays_2_GLCOLAR4"};
  // The dataset is tested to be a graph before its auxiliary data is read as a graph record.
  PLIV_GRAPH_AUX *G = PLIV_isGraphDset(dset) ? PLIV_ADO_GSaux(dset) : nullptr;
  if (G == nullptr || G->Overlay == nullptr) {
    const char *label = dset != nullptr && dset->ngr != nullptr ? NI_get_attribute(dset->ngr, "label") : nullptr;
    PLR_Err("No GSaux or GSaux->Overlay for %s\n", label != nullptr ? label : "(no label)");
    return false;
  }
  // Colours are indexed by edge index, so the array length is the highest index plus one, not the
  // number of edges: a highest index of 9 gives 10 entries.
  const int N = PLIV_GetDsetNodeIndexColMax(dset) + 1;
  std::free(G->isColored);
  // At least one byte is requested, because calloc of zero bytes may return null and would then
  // look like a failed allocation. The flags are made anew on each mix, so their size follows N.
  G->isColored = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(std::max(N, 1)), 1));
  if (G->isColored == nullptr) {
    PLR_Err("Failed to allocate for isColored");
    return false;
  }
  PLIV_OVERLAYS *planes[1] = {G->Overlay};
  // The null order list stands for all the planes given, which here is the single overlay.
  if (!PLIV_MixOverlays(planes, 1, nullptr, 0, glcolar, N, G->isColored, false)) {
    PLR_Err("Failed in PLIV_MixOverlays.");
    return false;
  }
  return true;
}

// A tract object's shown planes (ShowMode 1, not fully transparent),
// bottom first, mixed into its colour list, one colour per point.
bool mix_tracts(PLIV_TractDO *TDO, float *glcolar) {
  static const char FuncName[] = {"PLIV_Overlays_2_GLCOLAR4"};
  PLIV_TRACT_AUX *T = PLIV_ADO_TSaux(TDO);
  if (T == nullptr || T->Overlays == nullptr || T->N_Overlays <= 0) {
    PLR_Err("No TSaux or TSaux->Overlays for %s\n", PLIV_ADO_sLabel(TDO));
    return false;
  }
  PLIV_X_SurfCont *cont = PLIV_ADO_Cont(TDO);
  if (cont == nullptr) {
    PLR_Err("No ADO controller");
    return false;
  }
  const int N = PLIV_ADO_Max_Datum_Index_Lev(TDO, 0) + 1;  // -1 for a tract without a network
  // The flags are kept between mixes and cleared, and made anew when the
  // element count outgrew them (another network, a reloaded tract).
  if (T->isColored == nullptr || N > T->N_isColored) {
    std::free(T->isColored);
    T->N_isColored = 0;
    T->isColored = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(std::max(N, 1)), 1));
    if (T->isColored == nullptr) {
      PLR_Crit("Failed to allocate for iscolored");
      return false;
    }
    T->N_isColored = std::max(N, 1);
  } else {
    std::memset(T->isColored, 0, static_cast<size_t>(std::max(N, 0)));
  }
  // When one plane is to be shown alone, it is the controller's current plane. If there is none,
  // no overlay matches and the list stays empty.
  const PLIV_OVERLAYS *only = cont->ShowOneOnly ? static_cast<const PLIV_OVERLAYS *>(cont->curColPlane) : nullptr;
  std::vector<int> shown;
  for (int i = 0; i < T->N_Overlays; ++i) {
    const PLIV_OVERLAYS *S = T->Overlays[i];
    if (S == nullptr || S->ShowMode != 1 || S->GlobalOpacity == 0.0f) continue;
    if (cont->ShowOneOnly && S != only) continue;
    shown.push_back(i);
  }
  // Lower PlaneOrder is mixed first. Orders 2, 0, 1 for overlays 0, 1, 2 give the list 1, 2, 0.
  // The stable sort keeps planes of equal order in overlay order, so the result does not change
  // between mixes.
  std::stable_sort(shown.begin(), shown.end(),
                   [T](int a, int b) { return T->Overlays[a]->PlaneOrder < T->Overlays[b]->PlaneOrder; });
  static const int none = 0;  // an empty list still names no plane (a null list would name them all)
  if (!PLIV_MixOverlays(T->Overlays, T->N_Overlays, shown.empty() ? &none : shown.data(),
                        static_cast<int>(shown.size()), glcolar, N, T->isColored, false)) {
    PLR_Err("Failed in PLIV_MixOverlays.");
    return false;
  }
  return true;
}

}  // namespace

bool PLIV_Overlays_2_GLCOLAR4(void *ado, PLIV_SurfaceViewer *sv, float *glcolar) {
  static const char FuncName[] = {"PLIV_Overlays_2_GLCOLAR4"};
  ENTRY("PLIV_Overlays_2_GLCOLAR4");
  if (ado == nullptr) RETURN(false);
  // The type is read from the first int of the object, so whatever is passed as ado must begin
  // with its type code.
  const int kind = *static_cast<const int *>(ado);
  switch (kind) {
    case SO_type: RETURN(PLIV_Overlays_2_GLCOLAR4_SO(static_cast<PLIV_SurfaceObject *>(ado), sv, glcolar));
    // Masks have no planes to mix here; glcolar is left untouched and the call counts as a
    // success.
    case MASK_type: RETURN(true);
    case TRACT_type: RETURN(mix_tracts(static_cast<PLIV_TractDO *>(ado), glcolar));
    case VO_type:
      // volume textures come from the volume renderer, which this build does not have
      PLR_Err("Mixing of %s objects is not available", PLIV_ObjectTypeCode2ObjectTypeName(kind));
      RETURN(false);
    case GDSET_type: RETURN(mix_graph(static_cast<PLIV_DSET *>(ado), glcolar));
    case CDOM_type:
      PLR_Note("This is no longer in use. CIFTI datasets and DOs are elementarized and rendered thusly");
      RETURN(false);
    case ANY_DSET_type:
      // Datasets carry the general kind; graph datasets among them mix.
      if (PLIV_isGraphDset(static_cast<PLIV_DSET *>(ado))) RETURN(mix_graph(static_cast<PLIV_DSET *>(ado), glcolar));
      PLR_Err("Why are you here with this?");
      RETURN(false);
    case MD_DSET_type: PLR_Err("A Multi Domain Dset. Why are you here with this?"); RETURN(false);
    default:
      PLR_Err("Not ready for type %d (%s)\n", kind, PLIV_ObjectTypeCode2ObjectTypeName(kind));
      PLR_Note("Where did that type come from?");
      DBG_print_stack(stderr);
      RETURN(false);
  }
}

// Stops at the first failure. Lists mixed before it keep their new colours and cleared flags, and
// later ones are not visited.
bool PLIV_MixColors(PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = {"PLIV_MixColors"};
  ENTRY("PLIV_MixColors");
  if (sv == nullptr) {
    PLR_Err("NULL viewer");
    RETURN(false);
  }
  for (int i = 0; i < sv->N_ColList; ++i) {
    PLIV_ColorListStruct *cl = sv->ColList[i];
    if (cl == nullptr) continue;
    int kind = -1;
    // The lookup comes before the Remix test, so a list whose object is gone fails the call even
    // when it needs no mixing.
    void *ado = PLIV_find_any_object(cl->idcode_str, &kind);
    if (ado == nullptr) {
      PLR_Err("Zut alors, id %s not found!", cl->idcode_str ? cl->idcode_str : "NULL");
      RETURN(false);
    }
    if (!cl->Remix) continue;
    // Counted before the mix, so the number goes up for a failed attempt too.
    ++cl->RemixID;
    switch (kind) {
      case VO_type: {
        // Volume textures come from the volume renderer, which this build does
        // not have: the list keeps its colours and the redraw goes on.
        static bool told = false;
        // The static flag limits the warning to once per process, since redraws can come here
        // again and again.
        if (!told)
          PLR_Warn("Mixing of %s objects is not available; their colours stay as they are",
                   PLIV_ObjectTypeCode2ObjectTypeName(kind));
        told = true;
        cl->Remix = 0;
        break;
      }
      case SO_type:
      case TRACT_type:
      case GDSET_type:
      case MASK_type:
        if (!PLIV_Overlays_2_GLCOLAR4(ado, sv, PLIV_GetColorListPtr(cl))) {
          PLR_Err("Failed in PLIV_Overlays_2_GLCOLAR4.");
          RETURN(false);
        }
        // Cleared only after a successful mix; a failed list keeps its flag and is tried again on
        // the next call.
        cl->Remix = 0;
        break;
      case CDOM_type: break;
      default:
        PLR_Err("Type %d (%s) is not welcome here\n", kind, PLIV_ObjectTypeCode2ObjectTypeName(kind));
        RETURN(false);
    }
  }
  RETURN(true);
}
