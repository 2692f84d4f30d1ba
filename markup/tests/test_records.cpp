// Records, attributes, groups, columns, copies and the table view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/zarl.h"

// Exercises in-memory records through the library's C interface: each test builds elements or
// groups, changes them, and checks their public fields, returned text or messages sent to stderr.
// Columns hang off an element whose row count is fixed at creation or altered later, and
// attributes such as ni_type mirror the column layout. Groups own their parts, so freeing a group
// covers what is still inside it, while detached parts and returned text are released separately.
// Because leaks and stale reads show up under ASan, the release calls are part of what is tested.
TEST(MarkupRecords, AttributesAreCaseSensitiveAndOrdered) {
  NI_element *nel = NI_new_data_element("e", 3);
  ASSERT_NE(nel, nullptr);
  EXPECT_EQ(NI_new_data_element("", 3), nullptr);
  EXPECT_EQ(NI_new_data_element("e", -1), nullptr);
  EXPECT_EQ(nel->vec_rank, 1);
  EXPECT_EQ(nel->vec_axis_len[0], 3);
  NI_set_attribute(nel, "a", "1");
  // Setting an existing name replaces its value in place, so the count stays at 1.
  NI_set_attribute(nel, "a", "2");
  EXPECT_EQ(nel->attr_num, 1);
  EXPECT_STREQ(NI_get_attribute(nel, "a"), "2");
  NI_set_attribute(nel, "A", "3");
  EXPECT_EQ(nel->attr_num, 2);
  // The caseless lookup returns the first match in stored order: "a" comes before "A", so the
  // answer is "2" although an exact "A" holds "3".
  EXPECT_STREQ(NI_get_attribute_nocase(nel, "A"), "2");
  // A null value is stored as an attribute that reads back as an empty string, which keeps it
  // distinct from an absent name, where the lookup returns null.
  NI_set_attribute(nel, "nov", nullptr);
  EXPECT_STREQ(NI_get_attribute(nel, "nov"), "");
  EXPECT_EQ(NI_get_attribute(nel, "absent"), nullptr);
  NI_free_element(nel);

  NI_element *e2 = NI_new_data_element("e", 0);
  NI_set_attribute(e2, "x", "1");
  NI_set_attribute(e2, "y", "2");
  NI_set_attribute(e2, "z", "3");
  // Removal fills the gap with the last entry instead of shifting: x, y, z becomes z, y. Code that
  // walks attributes by index must not rely on insertion order after a removal.
  NI_remove_attribute(e2, "x");
  ASSERT_EQ(e2->attr_num, 2);
  EXPECT_STREQ(e2->attr_name[0], "z");
  EXPECT_STREQ(e2->attr_name[1], "y");
  NI_group *g = NI_new_group_element();
  testing::internal::CaptureStderr();
  // The source is a data element and the target a group, so the copy is refused with a message.
  NI_copy_all_attributes(e2, g);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error NI_copy_all_attributes:\nSrc and trg elements must have same type.\n");
  NI_free_element(g);
  NI_free_element(e2);
}

TEST(MarkupRecords, GroupSearchDepthFirst) {
  NI_group *G = NI_new_group_element();
  NI_element *E = NI_new_data_element("x", 1);
  NI_group *H = NI_new_group_element();
  NI_rename_group(H, "x");
  NI_element *F = NI_new_data_element("x", 1);
  NI_add_to_group(H, F);
  NI_add_to_group(G, E);
  NI_add_to_group(G, H);
  void **found = nullptr;
  // A matching group is reported before its contents and is still searched, giving E, H, then F
  // inside H. The shallow search below stops at G's direct parts and finds two.
  ASSERT_EQ(NI_search_group_deep(G, "x", &found), 3);
  EXPECT_EQ(found[0], (void *)E);
  EXPECT_EQ(found[1], (void *)H);
  EXPECT_EQ(found[2], (void *)F);
  NI_free(found);
  ASSERT_EQ(NI_search_group_shallow(G, "x", &found), 2);
  NI_free(found);
  // Removing a part detaches it without freeing it and closes the gap, so H moves to index 0 and E
  // needs its own free.
  NI_remove_from_group(G, E);
  EXPECT_EQ(G->part_num, 1);
  EXPECT_EQ(G->part[0], (void *)H);
  NI_free_element(E);
  NI_free_element(G);
}

