/*
 * Turns drawn ROIs, each a list of strokes of node paths with one integer label, into node lists
 * or node datasets. The three working builders share an opening check that refuses an empty list,
 * a null ROI or a negative node, so later steps can index by node. One gives a node list per
 * label, one a single label column with one label per node, and one a column per label so that
 * overlaps survive. The two dataset builders can also hand out a colour map and, on success, have
 * freed the ROIs.
 */
#include "surface/formats/roi_datasets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numeric>
#include <vector>

#include "surface/colour/colour_map_key_hash.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_lookups.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/command_lists.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/object_upcalls.h"

namespace {

// The ROI's distinct nodes in ascending order (PLIV_NodesInROI, reached
// through the object upcalls); false when the routine fails (count -1).
bool distinct_nodes(const PLIV_DrawnROI *roi, std::vector<int> &v) {
  int N = 0;
  int *nodes = PLIV_object_upcalls().nodes_in_roi(roi, &N, true);
  // Failure shows in the count, not in the pointer: a null array with count 0 gives an empty
  // vector and success.
  if (N < 0) {
    std::free(nodes);
    return false;
  }
  v.assign(nodes, nodes + (nodes ? N : 0));
  std::free(nodes);
  return true;
}

// An empty label map "Holtmere" with room for `room` rows.
PLIV_COLOR_MAP *new_label_map(int room) {
  auto *cm = static_cast<PLIV_COLOR_MAP *>(calloc(1, sizeof(PLIV_COLOR_MAP)));
  if (cm == nullptr) return nullptr;
  cm->Name = strdup("Holtmere");
  cm->N_Comp = 4;
  cm->M = static_cast<float **>(PLIV_allocate2D(room, 4, 4));
  cm->cname = static_cast<char **>(calloc(room, sizeof(char *)));
  cm->idvec = static_cast<int *>(calloc(room, sizeof(int)));
  // N_Col is still 0 here, so a release by row count would miss the colour rows; they are freed by
  // room and M is cleared first.
  if (cm->Name == nullptr || cm->M == nullptr || cm->cname == nullptr || cm->idvec == nullptr) {
    if (cm->M != nullptr) PLIV_free2D(cm->M, room);
    cm->M = nullptr;
    PLIV_Free_ColorMap(cm);
    return nullptr;
  }
  return cm;
}

// Appends the row (colour, key, name) and enters its key in the map's hash.
void add_label_row(PLIV_COLOR_MAP *cm, const float colour[4], int key, const char *name) {
  // N_Col must be below the room the map was made with. It goes up before the hash call so that
  // the new row counts.
  const int r = cm->N_Col++;
  for (int k = 0; k < 4; ++k) cm->M[r][k] = colour[k];
  cm->idvec[r] = key;
  cm->cname[r] = strdup(name ? name : "");
  (void)PLIV_CreateCmapHash(cm);
}

// The ROI's row in the map: one is made for the first ROI of each label.
void add_roi_row(PLIV_COLOR_MAP *cm, const PLIV_DrawnROI *roi) {
  // An empty map has no key to search. With labels 4, 2, 4 the third ROI finds row 0 and adds
  // nothing, so the first ROI's colour and name stand for label 4.
  if (cm->N_Col == 0 || PLIV_CmapKeyRow(cm, roi->iLabel) < 0)
    add_label_row(cm, roi->FillColor, roi->iLabel, roi->Label);
}

// The notice of the rows made, the map shrunk from `room` rows to those,
// and handed out.
void hand_out_map(const char *FuncName, PLIV_COLOR_MAP *cm, int room, int N, PLIV_COLOR_MAP **cmapp) {
  PLR_Note("Have %d/%d new entries in colormap\n", cm->N_Col, N);
  // Rows past those made were never filled: released here, so the map frees
  // what it holds by its row count.
  for (int r = cm->N_Col; r < room; ++r) {
    std::free(cm->M[r]);
    cm->M[r] = nullptr;
  }
  *cmapp = cm;
}

// A failed node range (a missing ROI) is told on standard error only, as
// the builders that take node ranges tell it; the label-dataset builder,
// which takes none, logs "Null ROI".
bool check_rois(const char *FuncName, PLIV_DrawnROI **ROIv, int N, bool takes_ranges = true) {
  if (ROIv == nullptr || N < 1) {
    PLIV_SL_Err("No ROIs");
    return false;
  }
  for (int i = 0; i < N; ++i) {
    int mn = -1, mx = -1;
    // With takes_ranges false a null ROI never reaches the range routine, so only the message with
    // its index is logged.
    const int cnt = takes_ranges || ROIv[i] ? PLIV_NodeRange_DrawnROI(ROIv[i], &mn, &mx) : -1;
    if (cnt < 0 && !takes_ranges) {
      PLIV_SL_Err("Null ROI %d", i);
      return false;
    }
    if (cnt < 0) {
      std::fprintf(stderr,
                   "Error %s: Cannot handle failure in NodeRange function\nMust have as many elements in ddl as in "
                   "ROIv\n",
                   FuncName);
      return false;
    }
    // A negative node would index before the rows and flags it is placed in: refused.
    if (cnt > 0 && mn < 0) {
      // An ROI without nodes also leaves mn at -1; the test for a positive count lets it pass.
      PLIV_SL_Err("ROI %d holds a negative node index", i);
      return false;
    }
  }
  return true;
}

// Nulls each slot after freeing its ROI; the array itself stays with the caller.
void release_rois(PLIV_DrawnROI **ROIv, int N) {
  for (int i = 0; i < N; ++i) {
    PLIV_freeDrawnROI(ROIv[i]);
    ROIv[i] = nullptr;
  }
}

PLIV_DSET *new_roi_dset(const char *FuncName, const char *parent, const std::vector<int> &nodes) {
  PLIV_DSET *dset = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_ROI, nullptr, parent, static_cast<int>(nodes.size()));
  if (dset == nullptr) {
    PLIV_SL_Err("Failed in PLIV_CreateDsetPointer");
    return nullptr;
  }
  if (!PLIV_AddDsetNelCol(dset, "node index", Node_Index, nodes.data(), nullptr, 1)) {
    PLIV_SL_Err("Failed in PLIV_AddNelCol");
    PLIV_FreeDset(dset);
    return nullptr;
  }
  return dset;
}

}  // namespace

