// Masks as "Mask" markup elements: the attribute texts written, reading
// back (also through the markup text form), defaults and refusals.
#include "surface/objects/mask_object_markup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_read.h"
#include "markup/ni_write.h"
#include "surface/objects/mask_object_files.h"
#include "surface/objects/mask_object_parameters.h"
#include "surface/tests/mask_test_support.h"

namespace {

// NI_get_attribute gives a null pointer for a missing attribute, and building a std::string from
// null is undefined, so a marker text stands in for it. A missing attribute then shows up as a
// plain text mismatch in the failure output.
std::string attr(const NI_group *g, const char *name) {
  const char *v = NI_get_attribute(g, name);
  return v ? v : "<absent>";
}

// The type is given as "sphere" but the mask records "ball", which AttributesWritten relies on.
// The caller owns the mask and ends it with PLIV_free_MaskDO.
PLIV_MaskDO *white_ball() {
  char mtype[8];
  PLIV_MaskDO *m = PLIV_SymMaskDO("sphere(0, 0, 0; 20, 20, 20)", mtype, "msk0", 0);
  EXPECT_NE(m, nullptr);
  return m;
}

// The same mask in everything the element carries but its identity.
void expect_same_shapes(const PLIV_MaskDO *a, const PLIV_MaskDO *b) {
  EXPECT_STREQ(a->mtype, b->mtype);
  EXPECT_STREQ(a->Label, b->Label);
  // The loops below index both masks by a's count, so a different count has to stop the helper
  // here. ASSERT_EQ only leaves this helper; the calling test carries on.
  ASSERT_EQ(a->N_obj, b->N_obj);
  for (int i = 0; i < 3 * a->N_obj; ++i) {
    EXPECT_FLOAT_EQ(a->cen[i], b->cen[i]);
    EXPECT_FLOAT_EQ(a->hdim[i], b->hdim[i]);
    EXPECT_FLOAT_EQ(a->init_cen[i], b->init_cen[i]);
    EXPECT_FLOAT_EQ(a->init_hdim[i], b->init_hdim[i]);
  }
  // Colours take four values per shape against three for coordinates: 3 shapes give 12 and 9. Both
  // masks need colour arrays, which PLIV_Alloc_MaskDO leaves null when its last argument is 0. The
  // element has no dcolv attribute, so equal dcolv values mean the reader worked them out again
  // from init_col and dim.
  for (int i = 0; i < 4 * a->N_obj; ++i) {
    EXPECT_FLOAT_EQ(a->init_col[i], b->init_col[i]);
    EXPECT_FLOAT_EQ(a->dcolv[i], b->dcolv[i]);
  }
  EXPECT_FLOAT_EQ(a->dim, b->dim);
  EXPECT_EQ(a->trans, b->trans);
  EXPECT_STREQ(a->varname, b->varname);
}

TEST(MaskMarkup, AttributesWritten) {
  PLIV_MaskDO *m = white_ball();
  NI_group *parent = NI_new_group_element();
  // Given a parent, the writer also hangs the new group into it. Freeing the parent further down
  // therefore releases g as well, and g must not be freed on its own or used after that.
  NI_group *g = PLIV_MDO_to_NIMDO(m, parent);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->name, "Mask");
  EXPECT_EQ(g->part_num, 0);
  ASSERT_EQ(parent->part_num, 1);
  EXPECT_EQ(parent->part[0], g);
  const char *order[] = {"idcode_str", "label",    "mtype", "cen",   "hdim",   "init_cen",
                         "init_hdim",  "init_col", "dim",   "trans", "varname"};
  ASSERT_EQ(g->attr_num, 11);  // no parent, one shape: nothing more
  // Attributes are compared by position, so the order in which the writer sets them is fixed here
  // too, not just their presence.
  for (int i = 0; i < 11; ++i) EXPECT_STREQ(g->attr_name[i], order[i]);
  EXPECT_EQ(attr(g, "idcode_str"), m->idcode_str);
  EXPECT_EQ(attr(g, "label"), "msk0");
  EXPECT_EQ(attr(g, "mtype"), "ball");
  // In a list each number has a space before it, the first included, while single numbers such as
  // dim have none.
  EXPECT_EQ(attr(g, "cen"), " 0.000000 0.000000 0.000000");
  EXPECT_EQ(attr(g, "hdim"), " 20.000000 20.000000 20.000000");
  EXPECT_EQ(attr(g, "init_col"), " 1.000000 1.000000 1.000000 1.000000");
  EXPECT_EQ(attr(g, "dim"), "1.000000");
  EXPECT_EQ(attr(g, "trans"), "9");
  EXPECT_EQ(attr(g, "varname"), "a");
  NI_free_element(parent);

