/*
 * Makes, frees and draws the point markers of the viewer in immediate-mode GL. The allocators zero
 * a record and give it its colours and sizes, with GLU quadrics where it has a sphere; the
 * matching free function deletes those before the record. The drawing code sets ambient and
 * diffuse to black and puts the marker's colour in the emission, so the lighting does not shade
 * it, then clears the emission again so that it does not tint what is drawn next. Sizes follow the
 * mesh's mean edge length, or the field of view when there is none.
 */
#include "viewer_gl/surfaces/crosshair_markers.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "surface/mesh/edge_list.h"
#include "viewer/objects/display_objects.h"
#include "viewer/view/geometry_view_services.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/objects/object_controller.h"
#include "viewer/objects/node_cluster.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer_gl/render/gl_state_track.h"

namespace {

const GLfloat kNoColour[4] = {0, 0, 0, 0};

// Wireframe style without normals, which suffices because the colour comes from the emission. A
// null from GLU is kept in the record, and the drawing code then leaves that sphere out.
void *line_quadric() {
  GLUquadric *q = gluNewQuadric();
  if (q != nullptr) {
    gluQuadricDrawStyle(q, GLU_LINE);
    gluQuadricNormals(q, GLU_NONE);
  }
  return q;
}

// Falls back to 1 for a zero or negative factor, since callers divide by the result.
float unit_scale() {
  const float s = PLIV_DimSclFac(nullptr);
  return s > 0 ? s : 1.0f;
}

void set4(float *dst, float a, float b, float c, float d) {
  dst[0] = a;
  dst[1] = b;
  dst[2] = c;
  dst[3] = d;
}

}  // namespace

// Lengths shrink as the unit factor grows: a factor of 1 gives arm 6, gap 2 and radius 0.5, a
// factor of 10 gives 0.6, 0.2 and 0.05.
PLIV_CrossHair *PLIV_Alloc_CrossHair(void) {
  auto *Ch = static_cast<PLIV_CrossHair *>(std::calloc(1, sizeof(PLIV_CrossHair)));
  if (Ch == nullptr) {
    std::fprintf(stderr, "PLIV_Alloc_CrossHair Error: Failed to allocate Ch\n");
    return nullptr;
  }
  const float u = unit_scale();
  set4(Ch->XaxisColor, 1, 0, 0, 1);
  set4(Ch->YaxisColor, 0, 1, 0, 1);
  set4(Ch->ZaxisColor, 0, 0, 1, 1);
  Ch->LineWidth = 1.5f;
  Ch->ArmLength = 6.0f / u;
  Ch->Gap = 2.0f / u;
  Ch->ShowSphere = 1;
  Ch->SphereQuadric = line_quadric();
  set4(Ch->SphereColor, 1, 1, 0, 0);
  Ch->SphereRadius = 0.5 / u;
  Ch->SphereSlices = Ch->SphereStacks = 10;
  // Zero is a valid node index, so -1 has to stand for nothing selected; calloc's zeros would
  // point at the first node.
  Ch->ObjectIndex = Ch->DatumIndex = Ch->SecondDatumIndex = -1;
  Ch->ClusterQuadric = line_quadric();
  return Ch;
}

PLIV_SphereMarker *PLIV_Alloc_SphereMarker(void) {
  auto *SM = static_cast<PLIV_SphereMarker *>(std::calloc(1, sizeof(PLIV_SphereMarker)));
  if (SM == nullptr) {
    std::fprintf(stderr, "PLIV_Alloc_SphereMarker Error: Failed to allocate SM\n");
    return nullptr;
  }
  SM->SphereQuadric = line_quadric();
  set4(SM->SphereColor, 0.5f, 0.5f, 1, 1);
  SM->SphereRadius = 0.25 / unit_scale();
  SM->SphereSlices = SM->SphereStacks = 10;
  return SM;
}

// Corners and Normal stay zero here, so they must be filled in before the outline means anything.
PLIV_FaceSetMarker *PLIV_Alloc_FaceSetMarker(void) {
  auto *FM = static_cast<PLIV_FaceSetMarker *>(std::calloc(1, sizeof(PLIV_FaceSetMarker)));
  if (FM == nullptr) {
    std::fprintf(stderr, "PLIV_Alloc_FaceSetMarker Error: Failed to allocate FM\n");
    return nullptr;
  }
  FM->LineWidth = 2.0f;
  set4(FM->LineColor, 0.75f, 0.75f, 0.75f, 1);
  return FM;
}