// Counts path entries, repeats included, so the result is an upper bound for a list of the ROI's
// nodes. Paths {5, 2} and {2, 9} give 4, with min 2 and max 9. No nodes give 0 with both at -1; a
// null argument gives -1.
int PLIV_NodeRange_DrawnROI(const PLIV_DrawnROI *D_ROI, int *min, int *max) {
  static const char FuncName[] = {"PLIV_NodeRange_DrawnROI"};
  if (D_ROI == nullptr || min == nullptr || max == nullptr) {
    PLIV_SL_Err("Null ROI");
    return -1;
  }
  *min = *max = -1;
  int n = 0;
  bool any = false;
  for (DListElmt *el = D_ROI->ROIstrokelist ? D_ROI->ROIstrokelist->head : nullptr; el; el = el->next) {
    const auto *d = static_cast<const PLIV_ROI_DATUM *>(el->data);
    for (int k = 0; d->nPath && k < d->N_n; ++k) {
      const int v = d->nPath[k];
      if (!any || v < *min) *min = v;
      if (!any || v > *max) *max = v;
      any = true;
      ++n;
    }
  }
  return n;
}

PLIV_ROI_EXTRACT *PLIV_GetROIExtractLabeled(DList *dlist, int label) {
  for (DListElmt *el = dlist ? dlist->head : nullptr; el; el = el->next) {
    auto *x = static_cast<PLIV_ROI_EXTRACT *>(el->data);
    if (x && x->label == label) return x;
  }
  return nullptr;
}

void PLIV_FreeROIExtract(void *dd) {
  auto *x = static_cast<PLIV_ROI_EXTRACT *>(dd);
  if (x == nullptr) return;
  free(x->nodes);
  free(x->name);
  free(x);
}

