// Values typed in the masks table, the expression cell and the tract-length
// cells: accepted texts change the mask or the limits, refused ones leave
// them and the cell shows the value in force.
#include "viewer/masks/mask_table_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/log/engine_command_codes.h"
#include "surface/log/message_log.h"
#include "viewer/engine/engine.h"
#include "viewer/masks/tests/mask_fixture.h"

namespace {

using masks_test::Masks;

TEST_F(Masks, MaskRowValues) {
  ASSERT_GE(PLIV_NewSymMaskDO(nullptr), 0);
  ASSERT_GE(PLIV_NewSymMaskDO(nullptr), 0);
  ASSERT_TRUE(PLIV_InitMasksTable(sc));
  PLIV_MaskDO *m = PLIV_MasksInVector(nullptr, 0, false)[0];
  PLIV_MaskDO *other = PLIV_MasksInVector(nullptr, 0, false)[1];
  struct Case {
    int col;
    const char *text;
    std::string (*got)(PLIV_MaskDO *);
    const char *want;
  };
  auto colour = [](PLIV_MaskDO *d) {
    char b[64];
    std::snprintf(b, sizeof b, "%g %g %g %g", d->init_col[0], d->init_col[1], d->init_col[2], d->init_col[3]);
    return std::string(b);
  };
  auto centre = [](PLIV_MaskDO *d) {
    char b[64];
    std::snprintf(b, sizeof b, "%g %g %g", d->cen[0], d->cen[1], d->cen[2]);
    return std::string(b);
  };
  const Case cases[] = {
      {1, "z", [](PLIV_MaskDO *d) { return std::string(d->varname); }, "z"},
      {1, "ab", [](PLIV_MaskDO *d) { return std::string(d->varname); }, "z"},  // refused
      {1, "Q", [](PLIV_MaskDO *d) { return std::string(d->varname); }, "z"},
      {2, "left hand", [](PLIV_MaskDO *d) { return std::string(d->Label); }, "left hand"},
      {4, "10, 20, 30", centre, "10 20 30"},
      {4, "somewhere", centre, "10 20 30"},
      {6, "0.5", colour, "0.5 0.5 0.5 0.5"},
      {6, "1 0 0", colour, "1 0 0 1"},
      {6, "y", colour, "1 1 0 1"},
      {6, "blu", colour, "1 1 0 1"},
      {7, "12", colour, "1 1 0 1"},  // alpha clamped to 9 / 9
      {7, "-3", colour, "1 1 0 0"},
      {7, "9", colour, "1 1 0 1"},
      {7, "five", colour, "1 1 0 0"},  // read as atoi reads it: 0
      {8, "5", [](PLIV_MaskDO *d) { return std::to_string(d->trans); }, "9"},
      {8, "3x", [](PLIV_MaskDO *d) { return std::to_string(d->trans); }, "5"},
      {3, "sphere and ball", [](PLIV_MaskDO *d) { return std::string(d->mtype); }, "ball"},
      {3, "box", [](PLIV_MaskDO *d) { return std::string(d->mtype); }, "box"},
      // passes the type test; the mask cannot build it and keeps its type
      {3, "my ball", [](PLIV_MaskDO *d) { return std::string(d->mtype); }, "box"},
  };
  testing::internal::CaptureStderr();
  for (const Case &c : cases) {
    EXPECT_TRUE(PLIV_SetMaskTableValueNew(1, c.col, c.text, 1, 0, PLIV_NO_UNITS)) << c.col << " " << c.text;
    EXPECT_EQ(c.got(m), c.want) << c.col << " " << c.text;
  }
  EXPECT_FALSE(PLIV_SetMaskTableValueNew(1, 2, "x", 1, 0, PLIV_PERC_UNITS));
  EXPECT_FALSE(PLIV_SetMaskTableValueNew(0, 2, "x", 1, 0, PLIV_NO_UNITS));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("No percentiles allowed here"), std::string::npos);
  EXPECT_EQ(cell(1, 1), "z");
  EXPECT_EQ(cell(1, 2), "left hand");
  EXPECT_NE(std::string(other->varname), "z");
}