void PLIV_Free_CrossHair(PLIV_CrossHair *Ch) {
  if (Ch == nullptr) return;
  if (Ch->SphereQuadric != nullptr) gluDeleteQuadric(static_cast<GLUquadric *>(Ch->SphereQuadric));
  if (Ch->ClusterQuadric != nullptr) gluDeleteQuadric(static_cast<GLUquadric *>(Ch->ClusterQuadric));
  std::free(Ch);
}

void PLIV_Free_SphereMarker(PLIV_SphereMarker *SM) {
  if (SM == nullptr) return;
  if (SM->SphereQuadric != nullptr) gluDeleteQuadric(static_cast<GLUquadric *>(SM->SphereQuadric));
  std::free(SM);
}

void PLIV_Free_FaceSetMarker(PLIV_FaceSetMarker *FM) { std::free(FM); }

bool PLIV_DrawCrossHair(PLIV_SurfaceViewer *sv) {
  if (sv == nullptr || sv->Ch == nullptr || sv->DO_PickMode) return true;
  const PLIV_CrossHair *Ch = sv->Ch;
  const PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(sv);
  // The focus surface's own render mode wins unless it defers to the viewer's.
  const int mode = SO != nullptr && SO->PolyMode != PLIV_RM_VIEWER ? SO->PolyMode : sv->PolyMode;
  const bool filled = mode == PLIV_RM_FILL;
  float P[3] = {Ch->Position[0], Ch->Position[1], Ch->Position[2]};
  // On a flat surface the cross is lifted off the sheet by one node normal. P is a copy, so the
  // stored position does not change.
  if (SO != nullptr && Ch->DatumIndex >= 0 && Ch->DatumIndex < SO->N_Node && SO->NodeNormList != nullptr &&
      SO->NodeDim == 3 && SO->EmbedDim == 2)
    for (int k = 0; k < 3; ++k) P[k] += SO->NodeNormList[3 * Ch->DatumIndex + k];
  const float L = SO != nullptr && SO->EL != nullptr ? SO->EL->AvgLe : 0.0f;
  float radius, gap, arm;
  // Mean edge length 3 gives radius and gap 0.3 and arm 3 when filled, otherwise 0.2 and 1.5. The
  // record's own sizes are not used in this branch.
  if (L > 0) {
    radius = gap = filled ? L / 10 : L / 15;
    arm = filled ? L : L / 2;
  } else {
    // A field of view of 60 makes s 2, so radius 0.5, gap 2 and arm 6 are drawn filled as 1, 4 and
    // 12. In other modes the zoom factor scales them too, but never below 0.03.
    const float s = PLIV_sv_auto_fov(sv, PLIVg_DOv, PLIVg_N_DOv) / 30.0f;
    const float f = filled ? 1.0f : std::max(0.03f, sv->ZoomCompensate);
    radius = s * f * static_cast<float>(Ch->SphereRadius);
    gap = s * f * Ch->Gap;
    arm = s * f * Ch->ArmLength;
  }
  const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
  if (!depth) glEnable(GL_DEPTH_TEST);
  GLfloat width = 1.0f;
  glGetFloatv(GL_LINE_WIDTH, &width);
  glLineWidth(Ch->LineWidth);
  glMaterialfv(GL_FRONT, GL_AMBIENT, kNoColour);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, kNoColour);
  const float *colours[3] = {Ch->XaxisColor, Ch->YaxisColor, Ch->ZaxisColor};
  for (int ax = 0; ax < 3; ++ax) {
    glMaterialfv(GL_FRONT, GL_EMISSION, colours[ax]);
    auto at = [&](float t) {
      float q[3] = {P[0], P[1], P[2]};
      q[ax] += t;
      glVertex3fv(q);
    };
    glBegin(GL_LINES);
    // With a gap each axis is two segments that leave the centre open; without one, a single line
    // runs through it.
    if (gap != 0) {
      at(-arm);
      at(-gap);
      at(arm);
      at(gap);
    } else {
      at(-arm);
      at(arm);
    }
    glEnd();
  }
  glMaterialfv(GL_FRONT, GL_EMISSION, kNoColour);
  if (Ch->ShowSphere && Ch->SphereQuadric != nullptr) {
    glMaterialfv(GL_FRONT, GL_EMISSION, Ch->SphereColor);
    glPushMatrix();
    glTranslatef(P[0], P[1], P[2]);
    gluSphere(static_cast<GLUquadric *>(Ch->SphereQuadric), radius, Ch->SphereSlices, Ch->SphereStacks);
    glPopMatrix();
    glMaterialfv(GL_FRONT, GL_EMISSION, kNoColour);
  }
  // The node of largest absolute value of the cluster under the cross hair.
  const PLIV_X_SurfCont *sc = SO != nullptr ? PLIV_SO_SurfCont(SO) : nullptr;
  PLIV_CLUST_DATUM *cd = nullptr;
  // A surface controller implies a surface, so SO is not null past the first test. The node index
  // is checked against N_Node before it is used to read the node list.
  if (sc != nullptr && Ch->ClusterQuadric != nullptr &&
      PLIV_NodeClustNumber(static_cast<const PLIV_OVERLAYS *>(sc->curColPlane), Ch->DatumIndex, SO, &cd) != 0 &&
      cd != nullptr && cd->MaxAbsNode >= 0 && cd->MaxAbsNode < SO->N_Node && SO->NodeList != nullptr) {
    const float *q = &SO->NodeList[static_cast<size_t>(cd->MaxAbsNode) * SO->NodeDim];
    glMaterialfv(GL_FRONT, GL_EMISSION, Ch->ClusterColor);
    glPushMatrix();
    glTranslatef(q[0], q[1], q[2]);
    gluSphere(static_cast<GLUquadric *>(Ch->ClusterQuadric), radius, 4, 4);
    glPopMatrix();
    glMaterialfv(GL_FRONT, GL_EMISSION, kNoColour);
  }
  glLineWidth(width);
  if (!depth) glDisable(GL_DEPTH_TEST);
  return true;
}

