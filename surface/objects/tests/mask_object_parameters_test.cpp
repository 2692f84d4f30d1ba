// Changes to masks through the parameter routine, and variable names.
#include "surface/objects/mask_object_parameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "surface/tests/mask_test_support.h"

namespace {

PLIV_MaskDO *built_mask(int n, const char *mtype) {
  PLIV_MaskDO *m = PLIV_Alloc_MaskDO(n, "m", nullptr, nullptr, 1);
  strcpy(m->mtype, mtype);
  for (int i = 0; i < 3 * n; ++i) m->hdim[i] = m->init_hdim[i] = 1.0f;
  for (int i = 0; i < 4 * n; ++i) m->init_col[i] = 1.0f;
  EXPECT_TRUE(PLIV_AccessorizeMDO(m));
  return m;
}

TEST(MaskParameters, TypeTest) {
  struct Case {
    const char *text;
    bool ok;
  } cases[] = {{"box", true},
               {"CUBE", true},
               {"Ball", false},  // "ball" and "sphere" are looked for as written
               {"sphere", true},
               {"my ball", true},
               {"spheres", true},
               {"boxes", false},
               {"cylinder", false},
               {"surf", false},
               {"", false},
               {nullptr, false}};
  for (const Case &c : cases) EXPECT_EQ(PLIV_is_mask_type_ok(c.text), c.ok) << (c.text ? c.text : "NULL");
}

TEST(MaskParameters, ChangesAndTheirResults) {
  mask_test::Builders builders;
  EXPECT_EQ(PLIV_MDO_New_Params(nullptr, nullptr, nullptr, nullptr, "x", nullptr, -1, -1, 18), -1);

  PLIV_MaskDO *m = built_mask(1, "box");
  PLIV_SurfaceObject *so = m->SO;
  // Nothing to do.
  EXPECT_EQ(PLIV_MDO_New_Params(m, nullptr, nullptr, nullptr, nullptr, nullptr, -1, -1, 18), -1);
  // A label alone keeps the surface.
  EXPECT_EQ(PLIV_MDO_New_Params(m, nullptr, nullptr, nullptr, "renamed", nullptr, -1, -1, 18), 1);
  EXPECT_STREQ(m->Label, "renamed");
  EXPECT_EQ(m->SO, so);
  // A type that passes the test but cannot be drawn fails the rebuild:
  // the mask gets its box back, with a surface.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_MDO_New_Params(m, nullptr, nullptr, nullptr, nullptr, "my ball", -1, -1, 18), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to create SO etc!"), std::string::npos);
  EXPECT_STREQ(m->mtype, "box");
  EXPECT_NE(m->SO, nullptr);
  EXPECT_STREQ(m->Label, "renamed");
  // A type that fails the test changes nothing.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_MDO_New_Params(m, nullptr, nullptr, nullptr, "x", "cylinder", -1, -1, 18), -2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not ready for type cylinder"), std::string::npos);
  EXPECT_STREQ(m->mtype, "box");
  EXPECT_STREQ(m->Label, "renamed");
  // Box 3, 4, 5 turned into a ball gets equal half-dimensions.
  const float h[3] = {3, 4, 5};
  EXPECT_EQ(PLIV_MDO_New_Params(m, nullptr, h, nullptr, nullptr, nullptr, -1, -1, 18), 1);
  m->init_hdim[0] = 7.0f;
  EXPECT_EQ(PLIV_MDO_New_Params(m, nullptr, nullptr, nullptr, nullptr, "ball", -1, -1, 18), 1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(m->hdim[k], 3.0f);
    EXPECT_EQ(m->init_hdim[k], 7.0f);
  }
  // Transparency, alpha and dimming rebuild and keep the sent flag.
  m->SO->SentToOrnu = 1;
  EXPECT_EQ(PLIV_MDO_New_Params(m, nullptr, nullptr, nullptr, nullptr, nullptr, 0.5f, 0.25f, 3), 1);
  EXPECT_EQ(m->trans, 3);
  EXPECT_EQ(m->SO->TransMode, 3);
  EXPECT_EQ(m->SO->SentToOrnu, 1);
  EXPECT_FLOAT_EQ(m->dcolv[0], 0.25f);
  EXPECT_FLOAT_EQ(m->dcolv[3], 0.5f);
  // A new colour keeps dim and makes a surface not yet sent.
  const float col[4] = {0, 1, 0, 1};
  EXPECT_EQ(PLIV_MDO_New_Params(m, nullptr, nullptr, col, nullptr, nullptr, -1, -1, 18), 1);
  EXPECT_FLOAT_EQ(m->dcolv[1], 0.25f);
  EXPECT_EQ(m->SO->SentToOrnu, 0);
  PLIV_free_MaskDO(m);

  // Half-dimensions on a type it cannot draw.
  PLIV_MaskDO *s = built_mask(1, "box");
  strcpy(s->mtype, "surf");
  so = s->SO;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_MDO_New_Params(s, nullptr, h, nullptr, nullptr, nullptr, -1, -1, 18), -2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot change dims for type surf"), std::string::npos);
  EXPECT_EQ(s->hdim[0], 1.0f);
  // A "surf" mask moves its surface's nodes without a rebuild.
  const float c[3] = {10, 0, 0};
  const float x0 = so->NodeList[0], cx = so->Center[0];
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_MDO_New_Params(s, c, nullptr, nullptr, nullptr, nullptr, -1, -1, 18), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(s->SO, so);
  EXPECT_FLOAT_EQ(so->NodeList[0], x0 + 10.0f - cx);
  EXPECT_EQ(so->Center[0], 10.0f);
  PLIV_free_MaskDO(s);
}

TEST(MaskParameters, MoveIsRelativeToInitialCentres) {
  mask_test::Builders builders;
  PLIV_MaskDO *m = built_mask(2, "cube");
  m->init_cen[3] = 10.0f;
  m->cen[0] = m->cen[3] = 99.0f;  // current centres play no part
  const float to[3] = {5, 5, 5};
  EXPECT_EQ(PLIV_MDO_New_Params(m, to, nullptr, nullptr, nullptr, nullptr, -1, -1, 18), 1);
  const float want[6] = {5, 5, 5, 15, 5, 5};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m->cen[i], want[i]);
  // The surface was rebuilt at the new place.
  EXPECT_FLOAT_EQ(m->SO->NodeList[0], 4.0f);
  PLIV_free_MaskDO(m);
}

