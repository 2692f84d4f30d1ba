/*
 * Draws in immediate mode, into the current GL context, what accompanies a surface in its pass.
 * PLIV_DrawSurfaceAttachments is the entry: it saves the GL attributes, runs the drawers one after
 * another and restores the attributes at the end. The drawers for ROIs, spheres, segments and
 * markup objects walk the same object vector, each picking its own types and those related to the
 * surface, while the contours come from the shared dataset list. Drawers change line widths and
 * materials freely, relying on that final restore.
 */
#include "viewer_gl/graphs/surface_attachments.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>

#include "surface/colour/dataset_relations.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/object_type_names.h"
#include "surface/mesh/edge_list.h"
#include "surface/objects/contour_edges.h"
#include "surface/objects/drawn_rois.h"
#include "surface/log/printed_reports.h"
#include "viewer/common_fields.h"
#include "viewer/graphs/contour_strips.h"
#include "viewer/graphs/node_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/surface_bound_objects.h"
#include "viewer_gl/surfaces/crosshair_markers.h"
#include "viewer_gl/graphs/axis_drawing.h"
#include "viewer_gl/graphs/markup_drawing.h"
#include "viewer_gl/objects/segment_drawing.h"
#include "viewer_gl/objects/sphere_point_drawing.h"

namespace {

const GLfloat kZero[4] = {0, 0, 0, 0};

// With ambient and diffuse black, the emissive term supplies the colour, so a mark keeps its
// colour however the lights stand. The material stays in force for whatever is drawn next.
void emission(const GLfloat c[4]) {
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kZero);
  glMaterialfv(GL_FRONT, GL_EMISSION, c);
}

// The index is not checked here: n must lie within 0..N_Node-1. The offset is read as three
// floats, and kZero serves where no shift is wanted.
void vertex(const PLIV_SurfaceObject *SO, int n, const float *off) {
  const float *p = SO->NodeList + 3 * n;
  glVertex3f(p[0] + off[0], p[1] + off[1], p[2] + off[2]);
}

// A node sphere of the surface's selection marker (nothing without one).
void node_sphere(const PLIV_SurfaceObject *SO, int n, PLIV_SurfaceViewer *sv) {
  const PLIV_SphereMarker *m = SO->NodeMarker;
  if (m == nullptr || m->SphereQuadric == nullptr || n < 0 || n >= SO->N_Node) return;
  const float *p = SO->NodeList + 3 * n;
  glTranslatef(p[0], p[1], p[2]);
  // The radius follows the zoom compensation down to a floor of 0.06: with a marker radius of 2
  // and a compensation of 0.02 the sphere gets 0.12, not 0.04, and so stays visible at strong
  // zoom.
  gluSphere(static_cast<GLUquadric *>(m->SphereQuadric), m->SphereRadius * std::max(0.06f, sv->ZoomCompensate),
            m->SphereSlices, m->SphereStacks);
  // The opposite translation takes the place of a matrix push and pop; without it the vertices and
  // spheres that follow would be shifted by this node's position.
  glTranslatef(-p[0], -p[1], -p[2]);
}

