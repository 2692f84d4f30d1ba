/*
 * Turns each plane equation and centre into four corners and draws all the quads of an object with
 * one call from vertex arrays. PLIV_DrawPlaneDO calls PLIV_CreatePlaneQuads when NodeList is null,
 * so a later change to equations, centres, boxes or colours shows only once the quads are built
 * again. PLIV_DrawPlane fills a temporary object from its arguments, draws it the same way and
 * frees it.
 */
#include "viewer_gl/objects/plane_drawing.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer_gl/render/display_pass.h"
#include "viewer_gl/surfaces/mesh_drawing.h"

bool PLIV_CreatePlaneQuads(PLIV_PlaneDO *PDO) {
  static const char FuncName[] = "PLIV_CreatePlaneQuads";
  if (PDO == nullptr) return false;
  std::free(PDO->NodeList);
  std::free(PDO->NodeNormList);
  std::free(PDO->FaceSetList);
  std::free(PDO->NodeColList);
  const size_t n = PDO->N_n > 0 ? static_cast<size_t>(PDO->N_n) : 0;
  PDO->N_Node = static_cast<int>(4 * n);
  PDO->N_FaceSet = static_cast<int>(n);
  // The extra element keeps the request above zero bytes, so null means failure even without
  // planes, and an empty object still counts as built.
  PDO->NodeList = static_cast<float *>(std::calloc(12 * n + 1, sizeof(float)));
  PDO->NodeNormList = static_cast<float *>(std::calloc(12 * n + 1, sizeof(float)));
  PDO->FaceSetList = static_cast<int *>(std::calloc(4 * n + 1, sizeof(int)));
  PDO->NodeColList = static_cast<float *>(std::calloc(16 * n + 1, sizeof(float)));
  if (!PDO->NodeList || !PDO->NodeNormList || !PDO->FaceSetList || !PDO->NodeColList) {
    // Nothing half made stays: the next draw builds the quads again or draws nothing.
    std::free(PDO->NodeList);
    std::free(PDO->NodeNormList);
    std::free(PDO->FaceSetList);
    std::free(PDO->NodeColList);
    PDO->NodeList = PDO->NodeNormList = PDO->NodeColList = nullptr;
    PDO->FaceSetList = nullptr;
    PDO->N_Node = PDO->N_FaceSet = 0;
    PLIV_S_Crit("Failed to allocate");
    return false;
  }
  for (size_t i = 0; i < n; ++i) {
    float *eq = &PDO->pleq[4 * i];
    const float a = eq[0], b = eq[1], c = eq[2];
    const float cx = PDO->cxyz[3 * i], cy = PDO->cxyz[3 * i + 1], cz = PDO->cxyz[3 * i + 2];
    const float *h = PDO->boxv != nullptr ? &PDO->boxv[3 * i] : PDO->DefaultBox;
    // With d = -S the centre satisfies the equation, whatever d was before. For (a, b, c) = (0, 0,
    // 2) and centre (1, 2, 3), S is 6 and d becomes -6.
    const float S = a * cx + b * cy + c * cz;
    eq[3] = -S;
    float *corner = &PDO->NodeList[12 * i];
    // The sign pairs walk round the outline, as GL_QUADS needs; another order could make the edges
    // cross.
    const float su[4] = {-1, 1, 1, -1}, sw[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
      float *p = &corner[3 * k];
      // Solves for the first of z, y, x with a nonzero coefficient, so nothing is divided by zero.
      // In the example above, half-extents of 10 give x = -9 or 11, y = -8 or 12 and z = 6 / 2 =
      // 3.
      if (c != 0) {
        p[0] = cx + su[k] * h[0];
        p[1] = cy + sw[k] * h[1];
        p[2] = (S - a * p[0] - b * p[1]) / c;
      } else if (b != 0) {
        p[0] = cx + su[k] * h[0];
        p[2] = cz + sw[k] * h[2];
        p[1] = (S - a * p[0] - c * p[2]) / b;
      } else if (a != 0) {
        p[1] = cy + su[k] * h[1];
        p[2] = cz + sw[k] * h[2];
        p[0] = (S - b * p[1] - c * p[2]) / a;
      }
    }
    if (a == 0 && b == 0 && c == 0) PLIV_S_Err("All zero plane?");
    const float len = std::sqrt(a * a + b * b + c * c);
    const float *col = PDO->colv != nullptr ? &PDO->colv[4 * i] : PDO->DefaultCol;
    for (int k = 0; k < 4; ++k) {
      float *nrm = &PDO->NodeNormList[12 * i + 3 * k];
      // Without a direction the normals keep the zeros from calloc.
      if (len > 0) {
        nrm[0] = a / len;
        nrm[1] = b / len;
        nrm[2] = c / len;
      }
      PDO->FaceSetList[4 * i + k] = static_cast<int>(4 * i) + k;
      // The colour array is read per vertex, so the plane's colour is repeated at its four
      // corners.
      for (int m = 0; m < 4; ++m) PDO->NodeColList[16 * i + 4 * k + m] = col[m];
    }
  }
  return true;
}

