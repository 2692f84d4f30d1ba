#include "viewer_gl/objects/tract_drawing.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "surface/colour/overlay_record.h"
#include "surface/geometry/tract_mask_selection.h"
#include "surface/log/printed_reports.h"
#include "surface/tracts/tract_records.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/colour_ids.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/objects/tract_lengths.h"
#include "viewer/wiring/mask_controller_settings.h"
#include "viewer_gl/render/line_stipple.h"

namespace {

// Shared by every tract object and viewer, grown on demand.
std::vector<GLuint> g_index;        // 0, 1, 2, ...
std::vector<unsigned char> g_grey;  // RGBA per point
int g_grey_mode = -1;               // mode of the grey buffer's last fill

const GLfloat kNone[4] = {0, 0, 0, 0};

}  // namespace

void PLIV_TractStrips_Reserve(int n) {
  if (n <= static_cast<int>(g_index.size())) return;
  const size_t from = g_index.size();
  g_index.resize(static_cast<size_t>(n));
  for (size_t i = from; i < g_index.size(); ++i) g_index[i] = static_cast<GLuint>(i);
}

void PLIV_TractStrips_Draw(const VANDREL_TRACT &tr) {
  const int n = tr.N_coords / 3;
  if (n < 1 || tr.pts == nullptr) return;
  glVertexPointer(3, GL_FLOAT, 0, tr.pts);
  glDrawElements(GL_LINE_STRIP, n, GL_UNSIGNED_INT, g_index.data());
}

unsigned char *PLIV_TractDrawing_PickColours(PLIV_TractDO *TDO, PLIV_SurfaceViewer *sv, const char *FuncName) {
  unsigned char *pick_cols = PLIV_DO_get_pick_colid(TDO, "tracts", "default", TDO->idcode_str, TRACT_type, sv);
  if (pick_cols == nullptr) PLIV_S_Err("Failed to create colid for picking.");
  return pick_cols;
}

void PLIV_TractDrawing_Enter(bool pick, bool stencil) {
  // Every capability, width, material and stencil setting changed by the
  // drawings is put back by the attribute stacks.
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | (stencil ? GL_STENCIL_BUFFER_BIT : 0));
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  if (pick)
    for (GLenum cap : {GL_LINE_STIPPLE, GL_LINE_SMOOTH, GL_LIGHTING, GL_BLEND, GL_DITHER, GL_TEXTURE_2D, GL_TEXTURE_3D})
      glDisable(cap);
}

bool PLIV_TractStrips_Begin(const PLIV_TractDO *TDO, bool pick, const char *FuncName) {
  if (TDO->thickv != nullptr) {
    PLIV_S_Err("Not ready for thickness business");
    return false;
  }
  glLineWidth(0.1f);
  PLIV_TractStrips_Reserve(Network_Max_tract_length(TDO->net, false, nullptr, nullptr));
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, kNone);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kNone);
  glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION);
  glEnable(GL_COLOR_MATERIAL);
  glEnableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  if (!pick) glColor4f(0, 0, 1, 1);  // blue wherever no colour is given
  return true;
}

void PLIV_TractStrips_End() {
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_COLOR_MATERIAL);
}

void PLIV_TractDrawing_Leave() {
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kNone);
  glPopClientAttrib();
  glPopAttrib();
}

namespace {

// The steps of the viewer's drawing report under its name.
const char FuncName[] = "PLIV_DrawTractDO";

// The line style of the current colour plane outside the pick pass, and
// the viewer's colour list of the object (null with a warning).
const float *line_style_and_colours(PLIV_TractDO *TDO, PLIV_SurfaceViewer *sv, int stip) {
  if (stip == 1 || stip < 0) {
    TDO->stippled = 0;
    glDisable(GL_LINE_SMOOTH);
  } else {
    TDO->stippled = 1;
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, PLIV_StippleMask_rand(stip - 2, 1, 0));
  }
  TDO->colv = PLIV_GetColorList(sv, TDO->idcode_str);
  if (TDO->colv == nullptr) PLIV_S_Warn("Colv not found for %s\n", PLIV_ADO_sLabel(TDO));
  return TDO->colv;
}

// What one drawing of an object shows: the tracts the shown masks select
// and the length window of the mask controller.
struct Selection {
  const unsigned char *mask = nullptr;  // one byte per tract; null: all
  bool window = false;
  float lmin = 0, lmax = -1;
};

