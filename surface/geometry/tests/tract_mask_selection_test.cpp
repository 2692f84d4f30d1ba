// Selecting planted tracts by box and ball masks: strict borders, balls of
// radius hdim x, "or" counting each tract once, "and" with an empty mask,
// expressions over mask letters (with a test evaluator in place of the
// viewer's), the cache on the mask-change counter, and the shadow mask.
#include "surface/geometry/tract_mask_selection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/objects/mask_objects.h"
#include "surface/objects/tract_objects.h"
#include "surface/tests/upcall_scope.h"
#include "surface/tracts/tract_records.h"

namespace {

// Test state behind the hooks.
std::vector<PLIV_MaskDO *> g_masks;
int g_state = 0;
std::string g_off_message;

int n_masks() { return static_cast<int>(g_masks.size()); }
PLIV_MaskDO *mask(int i) { return g_masks[i]; }
int state() { return g_state; }
void off(const char *m) { g_off_message = m; }
// Evaluates "a&b", "a|b" or "a&!b" (the forms the tests use).
bool eval(int N, int, unsigned char **v, const char *expr, unsigned char *res, unsigned char *varcol,
          unsigned char *rescol) {
  for (int i = 0; i < N; ++i) {
    const bool a = v[0] == nullptr || v[0][i], b = v[1] == nullptr || v[1][i];
    const std::string e(expr);
    res[i] = e == "a&b" ? (a && b) : e == "a|b" ? (a || b) : (a && !b);
    for (int c = 0; c < 4; ++c) rescol[4 * i + c] = res[i] ? varcol[c] : 128;
  }
  return true;
}

// A network of one bundle: tract k is a short segment along x at (0, k, 0)
// for k = 0 .. 9, plus one tract at (20, 0, 0) and one without points.
VANDREL_NETWORK *make_network() {
  std::vector<VANDREL_TRACT> tracts(12);
  for (int k = 0; k < 12; ++k) {
    tracts[k].id = k;
    tracts[k].N_coords = k == 11 ? 0 : 6;
    tracts[k].pts = k == 11 ? nullptr : static_cast<float *>(std::malloc(6 * sizeof(float)));
    if (k < 10) {
      const float p[6] = {-1.0f, float(k), 0.0f, 1.0f, float(k), 0.0f};
      std::memcpy(tracts[k].pts, p, sizeof p);
    } else if (k == 10) {
      const float p[6] = {20.0f, 0.0f, 0.0f, 21.0f, 0.0f, 0.0f};
      std::memcpy(tracts[k].pts, p, sizeof p);
    }
  }
  VANDREL_BUNDLE *b = AppCreateBundle(nullptr, 12, tracts.data());
  for (auto &t : tracts) std::free(t.pts);
  return AppAddBundleToNetwork(nullptr, &b, 0, 0, nullptr, nullptr);
}

PLIV_MaskDO *make_mask(const char *name, const char *type, float cx, float cy, float cz, float hx, float hy, float hz,
                       char letter) {
  PLIV_MaskDO *m = PLIV_Alloc_MaskDO(1, name, name, nullptr, 1);
  std::snprintf(m->mtype, sizeof m->mtype, "%s", type);
  m->cen[0] = cx, m->cen[1] = cy, m->cen[2] = cz;
  m->hdim[0] = hx, m->hdim[1] = hy, m->hdim[2] = hz;
  m->varname[0] = letter;
  m->varname[1] = '\0';
  m->init_col[0] = 1.0f, m->init_col[1] = 0.5f, m->init_col[2] = 0.0f, m->init_col[3] = 1.0f;
  return m;
}

class TractMasks : public testing::Test {
 protected:
  PLIV_UpcallScope upcalls;
  void SetUp() override {
    upcalls.set(&PLIV_GeometryUpcalls::tract_masks, {n_masks, mask, state, eval, off, PLIV_TractMaskByIdWithoutViewer});
    TDO = PLIV_Net2TractDO(make_network(), "planted", nullptr);
    ASSERT_NE(TDO, nullptr);
    g_state = 1;
  }
  void TearDown() override {
    PLIV_free_TractDO(TDO);
    for (auto *m : g_masks) PLIV_free_MaskDO(m);
    g_masks.clear();
    g_off_message.clear();
  }
  std::vector<int> selected() const {
    std::vector<int> s;
    for (int k = 0; TDO->tmask != nullptr && k < 12; ++k)
      if (TDO->tmask[k]) s.push_back(k);
    return s;
  }
  PLIV_TractDO *TDO = nullptr;
};

TEST_F(TractMasks, BoxesAndBallsWithStrictBorders) {
  struct Case {
    const char *type;
    float cy, hx, hy;
    int count;
  } cases[] = {
      {"box", 4.0f, 2.0f, 2.0f, 3},                                    // y = 3, 4, 5 (|dy| = 2 is on the face)
      {"Cube", 0.0f, 2.0f, 0.5f, 1},   {"ball", 4.0f, 2.0f, 5.0f, 3},  // radius 2: y = 3, 4, 5; y = 0 .. 8 are inside
                                                                       // the box
      {"sphere", 4.0f, 1.2f, 5.0f, 1}, {"torus", 4.0f, 2.0f, 5.0f, 0}, {"VURAZO", 4.0f, 9.0f, 9.0f, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    PLIV_MaskDO *m = make_mask("m", c.type, 0.0f, c.cy, 0.0f, c.hx, c.hy, 5.0f, 'a');
    unsigned char *flags = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_TractMaskIntersect(TDO, m, &flags), c.count);
    const std::string err = testing::internal::GetCapturedStderr();
    if (std::string(c.type) == "torus") {
      EXPECT_NE(err.find("Not ready for mask type torus"), std::string::npos);
    }
    // A second call flags nothing new.
    if (flags != nullptr) {
      EXPECT_EQ(PLIV_TractMaskIntersect(TDO, m, &flags), 0);
    }
    std::free(flags);
    PLIV_free_MaskDO(m);
  }
  EXPECT_EQ(PLIV_TractMaskIntersect(nullptr, nullptr, nullptr), -1);
}

TEST_F(TractMasks, OrAndAndSelections) {
  g_masks.push_back(make_mask("m1", "box", 0.0f, 4.5f, 0.0f, 2.0f, 10.0f, 1.0f, 'a'));  // all ten
  g_masks.push_back(make_mask("m2", "box", 0.5f, 4.5f, 0.0f, 2.0f, 10.0f, 1.0f, 'b'));  // the same ten
  EXPECT_EQ(PLIV_TractMasksIntersect(TDO, ""), 10);                                     // not 20
  EXPECT_EQ(TDO->N_tmask, 10);
  // No change of the counter: the stored count, without testing.
  g_masks[0]->cen[1] = 100.0f;
  EXPECT_EQ(PLIV_TractMasksIntersect(TDO, "or"), 10);
  ++g_state;
  EXPECT_EQ(PLIV_TractMasksIntersect(TDO, "OR"), 10);
  // "and" with a mask that holds nothing clears everything.
  ++g_state;
  EXPECT_EQ(PLIV_TractMasksIntersect(TDO, "and"), 0);
  EXPECT_TRUE(selected().empty());
  // Moving it onto tracts 2..4 selects exactly those.
  g_masks[0]->cen[1] = 3.0f;
  g_masks[0]->hdim[1] = 1.5f;
  EXPECT_EQ(PLIV_TractMasksIntersect(TDO, "AND"), 3);
  EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(PLIV_TractMasksIntersect(nullptr, "or"), -1);
}

TEST_F(TractMasks, ExpressionsOverMaskLetters) {
  g_masks.push_back(make_mask("m1", "box", 0.0f, 2.0f, 0.0f, 2.0f, 2.5f, 1.0f, 'a'));  // tracts 0..4
  g_masks.push_back(make_mask("m2", "box", 0.0f, 4.0f, 0.0f, 2.0f, 1.5f, 1.0f, 'b'));  // tracts 3..5
  g_masks.push_back(make_mask("bad", "box", 0.0f, 4.0f, 0.0f, 2.0f, 1.5f, 1.0f, '7'));
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_TractMasksIntersect(TDO, "a&!b"), 3);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad variable name: 7"), std::string::npos);
  EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(TDO->UseTcols);
  ASSERT_NE(TDO->tcols, nullptr);
  EXPECT_EQ(TDO->tcols[0], 255);
  EXPECT_EQ(TDO->tcols[1], 127);
  auto *P = static_cast<PLIV_MASK_EVAL_PARAMS *>(TDO->MaskEvalParams);
  EXPECT_STREQ(P->used_letters, "ab");
  EXPECT_EQ(std::string(P->mask_id_list), std::string(g_masks[0]->idcode_str) + g_masks[1]->idcode_str);
  ++g_state;
  EXPECT_EQ(PLIV_TractMasksIntersect(TDO, "a&b"), 2);
  // A letter without a mask turns the expression off.
  ++g_state;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_TractMasksIntersect(TDO, "a&c"), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_off_message, "Variable c has no mask associated with it.Expression usage turned off");
  // "or" afterwards drops the colours.
  EXPECT_EQ(PLIV_TractMasksIntersect(TDO, "or"), 6);
  EXPECT_FALSE(TDO->UseTcols);
  EXPECT_EQ(TDO->tcols, nullptr);
}

}  // namespace