// Works in two passes: the first makes one extract per label, in order of first appearance, and
// adds up sizes; the second walks the strokes again and fills the arrays. Nodes keep their path
// order, unsorted. The caller owns the list, and the ROIs are not freed.
DList *PLIV_ROIv2NodeLists(PLIV_DrawnROI **ROIv, int N_ROIv, int Unique) {
  static const char FuncName[] = {"PLIV_ROIv2NodeLists"};
  if (!check_rois(FuncName, ROIv, N_ROIv)) return nullptr;
  auto *list = static_cast<DList *>(malloc(sizeof(DList)));
  if (list == nullptr) return nullptr;
  dlist_init(list, PLIV_FreeROIExtract);
  int M = -1;
  for (int i = 0; i < N_ROIv; ++i) {
    int mn, mx;
    const int cnt = PLIV_NodeRange_DrawnROI(ROIv[i], &mn, &mx);
    M = std::max(M, mx);
    PLIV_ROI_EXTRACT *x = PLIV_GetROIExtractLabeled(list, ROIv[i]->iLabel);
    if (x == nullptr) {
      x = static_cast<PLIV_ROI_EXTRACT *>(calloc(1, sizeof(PLIV_ROI_EXTRACT)));
      if (x == nullptr) return PLIV_EmptyDestroyList(list);
      x->label = ROIv[i]->iLabel;
      x->name = strdup(ROIv[i]->Label ? ROIv[i]->Label : "");
      dlist_ins_next(list, list->tail, x);
    }
    // The sum over all ROIs of the label, repeats included, so the fill stays inside the array
    // even when Unique is 0.
    x->N_alloc += cnt;
  }
  std::vector<unsigned char> seen(Unique ? static_cast<size_t>(M + 1) : 0);
  for (DListElmt *el = list->head; el; el = el->next) {
    auto *x = static_cast<PLIV_ROI_EXTRACT *>(el->data);
    // Asks for at least one int, because malloc of 0 bytes may return null, which would look like
    // a failure.
    x->nodes = static_cast<int *>(malloc(sizeof(int) * std::max(x->N_alloc, 1)));
    if (x->nodes == nullptr) return PLIV_EmptyDestroyList(list);
    // Clearing the flags per label makes nodes unique within a label; a node may still appear
    // under several labels.
    std::fill(seen.begin(), seen.end(), 0);
    for (int i = 0; i < N_ROIv; ++i) {
      if (ROIv[i]->iLabel != x->label) continue;
      for (DListElmt *s = ROIv[i]->ROIstrokelist ? ROIv[i]->ROIstrokelist->head : nullptr; s; s = s->next) {
        const auto *d = static_cast<const PLIV_ROI_DATUM *>(s->data);
        for (int k = 0; d->nPath && k < d->N_n; ++k) {
          const int v = d->nPath[k];
          if (Unique) {
            if (seen[v]) continue;
            seen[v] = 1;
          }
          x->nodes[x->N++] = v;
        }
      }
    }
  }
  return list;
}

