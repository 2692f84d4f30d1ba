#include "viewer_gl/graphs/graph_3d_drawing.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstring>
#include <utility>
#include <vector>

#include "runtime/sorted_search.h"
#include "surface/colour/colour_listings.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/graph_edge_indices.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/records/colour_ids.h"
#include "viewer/records/node_geometry_view.h"
#include "viewer/records/pick_result.h"
#include "viewer/graphs/graph_segments.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/controllers/menu_mappings.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/graph_bundles.h"
#include "viewer_gl/graphs/node_fonts.h"
#include "viewer_gl/graphs/markup_drawing.h"
#include "viewer_gl/render/line_stipple.h"
#include "viewer_gl/render/screen_coords.h"
#include "viewer_gl/render/text_box.h"

namespace {

const GLfloat kZero[4] = {0, 0, 0, 0};

// The value of a data row as the colour plane holds it (0 past its end).
float row_value(const PLIV_OVERLAYS *cp, int row) {
  return cp->V != nullptr && row >= 0 && row < cp->N_V ? std::fabs(cp->V[row]) : 0.0f;
}

struct Scales {
  double stipple = 1, thick = 1, radius = 1;
  float wmin = 1;
};

Scales value_scales(const PLIV_OVERLAYS *cp) {
  Scales s;
  if (!(cp->EdgeThick == 2 || cp->EdgeStip == 2 || cp->Through == 3 || cp->Through == 4)) return s;
  double lo = 0, hi = 1;
  if (cp->OptScl != nullptr) lo = std::fabs(cp->OptScl->IntRange[0]), hi = std::fabs(cp->OptScl->IntRange[1]);
  if (lo == hi) lo = 0, hi = 1;
  const double m = std::max(lo, hi);
  GLfloat wr[2] = {1, 1};
  glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, wr);
  s.wmin = wr[0];
  s.stipple = 15 / m;
  s.thick = (wr[1] - wr[0]) / m;
  s.radius = 9.9 / m;
  for (double *v : {&s.stipple, &s.thick, &s.radius})
    if (!(*v > 0)) *v = 1;
  return s;
}

// The fixed-seed stipple pattern of an off count, made once per count: a
// per-edge stipple asks for one per edge and frame.
unsigned short stipple(int off_count) {
  static unsigned short patterns[17];
  static bool made[17] = {};
  const int k = std::clamp(off_count, 0, 16);
  if (!made[k]) {
    patterns[k] = PLIV_StippleMask_rand(k, 1, 0);
    made[k] = true;
  }
  return patterns[k];
}

void line(const float *nl, int p0, int p1) {
  glVertex3fv(nl + 3 * p0);
  glVertex3fv(nl + 3 * p1);
}

// The bundle an edge stands for when the record shows bundles, else null.
const NI_element *edge_bundle(PLIV_DSET *dset, PLIV_GRAPH_AUX *G, int e, int e2) {
  if (!G->ShowBundles || e < 0) return nullptr;
  return static_cast<const NI_element *>(PLIV_GSeg_pick(dset, G, e, e2));
}

// Draws the tracts of a bundle as lines in one batch, in the current
// colour and materials (outside glBegin/glEnd).
void draw_bundle(const NI_element *tracts, std::vector<float> &xyz) {
  VANDREL_BUNDLE view;
  if (!PLIV_GSeg_BundleView(tracts, &view)) return;
  xyz.clear();
  const size_t n = PLIV_GSeg_BundleLines(&view, xyz);
  if (n == 0) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, xyz.data());
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(2 * n));
  glDisableClientState(GL_VERTEX_ARRAY);
}

// The steps of the drawing report under its name.
const char FuncName[] = "PLIV_DrawGSegmentDO";

