/*
 * Draws mask objects through fixed-function OpenGL client arrays. PLIV_DrawMaskDO picks fill or
 * line mode, gives boxes a temporary quad list, and calls PLIV_SimpleDrawMesh; draw_pried_copy
 * then calls the same mesh drawing again under a translation. Render mode, point size and faces
 * are passed by writing them into the surface record, so borrowed fields must be put back in the
 * right order. PLIV_VisX_CoordPointer supplies the displayed node positions that place the second
 * copy.
 */
#include "viewer_gl/objects/mask_drawing.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/stipple_masks.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/records/display_coordinates.h"
#include "viewer_gl/render/gl_state_track.h"
#include "viewer_gl/surfaces/mesh_drawing.h"

void PLIV_SimpleDrawMesh(PLIV_SurfaceObject *SO, const float *colours, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_SimpleDrawMesh";
  if (SO == nullptr || SO->PolyMode == PLIV_RM_HIDE || SO->TransMode == PLIV_TRANS_INVISIBLE) return;
  // A null viewer skips these tests, so the surface's own modes alone decide whether it is drawn.
  if (sv != nullptr &&
      (sv->PolyMode == PLIV_RM_HIDE || sv->TransMode == PLIV_TRANS_INVISIBLE || sv->DO_PickMode))
    return;
  if (SO->N_Node <= 0 || SO->N_FaceSet <= 0) return;
  if (SO->FaceSetDim != 3 && SO->FaceSetDim != 4) {
    PLIV_S_Err("Oh no you don't");
    return;
  }
  DList *stu = nullptr;
  if (!PLIV_GLStateTrack("new", &stu, FuncName, nullptr, 0)) {
    PLIV_S_Err("Failed to create tracking list");
    return;
  }
  // Every early return lies above this call, so it stays paired with the call passing 0 at the
  // end; glar_NodeList is read between the two.
  PLIV_VisX_Pointers4Display(SO, 1);
  // Render mode, point size and colour material come back from the attribute stacks, whatever mode the viewer is in.
  glPushAttrib(GL_POLYGON_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_POLYGON_STIPPLE_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  PLIV_apply_render_mode(SO->PolyMode, FuncName);
  int trans = SO->TransMode;
  // A surface that defers to the viewer is opaque when there is no viewer. If the viewer's own
  // mode is PLIV_TRANS_VIEWER too, the next test leaves stippling off.
  if (trans == PLIV_TRANS_VIEWER) trans = sv != nullptr ? sv->TransMode : PLIV_TRANS_OPAQUE;
  if (trans != PLIV_TRANS_OPAQUE && trans != PLIV_TRANS_VIEWER) {
    PLIV_GLStateTrack("set", &stu, FuncName, "GL_POLYGON_STIPPLE", 1);
    glPolygonStipple(PLIV_StippleMask(trans, -1));
  }
  // Set before GL_COLOR_MATERIAL is enabled, because enabling it at once copies the current colour
  // into whichever material properties are selected then.
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnableClientState(GL_VERTEX_ARRAY);
  // The stride is in bytes: NodeDim 4 gives 16, which steps over the fourth float of each node.
  // Zero tells GL the triples are tightly packed.
  glVertexPointer(3, GL_FLOAT, SO->NodeDim > 3 ? SO->NodeDim * static_cast<int>(sizeof(float)) : 0, SO->glar_NodeList);
  if (SO->glar_NodeNormList != nullptr) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, SO->glar_NodeNormList);
  }
  if (colours == nullptr) colours = SO->PermCol;
  if (colours != nullptr) {
    // Drawing with a colour array leaves the current colour undefined; the GL_CURRENT_BIT saved
    // above restores it for later drawing.
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, colours);
  } else {
    glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
  }
  if (SO->PointSize >= 0) glPointSize(SO->PointSize);
  // The count is in indices, not faces: 12 triangles give 36. glar_FaceSetList wins over
  // FaceSetList when both are set, so a caller that swaps faces must replace both.
  glDrawElements(SO->FaceSetDim == 4 ? GL_QUADS : GL_TRIANGLES, SO->FaceSetDim * SO->N_FaceSet, GL_UNSIGNED_INT,
                 SO->glar_FaceSetList != nullptr ? SO->glar_FaceSetList : SO->FaceSetList);
  glPopClientAttrib();
  glPopAttrib();
  PLIV_VisX_Pointers4Display(SO, 0);
  PLIV_GLStateTrack("r", &stu, FuncName, nullptr, 0);
}

float *PLIV_VisX_CoordPointer(PLIV_SurfaceObject *SO) {
  static const char FuncName[] = "PLIV_VisX_CoordPointer";
  if (SO == nullptr) return nullptr;
  if (SO->VisX.XformedCoords != nullptr) {
    // A transformed copy counts only once it is marked as applied; until then callers get the
    // untransformed nodes.
    if (!SO->VisX.Applied) {
      PLIV_S_Warn("Weird case 1, should not happen.\nReturning orig list to be safe");
      return SO->NodeList;
    }
    if (SO->VisX0.XformedCoords != nullptr) {
      PLIV_S_Warn("Weird case 2, should not happen.\nVisX0 should not have coord copy.\nReturning orig list to be safe");
      return SO->NodeList;
    }
    return SO->VisX.XformedCoords;
  }
  if (SO->VisX0.XformedCoords != nullptr)
    PLIV_S_Warn("Weird case 2, should not happen.\nVisX0 should not have coord copy.\nReturning orig list to be safe");
  return SO->NodeList;
}

