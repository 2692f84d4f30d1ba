#include "viewer_gl/objects/segment_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/draw_masks.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/records/colour_ids.h"
#include "viewer/records/node_geometry_view.h"

namespace {

const GLfloat kNoColour[4] = {0, 0, 0, 0};

struct Parent {
  const float *nodes = nullptr;
  int dim = 3;
  int n_node = 0;
  float avg_le = 0;
  unsigned char *mask = nullptr;
  int cross = -1;
  bool passes(int n) const {
    if (n < 0 || n >= n_node) return false;
    if (cross >= 0) return n == cross;
    return mask == nullptr || mask[n] != 0;
  }
  bool inside(int n) const { return n >= 0 && n < n_node; }
  const float *at(int n) const { return &nodes[static_cast<size_t>(n) * dim]; }
};

// The states the pick pass switches off, put back afterwards.
const GLenum kPickOff[7] = {GL_LINE_STIPPLE, GL_LINE_SMOOTH, GL_LIGHTING, GL_BLEND,
                            GL_DITHER,       GL_TEXTURE_2D, GL_TEXTURE_3D};

void ball(GLUquadric *q, const float *c, float r) {
  glPushMatrix();
  glTranslatef(c[0], c[1], c[2]);
  gluSphere(q, std::max(r, 0.005f), 10, 10);
  glPopMatrix();
}

// The steps of the drawing report under its name.
const char FuncName[] = "PLIV_DrawSegmentDO";

// The nodes of a node-based object's parent surface (with the surface's
// draw mask) or graph into P.  Empty to go on drawing, else what the
// drawing returns (P's mask freed).
std::optional<bool> load_parent(const PLIV_SegmentDO *SDO, PLIV_SurfaceViewer *sv, Parent &P) {
  if (SDO->Parent_idcode_str == nullptr) {
    PLIV_SL_Err("Object's parent idcode_str not specified.");
    return false;
  }
  auto *SO = static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(SDO->Parent_idcode_str, PLIVg_DOv, PLIVg_N_DOv));
  PLIV_DUMB_DO DDO{};
  int err = 1;
  if (SO != nullptr) {
    (void)PLIV_Load_Dumb_DO(SO, &DDO);
    err = DDO.err;
    const int n = PLIV_ProcessDODrawMask(sv, SO, &P.mask, &P.cross);
    if (n <= 0) {
      std::free(P.mask);
      P.mask = nullptr;
      return n == 0;
    }
  } else {
    // Segments may stand on the points of a graph: no draw mask there.
    void *ado = PLIV_whichADOg(SDO->Parent_idcode_str, PLIVg_DOv, PLIVg_N_DOv);
    if (ado != nullptr && PLIV_ADO_type(ado) == GRAPH_LINK_type &&
        PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado)) != nullptr) {
      (void)PLIV_Load_Dumb_DO(ado, &DDO);
      err = DDO.err;
    }
  }
  auto fail = [&P]() {
    std::free(P.mask);
    P.mask = nullptr;
    return false;
  };
  switch (err) {
    case 0:
      if (DDO.NodeList == nullptr) {
        PLIV_S_Err("SDO is node based but could not get a NodeList");
        return fail();
      }
      break;
    case 2: PLIV_SL_Err("Could not fill DDO"); return fail();
    case 1: PLIV_SL_Err("Object's parent surface/graph set not found."); return fail();
    default: PLIV_SL_Err("Weird error."); return fail();
  }
  P.nodes = DDO.NodeList;
  P.dim = 3;
  P.n_node = DDO.N_Node;
  P.avg_le = DDO.AvgLe;
  return std::nullopt;
}

// The line state of one drawing, as found and as changed.
struct LineState {
  bool pick = false;
  GLfloat saved_width = 1.0f;
  bool smooth_on = false, stipple_on = false;  // switched on here
  GLboolean was_on[7] = {};                    // kPickOff as found
  unsigned char *colid = nullptr;              // pick colours
};