// What the steps of one drawing of a graph's segments share.
struct GraphDraw {
  PLIV_GRAPH_AUX *G = nullptr;
  PLIV_SurfaceViewer *sv = nullptr;
  PLIV_SegmentDO *SDO = nullptr;
  PLIV_DSET *dset = nullptr;
  PLIV_OVERLAYS *cp = nullptr;  // the current colour plane
  PLIV_DUMB_DO DDO{};           // the points of the view
  bool pick = false;
  unsigned char *colid = nullptr;  // pick colours of the edges
  Scales sc;
  size_t n_edges = 0;  // edge indices with a colour
  PLIV_GSegSelection s;
  const float *colv = nullptr;
  // The point columns of the dataset's node list (null when absent).
  char **names = nullptr;
  int N_names = 0, N_groups = 0;
  const int *groups = nullptr;
  const float *gR = nullptr, *gG = nullptr, *gB = nullptr;

  // The colour of data row r, edge index e.
  void colour_of(int r, int e) const {
    if (pick) {
      glColor4ub(colid[4 * r], colid[4 * r + 1], colid[4 * r + 2], colid[4 * r + 3]);
    } else if (colv != nullptr && e >= 0 && static_cast<size_t>(e) < n_edges) {
      glMaterialfv(GL_FRONT, GL_EMISSION, colv + 4 * e);
    }
  }
};

// The point columns of the node list into d; the colour columns go
// together (R needs G, and both need B).  False after a message.
bool point_columns(GraphDraw &d) {
  d.names = PLIV_GDSET_GetPointNamesColumn(d.dset, &d.N_names, nullptr);
  int N_ind = 0, N_col = 0;
  if (PLIV_GDSET_GetPointIndexColumn(d.dset, &N_ind, nullptr) == nullptr && N_ind == -2) {
    PLIV_S_Err("Bad news for indices!!");
    return false;
  }
  d.groups = PLIV_GDSET_GetPointGroupColumn(d.dset, &d.N_groups, nullptr);
  d.gR = PLIV_GDSET_GetPointColumn_f(d.dset, &N_col, nullptr, "Gnode R");
  d.gG = PLIV_GDSET_GetPointColumn_f(d.dset, &N_col, nullptr, "Gnode G");
  d.gB = PLIV_GDSET_GetPointColumn_f(d.dset, &N_col, nullptr, "Gnode B");
  if (d.gR != nullptr && d.gG == nullptr) {
    PLIV_S_Err("What? Have R but not G?");
    return false;
  }
  if (d.gR != nullptr && d.gB == nullptr) {
    PLIV_S_Err("What? Have R but not B?");
    return false;
  }
  return true;
}

// The graph set, colour plane, view points and point columns of G's
// segments into d.
// False after a message.
bool find_graph(GraphDraw &d) {
  PLIV_SegmentDO *SDO = d.SDO;
  if (SDO->NodeBased != 2) {
    PLIV_S_Err("For graph dsets, Segment DO must be node based on both ends");
    return false;
  }
  if (SDO->Parent_idcode_str == nullptr) {
    PLIV_SL_Err("Object's parent idcode_str not specified.");
    return false;
  }
  auto *GLDO = static_cast<PLIV_GraphLinkDO *>(PLIV_whichADOg(SDO->Parent_idcode_str, PLIVg_DOv, PLIVg_N_DOv));
  d.dset = GLDO && GLDO->do_type == GRAPH_LINK_type ? PLIV_find_GLDO_Dset(GLDO) : nullptr;
  if (d.dset == nullptr) {
    PLIV_S_Err("Could not find dset for GLDO!");
    return false;
  }
  d.cp = PLIV_ADO_CurColPlane(d.dset);
  if (d.cp == nullptr) {
    PLIV_S_Err("Could not find current col plane!");
    return false;
  }
  d.DDO.err = 1;
  if (!PLIV_Load_Dumb_DO(GLDO, &d.DDO) || d.DDO.err) {
    PLIV_SL_Err(d.DDO.err == 1   ? "Object's parent graph set not found."
                : d.DDO.err == 2 ? "Could not fill DDO"
                                 : "Weird error.");
    return false;
  }
  if (d.DDO.NodeList == nullptr) {
    PLIV_S_Err("SDO is node based but could not get a NodeList");
    return false;
  }
  return point_columns(d);
}