bool PLIV_DrawFaceSetMarker(const PLIV_FaceSetMarker *FM) {
  if (FM == nullptr) return true;
  glLineWidth(FM->LineWidth);
  glDisable(GL_LINE_STIPPLE);
  glMaterialfv(GL_FRONT, GL_EMISSION, FM->LineColor);
  glMaterialfv(GL_FRONT, GL_AMBIENT, kNoColour);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, kNoColour);
  // Drawn once on each side of the face, so that the triangle itself does not hide the outline in
  // the depth test: with normal (0, 0, 1), corners at z = 5 are drawn at 5.01 and 4.99.
  for (float sign : {1.0f, -1.0f}) {
    glBegin(GL_LINE_LOOP);
    for (const float *c : FM->Corners)
      glVertex3f(c[0] + sign * 0.01f * FM->Normal[0], c[1] + sign * 0.01f * FM->Normal[1],
                 c[2] + sign * 0.01f * FM->Normal[2]);
    glEnd();
  }
  glMaterialfv(GL_FRONT, GL_EMISSION, kNoColour);
  return true;
}

// SO and sv must not be null; neither is tested.
void PLIV_DrawSelectionMarkers(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv) {
  const GLfloat none[4] = {0, 0, 0, 0};
  PLIV_SphereMarker *NM = SO->NodeMarker;
  if (PLIV_SV_ShowSelectedNode_Get(sv) && SO->SelectedNode >= 0 && SO->SelectedNode < SO->N_Node && NM != nullptr &&
      NM->SphereQuadric != nullptr && SO->NodeList != nullptr) {
    glMaterialfv(GL_FRONT, GL_EMISSION, NM->SphereColor);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, none);
    const float *p = &SO->NodeList[static_cast<size_t>(SO->SelectedNode) * SO->NodeDim];
    // Mean edge length 3 gives 0.2. Without edges, a field of view of 60, zoom factor 1 and stored
    // radius 0.25 give 0.5.
    float radius = 0;
    if (SO->EL != nullptr && SO->EL->AvgLe > 0)
      radius = SO->EL->AvgLe / 15.0f;
    else
      radius = std::max(0.06f, sv->ZoomCompensate) * (PLIV_sv_auto_fov(sv, PLIVg_DOv, PLIVg_N_DOv) / 30.0f) *
               static_cast<float>(NM->SphereRadius);
    glPushMatrix();
    glTranslatef(p[0], p[1], p[2]);
    gluSphere(static_cast<GLUquadric *>(NM->SphereQuadric), radius, NM->SphereSlices, NM->SphereStacks);
    glPopMatrix();
    glMaterialfv(GL_FRONT, GL_EMISSION, none);
  }
  if (PLIV_SV_ShowSelectedFaceSet_Get(sv) && SO->SelectedFaceSet >= 0 && SO->FaceSetMarker != nullptr)
    PLIV_DrawFaceSetMarker(SO->FaceSetMarker);
}
