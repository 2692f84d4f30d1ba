// Label tables made from colour-map groups, and the attribute copy between
// datasets: dataset-wide and per-column copies, the list of names, and the
// errors that stop a copy part way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/label_table_groups.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_attribute_copy.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_types.h"

namespace {

// Looks through the list of names itself, so an attribute that has no value still counts as
// present. The cast is not checked: pass groups only.
bool has_attribute(const void *nini, const char *name) {
  const auto *g = static_cast<const NI_group *>(nini);
  for (int i = 0; i < g->attr_num; ++i)
    if (std::strcmp(g->attr_name[i], name) == 0) return true;
  return false;
}

// A colour map of three float columns R, G, B with 64 rows.
PLIV_DSET *colour_map() {
  PLIV_DSET *c = PLIV_CreateDsetPointer("cmap", PLIV_LABEL_TABLE_OBJECT, nullptr, nullptr, 64);
  std::vector<float> v(64, 0.25f);
  EXPECT_EQ(PLIV_AddDsetNelCol(c, "R", R_col, v.data(), nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelCol(c, "G", G_col, v.data(), nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelCol(c, "B", B_col, v.data(), nullptr, 1), 1);
  // The conversion should carry these over. All four get the value 1 first, and the name is then
  // overwritten below.
  for (const char *a : {"Name", "Sgn", "top_frac", "M0"}) NI_set_attribute(c->ngr, a, "1");
  NI_set_attribute(c->ngr, "Name", "cmap");
  return c;
}

// The columns are labelled c0, c1 and so on. Only the fourth is a z-score, so a test that needs a
// column with a statistic has to ask for at least four.
PLIV_DSET *float_dset(const char *name, int ncols) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(name, PLIV_NODE_BUCKET, nullptr, nullptr, 2);
  const float v[] = {1, 2};
  for (int i = 0; i < ncols; ++i) {
    char lab[16];
    std::snprintf(lab, sizeof lab, "c%d", i);
    EXPECT_EQ(PLIV_AddDsetNelCol(d, lab, i == 3 ? Z_score : Generic_Float, v, nullptr, 1), 1);
  }
  return d;
}

void add_float_attr(PLIV_DSET *d, const char *name, float value) {
  NI_element *a = NI_new_data_element("ORNU_atr", 1);
  NI_set_attribute(a, "atr_name", name);
  // The address is that of a parameter, which is gone after the return; this works because
  // NI_add_column copies the data.
  NI_add_column(a, NI_FLOAT, &value);
  NI_add_to_group(d->ngr, a);
}

// Gives the names in the order of the parts. Groups and elements without atr_name, such as the
// data element, are left out, so the result can be compared before and after a copy.
std::vector<std::string> attr_names(const PLIV_DSET *d) {
  std::vector<std::string> out;
  for (int i = 0; i < d->ngr->part_num; ++i) {
    if (d->ngr->part_typ[i] != NI_ELEMENT_TYPE) continue;
    const char *an = NI_get_attribute(d->ngr->part[i], "atr_name");
    if (an) out.emplace_back(an);
  }
  return out;
}

TEST(LabelTables, FromColourMapGroup) {
  PLIV_DSET *c = colour_map();
  // A new group with its own data: it is freed below while the colour map is still in use.
  NI_group *t = PLIV_NICmapToNICmap(c->ngr);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->name, "ORNU_labeltable");
  // The table should have exactly one data element and no index list, since its rows stand for
  // themselves.
  int data = 0, index = 0;
  for (int i = 0; i < t->part_num; ++i) {
    if (t->part_typ[i] != NI_ELEMENT_TYPE) continue;
    auto *e = static_cast<NI_element *>(t->part[i]);
    if (std::strcmp(e->name, "SPARSE_DATA") == 0) {
      ++data;
      EXPECT_EQ(e->vec_len, 64);
      EXPECT_EQ(e->vec_num, 3);
    }
    if (std::strcmp(e->name, "INDEX_LIST") == 0) ++index;
  }
  EXPECT_EQ(data, 1);
  EXPECT_EQ(index, 0);
  // Wraps the group so that the column functions, which take a dataset, can read it. The record
  // owns nothing and is not freed. Its data element has to be looked up first, as nothing else
  // fills it in.
  PLIV_DSET view{};
  view.ngr = t;
  view.dnel = PLIV_FindDsetDataElement(&view);
  ASSERT_NE(view.dnel, nullptr);
  for (int k = 0; k < 3; ++k) {
    char *lab = PLIV_DsetColLabelCopy(&view, k, 0);
    EXPECT_EQ(std::string(lab), std::string(1, "RGB"[k]));
    std::free(lab);
    // Relies on R_col, G_col and B_col being consecutive values.
    EXPECT_EQ(PLIV_TypeOfDsetColNumb(&view, k), R_col + k);
  }
  // colour_map() does not set flipped; the other four were set on the source.
  for (const char *a : {"Name", "flipped", "Sgn", "top_frac", "M0"}) EXPECT_TRUE(has_attribute(t, a)) << a;
  EXPECT_STREQ(NI_get_attribute(t, "flipped"), "");  // present without a value
  NI_free_element(t);

  // The dataset type alone decides whether the group is taken for a colour map; its columns are
  // still R, G and B.
  NI_set_attribute(c->ngr, "dset_type", "Node_Bucket");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_NICmapToNICmap(c->ngr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not a colormap object"), std::string::npos);
  PLIV_FreeDset(c);
}

TEST(AttributeCopy, DatasetWideWithTimeStepAndLabelTable) {
  PLIV_DSET *src = float_dset("s.dset", 2);
  ASSERT_TRUE(PLIV_SetDsetTR(src, 2.0));
  PLIV_DSET *c = colour_map();
  NI_group *t = PLIV_NICmapToNICmap(c->ngr);
  PLIV_FreeDset(c);
  // The table now belongs to src and goes with it. The colour map it came from is already freed,
  // so the two share no memory.
  NI_add_to_group(src->ngr, t);
  // Not in the list of names below, so it has to stay behind.
  add_float_attr(src, "SOMETHING_ELSE", 1.0f);
  PLIV_DSET *dst = float_dset("d.dset", 2);
  const auto before = attr_names(dst);
  // The list ends with a null pointer. TR stands for the time step, which is an attribute of the
  // data element, and the label table is a group, so neither adds an attribute element to dst.
  char *list[] = {const_cast<char *>("TR"), const_cast<char *>("ORNU_labeltable"), nullptr};
  ASSERT_TRUE(PLIV_CopyDsetAttributes(src, dst, list, -1, -1));
  double tr = 0;
  EXPECT_TRUE(PLIV_is_TimeSeries_dset(dst, &tr));
  EXPECT_DOUBLE_EQ(tr, 2.0);
  EXPECT_EQ(attr_names(dst), before);  // no attribute element copied
  int groups = 0;
  // Adds 1 for each part that is a group; the copied label table should be the only one.
  for (int i = 0; i < dst->ngr->part_num; ++i) groups += dst->ngr->part_typ[i] == NI_GROUP_TYPE;
  EXPECT_EQ(groups, 1);
  PLIV_FreeDset(src);
  PLIV_FreeDset(dst);
}

TEST(AttributeCopy, OneColumnRenamedToItsNewPlace) {
  PLIV_DSET *src = float_dset("s.dset", 4);
  add_float_attr(src, "FDRCURVE_000003", 3.0f);
  // Belongs to column 2, which is not copied, so its value of 2 must not turn up in dst.
  add_float_attr(src, "FDRCURVE_000002", 2.0f);
  PLIV_DSET *dst = float_dset("d.dset", 1);
  // Already in the place that column 3 is copied to, so the copy has to replace it and not add a
  // second element of the same name.
  add_float_attr(dst, "FDRCURVE_000000", 9.0f);
  char *list[] = {const_cast<char *>("COLMS_STATSYM"), const_cast<char *>("FDRCURVE"), nullptr};
  // Column 3 of src becomes column 0 of dst, so FDRCURVE_000003 arrives as FDRCURVE_000000.
  // COLMS_STATSYM holds the entries of all columns in one text, of which only the one for column 3
  // is taken.
  ASSERT_TRUE(PLIV_CopyDsetAttributes(src, dst, list, 3, 0));
  NI_element *f = PLIV_FindDsetAttributeElement(dst, "FDRCURVE_000000");
  ASSERT_NE(f, nullptr);
  EXPECT_FLOAT_EQ(static_cast<float *>(f->vec[0])[0], 3.0f);
  int fdr = 0;
  for (const auto &n : attr_names(dst)) fdr += n.rfind("FDRCURVE", 0) == 0;
  EXPECT_EQ(fdr, 1);
  char *want = PLIV_GetDsetColStringAttr(src, 3, "COLMS_STATSYM");
  char *got = PLIV_GetDsetColStringAttr(dst, 0, "COLMS_STATSYM");
  ASSERT_NE(want, nullptr);
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got, want);
  // Without this, two columns that both lack a statistic would pass the comparison above.
  EXPECT_STRNE(want, "none");  // the z-score column's statistic
  std::free(want);
  std::free(got);
  PLIV_FreeDset(src);
  PLIV_FreeDset(dst);
}

TEST(AttributeCopy, ErrorsStopTheCopyButReportSuccess) {
  struct Case {
    int isrc, idst;
    const char *extra;
    const char *message;
  };
  // The null list used below asks for all attributes. Without column numbers, the copy stops at
  // the first attribute that joins the texts of several columns; with them, it stops at the first
  // that belongs to the whole dataset.
  const Case cases[] = {
      {-1, -1, nullptr, "Should not be here!"},  // the first composite attribute
      {2, 2, "PLAIN", "Cannot add Dsetwide attributes with source column != -1"},
  };
  for (const Case &c : cases) {
    PLIV_DSET *src = float_dset("s.dset", 3);
    if (c.extra) {
      // Put the dataset-wide attribute first so that it is met first.
      add_float_attr(src, c.extra, 1.0f);
      NI_element *last = static_cast<NI_element *>(src->ngr->part[src->ngr->part_num - 1]);
      // Taken out before the other parts are listed, so that it is not put back twice.
      NI_remove_from_group(src->ngr, last);
      NI_group *g = src->ngr;
      // The list is copied because each removal changes the group's own array. Removing a part
      // does not free it, so the same pointers can go back in after the attribute.
      std::vector<void *> parts(g->part, g->part + g->part_num);
      for (void *p : parts) NI_remove_from_group(g, p);
      NI_add_to_group(g, last);
      for (void *p : parts) NI_add_to_group(g, p);
    }
    PLIV_DSET *dst = float_dset("d.dset", 3);
    testing::internal::CaptureStderr();
    // The return value does not tell a stopped copy from a finished one; only the text on standard
    // error does.
    EXPECT_TRUE(PLIV_CopyDsetAttributes(src, dst, nullptr, c.isrc, c.idst));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.message;
    PLIV_FreeDset(src);
    PLIV_FreeDset(dst);
  }
  PLIV_DSET *single = float_dset("s.dset", 1);
  NI_group *g = single->ngr;
  std::vector<void *> parts(g->part, g->part + g->part_num);
  for (void *p : parts) NI_remove_from_group(g, p);
  // The suffix names column 4 while the dataset has column 0 alone. It is added while the group is
  // empty, so that the copy meets it before the attributes that would stop it for another reason.
  add_float_attr(single, "X_000004", 1.0f);
  for (void *p : parts) NI_add_to_group(g, p);
  PLIV_DSET *dst = float_dset("d.dset", 1);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_CopyDsetAttributes(single, dst, nullptr, -1, -1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Weird index mismatch"), std::string::npos);
  // A missing dataset, in contrast, does give false.
  EXPECT_FALSE(PLIV_CopyDsetAttributes(nullptr, dst, nullptr, -1, -1));
  PLIV_FreeDset(single);
  PLIV_FreeDset(dst);
}

}  // namespace