// The edges' line style of the colour plane, or the pick pass's
// switched-off states.
void set_edge_style(const GraphDraw &d) {
  const PLIV_OVERLAYS *cp = d.cp;
  d.SDO->Stipple = cp->EdgeStip >= 0 && cp->EdgeStip != 1 ? 1 : 0;
  if (d.pick) {
    for (GLenum c : {GL_LINE_STIPPLE, GL_LINE_SMOOTH, GL_LIGHTING, GL_BLEND, GL_DITHER, GL_TEXTURE_2D, GL_TEXTURE_3D})
      glDisable(c);
  } else if (d.SDO->Stipple) {
    glEnable(GL_LINE_STIPPLE);
    if (cp->EdgeStip != 2) glLineStipple(1, stipple(cp->EdgeStip - 2));
  } else {
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  }
}

// The picked edge, drawn once in the contrast colour outside the pick
// pass.  With an isColored array that colours it, it is drawn before the
// other edges (its bundle when there is one), and its edge index and that
// of its reverse go into skip_e and skip_e2 for the main pass to leave
// out.  Without the array it is drawn after them as a line, on top, with
// depth testing off.
void draw_picked_edge(const GraphDraw &d, bool before_edges, int &skip_e, int &skip_e2,
                      std::vector<float> &bundle_xyz) {
  const PLIV_SegmentDO *SDO = d.SDO;
  const int64_t picked = d.G->PR ? d.G->PR->datum : -1;
  if (d.pick || picked < 0 || !PLIV_SV_ShowSelectedNode_Get(d.sv)) return;
  if (before_edges != (d.G->isColored != nullptr)) return;
  if (before_edges && (static_cast<size_t>(picked) >= d.n_edges || !d.G->isColored[picked])) return;
  const int row = PLIV_GDSET_EdgeIndex_To_Row(d.dset, static_cast<int>(picked));
  if (!(row >= 0 && row < SDO->N_n && SDO->NodeID && SDO->NodeID1)) return;
  int e2 = -1;
  if (before_edges) {
    skip_e = static_cast<int>(picked);
    int rrow = -1;
    PLIV_GDSET_Nodes_To_EdgeRow(d.dset, SDO->NodeID1[row], SDO->NodeID[row], &rrow);
    if (rrow >= 0) e2 = skip_e2 = PLIV_GDSET_EdgeRow_To_Index(d.dset, rrow);
  }
  const int p0 = PLIV_ibinFind_identity(d.DDO.NodeIndex, d.DDO.N_Node, SDO->NodeID[row]);
  const int p1 = PLIV_ibinFind_identity(d.DDO.NodeIndex, d.DDO.N_Node, SDO->NodeID1[row]);
  if (!(p0 >= 0 && p1 >= 0 && p0 < d.DDO.N_Node && p1 < d.DDO.N_Node)) return;
  const bool depth = !before_edges && glIsEnabled(GL_DEPTH_TEST);
  if (depth) glDisable(GL_DEPTH_TEST);
  if (d.cp->EdgeThick == 2) glLineWidth((row_value(d.cp, row) * d.sc.thick + d.sc.wmin) * d.cp->EdgeThickGain);
  GLfloat inv[4];
  for (int k = 0; k < 4; ++k) inv[k] = 1 - d.sv->clear_color[k];
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kZero);
  glMaterialfv(GL_FRONT, GL_EMISSION, inv);
  const NI_element *bundle = before_edges ? edge_bundle(d.dset, d.G, static_cast<int>(picked), e2) : nullptr;
  if (bundle != nullptr) {
    draw_bundle(bundle, bundle_xyz);
  } else {
    glBegin(GL_LINES);
    line(d.DDO.NodeList, p0, p1);
    glEnd();
  }
  if (depth) glEnable(GL_DEPTH_TEST);
}

