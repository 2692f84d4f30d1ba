/*
 * Draws a surface one patch at a time, each patch bringing its own index list, render mode and
 * transparency mode while the node arrays are set up from the whole surface. PLIV_DrawMesh_mask
 * prepares the patches, switches the display coordinates in, and wraps each visible patch in its
 * own saved GL state and tracking list. draw_faces issues the indexed draw and reports an
 * unsupported face size, which ends the loop.
 */
#include "viewer_gl/objects/masked_mesh_drawing.h"

#include <GL/gl.h>

#include "surface/log/printed_reports.h"
#include "surface/objects/stipple_masks.h"
#include "viewer/records/display_coordinates.h"
#include "viewer/records/draw_patches.h"
#include "viewer_gl/render/gl_state_track.h"
#include "viewer_gl/surfaces/mesh_drawing.h"
#include "viewer_gl/surfaces/mesh_texture.h"

namespace {

// Indices refer to the client arrays enabled by the caller, so those must be set up first. A patch
// of 10 triangles sends 30 indices, one of 10 quads 40.
bool draw_faces(const PLIV_SurfaceObject *SO, const PLIV_DrawPatch *patch) {
  static const char FuncName[] = "PLIV_DrawMesh_mask";
  if (SO->FaceSetDim == 3)
    glDrawElements(GL_TRIANGLES, 3 * patch->N_Faces, GL_UNSIGNED_INT, patch->triangles);
  else if (SO->FaceSetDim == 4)
    glDrawElements(GL_QUADS, 4 * patch->N_Faces, GL_UNSIGNED_INT, patch->triangles);
  else {
    PLIV_S_Err("Oh no you don't");
    return false;
  }
  return true;
}

}  // namespace

void PLIV_DrawMesh_mask(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawMesh_mask";
  if (SO == nullptr || sv == nullptr) return;
  const int np = PLIV_Prep_SO_DrawPatches(SO);
  if (np < 0) {
    PLIV_S_Err("Failed to prep SO patches");
    return;
  }
  // No patches is a normal result and draws nothing silently; only a negative count is an error.
  if (np == 0) return;
  if (SO->DW == nullptr || SO->DW->DrawPatches == nullptr) {
    PLIV_S_Err("Should not have null DrwPtchs at this point");
    return;
  }
  // Tested after the preparation above, so a pick pass still prepares the patches although it
  // draws none.
  if (sv->DO_PickMode || SO->N_Node <= 0 || SO->N_FaceSet <= 0) return;
  PLIV_VisX_Pointers4Display(SO, 1);
  if (SO->glar_NodeList != nullptr) {
    for (DListElmt *el = SO->DW->DrawPatches->head; el != nullptr; el = el->next) {
      const auto *patch = static_cast<const PLIV_DrawPatch *>(el->data);
      if (patch == nullptr || patch->triangles == nullptr) continue;
      if (patch->PolyMode == PLIV_RM_HIDE || sv->PolyMode == PLIV_RM_HIDE || patch->TransMode == PLIV_TRANS_INVISIBLE ||
          sv->TransMode == PLIV_TRANS_INVISIBLE)
        continue;
      DList *stu = nullptr;
      if (!PLIV_GLStateTrack("new", &stu, FuncName, nullptr, 0)) {
        PLIV_S_Err("Failed to create tracking list");
        // Leaves the loop rather than the function, so the display coordinates are still switched
        // back below.
        break;
      }
      // GL_COLOR_BUFFER_BIT covers the colour mask changed for line drawing, and GL_ENABLE_BIT and
      // GL_TEXTURE_BIT cover the texture state.
      glPushAttrib(GL_POLYGON_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_POLYGON_STIPPLE_BIT | GL_COLOR_BUFFER_BIT |
                   GL_ENABLE_BIT | GL_TEXTURE_BIT);
      glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
      PLIV_apply_render_mode(patch->PolyMode, FuncName);
      // The patch's own mode wins unless it defers to the viewer: an opaque patch stays solid in a
      // stippled viewer.
      const int trans = patch->TransMode == PLIV_TRANS_VIEWER ? sv->TransMode : patch->TransMode;
      if (trans != PLIV_TRANS_OPAQUE && trans != PLIV_TRANS_VIEWER) {
        PLIV_GLStateTrack("set", &stu, FuncName, "GL_POLYGON_STIPPLE", 1);
        glPolygonStipple(PLIV_StippleMask(trans, 1));
      }
      const int texture = PLIV_mesh_texture_on(SO);
      if (texture == PLIV_TEXTURE_FAILED) {
        glPopClientAttrib();
        glPopAttrib();
        PLIV_GLStateTrack("r", &stu, FuncName, nullptr, 0);
        break;
      }
      if (SO->FaceSetDim == 4) PLIV_S_Warn("Quads have not been tested here");
      PLIV_mesh_client_arrays(SO, sv, "Null Color Pointer.");
      bool drawn = true;
      if (SO->PolyMode == PLIV_RM_LINE) {
        // depth only, then the lines that are in front
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        drawn = draw_faces(SO, patch);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      }
      // Skipped when the depth pass failed, so an unsupported face size is reported once, not
      // twice.
      if (drawn) drawn = draw_faces(SO, patch);
      if (!drawn) {
        // Both stacks must be popped on this path too, since the pops at the end of the loop body
        // are not reached.
        glPopClientAttrib();
        glPopAttrib();
        PLIV_GLStateTrack("r", &stu, FuncName, nullptr, 0);
        break;
      }
      if (texture == PLIV_TEXTURE_ON) PLIV_mesh_texture_off();
      PLIV_mesh_arrays_off();
      // After the last patch: the attached objects, under its render mode and stipple.
      if (el->next == nullptr) PLIV_draw_mesh_attachments(SO, sv);
      if (sv->PolyMode != patch->PolyMode) PLIV_apply_render_mode(sv->PolyMode, FuncName);
      glPopClientAttrib();
      glPopAttrib();
      PLIV_GLStateTrack("r", &stu, FuncName, nullptr, 0);
    }
  }
  // Outside the node list test, so it also undoes the switch when there was no list to draw.
  PLIV_VisX_Pointers4Display(SO, 0);
}
