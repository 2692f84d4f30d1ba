#include "viewer_gl/render/display_pass.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "surface/log/printed_reports.h"
#include "surface/objects/stipple_masks.h"
#include "viewer/colour/colour_list_mixing.h"
#include "viewer/common_fields.h"
#include "viewer/records/colour_ids.h"
#include "viewer/graphs/graph_link_dispatch.h"
#include "viewer/objects/surface_bound_objects.h"
#include "viewer_gl/objects/crosshair_markers.h"
#include "viewer_gl/graphs/markup_drawing.h"
#include "viewer_gl/objects/mask_drawing.h"
#include "viewer_gl/surfaces/mesh_drawing.h"
#include "viewer_gl/objects/masked_mesh_drawing.h"
#include "viewer_gl/objects/tract_drawing.h"
#include "viewer_gl/objects/plane_drawing.h"
#include "viewer_gl/render/screen_coords.h"
#include "viewer_gl/objects/segment_drawing.h"
#include "viewer_gl/objects/sphere_point_drawing.h"
#include "viewer_gl/windows/state_switching.h"

namespace {

bool kind_in_order(const PLIV_SurfaceViewer *sv, int kind) {
  for (int k = 0; k < sv->N_otseq && k < PLIV_MAX_OTSEQ; ++k)
    if (sv->otseq[k] == kind) return true;
  return false;
}

void draw_surface(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv) {
  if (!SO->Show || SO->PolyMode == PLIV_RM_HIDE) return;
  const bool side_shown = SO->Side == PLIV_NO_SIDE || SO->Side == PLIV_LR || (SO->Side == PLIV_LEFT && sv->ShowLeft) ||
                          (SO->Side == PLIV_RIGHT && sv->ShowRight);
  if (!side_shown) return;
  // Drawing through the draw patches is a developer's option.
  const char *cmask = std::getenv("PLIV_TEMP_NODE_CMASK_EXPR");
  if (PLIVg_CF != nullptr && PLIVg_CF->DeveloperMode && cmask != nullptr && *cmask != '\0')
    PLIV_DrawMesh_mask(SO, sv);
  else
    PLIV_DrawMesh(SO, sv);
}

}  // namespace

PLIV_DO_Ref *PLIV_SV_SortedRegistDO(const PLIV_SurfaceViewer *sv, int *N, const PLIV_DO *dov) {
  static const char FuncName[] = "PLIV_SV_SortedRegistDO";
  if (N != nullptr) *N = -1;
  if (sv == nullptr || sv->N_DO <= 0 || dov == nullptr || sv->RegistDO == nullptr || N == nullptr) {
    PLIV_S_Err("NULL or no DOs in input");
    return nullptr;
  }
  *N = sv->N_DO;
  auto *out = static_cast<PLIV_DO_Ref *>(std::calloc(static_cast<size_t>(sv->N_DO), sizeof(PLIV_DO_Ref)));
  if (out == nullptr) return nullptr;
  int n = 0;
  // Every registered entry is appended at most once, so the list never
  // passes N_DO entries, even when the order names a kind twice.
  auto append = [&](int coord, bool ordered, int kind) {
    for (int i = 0; i < sv->N_DO && n < sv->N_DO; ++i) {
      const PLIV_DO &d = dov[sv->RegistDO[i].iDO];
      if (d.CoordType != coord) continue;
      if (ordered ? d.ObjectType != kind : kind_in_order(sv, d.ObjectType)) continue;
      out[n++] = sv->RegistDO[i];
    }
  };
  for (int coord : {PLIV_SCREEN, PLIV_LOCAL}) {
    append(coord, false, 0);
    for (int k = 0; k < sv->N_otseq && k < PLIV_MAX_OTSEQ; ++k) {
      bool repeated = false;
      for (int j = 0; j < k; ++j) repeated = repeated || sv->otseq[j] == sv->otseq[k];
      if (!repeated) append(coord, true, sv->otseq[k]);
    }
  }
  if (n != *N) {
    PLIV_S_Err("Mismatch, %d and %d. Adopting smaller number", n, *N);
    if (n < *N) *N = n;
  }
  return out;
}

