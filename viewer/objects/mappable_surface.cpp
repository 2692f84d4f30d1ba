/*
 * Gives a surface what the viewer needs to show it: metrics, a place in the object vector, a
 * controller, a coloured convexity plane, a mesh axis and node markers. PLIV_PrepAddmappableSO
 * serves a surface that is its own domain parent, PLIV_mapping_surface_extras one that maps onto a
 * parent and may share its controller. The install function enters these and the matching
 * releasers in the upcall tables, through which loading and freeing code reaches them.
 */
#include "viewer/objects/mappable_surface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/pliv_basics.h"
#include "runtime/trace.h"
#include "surface/colour/colour_database.h"
#include "surface/colour/convexity_plane_defaults.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/overlay_record.h"
#include "surface/colour/plane_order.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/linked_records.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/loading/loading_upcalls.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "surface/log/plain_report.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/axis_objects.h"
#include "surface/objects/markup_object_files.h"
#include "surface/objects/markup_objects.h"
#include "surface/objects/object_upcalls.h"
#include "surface/objects/standard_axes.h"
#include "surface/objects/surface_metrics.h"

// The surface object holds its controller as an opaque record of the
// viewer's; this file is where the two names meet.
PLIV_X_SurfCont *PLIV_SO_SurfCont(const PLIV_SurfaceObject *SO) {
  return SO != nullptr ? reinterpret_cast<PLIV_X_SurfCont *>(SO->SurfCont) : nullptr;
}

namespace {

void set_SO_SurfCont(PLIV_SurfaceObject *SO, PLIV_X_SurfCont *cont) {
  SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(cont);
}

// Fits PLIV_free_NIDO to the untyped pointer and bool result of the by_kind table; the result is
// true in each case.
bool free_nido_object(void *op) {
  PLIV_free_NIDO(static_cast<PLIV_NIDO *>(op));
  return true;
}

void free_surface_controller(PLIV_SurfaceViewerController *cont) {
  PLIV_FreeSurfContStruct(reinterpret_cast<PLIV_X_SurfCont *>(cont));
}

}  // namespace

void PLIV_install_mappable_surface_hooks(void) {
  {
    // Each table is fetched, changed in its own entries and installed again. Starting from an
    // empty table would hand over empty entries for the hooks that others had set.
    PLIV_DO_Releasers r = PLIV_DO_releasers();
    r.by_kind[NIDO_type] = free_nido_object;
    PLIV_install_DO_releasers(r);
  }
  {
    PLIV_ObjectUpcalls u = PLIV_object_upcalls();
    u.release.surface_controller = free_surface_controller;
    PLIV_install_object_upcalls(u);
  }
  {
    PLIV_LoadingUpcalls u = PLIV_loading_upcalls();
    u.prep_add_mappable_SO = PLIV_PrepAddmappableSO;
    u.load_node_marker = PLIV_Load_SO_NodeMarker;
    u.mappable_extras = PLIV_mapping_surface_extras;
    PLIV_install_loading_upcalls(u);
  }
}

bool PLIV_mapping_surface_extras(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *parent) {
  // Messages name the surface-list loader whose second pass asks for this.
  static const char FuncName[] = {"PLIV_LoadSpec_eng"};
  if (SO == nullptr) return false;
  if (SO->MeshAxis == nullptr) {
    SO->MeshAxis = PLIV_Alloc_Axis("Surface Mesh Axis", AO_type);
    if (SO->MeshAxis == nullptr) {
      std::fprintf(stderr, "Error %s: Error Allocating axis\n", FuncName);
      return false;
    }
    // Only a new axis is set up and hidden here; one that is already there keeps its style and
    // visibility, whereas PLIV_PrepAddmappableSO sets both again on each call.
    PLIV_MeshAxisStandard(SO->MeshAxis, SO);
    SO->ShowMeshAxis = 0;
  }
  if (SO->SurfCont != nullptr) {
    if (parent != nullptr)
      PLIV_S_Note("Surface Controller Exists Already (c)\n");
    else
      PLIV_S_Note("Surface Controller Exists Already (d)\n");
    return true;
  }
  if (parent != nullptr && parent->SurfCont != nullptr) {
    // The child stores what PLIV_LinkToPointer returns for the parent's controller, so no second
    // controller is made for it. A null result becomes false, with no message from here.
    SO->SurfCont = static_cast<PLIV_SurfaceViewerController *>(PLIV_LinkToPointer(parent->SurfCont));
    return SO->SurfCont != nullptr;
  }
  PLIV_X_SurfCont *cont = PLIV_CreateSurfContStruct(SO->idcode_str, SO_type);
  if (cont == nullptr) return false;
  set_SO_SurfCont(SO, cont);
  return true;
}