// The selected edges but the skipped ones, each in its colour and (in the
// per-edge styles) its stipple and width by value; edges standing for
// bundles are drawn after the straight ones (the per-edge styles draw no
// bundles).
void draw_edges(const GraphDraw &d, int skip_e, int skip_e2, std::vector<float> &bundle_xyz) {
  const PLIV_OVERLAYS *cp = d.cp;
  const bool per_edge = cp->EdgeThick == 2 || cp->EdgeStip == 2;
  std::vector<std::pair<size_t, const NI_element *>> bundled;
  if (!per_edge) glBegin(GL_LINES);
  for (size_t k = 0; k < d.s.rows.size(); ++k) {
    const int r = d.s.rows[k], e = PLIV_GDSET_EdgeRow_To_Index(d.dset, r);
    if (e >= 0 && (e == skip_e || e == skip_e2)) continue;
    if (!per_edge) {
      if (const NI_element *bundle = edge_bundle(d.dset, d.G, e, -1)) {
        bundled.emplace_back(k, bundle);
        continue;
      }
    }
    if (per_edge) {
      const float v = row_value(cp, r);
      if (cp->EdgeStip == 2) {
        const int q = static_cast<int>(v * d.sc.stipple);
        glLineStipple(1, stipple(q == 0 ? 15 : 16 - q));
      }
      if (cp->EdgeThick == 2) glLineWidth((v * d.sc.thick + d.sc.wmin) * cp->EdgeThickGain);
      glBegin(GL_LINES);
    }
    d.colour_of(r, e);
    line(d.DDO.NodeList, d.s.p0[k], d.s.p1[k]);
    if (per_edge) glEnd();
  }
  if (!per_edge) glEnd();
  for (const auto &[k, bundle] : bundled) {
    const int r = d.s.rows[k];
    d.colour_of(r, PLIV_GDSET_EdgeRow_To_Index(d.dset, r));
    draw_bundle(bundle, bundle_xyz);
  }
}

// The order the points are drawn in (far to near when labelled) and their
// visibility: 0 hidden, else a label's share left uncovered by nearer ones
// (255 without labels).  A graph of one point shows it whatever the
// thresholds, with one warning in a run.
std::vector<unsigned char> point_visibility(const GraphDraw &d, void *font, char **names, bool labels,
                                            std::vector<int> &order) {
  const int N = d.DDO.N_Node;
  const PLIV_GSegSelection &s = d.s;
  order.resize(N);
  for (int i = 0; i < N; ++i) order[i] = i;
  std::vector<unsigned char> vis(N, 255);
  for (int i = 0; i < N && !s.mask.empty(); ++i) vis[i] = s.mask[i];
  if (labels && N > 0) {
    std::vector<float> copy(d.DDO.NodeList, d.DDO.NodeList + 3 * N), screen(3 * N, 0.0f);
    if (int *o = PLIV_DepthSort(copy.data(), N, nullptr, 0, screen.data())) {
      std::copy(o, o + N, order.begin());
      std::free(o);
    }
    std::vector<char *> nm(N);
    std::vector<float> pos(3 * N);
    std::vector<unsigned char> keep(N);
    for (int j = 0; j < N; ++j) {
      const int i = order[j];
      nm[j] = names[i];
      for (int k = 0; k < 3; ++k) pos[3 * j + k] = screen[3 * i + k];
      keep[j] = s.mask.empty() ? 1 : s.mask[i];
    }
    unsigned char *v =
        PLIV_WordOverlapMask(d.sv->WindWidth, d.sv->WindHeight, N, nm.data(), font, pos.data(), -1.0f, keep.data());
    for (int j = 0; j < N && v; ++j) vis[order[j]] = v[j];
    std::free(v);
  }
  static int one_point_warned = 0;
  if (d.SDO->N_SegNodes == 1) {
    if (!one_point_warned++)
      PLIV_S_Warn(
          "Graph %s has one node!\nThis node will be displayed regardless of thresholding, etc.\n"
          "Further such warnings will be muted.\n",
          d.SDO->Label ? d.SDO->Label : "");
    // The first point's visibility is 1 where there is a mask or labels (255 stands for none).
    if (N > 0 && (labels || !s.mask.empty())) vis[order[0]] = 1;
  }
  return vis;
}