void draw_plain_roi(const PLIV_ROI *roi, const PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv, const char *FuncName) {
  static const GLfloat nodes_c[4] = {0.8f, 0.3f, 0.5f, 1}, edges_c[4] = {0.8f, 0.8f, 0.1f, 1},
                       faces_c[4] = {0.8f, 0.3f, 1, 1};
  // The indices come from ROI files: only those of this surface are drawn.
  switch (roi->Type) {
    case 1:
      emission(nodes_c);
      // No range test is needed in this loop, as node_sphere itself ignores indices outside the
      // surface.
      for (int k = 0; k < roi->N_ElInd; ++k) node_sphere(SO, roi->ElInd[k], sv);
      break;
    case 3:
      emission(faces_c);
      glLineWidth(6);
      for (int k = 0; k < roi->N_ElInd; ++k) {
        const int f = roi->ElInd[k];
        if (f < 0 || f >= SO->N_FaceSet || SO->FaceSetList == nullptr) continue;
        glBegin(GL_LINE_LOOP);
        for (int v = 0; v < 3; ++v) {
          const int n = SO->FaceSetList[3 * f + v];
          // A corner outside the surface is left out and the loop closes over the others. Face 4,
          // for example, reads entries 12 to 14 of the list.
          if (n >= 0 && n < SO->N_Node) vertex(SO, n, kZero);
        }
        glEnd();
      }
      break;
    case 2:
      emission(edges_c);
      glLineWidth(3);
      for (int k = 0; k < roi->N_ElInd; ++k) {
        const int e = roi->ElInd[k];
        if (SO->EL == nullptr || e < 0 || e >= SO->EL->N_EL) continue;
        glBegin(GL_LINES);
        vertex(SO, SO->EL->EL[e][0], kZero);
        vertex(SO, SO->EL->EL[e][1], kZero);
        glEnd();
      }
      break;
    default:
      std::fprintf(stderr, "Error %s: Not ready to drawn this type of ROI.\n", FuncName);
  }
}

void draw_strokes(const PLIV_DrawnROI *roi, const PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv) {
  static const GLfloat first_c[4][4] = {{1, 0, 0, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {1, 0.3f, 1, 1}};
  static const GLfloat path_c[4][4] = {{0, 1, 0, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}};
  // Types 0 to 2 have their own colour row and all others share the last: both 5 and -1 give row
  // 3.
  const int t = roi->Type >= 0 && roi->Type <= 2 ? roi->Type : 3;
  bool first = true;
  for (const DListElmt *el = roi->ROIstrokelist->head; el; el = el->next) {
    const auto *d = static_cast<const PLIV_ROI_DATUM *>(el->data);
    // Elements without a usable path are passed over before nPath[0] is read, and they do not use
    // up the start sphere, which goes to the first stroke that passes.
    if (d == nullptr || d->Type != 4 || d->N_n < 1 || d->nPath == nullptr) continue;
    if (first) {
      emission(first_c[t]);
      node_sphere(SO, d->nPath[0], sv);
      first = false;
    }
    glLineWidth(6);
    emission(path_c[t]);
    for (int k = 1; k < d->N_n; ++k) {
      const int a = d->nPath[k - 1], b = d->nPath[k];
      if (a < 0 || b < 0 || a >= SO->N_Node || b >= SO->N_Node) continue;
      glBegin(GL_LINES);
      vertex(SO, a, kZero);
      vertex(SO, b, kZero);
      glEnd();
      // The sphere has to come after glEnd, since neither a translation nor the primitives of
      // gluSphere are allowed between glBegin and glEnd.
      node_sphere(SO, b, sv);
    }
  }
}

}  // namespace

bool PLIV_Draw_SO_Dset_Contours(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_Draw_SO_Dset_Contours";
  if (SO == nullptr || sv == nullptr || PLIVg_CF == nullptr || PLIVg_CF->DsetList == nullptr) return true;
  for (DListElmt *el = PLIVg_CF->DsetList->head; el; el = el->next) {
    auto *dset = static_cast<PLIV_DSET *>(el->data);
    if (dset == nullptr || !PLIV_isDsetRelated(dset, SO)) continue;
    int ind = -1;
    PLIV_OVERLAYS *cp = PLIV_Fetch_OverlayPointerByDset(SO, dset, &ind);
    if (cp == nullptr) {
      const char *lab = dset->ngr ? NI_get_attribute(dset->ngr, "label") : nullptr;
      PLIV_S_Err("Failed to fetch existing %s dset's overlay pointer\n", lab ? lab : "(null)");
      return false;
    }
    if (!((cp->ShowMode == 2 || cp->ShowMode == 3 || cp->BoxOutlineThresh) && cp == PLIV_ADO_CurColPlane(SO) &&
          cp->Contours != nullptr && cp->N_Contours > 0))
      continue;
    GLint mode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    // The inner cast drops any fraction before the doubling: a thickness of 2.7 would give 2, and
    // 4 in line mode.
    float width = static_cast<float>(static_cast<int>(sv->ContThick));
    if (mode[0] == GL_LINE) {
      glDisable(GL_DEPTH_TEST);
      width *= 2;
    }
    glLineWidth(width);
    for (int c = 0; c < cp->N_Contours; ++c) {
      const PLIV_DrawnROI *roi = cp->Contours[c];
      if (roi == nullptr || roi->CE == nullptr || roi->N_CE <= 0) continue;
      glLineWidth(width);
      glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, roi->FillColor);
      const PLIV_ContourStrips s =
          PLIV_ContourToStrips(SO, static_cast<const PLIV_CONTOUR_EDGES *>(roi->CE), roi->N_CE);
      for (const auto &strip : s.strips) {
        glBegin(GL_LINE_STRIP);
        for (int n : strip) vertex(SO, n, s.offset);
        glEnd();
      }
    }
    glGetIntegerv(GL_POLYGON_MODE, mode);
    // Without this the attachments drawn later in the same pass would ignore depth whenever the
    // polygon mode is line.
    if (mode[0] == GL_LINE) glEnable(GL_DEPTH_TEST);
  }
  return true;
}