  // A parent code adds Parent_idcode_str, which the first element left out: its 11 attributes were
  // the complete set without a parent.
  ASSERT_TRUE(PLIV_MDO_SetParent(m, "SURF", 3));
  // With no parent group the new element belongs to the caller, who frees it directly.
  NI_group *own = PLIV_MDO_to_NIMDO(m, nullptr);
  EXPECT_EQ(attr(own, "Parent_idcode_str"), "SURF");
  NI_free_element(own);
  // An empty type counts as missing: the writer refuses it with the "NULL mtype" message. This
  // comes last because the mask cannot be written any more afterwards.
  m->mtype[0] = '\0';
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_MDO_to_NIMDO(m, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL mtype"), std::string::npos);
  EXPECT_EQ(PLIV_MDO_to_NIMDO(nullptr, nullptr), nullptr);
  PLIV_free_MaskDO(m);
}

TEST(MaskMarkup, RoundTripThroughMarkupText) {
  PLIV_MaskDO *m = white_ball();
  const float c[3] = {1.5f, -2.25f, 3}, col[4] = {0.2f, 0.4f, 0.6f, 0.8f};
  ASSERT_TRUE(PLIV_Set_MaskDO_Cen(m, c));
  // The factor dims red, green and blue but not alpha: dcolv of a shape becomes 0.15, 0.3, 0.45
  // and 0.8. The reader has to arrive at the same four values from init_col and dim.
  ASSERT_TRUE(PLIV_Set_MaskDO_Color(m, col, 0.75f));
  // 14 differs both from the allocation default of 9 and from the 0 used when the attribute is
  // absent, so a reader that skipped trans would fail the comparison.
  m->trans = 14;
  NI_group *g = PLIV_MDO_to_NIMDO(m, nullptr);
  char *text = NI_write_element_tostring(g);
  ASSERT_NE(text, nullptr);
  void *back = NI_read_element_fromstring(text);
  // The text goes away before the parsed element is used, so the element must hold its own copies
  // of names and values.
  free(text);
  ASSERT_NE(back, nullptr);
  mask_test::Registry reg;
  PLIV_MaskDO *r = PLIV_NIMDO_to_MDO(static_cast<NI_group *>(back));
  ASSERT_NE(r, nullptr);
  expect_same_shapes(m, r);
  EXPECT_STREQ(r->Parent_idcode_str, m->idcode_str);  // the stored code becomes the parent
  EXPECT_NE(r->Saux, nullptr);
  EXPECT_EQ(r->SO, nullptr);
  // Reading the same element again gives the same identifier code.
  PLIV_MaskDO *again = PLIV_NIMDO_to_MDO(static_cast<NI_group *>(back));
  // Two live masks now carry the same code. The code follows from the element's content and does
  // not tell separate records apart.
  EXPECT_STREQ(again->idcode_str, r->idcode_str);
  PLIV_free_MaskDO(again);
  PLIV_free_MaskDO(r);
  NI_free_element(back);
  NI_free_element(g);
  PLIV_free_MaskDO(m);
}

TEST(MaskMarkup, SeveralShapesAreAllKept) {
  mask_test::Registry reg;
  // The last argument asks for colour arrays. With 0 there, init_col and dcolv would be null and
  // the colour loop below would write through null.
  PLIV_MaskDO *m = PLIV_Alloc_MaskDO(3, "three", nullptr, nullptr, 1);
  strcpy(m->mtype, "cube");
  // Centres run from 0 to 8 and half-dimensions from 0.5 to 8.5, all different, so a shifted or
  // swapped value cannot go unnoticed. None is negative, since the reader refuses negative
  // half-dimensions.
  for (int i = 0; i < 9; ++i) {
    m->cen[i] = m->init_cen[i] = static_cast<float>(i);
    m->hdim[i] = m->init_hdim[i] = static_cast<float>(i) + 0.5f;
  }
  // Each shape gets 0, 0.1, 0.2 and alpha 1. Setting dcolv equal to init_col is only consistent
  // with the dim of 1 set next; any other factor would make the recomputed dcolv differ.
  for (int i = 0; i < 12; ++i) m->init_col[i] = m->dcolv[i] = (i % 4 == 3) ? 1.0f : 0.1f * (i % 4);
  m->dim = 1.0f;
  m->varname[0] = 'c';
  NI_group *g = PLIV_MDO_to_NIMDO(m, nullptr);
  // The count is written only when there is more than one shape; a single-shape element has no
  // N_obj.
  EXPECT_EQ(attr(g, "N_obj"), "3");
  PLIV_MaskDO *r = PLIV_NIMDO_to_MDO(g);
  ASSERT_NE(r, nullptr);
  expect_same_shapes(m, r);
  PLIV_free_MaskDO(r);
  // A multi-shape list that is short is refused, not padded.
  NI_set_attribute(g, "hdim", " 1 1 1 2 2 2");
  testing::internal::CaptureStderr();
  // Three shapes need 3 * 3 = 9 numbers and the text has 6. With a single shape a short list is
  // accepted instead, as ReadingDefaultsAndPartialLists shows.
  EXPECT_EQ(PLIV_NIMDO_to_MDO(g), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Attribute hdim holds 6 values where 9 were expected"),
            std::string::npos);
  NI_free_element(g);
  PLIV_free_MaskDO(m);

  // Masks without colours (from a 4-column file) are written white.
  PLIV_MaskDO *plain = PLIV_Alloc_MaskDO(1, "plain", nullptr, nullptr, 0);
  // Allocation leaves the type empty, and the writer refuses an empty type, so one has to be set
  // before writing.
  strcpy(plain->mtype, "cube");
  NI_group *pg = PLIV_MDO_to_NIMDO(plain, nullptr);
  // init_col is a null pointer in this mask, so the writer has to supply the white itself.
  EXPECT_EQ(attr(pg, "init_col"), " 1.000000 1.000000 1.000000 1.000000");
  NI_free_element(pg);
  PLIV_free_MaskDO(plain);
}

// Makes a free-standing group under the name "Mask", without which the reader refuses it. The
// caller frees the group.
NI_group *element(std::initializer_list<std::pair<const char *, const char *>> attrs) {
  NI_group *g = NI_new_group_element();
  NI_rename_group(g, "Mask");
  for (const auto &a : attrs) NI_set_attribute(g, a.first, a.second);
  return g;
}

TEST(MaskMarkup, ReadingDefaultsAndPartialLists) {
  mask_test::Registry reg;
  struct Case {
    NI_group *g;
    // dcolv0 is the expected init_col[0] * dim: 1 * 0 = 0 in the first case and 0.5 * 1 = 0.5 in
    // the second.
    float cen[3], dim, dcolv0;
    int trans;
  } cases[] = {
      // No dim: 0, so black whatever init_col says; no trans: 0.
      {element({{"mtype", "ball"}, {"label", "x"}, {"init_col", "1 1 1 1"}}), {0, 0, 0}, 0.0f, 0.0f, 0},
      // Two numbers leave z at 0; extra numbers are ignored.
      {element({{"mtype", "box"}, {"label", "x"}, {"cen", " 4 5"}, {"dim", "1"}, {"init_col", "0.5 1 1 1"}}),
       {4, 5, 0},
       1.0f,
       0.5f,
       0},
      {element({{"mtype", "sphere"}, {"label", "x"}, {"cen", "1 2 3 4 5"}, {"trans", "12"}}),
       {1, 2, 3},
       0.0f,
       0.0f,
       12},
  };
  for (Case &c : cases) {
    PLIV_MaskDO *m = PLIV_NIMDO_to_MDO(c.g);
    ASSERT_NE(m, nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(m->cen[k], c.cen[k]);
    EXPECT_FLOAT_EQ(m->dim, c.dim);
    EXPECT_FLOAT_EQ(m->dcolv[0], c.dcolv0);
    EXPECT_EQ(m->trans, c.trans);
    PLIV_free_MaskDO(m);
    NI_free_element(c.g);
  }
  // Labels made for elements without one count up.
  NI_group *nolabel = element({{"mtype", "cube"}});
  PLIV_MaskDO *l1 = PLIV_NIMDO_to_MDO(nolabel);
  PLIV_MaskDO *l2 = PLIV_NIMDO_to_MDO(nolabel);
  ASSERT_TRUE(l1 && l2);
  EXPECT_EQ(strncmp(l1->Label, "Lmsk", 4), 0);
  // The number follows the four letters of "Lmsk". Only the step of one is checked, as the
  // starting number depends on how many unlabelled masks were read earlier in the run.
  EXPECT_EQ(atoi(l2->Label + 4), atoi(l1->Label + 4) + 1);
  PLIV_free_MaskDO(l1);
  PLIV_free_MaskDO(l2);
  NI_free_element(nolabel);
}

TEST(MaskMarkup, RefusedElements) {
  mask_test::Registry reg;
  struct Case {
    NI_group *g;
    const char *message;
  } cases[] = {
      {element({{"mtype", "Ball"}}), "Unexpected mtype Ball"},
      {element({{"label", "x"}}), "Unexpected mtype NULL"},
      {element({{"mtype", "box"}, {"hdim", "1 -2 3"}}), "Negative half-dimension"},
      {element({{"mtype", "box"}, {"cen", "1 inf 0"}}), "not a finite number"},
      {element({{"mtype", "box"}, {"N_obj", "-2"}}), "Bad N_obj -2"},
  };
  // Each case has its own capture, so a message printed for one case cannot satisfy the check of
  // another.
  for (Case &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_NIMDO_to_MDO(c.g), nullptr) << c.message;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.message;
    NI_free_element(c.g);
  }
  NI_group *other = NI_new_group_element();
  NI_rename_group(other, "NotAMask");
  // The type is a valid one, which leaves the group's name as the reason for the refusal.
  NI_set_attribute(other, "mtype", "box");
  EXPECT_EQ(PLIV_NIMDO_to_MDO(other), nullptr);
  NI_free_element(other);
  EXPECT_EQ(PLIV_NIMDO_to_MDO(nullptr), nullptr);
  // A colour outside 0 to 1 is taken as it stands.
  NI_group *bright = element({{"mtype", "box"}, {"init_col", "1 1 7 1"}, {"dim", "1"}});
  PLIV_MaskDO *m = PLIV_NIMDO_to_MDO(bright);
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->init_col[2], 7.0f);
  // The dimmed value is 7 * 1 = 7; neither array is clamped to the 0 to 1 range.
  EXPECT_FLOAT_EQ(m->dcolv[2], 7.0f);
  PLIV_free_MaskDO(m);
  NI_free_element(bright);
}