// The colours the points may take: the plane's point colour at half
// intensity, and the group of each point with its own colour columns.
struct PointColours {
  float pc[4];
  int N_groups = 0;
  const int *groups = nullptr;
  const float *gR = nullptr, *gG = nullptr, *gB = nullptr;
};

PointColours point_colours(const GraphDraw &d) {
  PointColours c;
  PLIV_NodeCol2Col(d.cp->NodeCol, c.pc);
  for (int k = 0; k < 3; ++k) c.pc[k] *= 0.5f;
  return c;
}

// Points coloured by their group: its own colour columns, else the group's
// entry of the ROI map.
void group_colours(const GraphDraw &d, PointColours &c) {
  c.groups = d.cp->NodeCol == 9 ? d.groups : nullptr;
  c.N_groups = d.N_groups;
  c.gR = d.gR, c.gG = d.gG, c.gB = d.gB;
}

// A ball's material colour, with no emission: the label drawn before it
// leaves its text colour as the emission.
void ball_colour(const GLfloat *c) {
  static const GLfloat none[4] = {0, 0, 0, 1};
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, c);
  glMaterialfv(GL_FRONT, GL_EMISSION, none);
}

// The material of the shown ball of view point i (data point p): its pick
// colour, the picked point's half inverse background, the colour of the
// edge joining it to the picked point, its group's colour, its own edge's
// colour, or the plane's point colour.
void ball_material(const GraphDraw &d, const PointColours &c, const unsigned char *ballid, bool col_by_conn, int i,
                   int p, int self_e, int conn_row) {
  const PLIV_SurfaceViewer *sv = d.sv;
  if (d.pick && ballid != nullptr) {
    glColor4ub(ballid[4 * i], ballid[4 * i + 1], ballid[4 * i + 2], ballid[4 * i + 3]);
  } else if (p == d.s.selected_point) {
    const GLfloat h[4] = {(1 - sv->clear_color[0]) / 2, (1 - sv->clear_color[1]) / 2, (1 - sv->clear_color[2]) / 2,
                          1 - sv->clear_color[3]};
    ball_colour(h);
  } else if (col_by_conn) {
    const int e = conn_row >= 0 ? PLIV_GDSET_EdgeRow_To_Index(d.dset, conn_row) : -1;
    ball_colour(d.colv != nullptr && e >= 0 && static_cast<size_t>(e) < d.n_edges ? d.colv + 4 * e : c.pc);
  } else if (c.groups != nullptr && d.cp->NodeCol == 9) {
    float gc[4] = {c.pc[0], c.pc[1], c.pc[2], c.pc[3]};
    if (p >= 0 && p < c.N_groups) {
      if (c.gR != nullptr && c.gG != nullptr && c.gB != nullptr) {
        gc[0] = c.gR[p] * 0.5f, gc[1] = c.gG[p] * 0.5f, gc[2] = c.gB[p] * 0.5f, gc[3] = 1;
      } else if (PLIV_a_good_col("ROI_i256", c.groups[p], gc)) {
        for (int k = 0; k < 3; ++k) gc[k] *= 0.5f;
      }
    }
    ball_colour(gc);
  } else if (d.colv != nullptr && d.cp->NodeCol == 8 && self_e >= 0 && static_cast<size_t>(self_e) < d.n_edges) {
    ball_colour(d.colv + 4 * self_e);
  } else {
    ball_colour(c.pc);
  }
}

