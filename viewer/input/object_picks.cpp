/*
 * Turns the pick pixel into one pick result filed with the viewer. PLIV_ComputeLineDOsIntersect
 * tries graph matrix frames first; failing that it refreshes the pick buffer, reads a colour id
 * there and lets PLIV_WhatWasPicked match the id to a range, whose object type decides how the
 * place on the object is found. A tract colour names at most a bundle or a tract, so the point
 * along it comes from a screen-space search in PLIV_Bundle_Pick_Intersect. The hooks
 * world_to_screen and refresh_pick_buffer are called directly and must be installed beforehand.
 */
#include "viewer/input/object_picks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/tract_objects.h"
#include "viewer/input/graph_picks.h"
#include "viewer/input/object_index.h"
#include "viewer/input/pick_pixels.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/input/printed_errors.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/records/pick_result_lists.h"
#include "viewer/view/view_states.h"

namespace {

constexpr float kNear = 1000.0f;  // squared pixels

// Nearest-point bookkeeping of the bundle search.
struct Nearest {
  // dist bounds the per-axis tests and dist2 the squared distance. A first point 40 pixels off
  // passes the axis tests (40 < 1000) but fails on 1600 >= 1000, so the real reach is about 31.6
  // pixels.
  float dist = kNear, dist2 = kNear, fraction = 1.0f;
  int tract = -1, point = -1;
  // The axis tests reject most far points before any multiplication. After a hit at offset (3, 4)
  // dist is 5, and a later point needs both offsets below 5. Equal distances are refused, so the
  // first one offered stays.
  void offer(float fx, float fy, const float *s, float e, int t, int k) {
    const float dx = std::fabs(fx - s[0]);
    if (dx >= dist) return;
    const float dy = std::fabs(fy - s[1]);
    if (dy >= dist) return;
    const float d2 = dx * dx + dy * dy;
    if (d2 >= dist2) return;
    dist2 = d2;
    dist = std::sqrt(d2);
    fraction = e;
    point = k;
    tract = t;
  }
};

char *dup(const char *s) { return s ? strdup(s) : nullptr; }

// Locates a tract pick: bundle, tract, point and the picked point.
void locate_tract(PLIV_SurfaceViewer *sv, PLIV_TractDO *TDO, const PLIV_PICK_COLID_RANGE *r, PLIV_PICK_RESULT *PR,
                  float *f) {
  static const char FuncName[] = "PLIV_WhatWasPicked";
  VANDREL_NETWORK *net = TDO ? TDO->net : nullptr;
  if (net == nullptr) return;
  int b = -1, tmask = -1;
  if (std::strcmp(r->primitive, "bundles") == 0) {
    // A bundle pick leaves tmask at -1, so all tracts of the bundle are searched; a tract pick
    // carries a network-wide index that is first split into bundle and tract within it.
    b = static_cast<int>(PR->primitive_index);
  } else if (std::strcmp(r->primitive, "tracts") == 0) {
    int t = -1;
    if (Network_1T_to_TB(net, static_cast<int>(PR->primitive_index), &t, &b, nullptr, nullptr) < 0 || t < 0) {
      PLIV_INPUT_PRINT_ERR("Failed to resolve tract index");
      return;
    }
    tmask = t;
  } else {
    return;
  }
  VANDREL_BUNDLE *bundle = b >= 0 && b < net->N_bundles ? net->bundles[b] : nullptr;
  int t = -1, p = -1;
  float dist = -1.0f;
  // The search returns true even when nothing is near, hence the separate test of t. Returning
  // here leaves the datum and iAltSel at the -1 set by the caller.
  if (!PLIV_Bundle_Pick_Intersect(bundle, 'B', tmask, sv, nullptr, 0, &t, &p, f, &dist) || t < 0) return;
  const VANDREL_TRACT &tr = bundle->tracts[t];
  for (int k = 0; k < 3; ++k) {
    PR->pick_xyz[k] = tr.pts[3 * p + k];
    // Moves from point p towards p + 1 by the fraction: coordinates 10 and 14 with f = 0.25 give
    // 11. The bound keeps the last point of a tract from reading past pts; it then stands as it
    // is.
    if (*f != 0.0f && 3 * (p + 1) + k < tr.N_coords) PR->pick_xyz[k] += *f * (tr.pts[3 * (p + 1) + k] - tr.pts[3 * p + k]);
  }
  PR->iAltSel[0] = b;
  PR->iAltSel[1] = t;
  PR->iAltSel[2] = p;
  // datum and iAltSel[3] are network-wide indices, while iAltSel[1] and iAltSel[2] count within
  // the bundle and the tract.
  PR->datum = Network_PTB_to_1P(net, p, t, b);
  PR->iAltSel[3] = Network_TB_to_1T(net, t, b);
}

// Only None lets the caller go on to the pick buffer; Recorded, Dropped and Failed end the pick
// with 1, 0 and -1.
enum class FramePick { None, Recorded, Dropped, Failed };

// The first graph link of the current view state whose matrix frame the
// selection line crosses at a cell with an edge, or beside the matrix,
// recorded in the pick-result list.
FramePick matrix_frame_pick(PLIV_SurfaceViewer *sv, PLIV_DO *dov, void **hitp) {
  static const char FuncName[] = "PLIV_ComputeLineDOsIntersect";
  if (sv->VSv == nullptr || sv->iState < 0 || sv->iState >= sv->N_VSv) return FramePick::None;
  static const int kinds[] = {GRAPH_LINK_type, -1};
  int N = 0;
  int *membs = PLIV_ViewState_Membs(&sv->VSv[sv->iState], kinds, &N);
  FramePick out = FramePick::None;
  // The loop ends through out rather than a return, so that membs is freed on every path.
  for (int m = 0; m < N && out == FramePick::None; ++m) {
    const int i = membs[m];
    PLIV_PICK_RESULT *PR = PLIV_WhatWasPicked_FrameSO(sv, i);
    if (PR == nullptr) continue;
    // Only a result with both indices set and no datum is passed over. One with either index
    // negative is filed even though its datum may be -1.
    if (PR->datum < 0 && PR->iAltSel[0] >= 0 && PR->iAltSel[1] >= 0) {
      // A cell whose two points have no edge: the next link may have one.
      PLIV_free_PickResult(PR);
      continue;
    }
    void *ado = dov[i].OP;
    if (ado == nullptr) {
      PLIV_free_PickResult(PR);
      out = FramePick::Dropped;
      break;
    }
    if (hitp) *hitp = ado;
    // Once filed, PR is not touched here again; it is freed only when filing fails. *hitp is
    // already set by then, so it can name an object even when the outcome is Failed.
    if (!PLIV_Add_To_PickResult_List(sv, ado, nullptr, &PR)) {
      PLIV_free_PickResult(PR);
      PLIV_INPUT_PRINT_ERR("Failed to add selected ado");
      out = FramePick::Failed;
    } else {
      out = FramePick::Recorded;
    }
  }
  std::free(membs);
  return out;
}

}  // namespace