void PLIV_CullOption(PLIV_SurfaceViewer *sv, const char *action) {
  static const char FuncName[] = "PLIV_CullOption";
  if (action == nullptr || sv == nullptr) {
    PLIV_S_Err("NULL action!");
    return;
  }
  switch (std::tolower(static_cast<unsigned char>(action[0]))) {
    case 'a':
    case 'r':
      if (sv->BF_Cull == 2) {
        glCullFace(GL_FRONT);
        glEnable(GL_CULL_FACE);
      } else if (sv->BF_Cull == 1) {
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
      } else if (sv->BF_Cull == 0) {
        glDisable(GL_CULL_FACE);
      }
      break;
    case 'b':
      glCullFace(GL_BACK);
      glEnable(GL_CULL_FACE);
      break;
    case 'f':
      glCullFace(GL_FRONT);
      glEnable(GL_CULL_FACE);
      break;
    case 'h':
    case 'o':
      glDisable(GL_CULL_FACE);
      break;
    default:
      break;
  }
}

int PLIV_index_to_clip_plane(int i) {
  static const char FuncName[] = "PLIV_index_to_clip_plane";
  if (i >= 0 && i < 6) return GL_CLIP_PLANE0 + i;
  PLIV_S_Err("You are not to have more than 6 planes!!!");
  return GL_CLIP_PLANE0;
}

void PLIV_ApplyClipPlanes(int type) {
  if (PLIVg_CF == nullptr) return;
  const int n = PLIVg_CF->ClipPlaneCount;
  for (int i = 0; i < PLIV_MAX_CLIP_PLANES; ++i) {
    const GLenum plane = static_cast<GLenum>(PLIV_index_to_clip_plane(i));
    if (i >= n) {
      if (type == 1) glDisable(plane);
      continue;
    }
    if (PLIVg_CF->ClipPlaneKind[i] != type) continue;
    glClipPlane(plane, PLIVg_CF->ClipPlaneEq[i]);
    glEnable(plane);
  }
}

namespace {
void draw_objects(PLIV_SurfaceViewer *sv, PLIV_DO *dov);
}  // namespace

void PLIV_display_one(PLIV_SurfaceViewer *sv, PLIV_DO *dov) {
  static const char FuncName[] = "PLIV_display_one";
  if (sv == nullptr || sv->iState < 0 || sv->FOV == nullptr) return;
  if (!sv->Open) {
    PLIV_S_Err("Very weird to be here with Open flag = %d", sv->Open);
    return;
  }
  if (sv->DO_PickMode && sv->pick_colid_list == nullptr) sv->pick_colid_list = PLIV_New_Pick_Colid_list();
  // Colour identities must come back as drawn: no dithering or blending in
  // the pick pass (put back afterwards).
  const GLboolean dither = glIsEnabled(GL_DITHER), blend = glIsEnabled(GL_BLEND);
  if (sv->DO_PickMode) {
    glDisable(GL_DITHER);
    glDisable(GL_BLEND);
  }
  draw_objects(sv, dov);
  if (sv->DO_PickMode) {
    if (dither) glEnable(GL_DITHER);
    if (blend) glEnable(GL_BLEND);
  }
}

namespace {

int open_viewers() {
  int n = 0;
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i) n += PLIVg_SVv[i].Open != 0;
  return n;
}