// The label of a point at `at` in the plane's shadow style, over the
// depth test; w is its visibility.
void draw_label(const GraphDraw &d, const char *name, void *font, const float at[3], unsigned char w) {
  const PLIV_SurfaceViewer *sv = d.sv;
  const int shad = d.cp->TxtShad;
  const GLfloat bg[4] = {sv->clear_color[0], sv->clear_color[1], sv->clear_color[2], 1};
  GLfloat ibg[4] = {1 - bg[0], 1 - bg[1], 1 - bg[2], 1};
  const bool dark = ibg[0] + ibg[1] + ibg[2] > 1.5f;
  const bool depth = glIsEnabled(GL_DEPTH_TEST);
  if (depth) glDisable(GL_DEPTH_TEST);
  auto text = [&](const GLfloat c[4], bool shifted) {
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, c);
    glMaterialfv(GL_FRONT, GL_EMISSION, c);
    glRasterPos3fv(at);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (!valid) return;
    if (shifted) glBitmap(0, 0, 0, 0, -1, -1, nullptr);
    for (const char *c2 = name; *c2; ++c2) glutBitmapCharacter(font, static_cast<unsigned char>(*c2));
  };
  auto block = [&] {
    int bw = 0, bh = 0, nl = 0;
    PLIV_TextBoxSize(name, &bw, &bh, &nl, font);
    glRasterPos3fv(at);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (!valid || bw <= 0 || bh <= 0) return;
    glBitmap(0, 0, 0, 0, 0, -0.25f * bh, nullptr);
    std::vector<unsigned char> px(static_cast<size_t>(bw + 1) * (bh + 1) * 4, dark ? 0 : 255);
    glDrawPixels(bw + 1, bh + 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  };
  const float f = dark ? 1.0f / 3 : 3.0f;
  GLfloat contrast[4] = {ibg[0], ibg[1], ibg[2], 1};
  switch (shad) {
    case 1:
    case 5:
      if (w > 210 || shad == 5) {
        text(bg, false);
        text(ibg, true);
      }
      break;
    case 2:
      if (w <= 249)
        for (int k = 0; k < 3; ++k) contrast[k] *= f;
      text(bg, false);
      text(contrast, true);
      break;
    case 3:
    case 6:
      if (w > 210 || shad == 6) {
        block();
        text(ibg, false);
      }
      break;
    case 4:
      if (w >= 251) {
        block();
      } else {
        for (int k = 0; k < 3; ++k) contrast[k] *= f;
      }
      text(contrast, false);
      break;
    default: PLIV_S_Warn("Bad shadow val of %d, using simplest case\n", shad); text(ibg, false);
  }
  if (depth) glEnable(GL_DEPTH_TEST);
}

