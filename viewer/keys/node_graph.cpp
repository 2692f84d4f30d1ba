// The values and labels of a node's graph.
#include "viewer/keys/node_graph.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "surface/datasets/surface_dataset_format_guess.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/datasets/value_types.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/mesh/replacing_output.h"
#include "viewer/keys/key_press.h"
#include "viewer/keys/key_window.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer/session/output_names.h"

// Reads the node's values first, because whether any came back decides both the value list and the
// form of the title; the axis label and the file name are then built whether or not there is data.
// On a missing input it returns before touching g, so g keeps its earlier contents. It leaves
// g->plane unset.
bool PLIV_NodeGraphValues(PLIV_OVERLAYS *plane, void *ado, int node, PLIV_NodeGraph *g) {
  static const char FuncName[] = "PLIV_OverlayGraphAtNode";
  if (plane == nullptr || ado == nullptr || g == nullptr || plane->dset_link == nullptr ||
      plane->dset_link->dnel == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Nothing to graph");
    PLIV_KeyLog(FuncName, "Nothing to graph", MLK_Error, MLA_Log);
    return false;
  }
  const PLIV_DSET *dset = plane->dset_link;
  int n = 0;
  // The returned array is owned here and freed on every path; g receives its own copy. n starts at
  // 0, so the test below needs both an array and a positive count.
  std::unique_ptr<float, decltype(&std::free)> vals(
      static_cast<float *>(
          PLIV_GetDsetAllNodeValsInCols2(dset, nullptr, 0, node, PLIV_ADO_Max_Datum_Index(ado), &n, PLIV_float)),
      std::free);
  const char *plane_label = plane->Label != nullptr ? plane->Label : "(NULL)";
  const char *object_label = PLIV_ADO_Label(ado) != nullptr ? PLIV_ADO_Label(ado) : "(NULL)";
  char title[100];
  if (vals != nullptr && n > 0) {
    g->values.assign(vals.get(), vals.get() + n);
    std::snprintf(title, sizeof title, "%s, node %d on %s", plane_label, node, object_label);
  } else {
    // One zero per column keeps the graph's length equal to the dataset's, and the call still
    // succeeds.
    g->values.assign(static_cast<size_t>(dset->dnel->vec_num), 0.0f);
    std::snprintf(title, sizeof title, "No Data: %s, node %d on %s", plane_label, node, object_label);
  }
  // Escaping follows the cut to 99 characters, so the cut can't separate a backslash from its
  // underscore: a_b becomes a\_b.
  g->title.clear();
  for (const char *c = title; *c != '\0'; ++c) {
    if (*c == '_') g->title += '\\';
    g->title += *c;
  }
  double TR = 0.0;
  char xlabel[64];
  if (PLIV_is_TimeSeries_dset(dset, &TR))
    std::snprintf(xlabel, sizeof xlabel, "TR (%.2fs) step", TR);
  else
    std::snprintf(xlabel, sizeof xlabel, "column index");
  g->xlabel = xlabel;
  // A null label gives a null stem, which the next step turns into NoName, as it does an empty
  // stem.
  std::unique_ptr<char, decltype(&std::free)> stem(
      plane->Label != nullptr ? PLIV_RemoveDsetExtension_s(plane->Label, PLIV_NO_DSET_FORMAT) : nullptr, std::free);
  // The label is file content: only a safe file-name component of it is
  // used, so the file lands in the working directory under a plain name.
  const std::string safe = stem != nullptr && stem.get()[0] != '\0' ? PLIV_safe_name_component(stem.get()) : "NoName";
  // At most 89 characters: the name is shortened, never the node and the
  // extension, so that graphs of different nodes never share a file.
  char tail[32];
  // Node 42 gives ".00042.1D", 9 characters, leaving 80 for the label. Five digits is a minimum
  // width: node 1234567 gives 11 characters and leaves 78. Even the longest int fits in tail, so
  // room can't wrap below zero.
  std::snprintf(tail, sizeof tail, ".%05d.1D", node);
  const size_t room = 89 - std::strlen(tail);
  g->file_name = safe.substr(0, room) + tail;
  g->node = node;
  return true;
}