bool PLIV_PrepAddmappableSO(PLIV_SurfaceObject *SO, PLIV_DO *dov, int *N_dov, int debug, DList *DsetList) {
  static const char FuncName[] = {"PLIV_PrepAddmappableSO"};
  ENTRY(FuncName);
  if (SO == nullptr || dov == nullptr || N_dov == nullptr) RETURN(false);

  // 1. Its own local domain parent.
  std::free(SO->LocalDomainParentID);
  // The field needs its own copy: it is freed on its own when the surface is prepared again, and
  // sharing the pointer would free idcode_str with it. A surface without an identifier stops here,
  // before its metrics are computed.
  SO->LocalDomainParentID = SO->idcode_str != nullptr ? PLIV_copy_string(SO->idcode_str) : nullptr;
  if (SO->LocalDomainParentID == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for SO->LocalDomainParentID. \nThat is pretty bad.\n",
                 FuncName);
    RETURN(false);
  }

  // 2. Metrics.
  std::string request = "Convexity";
  // Convexity is asked for on each call, the rest only when missing: a surface with EL and FN but
  // no MF sends "Convexity, MemberFace".
  if (SO->EL == nullptr || SO->FN == nullptr) request += ", EdgeList";
  if (SO->MF == nullptr) request += ", MemberFace";
  if (!PLIV_Mensoral_eng(SO, request.c_str(), nullptr, debug, DsetList)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_Mensoral.\n", FuncName);
    RETURN(false);
  }

  // 3. A place in the vector, once.
  if (PLIV_whichDO(SO->idcode_str, dov, *N_dov) < 0 && !PLIV_AddDO(dov, N_dov, SO, SO_type, PLIV_LOCAL)) {
    // The index test in this condition keeps a surface that is prepared again from being entered a
    // second time; a negative index means it is not in the vector yet.
    std::fprintf(stderr, "Error %s: Error Adding DO\n", FuncName);
    RETURN(false);
  }

  // 4. Controller.
  if (SO->SurfCont != nullptr) {
    // A controller that is already there is no failure: it is kept, with its current plane, and
    // the steps go on.
    std::fprintf(stderr, "Surface Controller Exists Already.\n");
  } else {
    PLIV_X_SurfCont *cont = PLIV_CreateSurfContStruct(SO->idcode_str, SO_type);
    if (cont == nullptr) RETURN(false);
    set_SO_SurfCont(SO, cont);
  }

  // 5.-7. The convexity plane.
  PLIV_DSET *dset = static_cast<PLIV_DSET *>(PLIV_GetCx(SO->idcode_str, DsetList, 1));
  if (dset == nullptr) {
    // The convexity is looked up in DsetList, the same list that was given to the metrics step, so
    // that step has to come first.
    PLIV_SL_Err("Failed to find dset!");
    RETURN(false);
  }
  PLIV_OVERLAYS *ov = PLIV_CreateOverlayPointer("Convexity", dset, SO->idcode_str, nullptr);
  if (ov == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_CreateOverlayPointer.\n", FuncName);
    RETURN(false);
  }
  if (!PLIV_AddNewPlane(SO, ov, nullptr, -1, 1)) {
    PLIV_SL_Err("Failed in PLIV_AddNewPlane");
    // Until the plane is attached it belongs to this function, which therefore has to free it on
    // this way out.
    PLIV_FreeOverlayPointer(ov);
    RETURN(false);
  }
  // A surface prepared before keeps its plane of that name: the new one,
  // not attached, is released instead of left holding its dataset.
  int held_index = -1;
  if (PLIV_OVERLAYS *held = PLIV_Fetch_OverlayPointer(SO, "Convexity", &held_index); held != nullptr && held != ov) {
    PLIV_FreeOverlayPointer(ov);
    // From here on ov must be the plane that SO holds, because it is coloured below and may become
    // the controller's current plane. The one just freed must not reach those steps.
    ov = held;
  }

  // 8.-10. Colour maps, defaults and colours.
  if (PLIV_ColorDb_Get() == nullptr) {
    // The maps are built only when none are set, so the next surface finds these and skips the
    // work. They are put in place before the plane gets its defaults and colours.
    PLIV_ORNU_COLORS *db = PLIV_Build_Color_maps();
    if (db == nullptr) {
      PLIV_SL_Err("Failed to build color maps.\n");
      RETURN(false);
    }
    PLIV_ColorDb_Set(db);
  }
  if (!PLIV_SetConvexityPlaneDefaults(SO, DsetList)) {
    PLIV_SL_Err("Failed to set plane defaults.");
    RETURN(false);
  }
  // The defaults are set before this call so that the plane is coloured with them. Afterwards the
  // plane becomes current only if the controller has none, so a choice made earlier survives a new
  // preparation.
  PLIV_ColorizePlane(ov);
  if (PLIV_X_SurfCont *cont = PLIV_SO_SurfCont(SO); cont != nullptr && cont->curColPlane == nullptr)
    cont->curColPlane = ov;

  // 11. Mesh axis.
  if (SO->MeshAxis == nullptr) {
    SO->MeshAxis = PLIV_Alloc_Axis("Surface Mesh Axis", AO_type);
    if (SO->MeshAxis == nullptr) {
      std::fprintf(stderr, "Error %s: Error Allocating axis\n", FuncName);
      RETURN(false);
    }
  }
  // The style is set before the standard axis is laid out, and both are done for an old axis as
  // well as a new one.
  SO->MeshAxis->Style = 1;
  PLIV_MeshAxisStandard(SO->MeshAxis, SO);
  SO->ShowMeshAxis = 0;
  RETURN(true);
}

