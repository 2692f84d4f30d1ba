#include "viewer/keys/clip_plane_squares.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/parsed_names.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/colour/value_colour_mapping.h"
#include "surface/datasets/object_type_names.h"
#include "surface/formats/surface_metadata.h"
#include "surface/geometry/geometry_preparation.h"
#include "surface/loading/auto_datasets.h"
#include "surface/loading/surface_list_entry_loading.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/axis_objects.h"
#include "surface/objects/standard_axes.h"
#include "surface/objects/surface_normals.h"
#include "viewer/colour_bar/colour_map_switching.h"
#include "viewer/colour_bar/render_modes.h"
#include "viewer/keys/clip_plane_geometry.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/keys/key_window.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/setup/viewer_title.h"

namespace {

constexpr int kTriangles[9] = {0, 1, 2, 1, 2, 3, 3, 0, 1};
constexpr float kLocalOpacity = 0.583694f;

char *copy_text(const std::string &s) {
  char *c = static_cast<char *>(std::malloc(s.size() + 1));
  if (c != nullptr) std::memcpy(c, s.c_str(), s.size() + 1);
  return c;
}

std::string plane_colours_name(int k) { return "ClipSquare" + std::to_string(k + 1) + "_colours"; }

// A copy of value-to-colour options that shares nothing with them: its own
// clustering options, and no bias vector (that one holds a value per datum
// of the object the options came from).
PLIV_HUEMARK_OPT *copy_options(const PLIV_HUEMARK_OPT *from) {
  if (from == nullptr) return nullptr;
  auto *o = static_cast<PLIV_HUEMARK_OPT *>(std::malloc(sizeof(PLIV_HUEMARK_OPT)));
  if (o == nullptr) return nullptr;
  *o = *from;
  o->BiasVect = nullptr;
  o->ClustOpt = nullptr;
  if (from->ClustOpt != nullptr) {
    o->ClustOpt = static_cast<PLIV_Brenlow_Opt *>(std::malloc(sizeof(PLIV_Brenlow_Opt)));
    if (o->ClustOpt != nullptr) {
      *o->ClustOpt = *from->ClustOpt;
      o->ClustOpt->InputName = nullptr;
      o->ClustOpt->reserved_text = PLIV_copy_string(from->ClustOpt->reserved_text);
    }
  }
  return o;
}

// The colour plane of square k: the settings of plane 0 of the viewer's
// focus object (a new plane's defaults without one), with copies of its
// names, map name and options, and arrays of its own for the four nodes
// (the colours come from the state, PLIV_ClipPlane_SyncSquare).  It holds
// no dataset, caches, contours or clusters, so nothing colours it from a
// dataset with more rows than its arrays.  Null when memory runs out.
PLIV_OVERLAYS *new_square_plane(PLIV_SurfaceViewer *sv, const PLIV_SurfaceObject *SO, int k) {
  void *focus = PLIV_SV_Focus_ADO(sv);
  const PLIV_OVERLAYS *from = focus != nullptr ? PLIV_ADO_Overlay(focus, 0) : nullptr;
  auto *o = static_cast<PLIV_OVERLAYS *>(std::calloc(1, sizeof(PLIV_OVERLAYS)));
  if (o == nullptr) return nullptr;
  if (from != nullptr) {
    *o = *from;
    o->Name = PLIV_copy_string(from->Name);
    o->Label = PLIV_copy_string(from->Label);
    o->cmapname = PLIV_copy_string(from->cmapname);
    o->OptScl = copy_options(from->OptScl);
  } else {
    PLIV_OverlayDisplayDefaults(o);
    // Shown, as every creator of a plane decides: a new plane's unset show
    // mode would leave the square grey, its plane not to be told apart.
    o->ShowMode = 1;
    o->LinkMode = 4;
    // Its own colours; without a map name ctrl+C could not leave the mode.
    o->cmapname = PLIV_copy_string("explicit");
    o->OptScl = PLIV_HuemarkOptInit();
  }
  o->do_type = not_DO;
  o->LinkedPtrType = PLIV_LINKED_OVERLAY;
  o->N_links = 0;
  std::snprintf(o->owner_id, sizeof o->owner_id, "%s", SO->idcode_str != nullptr ? SO->idcode_str : "");
  if (o->Name == nullptr) o->Name = copy_text(plane_colours_name(k));
  if (o->Label == nullptr) o->Label = PLIV_copy_string(o->Name);
  o->dset_link = nullptr;
  o->V = o->Vperc = o->T = o->Tperc = nullptr;
  o->N_V = o->N_Vperc = o->N_T = o->N_Tperc = 0;
  o->V_identifier[0] = o->T_identifier[0] = '\0';
  o->ColAlpha = nullptr;
  o->rowgraph_mtd = nullptr;
  o->rowgraph_num = 0;
  o->Contours = nullptr;
  o->N_Contours = 0;
  o->ClustList = nullptr;
  o->ClustOfNode = nullptr;
  o->N_NodeDef = 4;
  o->FullList = 1;
  o->NodeDef = static_cast<int *>(std::malloc(4 * sizeof(int)));
  o->ColVec = static_cast<float *>(std::calloc(16, sizeof(float)));
  o->LocalOpacity = static_cast<float *>(std::malloc(4 * sizeof(float)));
  o->RemixID = 0;
  o->PlaneOrder = -1;
  o->GlobalOpacity = 1.0f;
  o->isBackGrnd = 1;
  if (o->NodeDef == nullptr || o->ColVec == nullptr || o->LocalOpacity == nullptr || o->Name == nullptr ||
      o->Label == nullptr) {
    PLIV_FreeOverlayPointer(o);
    return nullptr;
  }
  for (int n = 0; n < 4; ++n) {
    o->NodeDef[n] = n;
    o->LocalOpacity[n] = kLocalOpacity;
  }
  return o;
}

// Writes the state's colours of square k into its colour plane.
void colour_square_plane(PLIV_SurfaceObject *SO, int k) {
  if (SO->N_Overlays < 1 || SO->Overlays == nullptr || SO->Overlays[0] == nullptr) return;
  PLIV_OVERLAYS *o = SO->Overlays[0];
  if (o->ColVec == nullptr) return;
  std::memcpy(o->ColVec, PLIV_clip_planes()->squareColours[k], 16 * sizeof(float));
  ++o->RemixID;
  PLIV_SetRemixFlag(SO->idcode_str, PLIVg_SVv, PLIVg_N_SVv);
}

// New normals of a moved square, written into its own lists (the drawing
// views point at them).
void refresh_normals(PLIV_SurfaceObject *SO) {
  PLIV_SurfNormResult r = PLIV_SurfNorm(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet);
  if (SO->NodeNormList != nullptr && r.NodeNormList != nullptr)
    std::memcpy(SO->NodeNormList, r.NodeNormList, 3 * static_cast<size_t>(SO->N_Node) * sizeof(float));
  if (SO->FaceNormList != nullptr && r.FaceNormList != nullptr)
    std::memcpy(SO->FaceNormList, r.FaceNormList, 3 * static_cast<size_t>(SO->N_FaceSet) * sizeof(float));
  std::free(r.NodeNormList);
  std::free(r.FaceNormList);
}

// The common build of a square and of the axis object (k < 0): nodes,
// triangles and fields, geometry, registration with sv.  Null after a
// message naming the routine.
PLIV_SurfaceObject *build_square(PLIV_SurfaceViewer *sv, int k, const float *NodeList, const int *FaceSetList,
                                 const char *routine) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->N_Node = 4;
  SO->NodeDim = SO->EmbedDim = 3;
  SO->NodeList = static_cast<float *>(std::malloc(12 * sizeof(float)));
  SO->N_FaceSet = 3;
  SO->FaceSetDim = 3;
  SO->FaceSetList = static_cast<int *>(std::malloc(9 * sizeof(int)));
  if (SO->NodeList == nullptr || SO->FaceSetList == nullptr) {
    std::fprintf(stderr, "Error %s: Error allocating lameness.\n", routine);
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  std::memcpy(SO->NodeList, NodeList, 12 * sizeof(float));
  std::memcpy(SO->FaceSetList, FaceSetList, 9 * sizeof(int));
  PLIV_ClipPlane_SquareDims(SO);
  SO->Side = PLIV_GuessSide(SO);
  SO->FileType = 1;
  SO->idcode_str = copy_text(k >= 0 ? "ClipSquare" + std::to_string(k + 1) : std::string("axisObject"));
  (void)PLIV_AutoLoad_SO_Dsets(SO);
  const int planes = PLIVg_CF != nullptr ? PLIVg_CF->ClipPlaneCount : 0;
  SO->State = copy_text("Default_state_0");
  SO->Label = copy_text("clippingPlaneIdentificationSquare_" + std::to_string(planes - 1));
  SO->Group = copy_text("DefGroup");
  SO->PLIV_VolPar_Aligned = 0;
  SO->AnatCorrect = 0;
  SO->normdir = 1;
  if (!PLIV_PrepSO_GeomProp_GL(SO)) {
    PLIV_report_printed(MLK_Error, routine, __FILE__, __LINE__, "Failed in PLIV_PrepSO_GeomProp_GL");
    // Going on would write into the surface, released after a failed marker.
    return nullptr;
  }
  if (SO->N_Overlays > 0 &&
      !PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF != nullptr ? PLIVg_CF->DsetList : nullptr))
    PLIV_report_printed(MLK_Error, routine, __FILE__, __LINE__, "Failed to add mappable SOs ");
  if (SO->idcode_str == nullptr || SO->Group == nullptr || SO->State == nullptr || SO->Label == nullptr) {
    std::fprintf(stderr, "Error %s: Error allocating lameness.\n", routine);
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  SO->MeshAxis = PLIV_Alloc_Axis("Surface Mesh Axis", 2);
  if (SO->MeshAxis == nullptr) {
    std::fprintf(stderr, "Error %s: Error Allocating axis\n", routine);
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  PLIV_MeshAxisStandard(SO->MeshAxis, SO);
  SO->SphereRadius = -1;
  for (float &c : SO->SphereCenter) c = -1;
  std::free(SO->LocalDomainParent);
  SO->LocalDomainParent = copy_text("SAME");
  std::free(SO->LocalDomainParentID);
  SO->LocalDomainParentID = nullptr;
  // An auxiliary record of its own: sharing the focus object's would
  // release it twice.
  PLIV_AddSurfSaux(SO);
  SO->Show = k >= 0 ? PLIV_clip_planes()->squaresShown : 1;
  PLIV_X_SurfCont *cont = PLIV_CreateSurfContStruct(SO->idcode_str, SO_type);
  if (cont != nullptr) {
    void *focus = PLIV_SV_Focus_ADO(sv);
    cont->curColPlane = focus != nullptr ? PLIV_ADO_CurColPlane(focus) : nullptr;
    SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(cont);
  }
  if (!PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL)) {
    std::fprintf(stderr, "Error %s: Error Adding DO\n", routine);
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  if (!PLIV_RegisterDO(PLIVg_N_DOv - 1, sv)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_RegisterDO.\n", routine);
    return nullptr;  // registered in the object list, which owns it now
  }
  return SO;
}

// Focus, transparency and redisplay after a build.
bool finish_build(PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO, const char *routine) {
  PLIV_PICK_RESULT *PR = PLIV_New_Pick_Result(nullptr);
  if (colorPlanes(sv, SO, &PR) != 1) {
    PLIV_free_PickResult(PR);
    std::fprintf(stderr, "ERROR: colorPlanes failed in %s\n", routine);
    return false;
  }
  for (int i = 0; i < 2; ++i) {
    if (void *focus = PLIV_SV_Focus_ADO(sv))
      PLIV_Set_ADO_TransMode(focus, sv->TransMode, PLIVg_CF != nullptr ? PLIVg_CF->TransparencyStep : 0, 1);
    PLIV_Key_PostRedisplay(sv);
  }
  return true;
}

// The corners of a square on the selected plane with its offset moved.
bool selected_corners(float offset_sign, float offset, float corners[12]) {
  const float *e = PLIV_clip_planes()->selectedPlaneEquation;
  const float eq[4] = {e[0], e[1], e[2], offset + offset_sign * e[3]};
  return PLIV_ClipPlane_SquareCorners(eq, corners);
}

// A square registered earlier under this id code (the state may have been
// put back to its start since), or null.
PLIV_SurfaceObject *registered_square(const std::string &idcode) {
  const int i = PLIV_whichDO(idcode.c_str(), PLIVg_DOv, PLIVg_N_DOv);
  if (i < 0 || PLIVg_DOv[i].ObjectType != SO_type) return nullptr;
  return static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
}

}  // namespace

int colorPlanes(PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO, PLIV_PICK_RESULT **PR) {
  static const char FuncName[] = "colorPlanes";
  if (sv == nullptr || SO == nullptr || PR == nullptr || *PR == nullptr) {
    PLIV_S_Err("Niente");
    return -1;
  }
  if (!PLIV_ADO_StorePickResult(SO, PR)) PLIV_free_PickResult(*PR);
  *PR = nullptr;
  sv->Focus_DO_ID = PLIV_whichDO(SO->idcode_str, PLIVg_DOv, PLIVg_N_DOv);
  PLIV_UpdateViewerTitle(sv);
  return 1;
}

PLIV_SurfaceObject *drawPlaneFromNodeAndFaceSetList(PLIV_SurfaceViewer *sv, int k, const float *NodeList,
                                                    const int *FaceSetList) {
  static const char FuncName[] = "drawPlaneFromNodeAndFaceSetList";
  if (sv == nullptr || k < 0 || k >= PLIV_N_CLIP_PLANES || NodeList == nullptr || FaceSetList == nullptr) return nullptr;
  PLIV_SurfaceObject *SO = build_square(sv, k, NodeList, FaceSetList, FuncName);
  if (SO == nullptr) return nullptr;
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  s.clipSquares[k] = SO;
  s.squareMade[k] = 1;
  s.squareShow[k] = SO->Show;
  std::memcpy(s.squareCorners[k], NodeList, sizeof s.squareCorners[k]);
  PLIV_OVERLAYS *plane = new_square_plane(sv, SO, k);
  if (plane != nullptr && !PLIV_AddNewPlane(SO, plane, nullptr, 0, 0)) PLIV_FreeOverlayPointer(plane);
  PLIV_ClipPlane_ColourSquare(k, 1);
  if (!finish_build(sv, SO, FuncName)) return nullptr;
  return SO;
}

int makeClipIdentificationPlane(int k, PLIV_Widget w, PLIV_SurfaceViewer *sv) {
  (void)w;
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  if (k < 0 || k >= PLIV_N_CLIP_PLANES) return 0;
  if (s.clipSquares[k] == nullptr) s.clipSquares[k] = registered_square("ClipSquare" + std::to_string(k + 1));
  if (s.clipSquares[k] != nullptr) {
    s.squareMade[k] = 1;
    return 1;
  }
  float corners[12];
  PLIV_SurfaceObject *SO = nullptr;
  if (selected_corners(-1.0f, 1.0f, corners)) SO = drawPlaneFromNodeAndFaceSetList(sv, k, corners, kTriangles);
  if (SO == nullptr) {
    std::fprintf(stderr, "Error makeClipIdentificationPlane: Error drawing clipping plane rectangle.\n");
    return 0;
  }
  PLIV_Key_PostRedisplay(sv);
  return 1;
}

namespace {

// The current colour plane of ado (when it has one) gets the grey map.
// False after a message naming FuncName when the switch failed.
bool grey_current_plane(void *ado, const char *FuncName) {
  // No plane to grey is no failure: failing here would leave every square dimmed and the focus where it was.
  if (ado == nullptr || PLIV_ADO_CurColPlane(ado) == nullptr) return true;
  if (PLIV_SwitchColPlaneCmap(ado, PLIV_FindNamedColMap("ngray20"))) return true;
  std::fprintf(stderr, "Error %s:\nFailed in PLIV_SwitchColPlaneCmap\n", FuncName);
  return false;
}

// The square of plane k (null when not made, or without a clip viewer)
// takes the current colour plane of the viewer's focus object in its
// controller.
PLIV_SurfaceObject *hand_focus_plane(int k, PLIV_SurfaceViewer *sv) {
  PLIV_SurfaceObject *SO = k >= 0 && k < PLIV_N_CLIP_PLANES ? PLIV_clip_planes()->clipSquares[k] : nullptr;
  if (sv == nullptr || SO == nullptr) return nullptr;
  void *focus = PLIV_SV_Focus_ADO(sv);
  if (PLIV_X_SurfCont *cont = PLIV_ADO_Cont(SO))
    cont->curColPlane = focus != nullptr ? PLIV_ADO_CurColPlane(focus) : nullptr;
  return SO;
}

// The square becomes the viewer's focus object, with an empty pick result.
void focus_square(PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO) {
  PLIV_PICK_RESULT *PR = PLIV_New_Pick_Result(nullptr);
  if (colorPlanes(sv, SO, &PR) != 1) PLIV_free_PickResult(PR);
}

}  // namespace

void PLIV_ClipPlane_Lighten(int k) {
  if (PLIV_ClipPlane_Traces(2)) std::fprintf(stderr, "### Lighten active clip plane square\n");
  PLIV_SurfaceViewer *sv = PLIV_ClipPlane_Viewer();
  if (PLIV_SurfaceObject *SO = hand_focus_plane(k, sv)) {
    if (!grey_current_plane(PLIV_SV_Focus_ADO(sv), "PLIV_ClipPlane_Lighten")) return;
    focus_square(sv, SO);
  }
  PLIV_ClipPlane_ColourSquare(k, 1);
}

void PLIV_ClipPlane_DarkenSquare(int k) {
  PLIV_ClipPlane_ColourSquare(k, 0);
  PLIV_SurfaceViewer *sv = PLIV_ClipPlane_Viewer();
  PLIV_SurfaceObject *SO = hand_focus_plane(k, sv);
  if (SO == nullptr) return;
  if (PLIV_clip_planes()->justEnteredClippingPlaneMode == 0 &&
      !grey_current_plane(PLIV_SV_Focus_ADO(sv), "PLIV_ClipPlane_DarkenSquare"))
    return;
  focus_square(sv, SO);
}

PLIV_SurfaceObject *makeAxisPlaneFromNodeAndFaceSetList(PLIV_SurfaceViewer *sv, const float *NodeList,
                                                        const int *FaceSetList) {
  static const char FuncName[] = "makeAxisPlaneFromNodeAndFaceSetList";
  if (sv == nullptr || NodeList == nullptr || FaceSetList == nullptr) return nullptr;
  PLIV_SurfaceObject *SO = build_square(sv, -1, NodeList, FaceSetList, FuncName);
  if (SO == nullptr) return nullptr;
  if (!grey_current_plane(PLIV_SV_Focus_ADO(sv), FuncName)) return nullptr;
  if (!finish_build(sv, SO, FuncName)) return nullptr;
  PLIV_clip_planes()->clipAxisObject = SO;
  return SO;
}

int makeAxisObject(PLIV_Widget w, PLIV_SurfaceViewer *sv) {
  (void)w;
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  if (s.clipAxisObject == nullptr) s.clipAxisObject = registered_square("axisObject");
  if (s.clipAxisObject != nullptr) return 1;
  float corners[12];
  PLIV_SurfaceObject *SO = nullptr;
  if (selected_corners(1.0f, 1999.0f, corners)) SO = makeAxisPlaneFromNodeAndFaceSetList(sv, corners, kTriangles);
  if (SO == nullptr) {
    std::fprintf(stderr, "Error makeAxisObject: Error drawing clipping plane rectangle.\n");
    return 0;
  }
  s.clipAxisObject = SO;
  SO->ShowMeshAxis = 0;
  s.axisMade = 1;
  s.axisShowMeshAxis = 0;
  PLIV_Key_PostRedisplay(sv);
  return 1;
}

void PLIV_ClipPlane_SyncSquare(int k) {
  if (k < 0 || k >= PLIV_N_CLIP_PLANES) return;
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  PLIV_SurfaceObject *SO = s.clipSquares[k];
  if (SO == nullptr) return;
  SO->Show = s.squareShow[k];
  if (std::memcmp(SO->NodeList, s.squareCorners[k], sizeof s.squareCorners[k]) != 0) {
    std::memcpy(SO->NodeList, s.squareCorners[k], sizeof s.squareCorners[k]);
    refresh_normals(SO);
  }
  colour_square_plane(SO, k);
}