// The label of a point in the pick pass: a block of its text box's size in
// the point's identity colour, over the depth test ("T" and "B" only when
// w > 210).
void draw_pick_label(const GraphDraw &d, const char *name, void *font, const float at[3], unsigned char w,
                     const unsigned char id[4]) {
  const int shad = d.cp->TxtShad;
  if ((shad == 1 || shad == 3) && w <= 210) return;
  const bool depth = glIsEnabled(GL_DEPTH_TEST);
  if (depth) glDisable(GL_DEPTH_TEST);
  int bw = 0, bh = 0, nl = 0;
  PLIV_TextBoxSize(name, &bw, &bh, &nl, font);
  glRasterPos3fv(at);
  GLboolean valid = GL_FALSE;
  glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
  if (valid && bw > 0 && bh > 0) {
    glBitmap(0, 0, 0, 0, 0, -0.25f * bh, nullptr);
    std::vector<unsigned char> px(static_cast<size_t>(bw) * bh * 4);
    for (size_t k = 0; k < px.size(); k += 4) std::memcpy(&px[k], id, 4);
    glDrawPixels(bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  }
  if (depth) glEnable(GL_DEPTH_TEST);
}

// Balls and labels of the points that show; labels are thinned where
// nearer ones cover them.
void draw_points(const GraphDraw &d, GLUquadric *quad) {
  const PLIV_OVERLAYS *cp = d.cp;
  const PLIV_GSegSelection &s = d.s;
  PLIV_SegmentDO *SDO = d.SDO;
  PointColours c = point_colours(d);
  glLineWidth(0.5f);
  if (d.colv == nullptr) glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, SDO->LineCol);
  // Through "Rad"/"C&R" sizes, and "Col"/"C&R" colours, the points joined to the picked one by their edge.
  const bool rad_by_conn = cp->Through == 3 || cp->Through == 4;
  const bool col_by_conn = (cp->Through == 2 || cp->Through == 4) && s.connections_only;
  const float g = cp->NodeRadGain;
  const float gu = rad_by_conn ? 0.25f * g : g;
  const float r_default = d.DDO.AvgLe != 0 ? 0.25f * d.DDO.AvgLe : 0.25f;
  unsigned char *ballid = nullptr;
  if (d.pick) {
    ballid =
        PLIV_DO_get_pick_colid(SDO, "balls", SDO->DrawnDO_variant, SDO->Parent_idcode_str, SDO->Parent_do_type, d.sv);
    if (ballid == nullptr) PLIV_S_Err("Failed to create colid for ball picking.");
  }
  gluQuadricDrawStyle(quad, GLU_FILL);
  gluQuadricNormals(quad, GLU_SMOOTH);
  glMaterialfv(GL_FRONT, GL_EMISSION, kZero);
  const int N = d.DDO.N_Node;
  void *font = PLIV_Font2GLFont(cp->Font);
  char **names = font ? d.names : nullptr;
  const bool labels = names != nullptr && d.N_names >= N;
  std::vector<int> order;
  const std::vector<unsigned char> vis = point_visibility(d, font, names, labels, order);
  group_colours(d, c);
  float radius = 0;
  for (int j = 0; j < N; ++j) {
    const int i = order[j];
    const unsigned char w = vis[i];
    const int p = d.DDO.NodeIndex ? d.DDO.NodeIndex[i] : i;
    int self_row = -1, self_e = -1;
    PLIV_GDSET_Node_Self_Edge(d.dset, p, &self_row, &self_e);
    if (cp->NodeRad == 2) {
      if (self_row >= 0) radius = row_value(cp, self_row);
    } else {
      radius = r_default;
    }
    int conn_row = -1;
    if (p != s.selected_point && s.connections_only) {
      if (s.selected_point >= 0) PLIV_GDSET_Nodes_To_EdgeRow(d.dset, s.selected_point, p, &conn_row);
      if (rad_by_conn) radius = conn_row >= 0 ? static_cast<float>(row_value(cp, conn_row) * d.sc.radius + 0.1) : 2.0f;
    }
    const float *xyz = d.DDO.NodeList + 3 * i;
    // The identity colours cover the N_AllNodes points the graph counts; a
    // point of the list beyond them has none and stays out of the pick pass.
    const bool with_ids = d.pick && ballid != nullptr;
    if (with_ids && i >= SDO->N_AllNodes) continue;
    const bool dimmed = w == 0 && s.connections_only && d.G->ShowUncon;
    if (cp->NodeRad >= 0 && (w != 0 || dimmed)) {
      ball_material(d, c, ballid, col_by_conn, i, p, self_e, conn_row);
      if (w == 0 && !with_ids) {
        const PLIV_SurfaceViewer *sv = d.sv;
        const GLfloat q[4] = {(1 - sv->clear_color[0]) / 4, (1 - sv->clear_color[1]) / 4,
                              (1 - sv->clear_color[2]) / 4, 1 - sv->clear_color[3]};
        ball_colour(q);
      }
      glTranslatef(xyz[0], xyz[1], xyz[2]);
      gluSphere(quad, std::max((w != 0 ? g : gu) * radius, 0.005f), 10, 10);
      glTranslatef(-xyz[0], -xyz[1], -xyz[2]);
    }
    if (!labels || names[i] == nullptr) continue;
    const float dist = g * radius;
    const float at[3] = {xyz[0] + dist, xyz[1] + dist, xyz[2] + dist};
    if (with_ids)
      draw_pick_label(d, names[i], font, at, w, ballid + 4 * i);
    else
      draw_label(d, names[i], font, at, w);
  }
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kZero);
  std::free(ballid);
}

}  // namespace

