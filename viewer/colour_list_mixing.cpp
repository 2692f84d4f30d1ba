/*
 * Refreshes the colour lists of a viewer whose Remix flag is set. PLIV_MixColors walks the lists,
 * finds the object each belongs to by its id, and has PLIV_Overlays_2_GLCOLAR4 choose the mixing
 * by object type, writing into the list's own array. Remix is the request and is cleared once
 * served, while RemixID counts the passes that took the list up.
 */
#include "viewer/colour_list_mixing.h"

#include <cstdio>

#include "runtime/trace.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/plain_report.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour_lists.h"
#include "viewer/object_lookups.h"
#include "viewer/surface_colour_mixing.h"
#include "viewer/viewer_lookups.h"

bool PLIV_Overlays_2_GLCOLAR4(void *ado, PLIV_SurfaceViewer *sv, float *glcolar) {
  static const char FuncName[] = {"PLIV_Overlays_2_GLCOLAR4"};
  ENTRY("PLIV_Overlays_2_GLCOLAR4");
  if (ado == nullptr) RETURN(false);
  // Any object passed as ado must begin with its integer type code, since that is read before the
  // real type is known.
  const int kind = *static_cast<const int *>(ado);
  switch (kind) {
    case SO_type: RETURN(PLIV_Overlays_2_GLCOLAR4_SO(static_cast<PLIV_SurfaceObject *>(ado), sv, glcolar));
    // Succeeds with glcolar untouched, so a mask's list keeps its colours and the caller clears
    // its Remix flag.
    case MASK_type: RETURN(true);
    case TRACT_type:
    case VO_type:
    case GDSET_type:
      PLR_Err("Mixing of %s objects is not available", PLIV_ObjectTypeCode2ObjectTypeName(kind));
      RETURN(false);
    case CDOM_type:
      PLR_Note("This is no longer in use. CIFTI datasets and DOs are elementarized and rendered thusly");
      RETURN(false);
    case ANY_DSET_type: PLR_Err("Why are you here with this?"); RETURN(false);
    case MD_DSET_type: PLR_Err("A Multi Domain Dset. Why are you here with this?"); RETURN(false);
    default:
      PLR_Err("Not ready for type %d (%s)\n", kind, PLIV_ObjectTypeCode2ObjectTypeName(kind));
      PLR_Note("Where did that type come from?");
      DBG_traceback();
      RETURN(false);
  }
}

// Stops at the first failure: lists before it are done, those after it are not visited.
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
    // Looked up before Remix is tested, so a list whose object is gone fails the call even when it
    // needs no mixing.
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
        // One flag serves both kinds for the whole run: after a warning about tracts, volumes give
        // none.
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
        // On failure Remix stays set, so the next call tries this list again.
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