PLIV_NodeGraph *PLIV_clear_mpud_contents(PLIV_NodeGraph *g) {
  if (g == nullptr) g = new PLIV_NodeGraph;
  g->values.clear();
  g->title.clear();
  g->xlabel.clear();
  g->file_name.clear();
  g->node = -1;
  g->plane = nullptr;
  return g;
}

// A non-null rowgraph_mtd marks a plane with a window. Without that test the redraw would ask for
// a window for every plane. Results are ignored, so one plane's failure doesn't stop the others.
void PLIV_RedrawNodeGraphs(void *ado) {
  if (ado == nullptr) return;
  const int node = PLIV_ADO_SelectedDatum(ado, nullptr, nullptr);
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  // With GraphHidden set, or without a controller, control falls through to the loop over all
  // planes, even if ShowOneOnly is set.
  if (c != nullptr && c->ShowOneOnly && !c->GraphHidden) {
    PLIV_OVERLAYS *cur = PLIV_ADO_CurColPlane(ado);
    if (cur != nullptr && cur->rowgraph_mtd != nullptr) PLIV_OverlayGraphAtNode(cur, ado, node);
    return;
  }
  int n = 0;
  PLIV_OVERLAYS **planes = PLIV_ADO_Overlays(ado, &n);
  for (int k = 0; planes != nullptr && k < n; ++k)
    if (planes[k] != nullptr && planes[k]->rowgraph_mtd != nullptr) PLIV_OverlayGraphAtNode(planes[k], ado, node);
}

bool PLIV_WriteNodeGraph(const PLIV_NodeGraph *g, const char *dir) {
  static const char FuncName[] = "PLIV_write_plotmem_ts";
  if (g == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Nothing to write");
    return false;
  }
  // This test must precede the file name test, since a cleared record has neither values nor a
  // name and counts as success.
  if (g->values.empty()) return true;  // a cleared graph: nothing to write, and no fault
  // A graph holds one series, so the refusal of several rows ("Not ready for
  // dealing with multiple rows.") has no case here.
  if (g->file_name.empty()) {
    PLIV_KeyError(FuncName, __LINE__, "Nothing to write");
    return false;
  }
  const std::string path = dir != nullptr && *dir != '\0' ? std::string(dir) + "/" + g->file_name : g->file_name;
  if (THD_name_exists(path.c_str()) && !THD_overwrite_allowed()) {
    PLIV_report_head(MLK_Error, FuncName, __FILE__, __LINE__);
    std::fprintf(stderr, "%s: file exists, it is not replaced\n", path.c_str());
    return false;
  }
  // Set by the writer below, it tells a failure to write the text from a failure elsewhere in the
  // replacement; only the first is reported here.
  bool write_failed = false;
  const bool ok = PLIV_write_replacing(
      path, ".1D", FuncName,
      [&](const std::string &tmp) {
        FILE *f = std::fopen(tmp.c_str(), "w");
        bool good = f != nullptr && std::fprintf(f, "# Output from %s, %d values (%d per line).", FuncName,
                                                 static_cast<int>(g->values.size()), 1) > 0;
        // After the first failure good stays false and the remaining values are skipped.
        for (float v : g->values) good = good && std::fprintf(f, "\n%f   ", v) > 0;
        // fclose stands first so that the file is closed even after a failed write. Its result
        // counts because buffered text may reach the disk only at this point.
        if (f != nullptr) good = std::fclose(f) == 0 && good;
        write_failed = !good;
        return good;
      },
      true);
  if (!ok) {
    if (write_failed) {
      PLIV_report_head(MLK_Error, FuncName, __FILE__, __LINE__);
      std::fprintf(stderr, "%s: write failed\n", path.c_str());
    }
    return false;
  }
  char text[200];
  std::snprintf(text, sizeof text, "Wrote timeseries %s", path.c_str());
  PLIV_KeyNotice(FuncName, __LINE__, text, false);
  return true;
}

bool PLIV_OverlayGraphAtNode(PLIV_OVERLAYS *plane, void *ado, int node) {
  // The record lives only for this call, so its address must not be kept after graph_node returns.
  PLIV_NodeGraph g;
  if (!PLIV_NodeGraphValues(plane, ado, node, &g)) return false;
  return PLIV_key_window().graph_node(plane, ado, &g);
}