bool PLIV_Load_SO_NodeMarker(PLIV_SurfaceObject *SO, const char *fname) {
  static const char FuncName[] = {"PLIV_Load_SO_NodeMarker"};
  ENTRY(FuncName);
  if (SO == nullptr || fname == nullptr) RETURN(false);
  PLIV_NIDO *nido = PLIV_ReadNIDO(fname, SO->idcode_str);
  if (nido == nullptr) {
    PLR_Err("Failed to load %s\n", fname);
    RETURN(false);
  }
  nido->do_type = NIDO_type;

  if (SO->CommonNodeObject != nullptr) PLIV_Free_Displayable_Object_Vect(SO->CommonNodeObject, 1);
  SO->CommonNodeObject = static_cast<PLIV_DO *>(std::calloc(1, sizeof(PLIV_DO)));
  if (SO->CommonNodeObject == nullptr) {
    // The marker belongs to this function until OP takes it over, so it is freed here. The earlier
    // common marker is already released at this point.
    PLIV_free_NIDO(nido);
    RETURN(false);
  }
  SO->CommonNodeObject->OP = nido;
  SO->CommonNodeObject->ObjectType = NIDO_type;
  SO->CommonNodeObject->CoordType = PLIV_LOCAL;

  if (SO->NodeNIDOObjects != nullptr) {
    // The entries go before the array that holds them. The loop relies on N_Node still being the
    // number of nodes the array was made for.
    for (int i = 0; i < SO->N_Node; ++i) PLIV_free_NIDO(SO->NodeNIDOObjects[i]);
    std::free(SO->NodeNIDOObjects);
  }
  // This needs the new marker and the surface's present nodes. The marker itself stays with
  // CommonNodeObject.
  SO->NodeNIDOObjects = PLIV_Multiply_NodeNIDOObjects(SO, nido, NIDO_type, nullptr, -1);
  RETURN(true);
}
