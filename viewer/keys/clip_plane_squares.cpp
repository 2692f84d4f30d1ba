#include "viewer/keys/clip_plane_squares.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/colour/standard_colour_maps.h"
#include "surface/formats/surface_metadata.h"
#include "surface/geometry/geometry_preparation.h"
#include "surface/loading/auto_datasets.h"
#include "surface/loading/surface_list_entry_loading.h"
#include "surface/objects/axis_objects.h"
#include "surface/objects/standard_axes.h"
#include "surface/objects/surface_normals.h"
#include "viewer/colour/explicit_colour_planes.h"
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

// The colour plane of square k from the state's colours of plane k, made
// the first time and refreshed in place after.
bool colour_square_plane(PLIV_SurfaceObject *SO, int k) {
  const float *c = PLIV_clip_planes()->squareColours[k];
  int nodes[4] = {0, 1, 2, 3};
  float r[4], g[4], b[4];
  for (int n = 0; n < 4; ++n) {
    r[n] = c[3 * n];
    g[n] = c[3 * n + 1];
    b[n] = c[3 * n + 2];
  }
  PLIV_COLOR_PLANE_DATA cp = {1, 2, 0, nodes, r, g, b, nullptr, 4, 1.0f, 1, 1.0f, 1};
  int ind = -1;
  const std::string name = plane_colours_name(k);
  if (!PLIV_iRGB_to_OverlayPointer(SO, name.c_str(), &cp, &ind, PLIVg_DOv, PLIVg_N_DOv,
                                   PLIVg_CF != nullptr ? PLIVg_CF->DsetList : nullptr))
    return false;
  if (ind >= 0 && ind < SO->N_Overlays && SO->Overlays[ind] != nullptr) {
    PLIV_OVERLAYS *o = SO->Overlays[ind];
    o->GlobalOpacity = 1.0f;
    o->isBackGrnd = 1;
    if (o->LocalOpacity != nullptr)
      for (int n = 0; n < std::min(o->N_NodeDef, 4); ++n) o->LocalOpacity[n] = kLocalOpacity;
  }
  PLIV_SetRemixFlag(SO->idcode_str, PLIVg_SVv, PLIVg_N_SVv);
  return true;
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
    std::fprintf(stderr, "Error %s:\nFailed in PLIV_PrepSO_GeomProp_GL\n", routine);
    // The surface may be gone after a failed marker; nothing more to build.
    return nullptr;
  }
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
  if (sv == nullptr || SO == nullptr || PR == nullptr || *PR == nullptr) {
    std::fprintf(stderr, "Error colorPlanes:\nNiente\n");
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
  PLIV_ClipPlane_ColourSquare(k, 1);
  if (!colour_square_plane(SO, k)) std::fprintf(stderr, "Error %s:\nFailed to colour the square\n", FuncName);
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
  const float eq[4] = {s.planeA[k], s.planeB[k], s.planeC[k], 1 - s.planeD[k]};
  PLIV_SurfaceObject *SO = nullptr;
  if (PLIV_ClipPlane_SquareCorners(eq, corners)) SO = drawPlaneFromNodeAndFaceSetList(sv, k, corners, kTriangles);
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
  if (ado == nullptr || PLIV_ADO_CurColPlane(ado) == nullptr) return true;
  if (PLIV_SwitchColPlaneCmap(ado, PLIV_FindNamedColMap("ngray20"))) return true;
  std::fprintf(stderr, "Error %s:\nFailed in PLIV_SwitchColPlaneCmap\n", FuncName);
  return false;
}

// The square of plane k takes the current colour plane of the viewer's
// focus object in its controller, and that plane gets the grey map unless
// switch_map is false.  The user's object stays the focus, as when the
// squares are made.  False after a message naming FuncName when the map
// could not be switched.
bool grey_focus_plane(int k, bool switch_map, const char *FuncName) {
  PLIV_SurfaceViewer *sv = PLIV_ClipPlane_Viewer();
  PLIV_SurfaceObject *SO = k >= 0 && k < PLIV_N_CLIP_PLANES ? PLIV_clip_planes()->clipSquares[k] : nullptr;
  if (sv == nullptr || SO == nullptr) return true;
  void *focus = PLIV_SV_Focus_ADO(sv);
  if (PLIV_X_SurfCont *cont = PLIV_ADO_Cont(SO))
    cont->curColPlane = focus != nullptr ? PLIV_ADO_CurColPlane(focus) : nullptr;
  return !switch_map || grey_current_plane(focus, FuncName);
}

}  // namespace

void PLIV_ClipPlane_Lighten(int k) {
  if (PLIV_ClipPlane_Traces(2)) std::fprintf(stderr, "### Lighten active clip plane square\n");
  if (grey_focus_plane(k, true, "PLIV_ClipPlane_Lighten")) PLIV_ClipPlane_ColourSquare(k, 1);
}

void PLIV_ClipPlane_DarkenSquare(int k) {
  PLIV_ClipPlane_ColourSquare(k, 0);
  grey_focus_plane(k, PLIV_clip_planes()->justEnteredClippingPlaneMode == 0, "PLIV_ClipPlane_DarkenSquare");
}

PLIV_SurfaceObject *makeAxisPlaneFromNodeAndFaceSetList(PLIV_SurfaceViewer *sv, const float *NodeList,
                                                        const int *FaceSetList) {
  static const char FuncName[] = "makeAxisPlaneFromNodeAndFaceSetList";
  if (sv == nullptr || NodeList == nullptr || FaceSetList == nullptr) return nullptr;
  PLIV_SurfaceObject *SO = build_square(sv, -1, NodeList, FaceSetList, FuncName);
  if (SO == nullptr) return nullptr;
  PLIV_clip_planes()->clipAxisObject = SO;
  if (!grey_current_plane(PLIV_SV_Focus_ADO(sv), FuncName)) return nullptr;
  if (!finish_build(sv, SO, FuncName)) return nullptr;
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