// A size, centre or colour the mask cannot take (a number beyond the float
// range, read as an infinity) leaves the mask drawable as it was and the cell
// showing it.
TEST_F(Masks, RefusedShapesLeaveTheMaskAndTheCell) {
  ASSERT_GE(PLIV_NewSymMaskDO(nullptr), 0);
  ASSERT_TRUE(PLIV_InitMasksTable(sc));
  PLIV_MaskDO *m = PLIV_MasksInVector(nullptr, 0, false)[0];
  ASSERT_NE(m->SO, nullptr);
  const std::string huge = "1" + std::string(40, '0');
  auto triple = [](const float *v) {
    char b[64];
    std::snprintf(b, sizeof b, "%g %g %g", v[0], v[1], v[2]);
    return std::string(b);
  };
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_SetMaskTableValueNew(1, 5, "7 7 7", 1, 0, PLIV_NO_UNITS));
  ASSERT_TRUE(PLIV_SetMaskTableValueNew(1, 4, "1 2 3", 1, 0, PLIV_NO_UNITS));
  ASSERT_TRUE(PLIV_SetMaskTableValueNew(1, 6, "0.25 0.5 0.75", 1, 0, PLIV_NO_UNITS));
  const std::string size = cell(1, 5), centre = cell(1, 4), colour = cell(1, 6);
  ASSERT_EQ(triple(m->hdim), "7 7 7");
  const struct {
    int col;
    std::string text;
  } cases[] = {
      {5, huge + " " + huge + " " + huge}, {5, huge},
      {4, huge + " 0 0"}, {4, "0 " + huge + " 0"}, {6, huge + " 0 0"}, {6, "0 0 0 " + huge},
  };
  for (const auto &c : cases) {
    EXPECT_TRUE(PLIV_SetMaskTableValueNew(1, c.col, c.text.c_str(), 0, 0, PLIV_NO_UNITS)) << c.text;
    EXPECT_EQ(triple(m->hdim), "7 7 7") << c.text;
    EXPECT_EQ(triple(m->cen), "1 2 3") << c.text;
    EXPECT_EQ(triple(m->init_col), "0.25 0.5 0.75") << c.text;
    EXPECT_NE(m->SO, nullptr) << c.text << ": the mask can no longer be drawn";
    EXPECT_EQ(cell(1, 5), size) << c.text;
    EXPECT_EQ(cell(1, 4), centre) << c.text;
    EXPECT_EQ(cell(1, 6), colour) << c.text;
  }
  testing::internal::GetCapturedStderr();
  // The surface in place is the one of the shape in force.
  ASSERT_NE(m->SO, nullptr);
  float lo = m->SO->NodeList[0], hi = lo;
  for (int n = 0; n < m->SO->N_Node; ++n) {
    lo = std::min(lo, m->SO->NodeList[3 * n]);
    hi = std::max(hi, m->SO->NodeList[3 * n]);
  }
  EXPECT_NEAR((lo + hi) / 2, 1.0f, 1e-3);  // centred on x = 1
  EXPECT_GT(hi - lo, 2 * 6.5f);            // of radius 7 (the nodes lie on the sphere)
  EXPECT_LT(hi - lo, 2 * 7.01f);
}

// An expression longer than 127 characters is cut there, with a warning,
// both where it is typed and where the evaluator takes it: one evaluation
// per tract selection of a 16,000-character text took seconds.
TEST_F(Masks, LongExpressionsAreCutTo127Characters) {
  std::string typed = "a";
  while (typed.size() < 16000) typed += " OR b";
  sc->UseMaskEval = 1;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_SetMaskEvalTableValueNew(0, 1, typed.c_str(), 1, 0, PLIV_NO_UNITS));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cut to its first 127"), std::string::npos) << err.substr(0, 300);
  // The first 127 characters, compacted: "a|b|b...".
  std::string ev, cp;
  ASSERT_TRUE(PLIV_DispExpr_To_EvalForms(typed.substr(0, 127), &ev, &cp));
  EXPECT_STREQ(eval_table()->TextValues[1], cp.c_str());
  EXPECT_EQ(std::string(PLIV_GetMaskEvalExpr()), ev);

  // A text stored by another way is cut when it is read for evaluation.
  std::free(eval_table()->TextValues[1]);
  eval_table()->TextValues[1] = ::strdup(typed.c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(std::string(PLIV_GetMaskEvalExpr()), ev);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cut to its first 127"), std::string::npos);
  EXPECT_LE(std::strlen(eval_table()->TextValues[1]), 127u);

  // 127 characters pass whole and quietly.
  const std::string fits = typed.substr(0, 121) + " OR c ";
  ASSERT_EQ(fits.size(), 127u);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_SetMaskEvalTableValueNew(0, 1, fits.c_str(), 1, 0, PLIV_NO_UNITS));
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("cut to"), std::string::npos);
  ASSERT_TRUE(PLIV_DispExpr_To_EvalForms(fits, &ev, &cp));
  EXPECT_STREQ(eval_table()->TextValues[1], cp.c_str());
}