TEST(MarkupColumns, TypeAttributeAndMoves) {
  NI_element *nel = NI_new_data_element("t", 2);
  // Having ni_type present, even empty, is what makes later column changes rewrite it; the element
  // named "p" below never gets one.
  NI_set_attribute(nel, "ni_type", "");
  float f[2] = {1, 2};
  int iv[2] = {3, 4};
  for (int k = 0; k < 3; k++) NI_add_column(nel, NI_FLOAT, f);
  NI_add_column(nel, NI_INT, iv);
  EXPECT_STREQ(NI_get_attribute(nel, "ni_type"), "3*float,int");
  NI_set_column_label(nel, 3, "last");
  // Inserting at 0 shifts types, data and labels together, so the label set on column 3 is found
  // at 4. Null data still creates the column.
  NI_insert_column(nel, NI_DOUBLE, nullptr, 0);
  EXPECT_EQ(nel->vec_type[0], NI_DOUBLE);
  EXPECT_STREQ(nel->vec_label[4], "last");
  EXPECT_STREQ(NI_get_attribute(nel, "ni_type"), "double,3*float,int");
  // An index past the end appends: five columns exist, so the new one lands at 5.
  NI_insert_column(nel, NI_BYTE, nullptr, 99);
  EXPECT_EQ(nel->vec_type[5], NI_BYTE);
  NI_remove_column(nel, 0);
  EXPECT_STREQ(NI_get_attribute(nel, "ni_type"), "3*float,int,byte");
  EXPECT_EQ(((int *)nel->vec[3])[1], 4);
  NI_free_element(nel);

  NI_element *one = NI_new_data_element("o", 2);
  NI_add_column(one, NI_INT, iv);
  NI_set_ni_type_attribute(one);
  // Removing the last remaining column leaves ni_type at its former text rather than clearing it.
  NI_remove_column(one, 0);
  EXPECT_EQ(one->vec_num, 0);
  EXPECT_STREQ(NI_get_attribute(one, "ni_type"), "int");
  NI_free_element(one);

  NI_element *plain = NI_new_data_element("p", 2);
  NI_add_column(plain, NI_INT, iv);
  EXPECT_EQ(NI_get_attribute(plain, "ni_type"), nullptr);
  NI_free_element(plain);
}

TEST(MarkupColumns, AlterVeclenAndNoRows) {
  NI_element *z = NI_new_data_element("z", 0);
  int iv[5] = {1, 2, 3, 4, 5};
  // With zero rows there is nothing to store, so the call adds no column; the same call succeeds
  // once the length is 3.
  NI_add_column(z, NI_INT, iv);
  EXPECT_EQ(z->vec_num, 0);
  NI_alter_veclen(z, 3);
  NI_add_column(z, NI_INT, iv);
  ASSERT_EQ(z->vec_num, 1);
  NI_alter_veclen(z, 5);
  // Fetched after the growth because resizing may move the column's storage. Rows 3 and 4 are new
  // and zero-filled.
  int *c = (int *)z->vec[0];
  EXPECT_EQ(c[2], 3);
  EXPECT_EQ(c[3], 0);
  EXPECT_EQ(c[4], 0);
  EXPECT_EQ(z->vec_filled, 5);
  NI_alter_veclen(z, 2);
  EXPECT_EQ(z->vec_len, 2);
  NI_free_element(z);

  // strings in rows that are cut off must be released (ASan checks)
  NI_element *s = NI_new_data_element("s", 3);
  const char *tx[3] = {"a", "b", "c"};
  NI_add_column(s, NI_STRING, tx);
  NI_alter_veclen(s, 1);
  NI_insert_string(s, 0, 0, "replaced");
  EXPECT_STREQ(((char **)s->vec[0])[0], "replaced");
  // a cell given its own text keeps it (ASan checks the old text is not read after its release)
  NI_insert_string(s, 0, 0, ((char **)s->vec[0])[0]);
  EXPECT_STREQ(((char **)s->vec[0])[0], "replaced");
  NI_free_element(s);
}