// Gives one row per node. Pad_to above 0 makes rows 0 to Pad_to, with Pad_val where no ROI lies; 0
// or less keeps just the ROI nodes. The ROIs are freed midway, so a later failure returns null
// with the slots already nulled and any requested map handed out.
PLIV_DSET *PLIV_ROIv2Grpdataset(PLIV_DrawnROI **ROIv, int N_ROIv, const char *Parent_idcode_str, int Pad_to,
                                int Pad_val, PLIV_COLOR_MAP **cmapp) {
  static const char FuncName[] = {"PLIV_ROIv2Grpdataset"};
  if (!check_rois(FuncName, ROIv, N_ROIv, false)) return nullptr;
  // Each ROI gives its nodes; then its colour-map row, and is released.
  std::vector<int> nodes, labels, one;
  int maxnode = -1;
  for (int i = 0; i < N_ROIv; ++i) {
    if (!distinct_nodes(ROIv[i], one)) return nullptr;
    for (int v : one) {
      nodes.push_back(v);
      labels.push_back(ROIv[i]->iLabel);
      maxnode = std::max(maxnode, v);
    }
  }
  PLIV_COLOR_MAP *cm = nullptr;
  if (cmapp && (cm = new_label_map(N_ROIv)) == nullptr) {
    PLIV_SL_Err("Failed to allocate.");
    return nullptr;
  }
  // The map row needs the ROI's colour and name, so it is made before the ROI is freed.
  for (int i = 0; i < N_ROIv; ++i) {
    if (cm) add_roi_row(cm, ROIv[i]);
    PLIV_freeDrawnROI(ROIv[i]);
    ROIv[i] = nullptr;
  }
  if (cm) hand_out_map(FuncName, cm, N_ROIv, N_ROIv, cmapp);
  // Sort by node; the first entry of each node survives.
  std::vector<int> perm(nodes.size());
  std::iota(perm.begin(), perm.end(), 0);
  // Stability lets the earliest ROI win a shared node. Nodes {7, 3, 7} with labels {1, 2, 3} are
  // visited in order 1, 0, 2, which leaves nodes {3, 7} with labels {2, 1}.
  std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) { return nodes[a] < nodes[b]; });
  std::vector<int> un, ul;
  for (int p : perm)
    if (un.empty() || un.back() != nodes[p]) un.push_back(nodes[p]), ul.push_back(labels[p]);
  if (un.size() < nodes.size())
    PLIV_SLP_Warn(
        "%d/%d nodes had duplicate entries.\n(ie same node part of more than 1 ROI)\n"
        "Duplicate entries were eliminated.",
        static_cast<int>(nodes.size() - un.size()), static_cast<int>(nodes.size()));
  if (Pad_to > 0) {
    if (maxnode > Pad_to) {
      PLIV_SL_Err("ROI contains node index > padding limit\nNo padding done.");
      return nullptr;
    }
    // Node Pad_to has a row too, hence the + 1. With Pad_to 4, Pad_val 0, nodes {1, 3} and labels
    // {2, 1}, the label column becomes {0, 2, 0, 1, 0}.
    std::vector<int> pn(Pad_to + 1), pl(Pad_to + 1, Pad_val);
    std::iota(pn.begin(), pn.end(), 0);
    for (size_t r = 0; r < un.size(); ++r) pl[un[r]] = ul[r];
    un.swap(pn);
    ul.swap(pl);
  }
  PLIV_DSET *dset = new_roi_dset(FuncName, Parent_idcode_str, un);
  if (dset == nullptr) return nullptr;
  if (!PLIV_AddDsetNelCol(dset, "integer label", Node_Index_Label, ul.data(), nullptr, 1)) {
    PLIV_SL_Err("Failed in PLIV_AddNelCol");
    PLIV_FreeDset(dset);
    return nullptr;
  }
  (void)PLIV_FindDsetDataElement(dset);
  (void)PLIV_FindSDsetNodeIndexElement(dset);
  return dset;
}