TEST_F(Masks, ExpressionAndLengthValues) {
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_SetMaskEvalTableValueNew(0, 1, "a AND (b OR c)", 1, 0, PLIV_NO_UNITS));
  EXPECT_FALSE(PLIV_SetMaskEvalTableValueNew(0, 1, "a AND", 1, 0, PLIV_NO_UNITS));
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(eval_table()->TextValues[1], "a&(b|c)");  // the refused text left it in force

  // A first minimum on a new controller is taken as typed; the length limits
  // are no change of the masks' state.
  const int state = PLIVg_CF->X->MaskChangeCount;
  EXPECT_TRUE(PLIV_SetMaskLenTableValueNew(0, 1, 1, 0, PLIV_NO_UNITS, 10));
  EXPECT_EQ(PLIVg_CF->X->MaskChangeCount, state);
  EXPECT_EQ(sc->MaskLenMin, 10.0f);
  EXPECT_GE(sc->MaskLenMax, 11.0f);
  EXPECT_TRUE(PLIV_SetMaskLenTableValueNew(0, 2, 1, 0, PLIV_NO_UNITS, 50));
  struct Case {
    int col;
    float v;
    bool ok;
    float min, max;
  } cases[] = {
      {1, 60, true, 49, 50},    {2, 5, true, 49, 50},   {1, 10, true, 10, 50}, {2, 5, true, 10, 11},
      {1, 2500, false, 10, 11}, {2, -1, false, 10, 11}, {1, 10, true, 10, 11},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(PLIV_SetMaskLenTableValueNew(0, c.col, 1, 0, PLIV_NO_UNITS, c.v), c.ok) << c.col << " " << c.v;
    EXPECT_EQ(sc->MaskLenMin, c.min) << c.col << " " << c.v;
    EXPECT_EQ(sc->MaskLenMax, c.max) << c.col << " " << c.v;
  }
}

// A redisplay that the engine fails is reported and logged; the value
// stays set.
TEST_F(Masks, AFailedRedisplayIsReported) {
  ASSERT_GE(PLIV_NewSymMaskDO(nullptr), 0);
  ASSERT_TRUE(PLIV_InitMasksTable(sc));
  PLIV_EngineHandlersScope handlers;
  handlers.set(&PLIV_EngineHandlers::by_code, SE_Redisplay_AllVisible,
               [](DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *, const char *) { return PLIV_ENGINE_STOP; });
  DList *log = PLIV_CreateMessageList(), *saved_log = PLIV_message_log();
  PLIV_set_message_log(log);
  const struct {
    bool (*set)();
    const char *routine;
  } cases[] = {
      {[] { return PLIV_SetMaskTableValueNew(1, 2, "moved", 1, 1, PLIV_NO_UNITS); }, "PLIV_SetMaskTableValueNew"},
      {[] { return PLIV_SetMaskEvalTableValueNew(0, 1, "a", 1, 1, PLIV_NO_UNITS); }, "PLIV_SetMaskEvalTableValueNew"},
      {[] { return PLIV_SetMaskLenTableValueNew(0, 1, 1, 1, PLIV_NO_UNITS, 12); }, "PLIV_SetMaskLenTableValueNew"},
      {[] { return PLIV_SetMaskLenTableValueNew(0, 3, 1, 1, PLIV_NO_UNITS, 12); }, "PLIV_SetMaskLenTableValueNew"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.routine);
    while (log->head != nullptr) PLIV_ReleaseMessageListElement(log, log->head);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(c.set());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string("Error ") + c.routine), std::string::npos) << err;
    EXPECT_NE(err.find("Failed to redisplay."), std::string::npos) << err;
    bool logged = false;
    for (DListElmt *el = log->head; el != nullptr; el = el->next) {
      const auto *m = static_cast<const PLIV_MessageData *>(el->data);
      logged = logged ||
               (std::string(m->text) == "Failed to redisplay." && m->kind == MLK_Error && m->action == MLA_PopUp);
    }
    EXPECT_TRUE(logged);
  }
  PLIV_set_message_log(saved_log);
  dlist_destroy(log);
  std::free(log);
}

}  // namespace