bool PLIV_Draw_SO_ROI(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_do, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_Draw_SO_ROI";
  if (SO == nullptr || dov == nullptr || sv == nullptr) return true;
  for (int i = 0; i < N_do; ++i) {
    if (dov[i].ObjectType == ROIO_type) {
      const auto *roi = static_cast<const PLIV_ROI *>(dov[i].OP);
      if (roi != nullptr && PLIV_isROIrelated(roi, SO)) draw_plain_roi(roi, SO, sv, FuncName);
      continue;
    }
    if (dov[i].ObjectType != ROIdO_type) continue;
    const auto *roi = static_cast<const PLIV_DrawnROI *>(dov[i].OP);
    if (roi == nullptr) continue;
    // This test precedes the relation test, so a missing stroke list ends the walk even when the
    // ROI belongs to another surface. An empty list is merely skipped.
    if (roi->ROIstrokelist == nullptr) {
      std::fprintf(stderr, "Error %s: NULL ROIstrokeList.\n", FuncName);
      return false;
    }
    if (roi->ROIstrokelist->size == 0 || !PLIV_isdROIrelated(roi, SO)) continue;
    // A nonzero status shows the outline, and nothing at all when contour mode is off or no
    // contour edges exist; status zero shows the strokes themselves.
    if (roi->DrawStatus != 0) {
      if (!PLIVg_CF->ROI_ContourMode || roi->CE == nullptr) continue;
      emission(roi->FillColor);
      glLineWidth(SO->patchNodeMask != nullptr && SO->EmbedDim == 2 ? 1.0f : 2.0f);
      const PLIV_ContourStrips s =
          PLIV_ROIOutlineSegments(SO, static_cast<const PLIV_CONTOUR_EDGES *>(roi->CE), roi->N_CE);
      // GL_LINES pairs vertices across the whole block, so each segment must bring an even number
      // of nodes; an odd one would shift the pairing of all that follow.
      glBegin(GL_LINES);
      for (const auto &seg : s.strips)
        for (int n : seg) vertex(SO, n, s.offset);
      glEnd();
    } else {
      draw_strokes(roi, SO, sv);
    }
  }
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kZero);
  // Clearing the emission keeps the last ROI's colour from glowing in later objects that set only
  // their ambient and diffuse material.
  glMaterialfv(GL_FRONT, GL_EMISSION, kZero);
  return true;
}

bool PLIV_Draw_SO_NBSP(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_do, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_Draw_SO_NBSP";
  // The drawing call is the last operand: it runs only once type and relation have passed, and the
  // type test also guards the cast of OP.
  for (int i = 0; dov && i < N_do; ++i)
    if (dov[i].ObjectType == NBSP_type && PLIV_isNBDOrelated(dov[i].OP, SO) &&
        !PLIV_DrawSphereDO(static_cast<PLIV_SphereDO *>(dov[i].OP), sv))
      std::fprintf(stderr, "Error %s: Failed in PLIV_DrawSphereDO.\n", FuncName);
  return true;
}

