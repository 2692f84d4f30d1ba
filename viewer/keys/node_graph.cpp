// The values and labels of a node's graph.
#include "viewer/keys/node_graph.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "surface/datasets/surface_dataset_format_guess.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/datasets/value_types.h"
#include "surface/log/message_log.h"
#include "viewer/abstract_objects.h"
#include "viewer/keys/key_press.h"
#include "viewer/keys/key_window.h"
#include "viewer/objects/object_accessors.h"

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
    g->values.assign(static_cast<size_t>(dset->dnel->vec_num), 0.0f);
    std::snprintf(title, sizeof title, "No Data: %s, node %d on %s", plane_label, node, object_label);
  }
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
  PLIV_DSET_FORMAT form = PLIV_NO_DSET_FORMAT;
  std::unique_ptr<char, decltype(&std::free)> stem(
      plane->Label != nullptr ? PLIV_RemoveDsetExtension_eng(plane->Label, &form) : nullptr, std::free);
  char fname[90];
  std::snprintf(fname, sizeof fname, "%s.%05d.1D", stem != nullptr ? stem.get() : "NoName", node);
  g->file_name = fname;
  g->node = node;
  return true;
}

bool PLIV_OverlayGraphAtNode(PLIV_OVERLAYS *plane, void *ado, int node) {
  PLIV_NodeGraph g;
  if (!PLIV_NodeGraphValues(plane, ado, node, &g)) return false;
  const auto show = PLIV_key_window().graph_node;
  return show == nullptr || show(plane, ado, &g);
}