// Each column holds its label where an ROI of that label lies and Pad_val elsewhere. Unlike in the
// single-column builder, a Pad_to of 0 already sets the rows, giving one for node 0; only a
// negative value takes them from the ROIs. The ROIs are freed on success only.
PLIV_DSET *PLIV_ROIv2MultiDset(PLIV_DrawnROI **ROIv, int N_ROIv, const char *Parent_idcode_str, int Pad_to, int Pad_val,
                               PLIV_COLOR_MAP **cmapp) {
  static const char FuncName[] = {"PLIV_ROIv2MultiDset"};
  if (!check_rois(FuncName, ROIv, N_ROIv)) return nullptr;
  std::vector<int> order;  // ROI index of each new label
  for (int i = 0; i < N_ROIv; ++i) {
    bool seen = false;
    // Labels 4, 2, 4 give order {0, 1}: two columns, each named after the first ROI of its label.
    for (int f : order) seen = seen || ROIv[f]->iLabel == ROIv[i]->iLabel;
    if (!seen) order.push_back(i);
  }
  // The colour map: a row per label, then the padding row.
  if (cmapp) {
    PLIV_COLOR_MAP *cm = new_label_map(N_ROIv + 1);
    if (cm == nullptr) {
      PLIV_SL_Err("Failed to allocate.");
      return nullptr;
    }
    for (int i = 0; i < N_ROIv; ++i) add_roi_row(cm, ROIv[i]);
    const float nothing[4] = {0, 0, 0, 0};
    add_label_row(cm, nothing, Pad_val, "NothingHere");
    hand_out_map(FuncName, cm, N_ROIv + 1, N_ROIv, cmapp);
  }
  std::vector<int> rows_nodes;
  if (Pad_to < 0) {
    std::vector<int> v;
    for (int i = 0; i < N_ROIv; ++i) {
      if (!distinct_nodes(ROIv[i], v)) return nullptr;
      rows_nodes.insert(rows_nodes.end(), v.begin(), v.end());
    }
    // std::unique drops only adjacent repeats, so the sort must come first; a node shared by ROIs
    // gets one row.
    std::sort(rows_nodes.begin(), rows_nodes.end());
    rows_nodes.erase(std::unique(rows_nodes.begin(), rows_nodes.end()), rows_nodes.end());
  } else {
    rows_nodes.resize(static_cast<size_t>(Pad_to) + 1);
    std::iota(rows_nodes.begin(), rows_nodes.end(), 0);
  }
  const int nrows = static_cast<int>(rows_nodes.size());
  PLIV_DSET *dset = new_roi_dset(FuncName, Parent_idcode_str, rows_nodes);
  if (dset == nullptr) return nullptr;
  const int max_node = Pad_to >= 0 ? Pad_to : -1;
  for (int f : order) {
    const int label = ROIv[f]->iLabel;
    const std::vector<int> pad(nrows, Pad_val);
    if (!PLIV_AddDsetNelCol(dset, ROIv[f]->Label ? ROIv[f]->Label : "", Node_Index_Label, pad.data(), nullptr, 1)) {
      PLIV_SL_Err("Failed in PLIV_AddNelCol");
      PLIV_FreeDset(dset);
      return nullptr;
    }
    // The column just added is the last one; labels are written over its padding in place.
    int *col = static_cast<int *>(dset->dnel->vec[dset->dnel->vec_num - 1]);
    for (int i = 0; i < N_ROIv; ++i) {
      if (ROIv[i]->iLabel != label) continue;
      for (DListElmt *s = ROIv[i]->ROIstrokelist ? ROIv[i]->ROIstrokelist->head : nullptr; s; s = s->next) {
        const auto *d = static_cast<const PLIV_ROI_DATUM *>(s->data);
        for (int k = 0; d->nPath && k < d->N_n; ++k) {
          const int v = d->nPath[k];
          // Without padding, row and node differ: nodes {3, 7} sit in rows 0 and 1. A negative row
          // would index before the column, so it ends the build.
          const int r = PLIV_GetNodeRow_FromNodeIndex_s(dset, v, max_node);
          if (r < 0) {
            fprintf(stderr, "--     Error %s (%s:%d):\nFailed to get row for node %d\n", FuncName,
                    PLIV_source_file_name(__FILE__), __LINE__, v);
            PLIV_FreeDset(dset);
            return nullptr;
          }
          col[r] = label;
        }
      }
    }
  }
  (void)PLIV_FindDsetDataElement(dset);
  (void)PLIV_FindSDsetNodeIndexElement(dset);
  for (size_t c = 0; c < order.size(); ++c) (void)PLIV_UpdateDsetColRange(dset, static_cast<int>(c));
  // Strokes and labels are read again for each column, so the ROIs must live until here.
  release_rois(ROIv, N_ROIv);
  return dset;
}

// Ignores its arguments, logs an error and returns null; the ROIs are not freed.
PLIV_DSET *PLIV_ROIv2dataset(PLIV_DrawnROI **, int, const char *, int, int) {
  static const char FuncName[] = {"PLIV_ROIv2dataset"};
  PLIV_SL_Err("Obsolete, use PLIV_ROIv2Grpdataset");
  return nullptr;
}