bool PLIV_Draw_SO_NBV(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_do, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_Draw_SO_NBV";
  for (int i = 0; dov && i < N_do; ++i) {
    const int t = dov[i].ObjectType;
    // These four types share one record layout, PLIV_SegmentDO, and hence one drawing call.
    if ((t == NBLS_type || t == NBOLS_type || t == NBV_type || t == ONBV_type) && PLIV_isNBDOrelated(dov[i].OP, SO) &&
        !PLIV_DrawSegmentDO(static_cast<PLIV_SegmentDO *>(dov[i].OP), sv))
      std::fprintf(stderr, "Error %s: Failed in PLIV_DrawSegmentDO.\n", FuncName);
  }
  return true;
}

bool PLIV_Draw_SO_NIDO(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_do, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_Draw_SO_NIDO";
  for (int i = 0; dov && i < N_do; ++i) {
    if (dov[i].ObjectType != NIDO_type) continue;
    auto *nido = static_cast<PLIV_NIDO *>(dov[i].OP);
    // Markup objects not bound to a surface are left out here, whatever parent they name.
    if (nido && PLIV_isNIDO_SurfBased(nido) && PLIV_isNIDOrelated(nido, SO) && !PLIV_DrawNIDO(nido, sv))
      std::fprintf(stderr, "Error %s: Failed in PLIV_DrawNIDO.\n", FuncName);
  }
  return true;
}

void PLIV_DrawSurfaceAttachments(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawMesh";
  if (SO == nullptr || sv == nullptr || sv->DO_PickMode) return;
  // The saved groups cover line width, materials, the depth test switch and the current colour.
  // The early return stands before the push, so that push and pop stay balanced.
  glPushAttrib(GL_LINE_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT);
  if (!PLIV_Draw_SO_Dset_Contours(SO, sv))
    std::fprintf(stderr, "Error %s: Failed in drawing Dset Contour objects.\n", FuncName);
  if (!PLIV_Draw_SO_ROI(SO, PLIVg_DOv, PLIVg_N_DOv, sv))
    std::fprintf(stderr, "Error %s: Failed in drawing ROI objects.\n", FuncName);
  // The axis drawing prints its own message when it fails.
  if (SO->ShowMeshAxis && SO->MeshAxis != nullptr) PLIV_DrawAxis(SO->MeshAxis, sv);
  PLIV_Draw_SO_NBV(SO, PLIVg_DOv, PLIVg_N_DOv, sv);
  PLIV_Draw_SO_NBSP(SO, PLIVg_DOv, PLIVg_N_DOv, sv);
  PLIV_Draw_SO_NIDO(SO, PLIVg_DOv, PLIVg_N_DOv, sv);
  PLIV_DrawSelectionMarkers(SO, sv);
  if (SO->NodeObjects != nullptr && SO->NodeObjects->ObjectType == NIDO_type) {
    // Data are applied before the drawing so that it can show them; if that fails, the objects are
    // still drawn after the message.
    if (!PLIV_ApplyDataToNodeObjects(SO, sv)) PLIV_S_Err("Failed to apply data to node objects");
    if (!PLIV_DrawNIDO(static_cast<PLIV_NIDO *>(SO->NodeObjects->OP), sv)) PLIV_S_Err("Failed to draw NodeObjects");
  }
  if (SO->NodeNIDOObjects != nullptr) {
    if (!PLIV_ApplyDataToNodeNIDOObjects(SO, sv)) PLIV_S_Err("Failed to apply data to node objects2");
    // The array is indexed by node and must hold N_Node entries, null for nodes without an object.
    for (int n = 0; n < SO->N_Node; ++n)
      if (SO->NodeNIDOObjects[n] != nullptr && !PLIV_DrawNIDO(SO->NodeNIDOObjects[n], sv))
        PLIV_S_Err("Failed to draw NodeObjects");
  }
  glPopAttrib();
}
