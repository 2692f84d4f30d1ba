/*
 * Turns a list of edge strips into at most three display objects, one for each option word found,
 * each holding the items of all strips in flat arrays. The three blocks share a pattern: allocate
 * for the total count, fill with an index that runs on from strip to strip, colour by place within
 * the strip, then put the object in the global vector and register it. The viewer is redrawn once
 * at the end, and only if something was added.
 */
#include "viewer/session/edge_strip_objects.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "surface/datasets/object_type_names.h"
#include "surface/geometry/edge_strips.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/sphere_point_objects.h"
#include "surface/smoothing/plane_slicing.h"
#include "viewer/objects/display_objects.h"
#include "viewer/session/view_commands.h"
#include "viewer/setup/viewer_registration.h"

namespace {

const float kRed[3] = {1, 0, 0}, kBlue[3] = {0, 0, 1}, kYellow[3] = {1, 1, 0}, kGreen[3] = {0, 1, 0},
            kMagenta[3] = {1, 0, 1}, kWhite[3] = {1, 1, 1};

// Item i owns the four floats from 4 * i, so item 2 fills 8 to 11; the last of them is alpha, set
// to opaque.
void set_colour(float *colv, int i, const float *rgb) {
  for (int k = 0; k < 3; ++k) colv[4 * i + k] = rgb[k];
  colv[4 * i + 3] = 1.0f;
}

// The start is tested before the end, so a strip of one item is red, not blue. Closed strips keep
// both end colours: four closed segments come out red, green, green, blue.
const float *colour_of(int j, int n, bool closed, bool spheres) {
  if (j == 0) return kRed;
  if (j == n - 1) return kBlue;
  if (spheres) return closed ? kWhite : kMagenta;
  return closed ? kGreen : kYellow;
}

std::vector<const PLIV_EDGE_STRIP *> strips_of(DList *list) {
  std::vector<const PLIV_EDGE_STRIP *> v;
  for (DListElmt *e = list != nullptr ? list->head : nullptr; e != nullptr; e = e->next)
    if (e->data != nullptr) v.push_back(static_cast<const PLIV_EDGE_STRIP *>(e->data));
  return v;
}

std::vector<const float *> points_of(const PLIV_EDGE_STRIP *s) {
  std::vector<const float *> v;
  for (DListElmt *e = s->Points != nullptr ? s->Points->head : nullptr; e != nullptr; e = e->next)
    v.push_back(static_cast<const float *>(e->data));
  return v;
}

// The edge index is stored in the data pointer itself, so edge 0 looks like a null pointer and
// must not be skipped the way strips_of skips empty elements.
std::vector<int> edges_of(const PLIV_EDGE_STRIP *s) {
  std::vector<int> v;
  for (DListElmt *e = s->Edges != nullptr ? s->Edges->head : nullptr; e != nullptr; e = e->next)
    v.push_back(static_cast<int>(reinterpret_cast<intptr_t>(e->data)));
  return v;
}

bool add(void *op, int kind, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_display_edge_striplist";
  if (!PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, op, kind, 2)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_AddDO.\n", FuncName);
    return false;
  }
  // Registration goes by index, and the object just added is the last in the vector, so this has
  // to follow a successful add.
  if (!PLIV_RegisterDO(PLIVg_N_DOv - 1, sv)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_RegisterDO.\n", FuncName);
    return false;
  }
  return true;
}

}  // namespace

