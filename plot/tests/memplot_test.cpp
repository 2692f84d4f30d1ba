/*
 * Exercises the in-memory plots through their public calls: creation and naming, pen attributes,
 * growth, copying, clipping, transforming and deletion. Creating a plot makes it the active one,
 * and drawing calls append to that. A new plot already holds an opacity element, so its first
 * drawn shape is at index 1 and counts are one above the number of shapes. The tests read the
 * records' elements directly.
 */
#include <cstdio>
#include <cmath>
#include <string>

#include "plot/plotpak.h"
#include "plot/tests/plot_fixture.h"

namespace {

using MemplotTest = PlotTest;

TEST_F(MemplotTest, NewPlotStartsWithOneOpacityElement) {
  // Creation returns 0 on success and 1 on refusal; an aspect of 0 is replaced by 1.3.
  ASSERT_EQ(memplot_create("p", 0.0f), 0);
  memplot_record *mp = memplot_get_active();
  ASSERT_NE(mp, nullptr);
  EXPECT_FLOAT_EQ(mp->aspect, 1.3f);
  EXPECT_EQ(memplot_active_count(), 1);
  EXPECT_EQ(mp->elements[0].thick, MEMPLOT_OPACITY);
  EXPECT_EQ(mp->elements[0].x1, 1.0f);
  EXPECT_EQ(memplot_create("p", 1.0f), 1);  // name taken
  EXPECT_EQ(memplot_create(nullptr, 1.0f), 1);
}

TEST_F(MemplotTest, ThicknessAndOpacityAreClampedAndReadBack) {
  memplot_set_thick(-2.0f);
  EXPECT_EQ(memplot_get_thick(), 0.0f);
  memplot_set_thick(0.004f);
  EXPECT_FLOAT_EQ(memplot_get_thick(), 0.004f);
  memplot_set_opacity(1.7f);  // no active plot: the attribute alone is set
  EXPECT_EQ(memplot_get_opacity(), 1.0f);
  memplot_set_opacity(-0.3f);
  EXPECT_EQ(memplot_get_opacity(), 0.0f);
  memplot_set_opacity(0.25f);
  EXPECT_FLOAT_EQ(memplot_get_opacity(), 0.25f);
  memplot_set_thick(0.0f);
  memplot_set_opacity(1.0f);
}

// Channels up to 1 are scaled by 255 and truncated, so 0.5 packs as 127 and 0.25 as 63, with
// negatives taken as 0. One channel above 1 puts all three on the 0..255 scale: in the first case
// 0.5 truncates to 0 and only the blue 2 remains.
TEST_F(MemplotTest, ColourPackingTreatsAllChannelsAs255ScaleWhenOneExceedsOne) {
  struct Case {
    float r, g, b, packed;
  } cases[] = {
      {0.5f, 0.5f, 2.0f, 2.0f},
      {1.0f, 0.0f, 0.0f, 255.0f * 65536},
      {255.0f, 128.0f, 0.0f, 255.0f * 65536 + 128 * 256},
      {-1.0f, 0.5f, 0.25f, 127.0f * 256 + 63},
  };
  for (const Case &c : cases) {
    memplot_set_color(c.r, c.g, c.b);
    EXPECT_EQ(memplot_get_color(), c.packed) << c.r << " " << c.g << " " << c.b;
  }
}

TEST_F(MemplotTest, InsertPositionOverwritesAndGrowthKeepsEveryElement) {
  memplot_create("p", 1.0f);
  memplot_record *mp = memplot_get_active();
  for (int i = 0; i < 1000; ++i) memplot_line((float)i, 0, 0, 0);
  EXPECT_EQ(mp->element_count, 1001);
  // Index 0 is the opacity element, so the line drawn with i = 999 sits at index 1000.
  EXPECT_EQ(mp->elements[1000].x1, 999.0f);
  // Moving the insert position back makes later lines replace elements: the count stays at 1001
  // and the second line is found at index 3.
  memplot_set_insert(3, mp);
  memplot_line(-5, 0, 0, 0);
  memplot_line(-6, 0, 0, 0);
  EXPECT_EQ(mp->element_count, 1001);
  EXPECT_EQ(mp->elements[3].x1, -6.0f);
}

TEST_F(MemplotTest, UniqueAndCopyNames) {
  memplot_create("x", 1.0f);
  memplot_create_unique("x", 0.0f);
  EXPECT_STREQ(memplot_get_active()->name, "x_0");
  EXPECT_FLOAT_EQ(memplot_get_active()->aspect, 1.0f);
  memplot_create_unique("x", 0.0f);
  EXPECT_STREQ(memplot_get_active()->name, "x_1");
  memplot_create("p", 1.0f);
  memplot_record *p = memplot_get_active();
  memplot_line(0, 0, 1, 1);
  // Takes the first copy number, so the copy of p has to move on to 0002.
  memplot_create("pCopy0001", 1.0f);
  memplot_record *cp = memplot_copy(p);
  ASSERT_NE(cp, nullptr);
  EXPECT_STREQ(cp->name, "pCopy0002");
  EXPECT_EQ(cp->element_count, 2);
  EXPECT_EQ(memplot_get_active(), cp);
}

TEST_F(MemplotTest, CopyFailsOnlyAtNumberOneThousand) {
  memplot_create("q", 1.0f);
  memplot_record *q = memplot_get_active();
  char name[32];
  for (int n = 1; n <= 999; ++n) {
    std::snprintf(name, sizeof(name), "qCopy%04d", n);
    // Occupies the numbers 1 to 999, leaving 1000 as the first free one.
    memplot_create(name, 1.0f);
  }
  EXPECT_EQ(memplot_copy(q), nullptr);   // the next free number is 1000
  memplot_create("qCopy1000", 1.0f);
  memplot_record *cp = memplot_copy(q);  // a taken 1000 lets 1001 through
  ASSERT_NE(cp, nullptr);
  EXPECT_STREQ(cp->name, "qCopy1001");
}

TEST_F(MemplotTest, ClipCopyCutsLinesAndDropsShapesCrossingTheBox) {
  memplot_create("p", 2.0f);
  memplot_record *p = memplot_get_active();
  memplot_line(-1, 0.5f, 2, 0.5f);
  memplot_fill_box(0.2f, 0.2f, 0.4f, 0.4f);
  memplot_circle(0.5f, 0.5f, 0.5f);   // touches the edges from inside: kept
  memplot_circle(0.9f, 0.5f, 0.2f);   // crosses the edge: dropped
  memplot_line(5, 5, 6, 6);           // outside: dropped
  memplot_line(0.5f, -1, 0.5f, 3);    // vertical, cut in y
  // The left edge 1 lies beyond the right edge 0, so the box is empty and no plot is made.
  EXPECT_EQ(memplot_clip_copy(p, 1, 0, 0, 1), nullptr);
  memplot_record *c = memplot_clip_copy(p, 0, 0, 1, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->name, "pCopy");
  // Its own opacity element, the source's (always copied), then the shapes.
  ASSERT_EQ(c->element_count, 6);
  EXPECT_EQ(c->elements[1].thick, MEMPLOT_OPACITY);
  const memplot_element &l = c->elements[2];
  // The smaller and larger ends are compared because clipping may swap a line's endpoints.
  EXPECT_FLOAT_EQ(std::fmin(l.x1, l.x2), 0.0f);
  EXPECT_FLOAT_EQ(std::fmax(l.x1, l.x2), 1.0f);
  EXPECT_FLOAT_EQ(l.y1, 0.5f);
  EXPECT_EQ(c->elements[3].thick, MEMPLOT_FILL_BOX);
  EXPECT_EQ(c->elements[4].thick, MEMPLOT_CIRCLE);
  EXPECT_FLOAT_EQ(std::fmin(c->elements[5].y1, c->elements[5].y2), 0.0f);
  EXPECT_FLOAT_EQ(std::fmax(c->elements[5].y1, c->elements[5].y2), 1.0f);
}

TEST_F(MemplotTest, FlipScaleAndCut) {
  memplot_create("p", 1.0f);
  memplot_record *p = memplot_get_active();
  memplot_set_thick(0.0f);
  memplot_line(1, 0, 0.25f, 0.5f);
  memplot_flip(2, 0, p);
  EXPECT_FLOAT_EQ(p->elements[1].x1, 1.0f);
  EXPECT_FLOAT_EQ(p->elements[1].y1, 1.0f);
  EXPECT_EQ(p->elements[0].x1, 1.0f);  // the opacity element is untouched
  memplot_flip(1, 0, p);
  EXPECT_FLOAT_EQ(p->elements[1].x1, 1.0f);
  // x1 goes from 1 to 2 * 1 + 1 = 3. The last factor applies to the thickness, and 0 * 5 stays 0.
  memplot_scale(p, 2, 1, 3, 0, 5);
  EXPECT_FLOAT_EQ(p->elements[1].x1, 3.0f);
  EXPECT_FLOAT_EQ(p->elements[1].y1, 3.0f);
  EXPECT_EQ(p->elements[1].thick, 0.0f);
  EXPECT_EQ(p->elements[0].x1, 1.0f);
  memplot_line(0, 0, 0, 0);
  // Both bounds are inclusive indices: 3 to 2 is an empty range, 2 to 2 removes one element, and 0
  // to 5 reaches past the end and changes nothing.
  memplot_cut(3, 2, p);
  EXPECT_EQ(p->element_count, 3);
  memplot_cut(2, 2, p);
  EXPECT_EQ(p->element_count, 2);
  memplot_cut(0, 5, p);
  EXPECT_EQ(p->element_count, 2);
}

TEST_F(MemplotTest, DeletingKeepsTheActiveIndexAndIgnoresForeignRecords) {
  memplot_create("a", 1.0f);
  memplot_record *a = memplot_get_active();
  memplot_create("b", 1.0f);
  memplot_create("c", 1.0f);
  memplot_record *c = memplot_get_active();
  // a stands before c in the list, so c moves down one place and the active index has to follow
  // it.
  memplot_delete(a);
  EXPECT_EQ(memplot_get_active(), c);
  EXPECT_EQ(memplot_list_count(), 2);
  // This record lives on the stack, so deleting must look it up in the list before releasing
  // anything.
  memplot_record foreign{};
  memplot_delete(&foreign);  // not in the list: left alone
  EXPECT_EQ(memplot_list_count(), 2);
  memplot_delete(c);
  EXPECT_EQ(memplot_get_active(), nullptr);
  memplot_line(0, 0, 1, 1);  // no active plot: nothing happens
  EXPECT_EQ(memplot_active_count(), 0);
  // b is the only plot left, hence index 0; selecting it makes it active again for
  // memplot_delete_active.
  EXPECT_EQ(memplot_select("b"), 0);
  memplot_delete_active();
  EXPECT_EQ(memplot_list_count(), 0);
  EXPECT_EQ(memplot_get_active(), nullptr);
}

}  // namespace