void draw_objects(PLIV_SurfaceViewer *sv, PLIV_DO *dov) {
  static const char FuncName[] = "PLIV_display_one";
  PLIV_StippleMask_reset();
  glClearColor(sv->clear_color[0], sv->clear_color[1], sv->clear_color[2], sv->clear_color[3]);
  // New objects (a viewer's first set among them) fit the view and load
  // its camera before anything is drawn or picked.
  if (sv->NewGeom) {
    PLIV_NewGeometryInViewer(dov, PLIVg_N_DOv, sv);
    sv->NewGeom = 0;
  } else if (sv->ResetGLStateVariables || open_viewers() > 1) {
    PLIV_OpenGLStateReset(dov, PLIVg_N_DOv, sv);
  }
  sv->ResetGLStateVariables = 0;
  if (!sv->DO_PickMode && !PLIV_MixColors(sv)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_MixColors. Aborting.\n", FuncName);
    return;
  }
  const PLIV_GeomViewStruct &gv = sv->GVS[sv->StdView];
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const double fov = sv->FOV[sv->iState];
  if (sv->ortho) {
    const double h = 0.5 * std::tan(fov * M_PI / 180.0) * gv.ViewFrom[2];
    const double w = sv->Aspect * h;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-w, w, -h, h, 1.0, 900.0);
  } else if (fov >= 1e-5) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov, sv->Aspect, 1.0, 900.0);
  }
  PLIV_ApplyClipPlanes(PLIV_SCREEN_CLIP);
  if (sv->N_DO <= 0 || dov == nullptr) return;
  int N = 0;
  PLIV_DO_Ref *list = PLIV_SV_SortedRegistDO(sv, &N, dov);
  if (list == nullptr) {
    PLIV_S_Err("Failed to create sorted registered DO.\nFalling back on default");
    list = sv->RegistDO;
    N = sv->N_DO;
  }
  PLIV_push_viewer_transform(sv);
  PLIV_ApplyClipPlanes(PLIV_ALL_OBJECTS_CLIP);
  for (int i = 0; i < N; ++i) {
    const PLIV_DO &d = dov[list[i].iDO];
    if (d.CoordType != PLIV_LOCAL) continue;
    if (d.ObjectType == SP_type) {
      if (!PLIV_DrawSphereDO(static_cast<PLIV_SphereDO *>(d.OP), sv))
        std::fprintf(stderr, "Error %s: Failed in PLIV_DrawSphereDO.\n", FuncName);
    } else if (d.ObjectType == PNT_type) {
      if (!PLIV_DrawPointDO(static_cast<PLIV_SphereDO *>(d.OP), sv))
        std::fprintf(stderr, "Error %s: Failed in PLIV_DrawPointDO.\n", FuncName);
    } else if (d.ObjectType == PL_type) {
      if (!PLIV_DrawPlaneDO(static_cast<PLIV_PlaneDO *>(d.OP), sv))
        std::fprintf(stderr, "Error %s: Failed in PLIV_DrawPlaneDO.\n", FuncName);
    } else if (d.ObjectType == MASK_type) {
      if (!PLIV_DrawMaskDO(static_cast<PLIV_MaskDO *>(d.OP), sv))
        std::fprintf(stderr, "Error %s: Failed in PLIV_DrawMaskDO.\n", FuncName);
    } else if (d.ObjectType == LS_type || d.ObjectType == OLS_type) {
      if (!PLIV_DrawSegmentDO(static_cast<PLIV_SegmentDO *>(d.OP), sv))
        std::fprintf(stderr, "Error %s: Failed in PLIV_DrawSegmentDO.\n", FuncName);
    } else if (d.ObjectType == NIDO_type) {
      // Objects bound to a surface are drawn with it.
      auto *nido = static_cast<PLIV_NIDO *>(d.OP);
      if (!PLIV_isNIDO_SurfBased(nido) && !PLIV_DrawNIDO(nido, sv))
        std::fprintf(stderr, "Error %s: Failed in PLIV_DrawNIDO.\n", FuncName);
    } else if (d.ObjectType == GRAPH_LINK_type) {
      if (!PLIV_DrawGraphLinkDO(static_cast<PLIV_GraphLinkDO *>(d.OP), sv))
        std::fprintf(stderr, "Error %s: Failed in PLIV_DrawGraphLinkDO.\n", FuncName);
    } else if (d.ObjectType == TRACT_type) {
      if (!PLIV_DrawTractDO(static_cast<PLIV_TractDO *>(d.OP), sv))
        std::fprintf(stderr, "Error %s: Failed in PLIV_DrawTractDO.\n", FuncName);
    } else if (d.ObjectType == SO_type) {
      auto *SO = static_cast<PLIV_SurfaceObject *>(d.OP);
      if (sv->PolyMode == PLIV_RM_LINE) {
        sv->PolyMode = PLIV_RM_FILL;
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        draw_surface(SO, sv);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        sv->PolyMode = PLIV_RM_LINE;
      } else {
        draw_surface(SO, sv);
      }
    }
  }
  if (sv->ShowCrossHair && !PLIV_DrawCrossHair(sv))
    std::fprintf(stderr, "display error: Failed to Create Cross Hair\n");
  PLIV_pop_viewer_transform();
  if (list != sv->RegistDO) std::free(list);
}

}  // namespace