TEST(MarkupColumns, ValuesAsFloatAndText) {
  NI_element *nel = NI_new_data_element("v", 1);
  unsigned char rgb[3] = {255, 0, 0};
  float cx[2] = {3, 4};
  const char *st[1] = {"txt"};
  NI_add_column(nel, NI_RGB, rgb);
  NI_add_column(nel, NI_COMPLEX, cx);
  NI_add_column(nel, NI_STRING, st);
  // A colour becomes its luminance, here 0.299 * 255 = 76.245, and a complex value its magnitude,
  // sqrt(9 + 16) = 5. Strings and rows out of range give 0.
  EXPECT_NEAR(NI_get_value_float(nel, 0, 0), 76.245f, 1e-4);
  EXPECT_FLOAT_EQ(NI_get_value_float(nel, 0, 1), 5.0f);
  EXPECT_EQ(NI_get_value_float(nel, 0, 2), 0.0f);
  EXPECT_EQ(NI_get_value_float(nel, 1, 0), 0.0f);
  char *t = NI_value_to_text(nel, 0, 1);
  EXPECT_STREQ(t, "  3 4");
  free(t);
  EXPECT_EQ(NI_value_to_text(nel, 0, 9), nullptr);
  NI_free_element(nel);
}

TEST(MarkupColumns, TableText) {
  NI_element *nel = NI_new_data_element("tab", 2);
  int iv[2] = {7, 12};
  NI_add_column(nel, NI_INT, iv);
  NI_set_column_label(nel, 0, "count");
  // The row limit of 5 exceeds the two rows present, so both are printed. Cells are padded to the
  // width of the label, and the last line has no newline.
  char *t = NI_element_table_text(nel, 5, nullptr);
  EXPECT_STREQ(t, " count \n ----- \n  7    \n  12   ");
  free(t);
  char *t2 = NI_element_table_text(nel, 1, "Title");
  EXPECT_STREQ(t2, " Title\n count \n ----- \n  7    ");
  free(t2);
  NI_free_element(nel);
}

TEST(MarkupColumns, DuplicatesAndExtraction) {
  NI_group *g = NI_new_group_element();
  NI_rename_group(g, "grp");
  NI_element *e = NI_new_data_element("e", 2);
  const char *st[2] = {"x", "y"};
  double dv[2] = {1.5, 2.5};
  NI_add_column(e, NI_STRING, st);
  NI_add_column(e, NI_DOUBLE, dv);
  NI_set_column_label(e, 0, "name");
  NI_set_column_label(e, 1, "val");
  NI_add_to_group(g, e);
  NI_add_to_group(g, NI_new_processing_instruction("pi"));
  testing::internal::CaptureStderr();
  // The processing instruction cannot be duplicated: it is reported and skipped, and the group
  // still comes back with the one element.
  NI_group *d = NI_duplicate_group(g, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error NI_duplicate_group:\nNo duplication implemented for type 19, ignoring.\n");
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->part_num, 1);
  NI_element *de = (NI_element *)d->part[0];
  EXPECT_NE(((char **)de->vec[0])[1], st[1]);
  EXPECT_STREQ(((char **)de->vec[0])[1], "y");
  EXPECT_STREQ(NI_get_attribute(de, "ni_veclab"), "name,val");
  // Columns come out in the order listed, and the index 7, which does not exist, is dropped: val
  // first, then name.
  int cols[3] = {1, 7, 0};
  NI_element *x = NI_extract_columns(e, 3, cols);
  ASSERT_EQ(x->vec_num, 2);
  EXPECT_EQ(x->vec_type[0], NI_DOUBLE);
  EXPECT_STREQ(x->vec_label[1], "name");
  NI_free_element(x);
  NI_free_element(d);
  NI_free_element(g);
}

TEST(MarkupColumns, AliasTypeNamesRoundTrip) {
  NI_element *e = NI_new_data_element("al", 2);
  float f[2] = {1, 2};
  NI_add_column(e, NI_FLOAT, f);
  NI_add_column(e, NI_FLOAT, f);
  NI_add_column(e, NI_BYTE, nullptr);
  NI_set_typename_mode(1);
  char *t = NI_write_element_tostring(e);
  // The mode outlives the write call, so it is restored before any assertion can leave the test
  // early.
  NI_set_typename_mode(0);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(strstr(t, "ni_type=\"2*float32,uint8\""), nullptr);
  NI_element *b = (NI_element *)NI_read_element_fromstring(t);
  free(t);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->vec_num, 3);
  EXPECT_EQ(b->vec_type[1], NI_FLOAT);
  EXPECT_EQ(((float *)b->vec[1])[1], 2.0f);
  NI_free_element(b);
  NI_free_element(e);
}