namespace {

// With hemispheres pried apart, a point copy of the mask centred where its
// selection is displayed: the selected node of the surface it was dropped
// on, else its drop point.
void draw_pried_copy(PLIV_MaskDO *mdo, PLIV_SurfaceViewer *sv) {
  if (mdo->Parent_idcode_str == nullptr || !mdo->has_drop_xyz || mdo->cen == nullptr || sv->GVS == nullptr) return;
  const PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
  // With no pry in the current view the mask already appears in place, so no second copy is drawn.
  if (g.LHpry[0] == 0.0f && g.LHpry[1] == 0.0f && g.LHpry[2] == 0.0f) return;
  float ref[3] = {mdo->drop_xyz[0], mdo->drop_xyz[1], mdo->drop_xyz[2]};
  void *ado = PLIV_whichADOg(mdo->Parent_idcode_str, PLIVg_DOv, PLIVg_N_DOv);
  if (ado != nullptr && *static_cast<int *>(ado) == SO_type) {
    auto *host = static_cast<PLIV_SurfaceObject *>(ado);
    const float *xyz = PLIV_VisX_CoordPointer(host);
    // An index outside the host's nodes keeps the drop point as reference. Nodes lie NodeDim
    // floats apart, so with NodeDim 3 node 10 starts at float 30.
    if (xyz != nullptr && mdo->Parent_datum_index >= 0 && mdo->Parent_datum_index < host->N_Node)
      for (int k = 0; k < 3; ++k) ref[k] = xyz[static_cast<size_t>(host->NodeDim) * mdo->Parent_datum_index + k];
  }
  PLIV_SurfaceObject *SO = mdo->SO;
  const int mode = SO->PolyMode;
  const float size = SO->PointSize;
  glPushMatrix();
  // Moves the mask's centre onto the reference point: with cen x at 10 and ref x at 4, the shift
  // is -6.
  glTranslatef(-(mdo->cen[0] - ref[0]), -(mdo->cen[1] - ref[1]), -(mdo->cen[2] - ref[2]));
  SO->PolyMode = PLIV_RM_POINTS;
  SO->PointSize = 2.0f;
  PLIV_SimpleDrawMesh(SO, nullptr, sv);
  SO->PolyMode = mode;
  SO->PointSize = size;
  glPopMatrix();
}

}  // namespace

bool PLIV_DrawMaskDO(PLIV_MaskDO *mdo, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawMaskDO";
  if (sv == nullptr || mdo == nullptr) {
    PLIV_S_Err("Null input %p %p", static_cast<void *>(sv), static_cast<void *>(mdo));
    return false;
  }
  // Counts as success and comes before the surface test, so such a mask needs no drawing surface.
  if (std::strcmp(mdo->mtype, "VURAZO") == 0) return true;
  PLIV_SurfaceObject *SO = mdo->SO;
  if (SO == nullptr) {
    PLIV_S_Err("Null SO");
    return false;
  }
  const bool moving = sv->MouseMode == 2 && sv->MouseMode_ado_idcode_str != nullptr && mdo->idcode_str != nullptr &&
                      std::strcmp(sv->MouseMode_ado_idcode_str, mdo->idcode_str) == 0;
  // Rewritten at every draw and not put back, so a PolyMode set on the surface elsewhere does not
  // survive this call.
  SO->PolyMode = moving ? PLIV_RM_LINE : PLIV_RM_FILL;
  const bool box = strcasecmp(mdo->mtype, "box") == 0 || strcasecmp(mdo->mtype, "cube") == 0;
  // Quads need eight nodes per box: 16 nodes make two boxes, while a box mask with 12 nodes is
  // drawn from its ordinary face list.
  if (!box || SO->N_Node < 8 || SO->N_Node % 8 != 0) {
    PLIV_SimpleDrawMesh(SO, nullptr, sv);
    draw_pried_copy(mdo, sv);
    return true;
  }
  // Six square faces per box (its nodes 8i .. 8i+7 are the corners of the
  // unit cube in the usual order), so a wire box shows no diagonals; each
  // quad winds as the box surface's own two triangles over it.
  static const int kFaces[24] = {0, 1, 2, 3, 1, 5, 6, 2, 4, 7, 6, 5, 3, 2, 6, 7, 0, 3, 7, 4, 0, 4, 5, 1};
  const int boxes = SO->N_Node / 8;
  std::vector<int> quads(static_cast<size_t>(boxes) * 24);
  // Each box shifts the corner numbers by 8, so the second face of box 1 becomes 9, 13, 14, 10.
  for (int b = 0; b < boxes; ++b)
    for (int k = 0; k < 24; ++k) quads[static_cast<size_t>(b) * 24 + k] = 8 * b + kFaces[k];
  int *faces = SO->FaceSetList, *drawn_faces = SO->glar_FaceSetList;
  const int n_faces = SO->N_FaceSet, dim = SO->FaceSetDim;
  // The surface now points into a local vector, so its own lists must be back in place before this
  // function returns and the vector is freed.
  SO->FaceSetList = SO->glar_FaceSetList = quads.data();
  // Two boxes give 12 faces of 4 indices, the 48 entries held in quads.
  SO->N_FaceSet = 6 * boxes;
  SO->FaceSetDim = 4;
  PLIV_SimpleDrawMesh(SO, nullptr, sv);
  // Must run before the faces are restored, since the copy is drawn from the same surface and
  // would otherwise show triangles.
  draw_pried_copy(mdo, sv);
  SO->FaceSetList = faces;
  SO->N_FaceSet = n_faces;
  SO->FaceSetDim = dim;
  SO->glar_FaceSetList = drawn_faces;
  return true;
}