TEST(MaskMarkup, StoredLetterIsTakenOver) {
  mask_test::Registry reg;
  PLIV_MaskDO *a = reg.add_named("A", "a");
  PLIV_MaskDO *b = reg.add_named("B", "b");
  NI_group *g = element({{"mtype", "box"}, {"label", "new"}, {"varname", "b"}});
  PLIV_MaskDO *m = PLIV_NIMDO_to_MDO(g);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->varname, "b");
  // With a held by A and b taken by the new mask, c is the first free letter, and the former
  // holder of b receives it.
  EXPECT_STREQ(b->varname, "c");
  EXPECT_STREQ(a->varname, "a");
  PLIV_free_MaskDO(m);
  NI_free_element(g);
}

// An empty stored name is a bad variable name: the new mask keeps an empty
// name, and the lookup of the empty name finds the first such mask.
TEST(MaskMarkup, EmptyStoredNameIsRefusedAndLeftEmpty) {
  mask_test::Registry reg;
  reg.add_named("A", "a");
  NI_group *g = element({{"mtype", "box"}, {"label", "new"}, {"varname", ""}});
  testing::internal::CaptureStderr();
  PLIV_MaskDO *m = PLIV_NIMDO_to_MDO(g);
  const std::string err = testing::internal::GetCapturedStderr();
  // A refused name is reported but does not fail the reading: the caller still gets a mask.
  ASSERT_NE(m, nullptr);
  EXPECT_NE(err.find("Bad variable name"), std::string::npos) << err;
  EXPECT_STREQ(m->varname, "");
  PLIV_MaskDO *unnamed = reg.add_named("U", "u");
  unnamed->varname[0] = '\0';
  // m is alive with an empty name as well, yet the lookup returns the mask added through reg. A
  // mask that was merely read is not among those searched.
  EXPECT_EQ(PLIV_MDO_GetVar(""), unnamed);
  PLIV_free_MaskDO(m);
  NI_free_element(g);
}

}  // namespace
