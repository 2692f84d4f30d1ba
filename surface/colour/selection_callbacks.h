// Telling the callbacks registered for node selection that a node was
// selected on a plane's dataset: each active selection callback that
// watches the dataset is made pending with the event's node, object and
// plane, and, for a selection that came from the volume viewer, gets the
// node's time series from the selection parameters.
//
//   (void)PLIV_Selected_Node_Activate_Callbacks(ado, Sover, 2, nullptr);
//
// The callbacks and the object's selection live in the viewer, which
// installs PLIV_colour_upcalls().selection_callbacks; without them nothing happens.
#pragma once

#include "markup/ni_element.h"
#include "surface/colour/overlay_record.h"

typedef struct {
  // Whether the object has a controller; its selected datum; its id code.
  bool (*has_controller)(void *ado);
  int (*selected_datum)(void *ado);
  const char *(*idcode)(void *ado);
  // The k-th callback of the common list (null past its end) with its
  // event code, activity count and input group.
  void *(*callback)(int k, int *event, int *active, NI_group **input);
  // Whether the callback watches the dataset of this id code.
  bool (*is_parent)(void *cb, const char *idcode);
  // Makes the callback pending for the event source.
  bool (*set_pending)(void *cb, int src);
} PLIV_SelectionCallbackHooks;

// For every active node-selection callback watching the plane's dataset,
// in list order: pending for `src`, and its "event_parameters" get
// "event.new_node", "event.DO_idcode" and "event.overlay_name".  With
// params and src 1 or 4 (the volume viewer), the node's series in params
// ("tvk_node_array" when PLIV_USE_TVK_TS is yes, else "underlay_array")
// is added to the callback's input as the element "callback.data"
// ("atr_name" "ts_vec") when its length is the column count of the
// callback's time-series dataset and it has a time axis.  True (also for a
// null plane, an object without controller or no callbacks); false after
// "Failed to find parameters element!" or "Could not find ts dset".
bool PLIV_Selected_Node_Activate_Callbacks(void *ado, PLIV_OVERLAYS *Sover, int src, NI_group *params);
