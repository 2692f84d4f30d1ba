/*
 * Turns table columns into drawn ROIs in stages: check the columns, copy them to plain vectors,
 * sort the rows by label, cut them into runs of equal label, choose a colour for each run, then
 * build one ROI from each run. Later stages count on the sort, since a label's rows must be
 * adjacent to form a single run. Input is checked before the result array is allocated, so the
 * early exits have no ROIs to release. When there are labels but neither colours nor a map, the
 * colour comes from a replaceable hook whose record is kept at the end.
 */
#include "surface/colour/roi_table_columns.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "runtime/parsed_names.h"
#include "runtime/upcall_defaults.h"
#include "surface/colour/colour_listings.h"
#include "surface/colour/label_colour_maps.h"
#include "surface/geometry/roi_fill.h"
#include "surface/log/action_stack.h"
#include "surface/log/command_lists.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/index_sort.h"

namespace {

// Value r of a column of type 2 or 3 as an int truncated toward zero.
int column_int(const void *col, int tp, int r) {
  if (tp == 2) return static_cast<const int *>(col)[r];
  return static_cast<int>(static_cast<const float *>(col)[r]);
}

// Any type other than 2 is read as float here and in column_int, so the types must have been
// checked before.
float column_float(const void *col, int tp, int r) {
  if (tp == 2) return static_cast<float>(static_cast<const int *>(col)[r]);
  return static_cast<const float *>(col)[r];
}

// The map row of a label: direct (clamped to the last row) or by key.
int colour_map_row(const PLIV_COLOR_MAP *cm, int label, int DirectIndex) {
  // -1 stands for "no row"; the caller turns it into the colour (-1,-1,-1).
  if (cm == nullptr || cm->N_Col <= 0 || cm->M == nullptr) return -1;
  if (DirectIndex) {
    if (label < 0) return -1;
    // With 10 rows, label 12 gets row 9.
    return std::min(label, cm->N_Col - 1);
  }
  return PLIV_ColMapKeyIndex(label, cm);
}

// Label 7 gives "(7)" followed by the file's name; if the parsed name has no such part, "(7)"
// alone is the text.
std::string roi_label_text(int label, const char *FileName) {
  if (FileName == nullptr) return "BadLabel";
  PLIV_PARSED_NAME *pn = PLIV_ParseFname(FileName, nullptr);
  if (pn == nullptr) return "BadLabel";
  char head[32];
  snprintf(head, sizeof head, "(%d)", label);
  std::string s(head);
  if (pn->FileName_NoExt) s.append(pn->FileName_NoExt);
  PLIV_Free_Parsed_Name(pn);
  return s;
}

}  // namespace

