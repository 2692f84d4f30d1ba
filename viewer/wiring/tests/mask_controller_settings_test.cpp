// The tract drawing of a started viewer reads the mask controller's
// tract-length window and mask expression.
#include "viewer/wiring/mask_controller_settings.h"

#include <gtest/gtest.h>

#include "surface/datasets/object_type_names.h"
#include "viewer/common_fields.h"
#include "viewer/objects/object_controller.h"
#include "viewer/viewer_startup.h"

namespace {

TEST(MaskControllerSettings, TractDrawingSeesTheLengthWindowOnlyWhileItsToggleIsOn) {
  ASSERT_TRUE(PLIV_viewer_startup());
  const PLIV_TractMaskSettings &vu = PLIV_tract_mask_settings();
  float lo = -7, hi = -7;
  EXPECT_FALSE(vu.tract_length_window(&lo, &hi)) << "no mask controller";
  EXPECT_EQ(vu.tract_mask_expression(), nullptr);

  PLIVg_CF->X->AllMaskCont = PLIV_CreateSurfContStruct("masks", MASK_type);
  PLIV_X_SurfCont *c = PLIVg_CF->X->AllMaskCont;
  const struct {
    unsigned char on;
    float min, max;
    bool window;
  } cases[] = {{0, 5, 40, false}, {1, 5, 40, true}, {1, 0, -1, true}};
  for (const auto &k : cases) {
    c->UseMaskLen = k.on;
    c->MaskLenMin = k.min;
    c->MaskLenMax = k.max;
    lo = hi = -7;
    EXPECT_EQ(vu.tract_length_window(&lo, &hi), k.window);
    if (k.window) {
      EXPECT_EQ(lo, k.min);
      EXPECT_EQ(hi, k.max);
    }
  }
  // No expression table yet: the masks combine with "or".
  c->UseMaskEval = 1;
  EXPECT_EQ(vu.tract_mask_expression(), nullptr);
  PLIV_viewer_shutdown();
}

}  // namespace
