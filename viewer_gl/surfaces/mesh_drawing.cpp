/*
 * Turns one surface into a single indexed draw call over client arrays and then has its attached
 * objects drawn on top. PLIV_DrawMesh switches the surface to its display pointers first, so each
 * later exit runs the same closing step, which switches them back and undoes the tracked GL state.
 * State that is not tracked sits on the server and client attribute stacks, which are popped
 * before that step. The array helpers push nothing themselves and rely on their caller for the
 * restore.
 */
#include "viewer_gl/surfaces/mesh_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/edge_list.h"
#include "surface/objects/stipple_masks.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/records/display_coordinates.h"
#include "viewer/view/geometry_view_services.h"
#include "viewer_gl/surfaces/crosshair_markers.h"
#include "viewer_gl/render/display_pass.h"
#include "viewer_gl/render/gl_state_track.h"
#include "viewer_gl/surfaces/mesh_texture.h"

void PLIV_mesh_client_arrays(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv, const char *missing) {
  static const char FuncName[] = "PLIV_DrawMesh";
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  const float *colours = PLIV_GetColorList(sv, SO->idcode_str);
  if (colours == nullptr) colours = SO->PermCol;
  if (colours != nullptr) {
    glColorPointer(4, GL_FLOAT, 0, colours);
  } else {
    PLIV_SL_Err("%s", missing);
    // With the array still enabled GL would ignore the single current colour and read colours
    // through whatever pointer was set before.
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1.0f, 0.0f, 1.0f, 1.0f);
  }
  // A stride of 0 means tightly packed triples. With NodeDim 4 the stride is 16 bytes, so GL reads
  // x, y, z and skips the fourth value.
  glVertexPointer(3, GL_FLOAT, SO->NodeDim > 3 ? SO->NodeDim * static_cast<int>(sizeof(float)) : 0, SO->glar_NodeList);
  if (SO->glar_NodeNormList != nullptr)
    glNormalPointer(GL_FLOAT, 0, SO->glar_NodeNormList);
  else
    glDisableClientState(GL_NORMAL_ARRAY);
}

void PLIV_draw_mesh_attachments(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv) {
  PLIV_object_drawing().surface_attachments(SO, sv);
}

void PLIV_mesh_arrays_off(void) {
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisable(GL_COLOR_MATERIAL);
}

void PLIV_DrawMesh(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawMesh";
  if (SO == nullptr || sv == nullptr) return;
  if (SO->PolyMode == PLIV_RM_HIDE || sv->PolyMode == PLIV_RM_HIDE || SO->TransMode == PLIV_TRANS_INVISIBLE ||
      sv->TransMode == PLIV_TRANS_INVISIBLE || sv->DO_PickMode)
    return;
  // A surface without nodes or faces has nothing to draw (and no arrays).
  if (SO->N_Node <= 0 || SO->N_FaceSet <= 0) return;
  // Kept because line mode sets the viewer's field to fill before the attachments are drawn; the
  // last line puts it back.
  const int sv_poly_mode = sv->PolyMode;
  PLIV_VisX_Pointers4Display(SO, 1);
  DList *stu = nullptr;
  // Until the tracking list exists stu is null and only the pointers are switched back, so the
  // early exits can share this.
  auto finish = [&] {
    PLIV_VisX_Pointers4Display(SO, 0);
    if (stu != nullptr) PLIV_GLStateTrack("r", &stu, FuncName, nullptr, 0);
  };
  const int *faces = SO->glar_FaceSetList != nullptr ? SO->glar_FaceSetList : SO->FaceSetList;
  if (SO->glar_NodeList == nullptr || faces == nullptr) {
    finish();
    return;
  }
  if (!PLIV_GLStateTrack("new", &stu, FuncName, nullptr, 0)) {
    PLIV_S_Err("Failed to create tracking list");
    finish();
    return;
  }
  // Everything below that is not tracked is put back by the attribute stacks.
  glPushAttrib(GL_POLYGON_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_POLYGON_STIPPLE_BIT | GL_ENABLE_BIT |
               GL_TEXTURE_BIT);
  // Array enables and pointers are client state, which glPushAttrib does not save.
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  PLIV_apply_render_mode(SO->PolyMode, FuncName);
  // The surface's own code wins unless it is 0: surface 0 with viewer 9 gives stipple 9, surface 1
  // with viewer 9 stays opaque.
  int trans = SO->TransMode == PLIV_TRANS_VIEWER ? sv->TransMode : SO->TransMode;
  if (trans != PLIV_TRANS_OPAQUE && trans != PLIV_TRANS_VIEWER) {
    PLIV_GLStateTrack("set", &stu, FuncName, "GL_POLYGON_STIPPLE", 1);
    glPolygonStipple(PLIV_StippleMask(trans, 1));
  }
  const int texture = PLIV_mesh_texture_on(SO);
  if (texture == PLIV_TEXTURE_FAILED) {
    glPopClientAttrib();
    glPopAttrib();
    finish();
    return;
  }
  if (SO->FaceSetDim == 4) PLIV_S_Warn("Quads have not been tested here");
  PLIV_mesh_client_arrays(SO, sv, "Null Color Pointer, going pink");
  if (sv->PolyMode == PLIV_RM_LINE) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  if (SO->FaceSetDim == 3)
    glDrawElements(GL_TRIANGLES, 3 * SO->N_FaceSet, GL_UNSIGNED_INT, faces);
  else if (SO->FaceSetDim == 4)
    glDrawElements(GL_QUADS, 4 * SO->N_FaceSet, GL_UNSIGNED_INT, faces);
  else {
    PLIV_S_Err("Oh no you don't");
    glPopClientAttrib();
    glPopAttrib();
    finish();
    return;
  }
  // The viewer counts as filled from here on, so the attachments do not inherit the line mode of
  // the faces.
  if (sv->PolyMode == PLIV_RM_LINE) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    sv->PolyMode = PLIV_RM_FILL;
  }
  // Turned off before the attachments, which would otherwise be textured too.
  if (texture == PLIV_TEXTURE_ON) PLIV_mesh_texture_off();
  PLIV_mesh_arrays_off();
  // The attached objects are drawn under the surface's render mode and stipple.
  PLIV_draw_mesh_attachments(SO, sv);
  if (sv->PolyMode != SO->PolyMode) PLIV_apply_render_mode(sv->PolyMode, FuncName);
  glPopClientAttrib();
  glPopAttrib();
  finish();
  sv->PolyMode = sv_poly_mode;
}