// The object's width and line style outside the pick pass, or the pick
// colours and the pick pass's switched-off states; the emission of
// uncoloured segments.  False after a message (the width left as set).
bool set_line_style(PLIV_SegmentDO *SDO, PLIV_SurfaceViewer *sv, LineState &L) {
  glGetFloatv(GL_LINE_WIDTH, &L.saved_width);
  if (!(SDO->thickv != nullptr && !SDO->NodeBased)) glLineWidth(SDO->LineWidth);
  if (!L.pick) {
    if (SDO->Stipple == 0) {
      if (!glIsEnabled(GL_LINE_SMOOTH)) {
        glEnable(GL_LINE_SMOOTH);
        L.smooth_on = true;
      }
      glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    } else if (SDO->Stipple == 1) {
      if (!glIsEnabled(GL_LINE_STIPPLE)) {
        glEnable(GL_LINE_STIPPLE);
        L.stipple_on = true;
      }
      if (SDO->stipv == nullptr) glLineStipple(SDO->StipFactor, SDO->StipPattern);
    } else {
      PLIV_S_Err("Unrecognized Stipple option %d\n", SDO->Stipple);
      return false;
    }
  } else {
    L.colid =
        PLIV_DO_get_pick_colid(SDO, "segments", SDO->DrawnDO_variant, SDO->Parent_idcode_str, SDO->Parent_do_type, sv);
    if (L.colid == nullptr) {
      PLIV_S_Err("Failed to create colid for picking.");
      return false;
    }
    for (int k = 0; k < 7; ++k) {
      L.was_on[k] = glIsEnabled(kPickOff[k]);
      glDisable(kPickOff[k]);
    }
  }
  if (!L.pick) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kNoColour);
    if (SDO->colv == nullptr) glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, SDO->LineCol);
  }
  return true;
}

// The segments as lines in the kind of the object (between two nodes,
// from a node along a vector, between two points).  False after "Oh no.
// Bad logic" for another kind.
bool draw_lines(const PLIV_SegmentDO *SDO, const Parent &P, const LineState &L) {
  auto colour = [&](int i) {
    if (L.pick)
      glColor4ub(L.colid[4 * i], L.colid[4 * i + 1], L.colid[4 * i + 2], L.colid[4 * i + 3]);
    else if (SDO->colv != nullptr)
      glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &SDO->colv[4 * i]);
  };
  switch (SDO->NodeBased) {
    case 2: {
      const bool per_width = SDO->thickv != nullptr;
      if (!per_width) glBegin(GL_LINES);
      for (int i = 0; i < SDO->N_n; ++i) {
        const int a = SDO->NodeID[i], b = SDO->NodeID1[i];
        if (!P.inside(a) || !P.inside(b) || !P.passes(a)) continue;
        if (per_width) {
          glLineWidth(SDO->thickv[i]);
          glBegin(GL_LINES);
        }
        colour(i);
        glVertex3fv(P.at(a));
        glVertex3fv(P.at(b));
        if (per_width) glEnd();
      }
      if (!per_width) glEnd();
      return true;
    }
    case 1: {
      glBegin(GL_LINES);
      for (int i = 0; i < SDO->N_n; ++i) {
        const int a = SDO->NodeID[i];
        if (!P.passes(a)) continue;
        const float s = SDO->thickv != nullptr ? SDO->thickv[i] : 1.0f;
        const float *p = P.at(a), *v = &SDO->n1[3 * i];
        colour(i);
        glVertex3fv(p);
        glVertex3f(p[0] + s * v[0], p[1] + s * v[1], p[2] + s * v[2]);
      }
      glEnd();
      return true;
    }
    case 0: {
      const bool each = SDO->thickv != nullptr || SDO->stipv != nullptr;
      if (!each) glBegin(GL_LINES);
      for (int i = 0; i < SDO->N_n; ++i) {
        if (each) {
          if (SDO->thickv != nullptr) glLineWidth(SDO->thickv[i]);
          if (!L.pick && SDO->stipv != nullptr) glLineStipple(SDO->StipFactor, SDO->stipv[i]);
          glBegin(GL_LINES);
        }
        colour(i);
        glVertex3fv(&SDO->n0[3 * i]);
        glVertex3fv(&SDO->n1[3 * i]);
        if (each) glEnd();
      }
      if (!each) glEnd();
      return true;
    }
    default: PLIV_S_Err("Oh no. Bad logic"); return false;
  }
}

