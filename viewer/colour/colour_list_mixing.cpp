#include "viewer/colour/colour_list_mixing.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/trace.h"
#include "markup/ni_element.h"
#include "surface/colour/plane_mixing.h"
#include "surface/datasets/graph_edge_indices.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/plain_report.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour/colour_lists.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/colour/surface_colour_mixing.h"
#include "viewer/setup/viewer_lookups.h"

namespace {

// A graph dataset's one colour plane copied into its colour list, one
// colour per edge index.
bool mix_graph(PLIV_DSET *dset, float *glcolar) {
  static const char FuncName[] = {"PLIV_Overlays_2_GLCOLAR4"};
  PLIV_GRAPH_AUX *G = PLIV_isGraphDset(dset) ? PLIV_ADO_GSaux(dset) : nullptr;
  if (G == nullptr || G->Overlay == nullptr) {
    const char *label = dset != nullptr && dset->ngr != nullptr ? NI_get_attribute(dset->ngr, "label") : nullptr;
    PLR_Err("No GSaux or GSaux->Overlay for %s\n", label != nullptr ? label : "(no label)");
    return false;
  }
  const int N = PLIV_GetDsetNodeIndexColMax(dset) + 1;
  if (N <= 0 || glcolar == nullptr) return true;
  std::free(G->isColored);
  G->isColored = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(N), 1));
  if (G->isColored == nullptr) {
    PLR_Err("Failed to allocate for isColored");
    return false;
  }
  PLIV_OVERLAYS *planes[1] = {G->Overlay};
  if (!PLIV_MixOverlays(planes, 1, nullptr, 0, glcolar, N, G->isColored, false)) {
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
  const int kind = *static_cast<const int *>(ado);
  switch (kind) {
    case SO_type: RETURN(PLIV_Overlays_2_GLCOLAR4_SO(static_cast<PLIV_SurfaceObject *>(ado), sv, glcolar));
    case MASK_type: RETURN(true);
    case TRACT_type:
    case VO_type:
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
      DBG_traceback();
      RETURN(false);
  }
}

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
    void *ado = PLIV_find_any_object(cl->idcode_str, &kind);
    if (ado == nullptr) {
      PLR_Err("Zut alors, id %s not found!", cl->idcode_str ? cl->idcode_str : "NULL");
      RETURN(false);
    }
    if (!cl->Remix) continue;
    ++cl->RemixID;
    switch (kind) {
      case TRACT_type:
      case VO_type: {
        // No mixing of these kinds in this build: the list keeps the colours
        // it holds, and the redraw of the other objects goes on.
        static bool told = false;
        if (!told)
          PLR_Warn("Mixing of %s objects is not available; their colours stay as they are",
                   PLIV_ObjectTypeCode2ObjectTypeName(kind));
        told = true;
        cl->Remix = 0;
        break;
      }
      case SO_type:
      case GDSET_type:
      case MASK_type:
        if (!PLIV_Overlays_2_GLCOLAR4(ado, sv, PLIV_GetColorListPtr(cl))) {
          PLR_Err("Failed in PLIV_Overlays_2_GLCOLAR4.");
          RETURN(false);
        }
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