TEST(MaskParameters, VariableNames) {
  mask_test::Registry reg;
  PLIV_MaskDO *a = reg.add_named("A", "a");
  PLIV_MaskDO *b = reg.add_named("B", "b");
  PLIV_MaskDO *c = reg.add_named("C", "c");
  // Taking b over gives its old holder the first free letter (c).
  ASSERT_TRUE(PLIV_MDO_SetVarName(c, "b"));
  EXPECT_STREQ(c->varname, "b");
  EXPECT_STREQ(b->varname, "c");
  // The own letter again changes nothing.
  ASSERT_TRUE(PLIV_MDO_SetVarName(b, "c"));
  EXPECT_STREQ(b->varname, "c");
  EXPECT_STREQ(c->varname, "b");
  EXPECT_EQ(PLIV_MDO_GetVar("abc"), a);
  EXPECT_EQ(PLIV_MDO_GetVar("q"), nullptr);
  EXPECT_EQ(PLIV_MDO_GetVar(nullptr), nullptr);
  EXPECT_EQ(PLIV_MDO_GetVar(""), nullptr);
  // A refused name leaves the name as it was.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_MDO_SetVarName(a, "Q"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad variable name Q"), std::string::npos);
  EXPECT_STREQ(a->varname, "a");

  // An unregistered mask taking a letter: the holder must not get it back.
  PLIV_MaskDO *fresh = PLIV_Alloc_MaskDO(1, "F", nullptr, nullptr, 0);
  ASSERT_TRUE(PLIV_MDO_SetVarName(fresh, "a"));
  EXPECT_STREQ(fresh->varname, "a");
  EXPECT_STREQ(a->varname, "d");
  PLIV_free_MaskDO(fresh);
}

TEST(MaskParameters, AutomaticNamesStopAtY) {
  mask_test::Registry reg;
  for (char l = 'a'; l <= 'y'; ++l) {
    const char name[2] = {l, '\0'};
    reg.add_named(name, name);
  }
  PLIV_MaskDO *m = PLIV_Alloc_MaskDO(1, "late", nullptr, nullptr, 0);
  ASSERT_TRUE(PLIV_MDO_SetVarName(m, nullptr));
  EXPECT_STREQ(m->varname, "");
  ASSERT_TRUE(PLIV_MDO_SetVarName(m, "z"));
  EXPECT_STREQ(m->varname, "z");
  // A bad stored name is reported and skipped.
  mask_test::registered()[3]->varname[0] = '7';
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_MDO_SetVarName(m, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad variable name for mdo d"), std::string::npos);
  EXPECT_STREQ(m->varname, "d");
  PLIV_free_MaskDO(m);
}

TEST(MaskParameters, SingleLowercaseLetterAndBoxType) {
  for (const char *s : {"ab", "A", "", "1"}) EXPECT_FALSE(PLIV_is_single_lowercase_letter(s)) << s;
  EXPECT_FALSE(PLIV_is_single_lowercase_letter(nullptr));
  EXPECT_TRUE(PLIV_is_single_lowercase_letter("z"));
  // Every mask type text but one naming both a sphere and a ball.
  for (const char *s : {"my ball", "sphere", "box", "", "cube"}) EXPECT_TRUE(PLIV_is_box_mask_type(s)) << s;
  for (const char *s : {"sphere and ball", "ballsphere"}) EXPECT_FALSE(PLIV_is_box_mask_type(s)) << s;
  EXPECT_FALSE(PLIV_is_box_mask_type(nullptr));
}

}  // namespace
