/*
 * Walks the viewer's callback list through installed hooks and notifies the active selection
 * callbacks that watch the plane's dataset. Each match is made pending first, then gets the event
 * attributes, and last, if the selection calls for it, the time series. A missing parameters
 * element or time-series dataset ends the walk at once, and callbacks handled before that stay
 * pending.
 */
#include "surface/colour/selection_callbacks.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/environ.h"
#include "runtime/trace.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_markup.h"
#include "surface/log/plain_report.h"

namespace {

// The series element of the selection parameters, or null.
NI_element *series_of(NI_group *params) {
  NI_element *e = nullptr;
  // The environment setting only gives a preference: if the first element is missing, the underlay
  // series is still tried.
  if (ORNU_yesenv("PLIV_USE_TVK_TS")) e = PLIV_FindNgrNamedElement(params, "tvk_node_array");
  if (e == nullptr) e = PLIV_FindNgrNamedElement(params, "underlay_array");
  return e;
}

}  // namespace

bool PLIV_Selected_Node_Activate_Callbacks(void *ado, PLIV_OVERLAYS *Sover, int src, NI_group *params) {
  static const char FuncName[] = {"PLIV_Selected_Node_Activate_Callbacks"};
  ENTRY(FuncName);
  const PLIV_SelectionCallbackHooks &h = PLIV_colour_upcalls().selection_callbacks;
  if (Sover == nullptr || ado == nullptr || !h.has_controller(ado)) RETURN(true);
  if (Sover->dset_link == nullptr) RETURN(true);
  const char *dset_id = PLIV_sdset_id(Sover->dset_link);
  const bool want_series = params != nullptr && (src == 1 || src == 4);
  // The list has no count; a null callback marks its end.
  for (int k = 0;; ++k) {
    int event = 0, active = 0;
    NI_group *input = nullptr;
    void *cb = h.callback(k, &event, &active, &input);
    if (cb == nullptr) break;
    // Without a dataset id no callback can match, so the walk changes nothing.
    if (event != 1 || active <= 0 || dset_id == nullptr || !h.is_parent(cb, dset_id)) continue;
    (void)h.set_pending(cb, src);
    NI_element *ep = input ? PLIV_FindNgrNamedElement(input, "event_parameters") : nullptr;
    if (ep == nullptr) {
      PLR_Err("Failed to find parameters element!");
      RETURN(false);
    }
    char num[32];
    std::snprintf(num, sizeof num, "%d", h.selected_datum(ado));
    NI_set_attribute(ep, "event.new_node", num);
    NI_set_attribute(ep, "event.DO_idcode", h.idcode(ado));
    NI_set_attribute(ep, "event.overlay_name", Sover->Name);
    if (!want_series) continue;
    NI_element *series = series_of(params);
    if (series == nullptr) continue;
    char *ts_id = PLIV_GetNgrColStringAttr(input, 0, "ts_dsets_idcode");
    PLIV_DSET *ts = nullptr;
    // The result is kept in a flag because the id string is freed before it is tested.
    const bool found = ts_id != nullptr && PLIV_is_ID_4_DSET(ts_id, &ts) && ts != nullptr;
    std::free(ts_id);
    if (!found) {
      PLR_Err("Could not find ts dset");
      RETURN(false);
    }
    const char *taxis = NI_get_attribute(series, "has_taxis");
    const int n = series->vec_len;
    // The series must have one value for each column of the dataset, a time axis flag starting
    // with y or Y, and floats in its first column. Otherwise only the series is left out: the
    // callback stays pending with its event attributes.
    if (n == 0 || ts->dnel == nullptr || n != ts->dnel->vec_num || taxis == nullptr ||
        std::tolower(static_cast<unsigned char>(taxis[0])) != 'y' || series->vec_num < 1 ||
        series->vec_type == nullptr || series->vec_type[0] != NI_FLOAT || series->vec[0] == nullptr)
      continue;
    NI_element *data = NI_new_data_element("callback.data", n);
    if (data == nullptr) continue;
    NI_set_attribute(data, "atr_name", "ts_vec");
    NI_add_column(data, NI_FLOAT, series->vec[0]);
    NI_add_to_group(input, data);
  }
  RETURN(true);
}