// The balls of an oriented object: on the first point of each free
// segment, sized by its width and the field of view, or once on each
// shown first node, a quarter of the parent's average edge long.
void draw_balls(PLIV_SegmentDO *SDO, PLIV_SurfaceViewer *sv, const Parent &P, const LineState &L, GLUquadric *q) {
  glLineWidth(0.5f);
  if (!L.pick && SDO->colv == nullptr) glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, SDO->LineCol);
  gluQuadricDrawStyle(q, GLU_FILL);
  gluQuadricNormals(q, GLU_SMOOTH);
  auto ball_colour = [&](const unsigned char *ids, int i) {
    if (L.pick && ids != nullptr) {
      glColor4ub(ids[4 * i], ids[4 * i + 1], ids[4 * i + 2], ids[4 * i + 3]);
    } else if (!L.pick && SDO->colv != nullptr) {
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, &SDO->colv[4 * i]);
      glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &SDO->colv[4 * i]);
    }
  };
  if (!SDO->NodeBased) {
    const float fov = sv->FOV != nullptr && sv->iState >= 0 ? sv->FOV[sv->iState] : 30.0f;
    for (int i = 0; i < SDO->N_n; ++i) {
      const float w = SDO->thickv != nullptr ? SDO->thickv[i] : SDO->LineWidth;
      ball_colour(L.colid, i);
      ball(q, &SDO->n0[3 * i], fov * w * 0.5f / 30.0f);
    }
  } else {
    const float r = P.avg_le > 0 ? 0.25f * P.avg_le : 0.25f;
    unsigned char *ids = nullptr;
    if (L.pick) {
      ids = PLIV_DO_get_pick_colid(SDO, "seg_balls", SDO->DrawnDO_variant, SDO->Parent_idcode_str, SDO->Parent_do_type,
                                   sv);
      if (ids == nullptr) PLIV_S_Err("Failed to create colid for ball picking.");
    }
    std::vector<unsigned char> drawn(static_cast<size_t>(P.n_node), 0);
    for (int i = 0; i < SDO->N_n; ++i) {
      const int a = SDO->NodeID[i];
      if (!P.passes(a) || drawn[a]) continue;
      drawn[a] = 1;
      ball_colour(ids, i);
      ball(q, P.at(a), r);
    }
    std::free(ids);
  }
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kNoColour);
}

}  // namespace

bool PLIV_DrawSegmentDO(PLIV_SegmentDO *SDO, PLIV_SurfaceViewer *sv) {
  if (SDO == nullptr || sv == nullptr) {
    std::fprintf(stderr, "Error %s: NULL pointer.\n", FuncName);
    return false;
  }
  Parent P;
  if (SDO->NodeBased)
    if (const std::optional<bool> done = load_parent(SDO, sv, P)) return *done;
  LineState L;
  L.pick = sv->DO_PickMode != 0;
  if (!set_line_style(SDO, sv, L)) {
    std::free(P.mask);
    return false;
  }
  const bool modes_ok = draw_lines(SDO, P, L);
  if (!L.pick) {
    if (L.smooth_on) glDisable(GL_LINE_SMOOTH);
    if (L.stipple_on) glDisable(GL_LINE_STIPPLE);
  }
  auto *q = static_cast<GLUquadric *>(SDO->topobj);
  if (modes_ok && q != nullptr && SDO->N_n > 0) draw_balls(SDO, sv, P, L, q);
  if (L.pick)
    for (int k = 0; k < 7; ++k)
      if (L.was_on[k]) glEnable(kPickOff[k]);
  std::free(L.colid);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kNoColour);
  glLineWidth(L.saved_width);
  std::free(P.mask);
  return true;
}