Selection tract_selection(PLIV_TractDO *TDO, PLIV_TRACT_AUX *TSaux, PLIV_SurfaceViewer *sv, bool pick) {
  Selection sel;
  const PLIV_TractMaskSettings &vu = PLIV_tract_mask_settings();
  if (!(pick && sv->MouseMode == 2))
    (void)PLIV_TractMasksIntersect(TDO, vu.tract_mask_expression());
  sel.mask = PLIV_VisibleMDOs(sv, PLIVg_DOv, nullptr) > 0 ? TDO->tmask : nullptr;
  if (vu.tract_length_window(&sel.lmin, &sel.lmax) && sel.lmin <= sel.lmax) {
    (void)PLIV_TDO_tract_length(TDO, -1);
    if (TSaux->tract_lengths != nullptr)
      sel.window = true;
    else
      PLIV_S_Err("Failed to compute lengths");
  }
  return sel;
}

// The grey buffer of the grey modes, grown for the object's longest tract
// and filled for the mode and grey level (mode "Hide" when it cannot be
// had).  The mode to draw in.
int fill_grey(PLIV_TractDO *TDO, PLIV_TRACT_AUX *TSaux, const float *colv) {
  int mode = TSaux->TractMask;
  const int grey = static_cast<int>(static_cast<double>(TSaux->MaskGray) * 2.55);
  if (mode < PLIV_TRACT_MASK_GREY || mode > PLIV_TRACT_MASK_ONE) return mode;
  const int most = PLIV_TDO_Max_tract_points(TDO);
  const size_t need = static_cast<size_t>(most > 0 ? most : 0) * 4;
  if (need > g_grey.size()) {
    try {
      g_grey.resize(need);
    } catch (const std::bad_alloc &) {
      PLIV_S_Err("Failed to allocate for %d, mgray off ", most);
      TSaux->TractMask = mode = PLIV_TRACT_MASK_HIDE;
    }
  }
  if (mode != PLIV_TRACT_MASK_HIDE && !g_grey.empty() && (g_grey[3] != grey || g_grey_mode != mode)) {
    g_grey_mode = mode;
    if (mode == PLIV_TRACT_MASK_GREY) {
      std::fill(g_grey.begin(), g_grey.end(), static_cast<unsigned char>(grey));
    } else if (mode == PLIV_TRACT_MASK_ONE && colv != nullptr) {
      const int points = Network_N_points(TDO->net, false);
      for (size_t j = 0; 4 * j < g_grey.size() && static_cast<int>(j) < points; ++j) {
        for (int k = 0; k < 3; ++k)
          g_grey[4 * j + k] = static_cast<unsigned char>(
              static_cast<int>(static_cast<double>(TSaux->MaskGray * colv[4 * j + k] * 255.0f) / 100.0));
        g_grey[4 * j + 3] = static_cast<unsigned char>(grey);
      }
    }
  }
  return mode;
}

// The state of one drawing of the tracts, shared by its passes.
struct TractPass {
  PLIV_TractDO *TDO;
  PLIV_TRACT_AUX *TSaux;
  bool pick;
  const unsigned char *pick_cols;
  const float *colv;
  Selection sel;
  int mode;
  bool overrides;  // the masks' colours per tract
  float g;         // the grey level of the grey modes, 0..255