// Projects one tract at a time and offers its points or segments to a single Nearest shared by all
// tracts. The outputs are set to -1 first and filled only at the end, so a failure halfway leaves
// no partial answer.
bool PLIV_Bundle_Pick_Intersect(VANDREL_BUNDLE *bundle, char mode, int Tmask, PLIV_SurfaceViewer *sv,
                                const float *scpx, int only_points, int *tract, int *point, float *fraction,
                                float *dist) {
  static const char FuncName[] = "PLIV_Bundle_Pick_Intersect";
  *tract = *point = -1;
  *fraction = *dist = -1.0f;
  if (bundle == nullptr || sv == nullptr) return false;
  int first = 0, last = bundle->N_tracts;
  if (mode == 'B') {
    // A mask equal to the tract count is already out of range. A negative one means the whole
    // bundle, and mode 'N' ignores the mask.
    if (Tmask >= bundle->N_tracts) {
      char text[96];
      std::snprintf(text, sizeof text, "Tmask (%d) exceeds number of tracts (%d) in bundle", Tmask, bundle->N_tracts);
      PLIV_INPUT_PRINT_ERR(text);
      return false;
    }
    if (Tmask >= 0) first = Tmask, last = Tmask + 1;
  } else if (mode != 'N') {
    return false;
  }
  float s[3];
  if (scpx) {
    std::memcpy(s, scpx, sizeof s);
  } else {
    // The pick row is flipped to match the projected points: with a height of 600, row 10 becomes
    // 589.
    const int H = sv->X ? sv->X->HEIGHT : sv->WindHeight;
    s[0] = static_cast<float>(sv->PickPix[0]);
    s[1] = static_cast<float>(H - 1 - sv->PickPix[1]);
    s[2] = 0.0f;
  }
  const auto project = PLIV_pointer_input_hooks().world_to_screen;
  Nearest best;
  std::vector<float> scr;
  for (int t = first; t < last; ++t) {
    const VANDREL_TRACT &tr = bundle->tracts[t];
    // N_coords counts floats, three to a point.
    const int n = tr.N_coords / 3;
    if (n < 1 || tr.pts == nullptr) continue;
    // This copy gives scr its size before the projection writes into it.
    scr.assign(tr.pts, tr.pts + 3 * n);
    if (!project(sv, n, tr.pts, scr.data())) {
      PLIV_INPUT_PRINT_ERR("Failed to get screen coords");
      return false;
    }
    if (only_points) {
      for (int k = 0; k < n; ++k) best.offer(scr[3 * k], scr[3 * k + 1], s, 0.0f, t, k);
      continue;
    }
    // A tract of a single point has no segment and can only be found with only_points.
    for (int k = 0; k + 1 < n; ++k) {
      const float *P = &scr[3 * k], *Q = &scr[3 * k + 3];
      const float W[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
      // e is the foot of the perpendicular from s on the segment: for P (0,0,0), Q (10,0,0) and s
      // (5,3,0) it is 50 / 100 = 0.5. Depth takes part in e, but offer measures the distance in x
      // and y alone.
      const float L = W[0] * W[0] + W[1] * W[1] + W[2] * W[2];
      // Ends that meet on the screen stand for the segment's first point.
      const float e = L != 0.0f ? ((s[0] - P[0]) * W[0] + (s[1] - P[1]) * W[1] + (s[2] - P[2]) * W[2]) / L : 0.0f;
      // The slack admits feet slightly beyond the ends, such as e = 1.1. The point offered then
      // lies on the segment's extension, and the fraction returned can be below 0 or above 1.
      if (e <= -0.2f || e >= 1.2f) continue;
      best.offer(P[0] + e * W[0], P[1] + e * W[1], s, e, t, k);
    }
  }
  *tract = best.tract;
  *point = best.point;
  *fraction = best.fraction;
  *dist = best.dist;
  return true;
}

// Null comes back only when no record can be made. Bad input or an unmatched colour still returns
// a record, so callers must test ado_idcode_str or *range to recognise a miss.
PLIV_PICK_RESULT *PLIV_WhatWasPicked(PLIV_SurfaceViewer *sv, const unsigned char colid[4],
                                     PLIV_PICK_COLID_RANGE **range, PLIV_PICK_RESULT *PR) {
  static const char FuncName[] = "PLIV_WhatWasPicked";
  if (range) *range = nullptr;
  PR = PLIV_New_Pick_Result(PR);
  if (PR == nullptr) return nullptr;
  if (sv == nullptr || colid == nullptr) {
    PLIV_INPUT_PRINT_ERR("NULL input");
    return PR;
  }
  if (sv->pick_colid_list == nullptr || sv->pick_colid_list->size == 0) {
    PLIV_INPUT_PRINT_ERR("NULL or Empty pick_colid_list");
    return PR;
  }
  const uint32_t id = PLIV_colid_from_rgba(colid);
  int64_t index = -1;
  PLIV_PICK_COLID_RANGE *r = PLIV_Find_Colid_Range(sv, id, &index);
  if (r == nullptr) return PR;
  if (range) *range = r;
  PR->ado_idcode_str = dup(r->ref_idcode_str);
  PR->primitive = dup(r->primitive);
  PR->primitive_index = index;
  // Zero is a valid index, so -1 marks what the locators below do not fill in.
  for (auto &a : PR->iAltSel) a = -1;
  for (auto &d : PR->dAltSel) d = 0.0;
  PR->datum = -1;
  void *ado = PLIV_whichADOg(r->ref_idcode_str, PLIVg_DOv, PLIVg_N_DOv);
  // The check must precede the switch, whose casts from void pointer rely on ref_do_type matching
  // the object.
  if (ado != nullptr && PLIV_ADO_type(ado) != r->ref_do_type) ado = nullptr;  // another kind: taken as absent
  float f = 0.0f;
  switch (r->ref_do_type) {
    case TRACT_type:
      locate_tract(sv, static_cast<PLIV_TractDO *>(ado), r, PR, &f);
      break;
    case GRAPH_LINK_type:
      // A link that cannot be located skips the report, but the result keeps its object and
      // primitive names, so PLIV_ComputeLineDOsIntersect can still file it.
      if (!PLIV_LocateGraphLinkPick(sv, static_cast<PLIV_GraphLinkDO *>(ado), PR, &f)) return PR;
      break;
    case VO_type:
      PLIV_INPUT_PRINT_ERR("VOs not picked on buffer....");
      break;
    case GDSET_type:
      PLIV_INPUT_PRINT_ERR("I don't expect graph dsets to be picked directly");
      break;
    case MASK_type:
      PLIV_INPUT_PRINT_ERR("Masks not picked on buffer....");
      break;
    case CDOM_type:
      PLIV_INPUT_PRINT_ERR("CIFTI not picked on buffer");
      break;
    default:
      std::fprintf(stderr, "oo     Warning %s (%s:%d):\nNot ready to get location for %s\n\n", FuncName,
                   "object_picks.cpp", __LINE__, PLIV_ObjectTypeCode2ObjectTypeName(r->ref_do_type));
      break;
  }
  PLIV_report_head(MLK_Notice, FuncName, __FILE__, __LINE__);
  std::fprintf(stderr,
               "\nvvvvvvvvvvvvvvvvvvvvvvvvvvvv\nDO pick: colid (%u=[%d %d %d %d]) \n      is in    <%s, "
               "%s, %s>, f=%1.3f\n   datum = %ld, iAltSel = [",
               id, colid[0], colid[1], colid[2], colid[3], r->Label ? r->Label : "",
               r->variant ? r->variant : "", r->primitive ? r->primitive : "", f, static_cast<long>(PR->datum));
  for (auto a : PR->iAltSel) std::printf("%ld, ", static_cast<long>(a));
  std::printf("]\n   dAltSel = [");
  for (auto d : PR->dAltSel) std::printf("%.3f, ", d);
  std::printf("]\n\n^^^^^^^^^^^^^^^^^^^^^^^^^^^^\n");
  return PR;
}

int PLIV_ComputeLineDOsIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int unused, void **hitp) {
  static const char FuncName[] = "PLIV_ComputeLineDOsIntersect";
  (void)unused;
  if (sv == nullptr || dov == nullptr || sv->X == nullptr) return -1;
  const int W = sv->X->WIDTH, H = sv->X->HEIGHT;
  int x = sv->PickPix[0], y = sv->PickPix[1];
  // Frames are tested only for a pixel inside the window, as this check comes before both
  // searches.
  if (x < 0 || y < 0 || x >= W || y >= H) return 0;
  // Graphs drawn as matrices first: a cell of a frame wins over the buffer.
  switch (matrix_frame_pick(sv, dov, hitp)) {
    case FramePick::Recorded:
      return 1;
    case FramePick::Failed:
      return -1;
    case FramePick::Dropped:
      return 0;
    case FramePick::None:
      break;
  }
  if (!PLIV_pointer_input_hooks().refresh_pick_buffer(sv)) {
    PLIV_INPUT_PRINT_ERR("Failed to refresh buffer");
    return -1;
  }
  if (sv->PickRenderBuffer == nullptr) {
    PLIV_INPUT_PRINT_ERR("Could not form pickrenpix4, should this be an error?");
    return -1;
  }
  if (sv->pick_colid_list == nullptr || sv->pick_colid_list->size == 0) return 0;
  unsigned char col[4];
  // x and y are local copies, so sv->PickPix keeps the original pixel whatever the call does to
  // them.
  if (!PLIV_GetColidInPickBuffer4(sv->PickRenderBuffer, W, H, &x, &y, 2, col)) return 0;
  PLIV_PICK_COLID_RANGE *r = nullptr;
  PLIV_PICK_RESULT *PR = PLIV_WhatWasPicked(sv, col, &r, nullptr);
  if (PR == nullptr) return -1;
  if (PR->ado_idcode_str == nullptr || r == nullptr) {
    PLIV_free_PickResult(PR);
    return 0;
  }
  const int i = PLIV_Picked_DO_ID(r);
  // The index is bounded only when dov is the global table; another array must be laid out by the
  // same indices and be long enough.
  if (i < 0 || (dov == PLIVg_DOv && i >= PLIVg_N_DOv) || dov[i].OP == nullptr) {
    const std::string text = std::string("Could not locate object in codf (") + (r->ref_idcode_str ? r->ref_idcode_str : "") +
                             ") /hit (" + PR->ado_idcode_str + ")!";
    PLIV_INPUT_PRINT_ERR(text.c_str());
    PLIV_free_PickResult(PR);
    return 0;
  }
  if (hitp) *hitp = dov[i].OP;
  // As with frames, the result is freed here only if filing fails.
  if (!PLIV_Add_To_PickResult_List(sv, dov[i].OP, nullptr, &PR)) {
    PLIV_free_PickResult(PR);
    PLIV_INPUT_PRINT_ERR("Failed to add selected ado");
    return -1;
  }
  return 1;
}