PLIV_DrawnROI **PLIV_MultiColumnsToDrawnROI(int N, const void *nodecol, int nodetp, const void *col1, int tp1,
                                            const void *col2, int tp2, const void *col3, int tp3, const void *col4,
                                            int tp4, const PLIV_COLOR_MAP *ColMap, int NoStroke, const char *FileName,
                                            const char *Parent_idcode_str, int *N_ROI, bool ForDisplay, int DirectIndex,
                                            PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = {"PLIV_MultiColumnsToDrawnROI"};
  if (nodecol == nullptr || N <= 0) {
    PLR_Err("NULL index (%p), or no nodes (%d)", nodecol, N);
    return nullptr;
  }
  if (nodetp != 2 && nodetp != 3) {
    PLR_Err("Bad index type");
    return nullptr;
  }
  const void *cols[4] = {col1, col2, col3, col4};
  const int tps[4] = {tp1, tp2, tp3, tp4};
  // The count starts at 1 for the node column, which is known to be present by now.
  int npresent = 1;
  for (int c = 0; c < 4; ++c) {
    // An absent column's type is not looked at, so its value does not matter.
    if (cols[c] == nullptr) continue;
    if (tps[c] != 2 && tps[c] != 3) {
      PLR_Err("Bad col%d type", c);
      return nullptr;
    }
    ++npresent;
  }
  if (npresent == 3) {
    PLR_Err("Bad number of input columns");
    return nullptr;
  }
  // Present columns, from the left.
  std::vector<int> present;
  // Roles follow the order of the present columns, not their argument positions: with col1 null
  // and the other three given, the list is 1, 2, 3 and red is read from col2.
  for (int c = 0; c < 4; ++c)
    if (cols[c] != nullptr) present.push_back(c);
  const bool has_label = npresent == 2 || npresent == 5;
  const bool has_rgb = npresent >= 4;
  const int lab_c = has_label ? present[0] : -1;
  const int rgb0 = has_rgb ? (has_label ? 1 : 0) : -1;

  // Without a label column every label stays 0, so all rows fall into one run and give one ROI.
  std::vector<int> nodes(N), labels(N, 0);
  std::vector<float> rgb(has_rgb ? 3 * static_cast<size_t>(N) : 0);
  for (int r = 0; r < N; ++r) {
    nodes[r] = column_int(nodecol, nodetp, r);
    if (nodes[r] < 0) {
      PLIV_SL_Err("Node index %d (row %d) is negative", nodes[r], r);
      return nullptr;
    }
    if (has_label) labels[r] = column_int(cols[lab_c], tps[lab_c], r);
    if (has_rgb)
      for (int k = 0; k < 3; ++k) {
        const int c = present[rgb0 + k];
        rgb[3 * r + k] = column_float(cols[c], tps[c], r);
      }
  }
  if (has_label) {
    // The labels sorted in place, with the position each had before.
    int *perm = PLIV_z_dqsort(labels.data(), N);
    if (perm == nullptr) return nullptr;
    std::vector<int> n2(N);
    std::vector<float> c2(rgb.size());
    for (int r = 0; r < N; ++r) {
      // Nodes and colours follow their labels to the new positions. Labels 5, 2 sort to 2, 5 with
      // perm 1, 0, so the first row now takes the node that was second.
      n2[r] = nodes[perm[r]];
      if (has_rgb)
        for (int k = 0; k < 3; ++k) c2[3 * r + k] = rgb[3 * perm[r] + k];
    }
    std::free(perm);
    nodes.swap(n2);
    rgb.swap(c2);
  }
  // Runs of equal label.
  std::vector<int> run_start{0};
  // Sorted labels 2, 2, 5 give the starts 0 and 2, hence two ROIs. N is at least 1, so there is at
  // least one run.
  for (int r = 0; r + 1 < N; ++r)
    if (labels[r + 1] != labels[r]) run_start.push_back(r + 1);
  const int D = static_cast<int>(run_start.size());
  std::vector<float> run_rgb(3 * static_cast<size_t>(D));
  // The hook gets the number of ROIs, written in decimal, as its map name.
  const std::string map_name = std::to_string(D);
  for (int u = 0; u < D; ++u) {
    const int r0 = run_start[u];
    float *c = &run_rgb[3 * u];
    if (has_rgb) {
      // The first row of the run after sorting colours the whole ROI; the colours of its other
      // rows are not used.
      for (int k = 0; k < 3; ++k) c[k] = rgb[3 * r0 + k];
    } else if (!has_label) {
      c[0] = 1.0f, c[1] = 1.0f, c[2] = 0.0f;
    } else if (ColMap != nullptr) {
      const int row = colour_map_row(ColMap, labels[r0], DirectIndex);
      for (int k = 0; k < 3; ++k) c[k] = row < 0 ? -1.0f : ColMap->M[row][k];
    } else {
      float g[3];
      // When the hook has no colour, the run repeats the one before it, and the first run turns
      // red. Runs must therefore be coloured in ascending order.
      if (PLIV_roi_table_hooks().good_colour(map_name.c_str(), labels[r0], g)) {
        for (int k = 0; k < 3; ++k) c[k] = g[k];
      } else if (u > 0) {
        for (int k = 0; k < 3; ++k) c[k] = run_rgb[3 * (u - 1) + k];
      } else {
        c[0] = 1.0f, c[1] = 0.0f, c[2] = 0.0f;
      }
    }
  }
  auto **rois = static_cast<PLIV_DrawnROI **>(calloc(D, sizeof(PLIV_DrawnROI *)));
  if (rois == nullptr) {
    PLIV_SL_Err("Failed to allocate");
    return nullptr;
  }
  const float edge[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (int u = 0; u < D; ++u) {
    const int r0 = run_start[u];
    // A run ends where the next begins, the last one at N: starts 0 and 2 with N = 3 give rows 0
    // to 1 and row 2.
    const int r1 = u + 1 < D ? run_start[u + 1] : N;
    const float fill[4] = {run_rgb[3 * u], run_rgb[3 * u + 1], run_rgb[3 * u + 2], 1.0f};
    const std::string text = roi_label_text(labels[r0], FileName);
    rois[u] = PLIV_1DROI_to_DrawnROI(&nodes[r0], r1 - r0, labels[r0], Parent_idcode_str, text.c_str(), fill, edge, 3,
                                     dov, N_dov, ForDisplay);
    if (rois[u] == nullptr) {
      PLIV_SL_Err("Failed to transform to Drawn ROI");
      // Only the ROIs before u exist at this point, so they are released and then the array
      // itself.
      for (int v = 0; v < u; ++v) PLIV_freeDrawnROI(rois[v]);
      free(rois);
      return nullptr;
    }
    if (NoStroke) {
      rois[u]->ROIstrokelist = PLIV_EmptyDestroyList(rois[u]->ROIstrokelist);
      rois[u]->ActionStack = PLIV_DestroyActionStack(rois[u]->ActionStack);
      // Cleared along with the action stack, so that no position is kept for a stack that is gone.
      rois[u]->StackPos = nullptr;
    }
    if (has_rgb) rois[u]->ColorByLabel = 0;
  }
  *N_ROI = D;
  return rois;
}

bool PLIV_ROI_good_colour(const char *map_name, int index, float rgb[3]) {
  // The lookup works with four components while the caller's array holds three, hence the local
  // copy. On failure rgb is left untouched.
  float c[4];
  if (!PLIV_a_good_col(map_name, index, c)) return false;
  for (int k = 0; k < 3; ++k) rgb[k] = c[k];
  return true;
}

namespace {

constexpr PLIV_ROITableHooks kOwn = {.good_colour = PLIV_ROI_good_colour};
// Constant initialisation puts the defaults in place before any dynamic initialiser runs, so the
// hook can be called even that early.
constinit PLIV_ROITableHooks g_hooks = kOwn;

}  // namespace

// The reference is to the live record, so a later installation shows through it.
const PLIV_ROITableHooks &PLIV_roi_table_hooks(void) { return g_hooks; }
void PLIV_install_roi_table_hooks(const PLIV_ROITableHooks &hooks) { g_hooks = ORNU_with_defaults(hooks, kOwn); }