  // The colour of a tract drawn in its own colours.
  void own_colour(int T, int o) const {
    if (pick) {
      glColor4ubv(pick_cols + 4 * static_cast<size_t>(T));
      return;
    }
    if (overrides && TDO->tcols[4 * static_cast<size_t>(T) + 3] != 0) {
      glDisableClientState(GL_COLOR_ARRAY);
      glColor4ubv(TDO->tcols + 4 * static_cast<size_t>(T));
    } else if (colv != nullptr) {
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(4, GL_FLOAT, 0, colv + 4 * static_cast<size_t>(o));
    } else {
      glDisableClientState(GL_COLOR_ARRAY);
    }
  }
  // The colour of a tract outside the masks in the grey modes.
  void grey_colour(int T, int o, int n) const {
    if (pick) {
      glColor4ubv(pick_cols + 4 * static_cast<size_t>(T));
      return;
    }
    if (colv == nullptr || g_grey.empty()) {
      glDisableClientState(GL_COLOR_ARRAY);
      return;
    }
    if (mode == PLIV_TRACT_MASK_DIM)
      for (int j = 0; j < n && 4 * static_cast<size_t>(j) < g_grey.size(); ++j) {
        for (int k = 0; k < 3; ++k)
          g_grey[4 * j + k] = static_cast<unsigned char>(static_cast<int>(colv[4 * (o + j) + k] * g));
        g_grey[4 * j + 3] = static_cast<unsigned char>(static_cast<int>(g));
      }
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, g_grey.data());
  }
  // Visits every tract in network order with its network index, the
  // network index of its first point, whether the masks select it and
  // whether it fits the length window.
  template <typename Fn>
  void each_tract(Fn fn) const {
    PLIV_TractStrips_Each(TDO->net, [&](const VANDREL_TRACT &tr, int T, int o) {
      const bool selected = sel.mask == nullptr || sel.mask[T] != 0;
      const bool fits = !sel.window || (TSaux->tract_lengths[T] >= sel.lmin && TSaux->tract_lengths[T] <= sel.lmax);
      fn(tr, T, o, selected, fits);
    });
  }
  // The selected tracts in their own colours.
  void draw_selected() const {
    each_tract([&](const VANDREL_TRACT &tr, int T, int o, bool selected, bool fits) {
      if (!selected || !fits) return;
      own_colour(T, o);
      PLIV_TractStrips_Draw(tr);
    });
  }
  // Every tract in its own colours, as if there were no masks.
  void draw_ignoring_masks() const {
    each_tract([&](const VANDREL_TRACT &tr, int T, int o, bool, bool fits) {
      if (!fits) return;
      if (pick) {
        glColor4ubv(pick_cols + 4 * static_cast<size_t>(T));
      } else if (colv != nullptr) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, colv + 4 * static_cast<size_t>(o));
      }
      PLIV_TractStrips_Draw(tr);
    });
  }
  // The selected tracts, then the others in grey where no selected one
  // covers them.
  void draw_with_grey() const {
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xff);
    glClearStencil(0);
    glStencilFunc(GL_ALWAYS, 1, 0xff);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glClear(GL_STENCIL_BUFFER_BIT);
    draw_selected();
    glStencilMask(0);
    glStencilFunc(GL_EQUAL, 0, 0xff);
    if (sel.mask != nullptr)
      each_tract([&](const VANDREL_TRACT &tr, int T, int o, bool selected, bool fits) {
        if (selected || !fits) return;
        grey_colour(T, o, tr.N_coords / 3);
        PLIV_TractStrips_Draw(tr);
      });
    glDisable(GL_STENCIL_TEST);
  }
  void draw() const {
    switch (mode) {
      case PLIV_TRACT_MASK_HIDE: draw_selected(); break;
      case PLIV_TRACT_MASK_IGNORE: draw_ignoring_masks(); break;
      case PLIV_TRACT_MASK_GREY:
      case PLIV_TRACT_MASK_DIM:
      case PLIV_TRACT_MASK_ONE: draw_with_grey(); break;
      default: PLIV_S_Err("Should not be here"); break;
    }
  }
};

}  // namespace

bool PLIV_DrawTractDO(PLIV_TractDO *TDO, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = {"PLIV_DrawTractDO"};
  PLIV_TRACT_AUX *TSaux = TDO != nullptr && sv != nullptr ? PLIV_ADO_TSaux(TDO) : nullptr;
  if (TSaux == nullptr) {
    std::fprintf(stderr, "Error %s: NULL pointer.\n", FuncName);
    return false;
  }
  if (TDO->net == nullptr) return true;
  const PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(TDO);
  const int stip = plane != nullptr ? plane->EdgeStip : 1;
  if (stip == 2) return true;  // hidden, and not pickable either
  const bool pick = sv->DO_PickMode != 0;
  unsigned char *pick_cols = nullptr;
  if (pick && (pick_cols = PLIV_TractDrawing_PickColours(TDO, sv, FuncName)) == nullptr) return false;
  PLIV_TractDrawing_Enter(pick, true);
  const float *colv = pick ? nullptr : line_style_and_colours(TDO, sv, stip);
  const Selection sel = tract_selection(TDO, TSaux, sv, pick);
  if (PLIV_TractStrips_Begin(TDO, pick, FuncName)) {
    const bool overrides = !pick && TDO->UseTcols && TDO->tcols != nullptr;
    const int mode = fill_grey(TDO, TSaux, colv);
    const TractPass pass{
        TDO, TSaux, pick, pick_cols, colv, sel, mode, overrides, static_cast<float>(TSaux->MaskGray * 2.55)};
    pass.draw();
    PLIV_TractStrips_End();
  }
  PLIV_TractDrawing_Leave();
  std::free(pick_cols);
  return true;
}
