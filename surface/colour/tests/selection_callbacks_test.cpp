// Node-selection callbacks: event parameters and time series of a
// selection made in the volume viewer.
#include "surface/colour/selection_callbacks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_markup.h"
#include "surface/tests/upcall_scope.h"

namespace {

struct Callback {
  int event = 1, active = 1, pending_src = 0;
  NI_group *input = nullptr;
  std::string parent;
};
std::vector<Callback> g_cb;
// Only the address is used: the hooks ignore their object argument, so the value is not read here.
int g_object = 42;

// A null return means there is no entry k, and the outputs are then left untouched.
void *callback_at(int k, int *event, int *active, NI_group **input) {
  if (k >= static_cast<int>(g_cb.size())) return nullptr;
  *event = g_cb[k].event;
  *active = g_cb[k].active;
  *input = g_cb[k].input;
  return &g_cb[k];
}

}  // namespace

TEST(SelectionCallbacks, EventParametersAndTimeSeries) {
  PLIV_UpcallScope upcalls;
  EXPECT_TRUE(PLIV_Selected_Node_Activate_Callbacks(&g_object, nullptr, 2, nullptr));  // no plane: nothing

  // The test works on its own common list and puts the saved one back at the end.
  DList *saved_list = PLIV_CommonDsetList();
  DList *list = PLIV_NewDsetList();
  PLIV_SetCommonDsetList(list);
  std::vector<float> v(3, 1.0f);
  PLIV_DSET *shown = PLIV_CreateDsetPointer("shown.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  ASSERT_EQ(PLIV_AddDsetNelCol(shown, "v", PLIV_NODE_FLOAT, v.data(), nullptr, 1), 1);
  PLIV_DSET *ts = PLIV_CreateDsetPointer("ts.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  // Four columns on three nodes make a series length of 4, which differs from the node count, so
  // the two cannot be confused.
  for (int c = 0; c < 4; ++c) ASSERT_EQ(PLIV_AddDsetNelCol(ts, "t", PLIV_NODE_FLOAT, v.data(), nullptr, 1), 1);
  ASSERT_TRUE(PLIV_InsertDsetPointer(&shown, list, 0));
  ASSERT_TRUE(PLIV_InsertDsetPointer(&ts, list, 0));

  PLIV_OVERLAYS plane{};
  plane.dset_link = shown;
  char name[] = "shown.dset";
  plane.Name = name;

  // Two callbacks: one watching the shown dataset, one inactive.
  g_cb.assign(2, Callback{});
  for (auto &c : g_cb) {
    c.input = NI_new_group_element();
    NI_rename_group(c.input, "input.cb");
    NI_element *ep = NI_new_data_element("event_parameters", 0);
    NI_add_to_group(c.input, ep);
    NI_element *atr = NI_new_data_element("ORNU_atr", 1);
    NI_set_attribute(atr, "atr_name", "ts_dsets_idcode");
    const char *ids[1] = {PLIV_sdset_id(ts)};
    NI_add_column(atr, NI_STRING, ids);
    NI_add_to_group(c.input, atr);
    // Matches the dataset linked to the plane, so is_parent accepts both callbacks.
    c.parent = PLIV_sdset_id(shown);
  }
  // The entries differ only in this flag, so it alone explains why the second is passed over.
  g_cb[1].active = 0;
  upcalls.edit([](PLIV_ColourUpcalls &u) {
    PLIV_SelectionCallbackHooks &h = u.selection_callbacks;
    h.has_controller = [](void *) { return true; };
    // Comes back as the text "17" in event.new_node.
    h.selected_datum = [](void *) { return 17; };
    h.idcode = [](void *) { return "OBJ_ID"; };
    h.callback = callback_at;
    h.is_parent = [](void *cb, const char *id) { return static_cast<Callback *>(cb)->parent == id; };
    // Only records the source, which lets the checks tell a triggered callback from an untouched
    // one, still at 0.
    h.set_pending = [](void *cb, int src) {
      static_cast<Callback *>(cb)->pending_src = src;
      return true;
    };
  });

  // The selection parameters carry a series of the time-series dataset's
  // length (4) with a time axis.
  NI_group *params = NI_new_group_element();
  NI_element *series = NI_new_data_element("underlay_array", 4);
  const float sv[4] = {1.5f, 2.5f, 3.5f, 4.5f};
  NI_add_column(series, NI_FLOAT, sv);
  NI_set_attribute(series, "has_taxis", "YES");
  NI_add_to_group(params, series);

  // From the viewer itself (source 2): only the event attributes.
  ASSERT_TRUE(PLIV_Selected_Node_Activate_Callbacks(&g_object, &plane, 2, params));
  NI_element *ep = PLIV_FindNgrNamedElement(g_cb[0].input, "event_parameters");
  EXPECT_STREQ(NI_get_attribute(ep, "event.new_node"), "17");
  EXPECT_STREQ(NI_get_attribute(ep, "event.DO_idcode"), "OBJ_ID");
  EXPECT_STREQ(NI_get_attribute(ep, "event.overlay_name"), "shown.dset");
  EXPECT_EQ(g_cb[0].pending_src, 2);
  EXPECT_EQ(g_cb[1].pending_src, 0);
  // The series was already in params for this call, so its absence here is due to the source
  // alone.
  EXPECT_EQ(PLIV_FindNgrNamedElement(g_cb[0].input, "callback.data"), nullptr);

  // From the volume viewer (source 1): the series is added.
  ASSERT_TRUE(PLIV_Selected_Node_Activate_Callbacks(&g_object, &plane, 1, params));
  NI_element *data = PLIV_FindNgrNamedElement(g_cb[0].input, "callback.data");
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(NI_get_attribute(data, "atr_name"), "ts_vec");
  // Asserted before the read of index 3 below, which needs four values.
  ASSERT_EQ(data->vec_len, 4);
  EXPECT_FLOAT_EQ(static_cast<float *>(data->vec[0])[3], 4.5f);

  // A callback without parameters element fails the call.
  NI_free_element(g_cb[0].input);
  // The entry is still active and matching, so the call reaches it; the new empty group is freed
  // in the loop below.
  g_cb[0].input = NI_new_group_element();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Selected_Node_Activate_Callbacks(&g_object, &plane, 2, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to find parameters element!"), std::string::npos);

  for (auto &c : g_cb) NI_free_element(c.input);
  g_cb.clear();
  NI_free_element(params);
  // Comes before the free, otherwise the common list would point at released memory.
  PLIV_SetCommonDsetList(saved_list);
  (void)PLIV_FreeDsetList(list);
}