bool PLIV_display_edge_striplist(DList *striplist, PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO,
                                 const char *options) {
  if (SO == nullptr || options == nullptr) return true;
  const auto strips = strips_of(striplist);
  // Totals over all strips size the arrays: strips of 3 and 5 edges need 8 segments, and the
  // second strip starts at i = 3.
  int n_edges = 0, n_points = 0;
  for (const auto *s : strips) {
    n_edges += s->Edges != nullptr ? s->Edges->size : 0;
    n_points += s->Points != nullptr ? s->Points->size : 0;
  }
  bool added = false;
  const bool have_el = SO->EL != nullptr && SO->NodeList != nullptr;
  if (PLIV_iswordin_ci(options, "ShowEdges") == 1 && n_edges > 0 && have_el) {
    PLIV_SegmentDO *sdo =
        PLIV_Alloc_SegmentDO(n_edges, "PLIV_SPI_to_EdgeStrips_segs", 0, SO->idcode_str, 0, LS_type, SO_type, nullptr);
    if (sdo != nullptr) {
      sdo->colv = static_cast<float *>(std::calloc(4 * static_cast<size_t>(n_edges), sizeof(float)));
      sdo->LineWidth = 4;
      int i = 0;
      for (const auto *s : strips) {
        const bool closed = PLIV_isEdgeStripClosed(s->Edges, SO);
        const auto edges = edges_of(s);
        for (size_t j = 0; j < edges.size(); ++j, ++i) {
          // An edge row starts with its two node indices; the coordinates of node n start at
          // NodeDim * n in NodeList.
          const int *nodes = SO->EL->EL[edges[j]];
          for (int a = 0; a < 3; ++a) {
            sdo->n0[3 * i + a] = SO->NodeList[SO->NodeDim * nodes[0] + a];
            sdo->n1[3 * i + a] = SO->NodeList[SO->NodeDim * nodes[1] + a];
          }
          // Colours are optional: when calloc gave null the segments are still added, just without
          // a colour each.
          if (sdo->colv != nullptr)
            set_colour(sdo->colv, i, colour_of(static_cast<int>(j), static_cast<int>(edges.size()), closed, false));
        }
      }
      if (!add(sdo, LS_type, sv)) return false;
      added = true;
    }
  }
  if (PLIV_iswordin_ci(options, "ShowConnectedPoints") == 1 && n_edges > 0) {
    PLIV_SegmentDO *sdo = PLIV_Alloc_SegmentDO(n_edges, "PLIV_SPI_to_EdgeStrips_pointsegs", 1, SO->idcode_str, 0,
                                               OLS_type, SO_type, nullptr);
    if (sdo != nullptr) {
      // Its kind is that of the entry it is registered as (oriented segments).
      sdo->do_type = OLS_type;
      sdo->colv = static_cast<float *>(std::calloc(4 * static_cast<size_t>(n_edges), sizeof(float)));
      sdo->LineWidth = 2;
      int i = 0;
      for (const auto *s : strips) {
        const bool closed = PLIV_isEdgeStripClosed(s->Edges, SO);
        const auto pts = points_of(s);
        const int n = static_cast<int>(pts.size());
        // The arrays hold n_edges segments while this loop walks points, so i is bounded as well;
        // extra points would otherwise be written past the end.
        for (int j = 0; j < n && i < n_edges; ++j, ++i) {
          // Each point starts one segment. With four points the last segment runs from 3 to 0 in a
          // closed strip and from 3 to 3, with no length, in an open one.
          const float *to = j + 1 < n ? pts[j + 1] : (closed ? pts[0] : pts[j]);
          for (int a = 0; a < 3; ++a) {
            sdo->n0[3 * i + a] = pts[j][a];
            sdo->n1[3 * i + a] = to[a];
          }
          if (sdo->colv != nullptr) set_colour(sdo->colv, i, colour_of(j, n, closed, false));
        }
      }
      if (!add(sdo, OLS_type, sv)) return false;
      added = true;
    }
  }
  if (PLIV_iswordin_ci(options, "ShowPoints") == 1 && n_points > 0) {
    PLIV_SphereDO *sph = PLIV_Alloc_SphereDO(n_points, "PLIV_SPI_to_EdgeStrips_points", nullptr, SP_type);
    if (sph != nullptr) {
      sph->do_type = SP_type;
      if (SO->EL != nullptr) sph->DefaultRad = SO->EL->AvgLe / 6.0f;
      sph->colv = static_cast<float *>(std::calloc(4 * static_cast<size_t>(n_points), sizeof(float)));
      int i = 0;
      for (const auto *s : strips) {
        const bool closed = PLIV_isEdgeStripClosed(s->Edges, SO);
        const auto pts = points_of(s);
        const int n = static_cast<int>(pts.size());
        for (int j = 0; j < n; ++j, ++i) {
          for (int a = 0; a < 3; ++a) sph->cxyz[3 * i + a] = pts[j][a];
          if (sph->colv != nullptr) set_colour(sph->colv, i, colour_of(j, n, closed, true));
        }
      }
      if (!add(sph, SP_type, sv)) return false;
      added = true;
    }
  }
  // Objects can be registered with a null sv, but then there is no single viewer to mark and
  // redraw here.
  if (added && sv != nullptr) {
    sv->ResetGLStateVariables = 1;
    PLIV_view_redisplay_now(sv);
  }
  return true;
}
