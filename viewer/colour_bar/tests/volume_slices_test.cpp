// Slice numbers and show flags of a volume controller: the render slice
// count (clamped at 0 only, stepped by increments, typed with units), the
// show flags that redraw or not, and the settings handed to the renderer.
#include "surface/log/message_log.h"
#include "viewer/colour_bar/volume_slices.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>

#include "surface/objects/volume_objects.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"

namespace {

int handed_on = 0;

struct Volume {
  PLIV_ColourBarWidgetOpsScope ops_scope;
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject("slices");
  PLIV_X_SurfCont *K = nullptr;
  bool own_vr = false, own_ax = false;  // made here, without the panel's field makers
  Volume() {
    if (PLIV_ADO_VSaux(VO) == nullptr) PLIV_AddVolSaux(VO);
    K = PLIV_ADO_Cont(VO);
    if (K != nullptr && K->VR == nullptr) {
      K->VR = PLIV_AllocVRField("VolCont->VR");
      own_vr = true;
    }
    if (K != nullptr && K->Ax_slc == nullptr) {
      K->Ax_slc = PLIV_AllocSliceField("VolCont->Ax_slc");
      own_ax = true;
    }
    PLIV_ColourBarWidgetOps ops = {};
    ops.volume_render_settings = [](void *) { ++handed_on; };
    ops_scope.set(ops);
    handed_on = 0;
  }
  ~Volume() {
    if (own_vr) K->VR = PLIV_FreeVRField(static_cast<PLIV_VR_FIELD *>(K->VR));
    if (own_ax) K->Ax_slc = PLIV_FreeSliceField(static_cast<PLIV_SLICE_FIELD *>(K->Ax_slc));
    PLIV_FreeVolumeObject(VO);
  }
};

TEST(VolumeSlices, RenderSliceCount) {
  Volume v;
  ASSERT_NE(v.K, nullptr);
  auto *VrF = static_cast<PLIV_VR_FIELD *>(v.K->VR);
  const struct {
    float value;
    const char *caller;
    float expected;
  } cases[] = {
      {500, "text_field", 500}, {-3, nullptr, 0}, {40, "scale", 40}, {5, "increment", 45}, {-50, "increment", 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(PLIV_set_slice(v.VO, "VR", &c.value, c.caller, 0), 1);
    EXPECT_FLOAT_EQ(VrF->NsValue, c.expected) << c.value << " " << (c.caller ? c.caller : "none");
  }
  EXPECT_EQ(handed_on, 5);
  // a volume without slices keeps slice 0 of a plane
  const float seven = 7.0f;
  EXPECT_EQ(PLIV_set_slice(v.VO, "Ax", &seven, "scale", 0), 1);
  EXPECT_FLOAT_EQ(static_cast<PLIV_SLICE_FIELD *>(v.K->Ax_slc)->SliceValue, 0.0f);
  EXPECT_EQ(PLIV_set_slice(nullptr, "VR", &seven, nullptr, 0), 0);
  EXPECT_EQ(PLIV_set_slice(v.VO, nullptr, &seven, nullptr, 0), 0);

  // typed counts
  EXPECT_TRUE(PLIV_VrF_CountTyped(v.VO, VrF, "120"));
  EXPECT_FLOAT_EQ(VrF->NsValue, 120.0f);
  EXPECT_FALSE(PLIV_VrF_CountTyped(v.VO, VrF, "120"));  // unchanged
  EXPECT_FALSE(PLIV_VrF_CountTyped(v.VO, VrF, "   "));  // blank: ignored
  DList *log = PLIV_CreateMessageList(), *saved_log = PLIV_message_log();
  PLIV_set_message_log(log);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_VrF_CountTyped(v.VO, VrF, "many"));
  const std::string err = testing::internal::GetCapturedStderr();
  // Logged only: nothing of it on standard error.
  EXPECT_EQ(err.find("Bad value in text field"), std::string::npos) << err;
  bool logged = false;
  for (DListElmt *el = log->head; el != nullptr; el = el->next)
    logged = logged || std::string(static_cast<PLIV_MessageData *>(el->data)->text) == "Bad value in text field";
  EXPECT_TRUE(logged);
  PLIV_set_message_log(saved_log);
  dlist_destroy(log);
  std::free(log);
  EXPECT_FLOAT_EQ(VrF->NsValue, 120.0f);
  char text[32];
  PLIV_VrF_CountText(VrF, text, sizeof text);
  EXPECT_STREQ(text, "120 ");
  // A count no int holds shows at the limit; one that is no number at all
  // is refused.
  EXPECT_TRUE(PLIV_VrF_CountTyped(v.VO, VrF, "1e10"));
  PLIV_VrF_CountText(VrF, text, sizeof text);
  EXPECT_STREQ(text, "2147483647");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_VrF_CountTyped(v.VO, VrF, "1e40"));
  (void)testing::internal::GetCapturedStderr();
  EXPECT_FLOAT_EQ(VrF->NsValue, 1e10f);
}

TEST(VolumeSlices, ShowFlags) {
  Volume v;
  PLIV_VOL_AUX *aux = PLIV_ADO_VSaux(v.VO);
  ASSERT_NE(aux, nullptr);
  const struct {
    const char *variant;
    int PLIV_VOL_AUX::*flag;
    bool to_renderer;
  } cases[] = {{"Ax", &PLIV_VOL_AUX::ShowAxSlc, false}, {"Sa", &PLIV_VOL_AUX::ShowSaSlc, false},
               {"Co", &PLIV_VOL_AUX::ShowCoSlc, false}, {"Vr", &PLIV_VOL_AUX::ShowVrSlc, true},
               {"Sel", &PLIV_VOL_AUX::VrSelect, true},  {"AtXYZ", &PLIV_VOL_AUX::SlicesAtCrosshair, true}};
  testing::internal::CaptureStderr();  // no viewer shows the volume: the redraw says so
  for (const auto &c : cases) {
    aux->*c.flag = 0;
    handed_on = 0;
    EXPECT_EQ(PLIV_SetShowSlice(v.VO, c.variant, 1), 1);
    EXPECT_EQ(aux->*c.flag, 1) << c.variant;
    EXPECT_EQ(PLIV_SetShowSlice(v.VO, c.variant, 1), 1);  // the same state: nothing to do
    EXPECT_EQ(handed_on, c.to_renderer ? 1 : 0) << c.variant;
  }
  testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_SetShowSlice(v.VO, "Foo", 1), 0);
  EXPECT_EQ(PLIV_SetShowSlice(nullptr, "Ax", 1), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("And what is variant Foo for?"), std::string::npos) << err;
  EXPECT_NE(err.find("NULL input"), std::string::npos) << err;
}

}  // namespace