bool PLIV_DrawPlaneDO(PLIV_PlaneDO *PDO, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawPlaneDO";
  if (PDO == nullptr || sv == nullptr) {
    std::fprintf(stderr, "Error %s: NULL pointer.\n", FuncName);
    return false;
  }
  if (PDO->PolyMode == PLIV_RM_HIDE || sv->PolyMode == PLIV_RM_HIDE) return true;
  // Built before the modes: failing after them would leave culling held and this object's mode and width in force.
  if (PDO->NodeList == nullptr && !PLIV_CreatePlaneQuads(PDO)) {
    PLIV_S_Err("Failed to create plane nodes");
    return false;
  }
  PLIV_apply_render_mode(PDO->PolyMode, FuncName);
  PLIV_CullOption(sv, "Hold");
  GLfloat line_width = 1.0f;
  glGetFloatv(GL_LINE_WIDTH, &line_width);
  glLineWidth(PDO->LineWidth);
  // Chosen before the enable below, because the material starts to follow the current colour as
  // soon as GL_COLOR_MATERIAL is on.
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glColorPointer(4, GL_FLOAT, 0, PDO->NodeColList);
  glVertexPointer(3, GL_FLOAT, 0, PDO->NodeList);
  glNormalPointer(GL_FLOAT, 0, PDO->NodeNormList);
  glDrawElements(GL_QUADS, 4 * PDO->N_FaceSet, GL_UNSIGNED_INT, PDO->FaceSetList);
  // Arrays left enabled would make later array drawing read these lists, which may be gone by
  // then: PLIV_DrawPlane frees its object right after the draw.
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisable(GL_COLOR_MATERIAL);
  glLineWidth(line_width);
  if (PDO->PolyMode != sv->PolyMode) PLIV_apply_render_mode(sv->PolyMode, FuncName);
  PLIV_CullOption(sv, "Restore");
  return true;
}

bool PLIV_DrawPlane(float **PlEq, float **cen, const float *sz, int N, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawPlane";
  if (N < 1 || N >= 21846 || PlEq == nullptr || cen == nullptr) {
    std::fprintf(stderr, "%s: Failure to allocate memory.", FuncName);
    return false;
  }
  PLIV_PlaneDO *PDO = PLIV_Alloc_PlaneDO(N, FuncName, PL_type);
  if (PDO == nullptr) return false;
  PDO->boxv = static_cast<float *>(std::malloc(3 * static_cast<size_t>(N) * sizeof(float)));
  if (PDO->boxv == nullptr) {
    PLIV_free_PlaneDO(PDO);
    return false;
  }
  for (int i = 0; i < N; ++i) {
    // Copied by value: building the quads overwrites d in the object's pleq, and the caller's
    // equations must stay as they are.
    for (int k = 0; k < 4; ++k) PDO->pleq[4 * i + k] = PlEq[i][k];
    for (int k = 0; k < 3; ++k) {
      PDO->cxyz[3 * i + k] = cen[i][k];
      PDO->boxv[3 * i + k] = sz != nullptr ? sz[i] : 100.0f;
    }
  }
  PLIV_DrawPlaneDO(PDO, sv);
  PLIV_free_PlaneDO(PDO);
  return true;
}
