// Stepping and setting the render and transparency modes of surfaces and
// volumes, and the conversions between their transparency codes.
#include "viewer/colour_bar/render_modes.h"

#include <gtest/gtest.h>

#include <string>

#include "surface/objects/surface_object.h"
#include "surface/objects/volume_objects.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"

namespace {

// Owns one surface and one volume, made afresh for each test and freed at its end. Keep it in
// place: a copy would free both objects twice.
struct Objects {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject("vol");
  Objects() {
    // The volume may already come with its auxiliary record, so one is added only when it is
    // missing. The volume setters fail without it.
    if (PLIV_ADO_VSaux(VO) == nullptr) PLIV_AddVolSaux(VO);
  }
  ~Objects() {
    PLIV_Free_Surface_Object(SO);
    PLIV_FreeVolumeObject(VO);
  }
};

// A negative step moves up the codes and wraps from 4 to 1, a positive one moves down. With a
// step, the stored mode is the start and the given mode counts only when 0 is stored: 0 with mode
// 3 and step -1 gives 4. With step 0 the given mode is set, and 0 or 5, being out of range,
// becomes 1.
TEST(RenderModes, SurfaceRenderModeSteps) {
  Objects o;
  const struct {
    int stored, mode, step, expected;
  } cases[] = {
      {3, 1, -1, 4}, {4, 1, -1, 1}, {1, 1, -1, 2}, {2, 1, -1, 3},  // fill, line, points, hide, fill
      {1, 1, 1, 3},  {4, 1, 1, 3},  {3, 1, 1, 2},  {2, 1, 1, 1},   // fill gives points, not hide
      {0, 5, 0, 1},  {0, 0, 0, 1},  {4, 2, 0, 2},                  // set directly
      {0, 3, -1, 4},                                               // unset: start from the mode given
  };
  for (const auto &c : cases) {
    o.SO->PolyMode = c.stored;
    EXPECT_TRUE(PLIV_Set_ADO_RenderMode(o.SO, c.mode, c.step, 1));
    EXPECT_EQ(o.SO->PolyMode, c.expected) << c.stored << " " << c.mode << " " << c.step;
  }
}

// The step is subtracted from the stored code, so -4 takes 1 to 5, and 4 takes 1 round to 13. A
// single step from 15 passes over 16 to the hidden code 17, whereas -4 from 13 wraps to 1 and
// stays shown. Set directly, 16 is kept and still shown, while -1 and 20 fall back to 0.
TEST(RenderModes, SurfaceTransparencySteps) {
  Objects o;
  const struct {
    int stored, mode, step, expected;
    bool shown;
  } cases[] = {
      {15, 1, -1, 17, false}, {17, 1, -1, 2, true}, {16, 1, -1, 1, true}, {0, 1, 4, 13, true},
      {1, 1, -4, 5, true},    {13, 1, -4, 1, true}, {0, 1, -4, 5, true},  {0, 20, 0, 0, true},
      {3, 17, 0, 17, false},  {5, -1, 0, 0, true},  {0, 16, 0, 16, true},
  };
  for (const auto &c : cases) {
    o.SO->TransMode = c.stored;
    // Show starts as the opposite of what is expected, so a setter that left it untouched would
    // fail the check.
    o.SO->Show = 1 - c.shown;
    EXPECT_TRUE(PLIV_Set_ADO_TransMode(o.SO, c.mode, c.step, 0));
    EXPECT_EQ(o.SO->TransMode, c.expected) << c.stored << " " << c.mode << " " << c.step;
    EXPECT_EQ(o.SO->Show != 0, c.shown) << c.stored << " " << c.mode << " " << c.step;
    EXPECT_EQ(PLIV_Get_ADO_TransMode(o.SO), c.expected);
  }
  // with step -1 from opaque the levels run 0..14, then invisible, then 1
  o.SO->TransMode = 1;
  std::string seen;
  // Seventeen steps make a full round and a little more: fourteen for 2 to 15, one for 17, and two
  // to see the wrap go to 2 rather than 1.
  for (int i = 0; i < 17; ++i) {
    PLIV_Set_ADO_TransMode(o.SO, 1, -1, 0);
    seen += std::to_string(o.SO->TransMode) + " ";
  }
  EXPECT_EQ(seen, "2 3 4 5 6 7 8 9 10 11 12 13 14 15 17 2 3 ");
}

// Volume codes sit one above the surface codes, so 18 is the hidden one. From an unset 0, mode 5
// with step -4 gives 10, which fits 5 read as a surface code: 6 for a volume, plus 4. With step 0
// the mode is stored as a volume code, so 18 stays 18, and 19 becomes 0.
TEST(RenderModes, VolumeTransparencySteps) {
  Objects o;
  PLIV_VOL_AUX *aux = PLIV_ADO_VSaux(o.VO);
  ASSERT_NE(aux, nullptr);
  const struct {
    int stored, mode, step, expected;
    bool shown;
  } cases[] = {
      {0, 5, -4, 10, true}, {2, 1, 4, 16, true}, {16, 1, -1, 18, false}, {17, 1, -1, 1, true}, {18, 1, -1, 2, true},
      {0, 1, 1, 1, true},   {1, 1, 1, 2, true},  {0, 18, 0, 18, false},  {0, 19, 0, 0, true},  {4, 1, 0, 1, true},
  };
  for (const auto &c : cases) {
    aux->TransMode = c.stored;
    o.VO->Show = 1 - c.shown;
    EXPECT_TRUE(PLIV_Set_ADO_TransMode(o.VO, c.mode, c.step, 0));
    EXPECT_EQ(aux->TransMode, c.expected) << c.stored << " " << c.mode << " " << c.step;
    EXPECT_EQ(o.VO->Show != 0, c.shown) << c.stored << " " << c.mode << " " << c.step;
  }
  // the render mode of a volume is left alone; without its record the setters fail
  EXPECT_TRUE(PLIV_Set_ADO_RenderMode(o.VO, 2, 0, 0));
  PLIV_VolumeObject *bare = PLIV_CreateVolumeObject("bare");
  if (bare->Saux != nullptr && bare->FreeSaux != nullptr) bare->FreeSaux(bare->Saux);  // made with the viewer started
  // Cleared after the record is freed, so that no dangling pointer is left for the calls below or
  // for PLIV_FreeVolumeObject.
  bare->Saux = nullptr;
  EXPECT_FALSE(PLIV_Set_ADO_RenderMode(bare, 2, 0, 0));
  EXPECT_FALSE(PLIV_Set_ADO_TransMode(bare, 2, 0, 0));
  EXPECT_EQ(PLIV_Get_ADO_TransMode(bare), 0);
  PLIV_FreeVolumeObject(bare);
  EXPECT_FALSE(PLIV_Set_ADO_TransMode(nullptr, 2, 0, 0));
}

// Code 0 maps to itself and the others shift by one, which leaves volume code 1 without a surface
// counterpart.
TEST(RenderModes, TransparencyCodeConversions) {
  const struct { int surface, volume; } pairs[] = {{0, 0}, {1, 2}, {9, 10}, {17, 18}, {18, 19}};
  for (const auto &p : pairs) {
    EXPECT_EQ(PLIV_TransMode2ATransMode(p.surface), p.volume);
    EXPECT_EQ(PLIV_ATransMode2TransMode(p.volume), p.surface);
  }
  const struct {
    int code;
    bool to_volume;
    const char *message;
  } bad[] = {{1, false, "No alpha available, returning viewerdefault"},
             {20, false, "Bad ATransMode 20, returning viewerdefault"},
             {-1, false, "Bad ATransMode -1, returning viewerdefault"},
             {19, true, "Bad TransMode 19, returning viewerdefault"}};
  for (const auto &b : bad) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(b.to_volume ? PLIV_TransMode2ATransMode(b.code) : PLIV_ATransMode2TransMode(b.code), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // The result 0 is also the proper answer for code 0, so only the message tells a refusal
    // apart.
    EXPECT_NE(err.find(b.message), std::string::npos) << err;
  }
}

TEST(RenderModes, OtherKindsAreReportedAndLeft) {
  // A bare header with a type is all there is behind this pointer, so the calls must decide by the
  // type before reading further. The setters still return true for a kind they do not handle.
  PLIV_DO_Header segment = {LS_type, nullptr, nullptr};
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Set_ADO_TransMode(&segment, 3, 0, 0));
  EXPECT_TRUE(PLIV_Set_ADO_RenderMode(&segment, 3, 0, 0));
  EXPECT_EQ(PLIV_Get_ADO_TransMode(&segment), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Not ready for"), std::string::npos) << err;
}

}  // namespace