bool PLIV_DrawGSegmentDO(PLIV_GRAPH_AUX *G, PLIV_SurfaceViewer *sv) {
  if (G == nullptr || sv == nullptr || G->SDO == nullptr) {
    std::fprintf(stderr, "Error %s: NULL pointer.\n", FuncName);
    return false;
  }
  GraphDraw d;
  d.G = G;
  d.sv = sv;
  d.SDO = G->SDO;
  if (!find_graph(d)) return false;
  PLIV_SegmentDO *SDO = d.SDO;
  PLIV_OVERLAYS *cp = d.cp;
  d.pick = sv->DO_PickMode != 0;
  // Hidden edges need no identity colours: the points are drawn all the same.
  if (d.pick && cp->ShowMode >= 0) {
    d.colid =
        PLIV_DO_get_pick_colid(SDO, "segments", SDO->DrawnDO_variant, SDO->Parent_idcode_str, SDO->Parent_do_type, sv);
    if (d.colid == nullptr) {
      PLIV_S_Err("Failed to create colid for picking.");
      return false;
    }
  }
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_HINT_BIT);
  d.sc = value_scales(cp);
  if (cp->EdgeThick == 1) {
    SDO->LineWidth = cp->EdgeThickGain;
    glLineWidth(cp->EdgeThickGain);
  }
  const size_t n_colored = SDO->colv ? static_cast<size_t>(SDO->N_n) : 0;
  // isColored holds one byte per edge index, as the colour list does.
  PLIV_ColorListStruct *cl = PLIV_GetColorListStruct(sv, PLIV_sdset_id(d.dset));
  d.n_edges = cl ? static_cast<size_t>(cl->N_glar_floats / 4) : n_colored;
  d.s = PLIV_GSeg_Select(d.dset, SDO, G, cp, d.DDO.NodeIndex, d.DDO.N_Node, d.n_edges);
  d.colv = SDO->colv;
  if (cp->ShowMode >= 0) {
    set_edge_style(d);
    std::vector<float> bundle_xyz;
    int skip_e = -1, skip_e2 = -1;
    draw_picked_edge(d, true, skip_e, skip_e2, bundle_xyz);
    if (!d.pick) {
      if (d.colv == nullptr) glMaterialfv(GL_FRONT, GL_EMISSION, SDO->LineCol);
      glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kZero);
    }
    draw_edges(d, skip_e, skip_e2, bundle_xyz);
    draw_picked_edge(d, false, skip_e, skip_e2, bundle_xyz);
  }
  if (auto *quad = static_cast<GLUquadric *>(SDO->topobj)) draw_points(d, quad);
  std::free(d.colid);
  glMaterialfv(GL_FRONT, GL_EMISSION, kZero);
  glPopAttrib();
  return true;
}

bool PLIV_DrawGraphDO_G3D(PLIV_GraphLinkDO *GLDO, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawGraphDO_G3D";
  PLIV_DSET *dset = GLDO ? PLIV_find_GLDO_Dset(GLDO) : nullptr;
  PLIV_GRAPH_AUX *G = dset && sv && PLIV_isGraphDset(dset) && dset->Aux ? PLIV_ADO_GSaux(dset) : nullptr;
  if (G == nullptr) {
    std::fprintf(stderr, "Error %s: NULL or bad pointers.\n", FuncName);
    return false;
  }
  GLfloat width = 1;
  glGetFloatv(GL_LINE_WIDTH, &width);
  float *colv = PLIV_GetColorList(sv, PLIV_sdset_id(dset));
  bool ok = PLIV_GDSET_UpdateSegments(dset, GLDO, colv) != nullptr;
  if (ok) {
    G->SDO->colv = colv;
    if (!PLIV_DrawGSegmentDO(G, sv)) {
      PLIV_S_Err("Failed to draw Segment DO!");
      ok = false;
    }
  }
  glMaterialfv(GL_FRONT, GL_EMISSION, kZero);
  glLineWidth(width);
  return ok;
}

bool PLIV_DrawGraphDO_GRELIEF(PLIV_GraphLinkDO *GLDO, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_DrawGraphDO_GRELIEF";
  PLIV_S_Err("Fill me up");
  return true;
}
