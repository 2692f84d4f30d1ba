// Graphs drawn as a matrix and in 3-D under the private X server: the
// colours of known cells, borders, edges and points read back, the
// selection outlines, points coloured by group and edges shown as bundles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "markup/ni_element.h"
#include "surface/colour/overlay_record.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/graph_edge_indices.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_markup.h"
#include "surface/objects/surface_object.h"
#include "surface/tracts/network_markup.h"
#include "viewer/graphs/graph_link_dispatch.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/colour_ids.h"
#include "viewer/records/graph_bundles.h"
#include "viewer/records/graph_matrix.h"
#include "viewer/records/pick_result.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/graphs/graph_3d_drawing.h"
#include "viewer_gl/graphs/graph_matrix_drawing.h"
#include "viewer_gl/graphs/tests/gui/graph_drawing_fixture.h"

// The X and GL headers come after GoogleTest's.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glx.h>

using namespace graph_drawing_test;

namespace {

TEST_F(GraphDrawing, KnownCellsBordersAndSelectionShowTheirColours) {
  PLIV_DSET *d = graph_fixture::make_graph(3, 2);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  G->Overlay->Font = -1;  // no labels
  G->isColored = static_cast<unsigned char *>(std::calloc(9, 1));
  ASSERT_TRUE(PLIV_FillColorList(sv_, d));
  PLIV_ColorListStruct *cl = PLIV_GetColorListStruct(sv_, PLIV_sdset_id(d));
  ASSERT_NE(cl, nullptr);
  float *colv = PLIV_GetColorListPtr(cl);
  ASSERT_NE(colv, nullptr);
  // edge (i, j) of a full matrix has index j M + i
  const struct {
    int i, j;
    float rgb[3];
    unsigned long want;
  } cells[] = {{1, 2, {1, 0, 0}, 0xff0000}, {2, 0, {0, 1, 0}, 0x00ff00}, {0, 0, {0, 0, 1}, 0x0000ff}};
  for (const auto &c : cells) {
    const int x = c.j * 3 + c.i;
    G->isColored[x] = 1;
    for (int b = 0; b < 3; ++b) colv[4 * x + b] = c.rgb[b];
    colv[4 * x + 3] = 1;
  }
  cl->RemixID = 11;

  PLIV_GraphLinkDO *gm = PLIV_find_Dset_GLDO(d, "GMATRIX", nullptr);
  ASSERT_NE(gm, nullptr);
  look_at_image();
  ASSERT_TRUE(PLIV_DrawGraphLinkDO(gm, sv_));
  for (const auto &c : cells)
    for (int dp : {1, 3, 5})  // across the 5 x 5 block of the cell
      EXPECT_EQ(image_pixel(6 * c.i + dp, 6 * c.j + dp), c.want) << c.i << "," << c.j;
  EXPECT_EQ(image_pixel(6, 9), 0x808080UL);  // border row 6
  EXPECT_EQ(image_pixel(9, 12), 0x808080UL);  // border column 12
  EXPECT_EQ(image_pixel(9, 9), 0UL);          // cell (1, 1) is not coloured
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

  // a picked edge gets a white outline along the borders around its cell
  if (G->PR == nullptr) G->PR = PLIV_New_Pick_Result(nullptr);
  G->PR->datum = 2 * 3 + 1;
  sv_->ShowSelectedNode = 1;
  look_at_image();
  ASSERT_TRUE(PLIV_DrawGraphLinkDO(gm, sv_));
  EXPECT_EQ(image_pixel(6, 15), 0xffffffUL);
  EXPECT_EQ(image_pixel(12, 15), 0xffffffUL);
  EXPECT_EQ(image_pixel(9, 12), 0xffffffUL);
  EXPECT_EQ(image_pixel(9, 15), 0xff0000UL);  // the cell itself
  EXPECT_EQ(image_pixel(6, 3), 0x808080UL);   // other borders stay grey
  G->PR->datum = -1;

  // The texture is loaded only after a repaint: a change in the buffer
  // alone does not show, a new RemixID repaints and loads it.
  NI_element *slice = PLIV_FindNgrNamedElement(G->nido->ngr, "Slice");
  auto *bb = static_cast<unsigned char *>(slice->vec[0]);
  bb[(9 * kSide + 9) * 4 + 2] = 255;  // cell (1, 1) blue in the buffer only
  bb[(9 * kSide + 9) * 4 + 3] = 255;
  look_at_image();
  ASSERT_TRUE(PLIV_DrawGraphLinkDO(gm, sv_));
  EXPECT_EQ(image_pixel(9, 9), 0UL);
  cl->RemixID = 12;
  look_at_image();
  ASSERT_TRUE(PLIV_DrawGraphLinkDO(gm, sv_));
  EXPECT_EQ(image_pixel(9, 9), 0UL);  // repainted from the colours
  EXPECT_EQ(image_pixel(3, 3), 0x0000ffUL);

  // in the pick pass the matrix draws nothing
  sv_->DO_PickMode = 1;
  look_at_image();
  ASSERT_TRUE(PLIV_DrawGraphLinkDO(gm, sv_));
  EXPECT_EQ(image_pixel(3, 3), 0UL);
  sv_->DO_PickMode = 0;

  // A replaced matrix object takes its texture with it; the new one gets
  // its own when drawn, and so does the dataset's release.
  const char *tn = NI_get_attribute(PLIV_FindNgrNamedElement(G->nido->ngr, "Slice"), "texName");
  ASSERT_NE(tn, nullptr);
  const auto first = static_cast<GLuint>(std::strtoul(tn, nullptr, 10));
  ASSERT_TRUE(glIsTexture(first));
  ASSERT_TRUE(PLIV_GDSET_refresh_matrix_nido(d, 1));
  EXPECT_FALSE(glIsTexture(first));
  look_at_image();
  ASSERT_TRUE(PLIV_DrawGraphLinkDO(gm, sv_));
  tn = NI_get_attribute(PLIV_FindNgrNamedElement(G->nido->ngr, "Slice"), "texName");
  ASSERT_NE(tn, nullptr);
  const auto second = static_cast<GLuint>(std::strtoul(tn, nullptr, 10));
  EXPECT_TRUE(glIsTexture(second));
  EXPECT_EQ(image_pixel(3, 3), 0x0000ffUL);
  PLIV_ReleaseGraphMatrix(G);
  EXPECT_FALSE(glIsTexture(second));
}

TEST_F(GraphDrawing, LabelsOnAGraphWithoutNamesDrawTheMatrix) {
  PLIV_DSET *d = graph_fixture::make_graph(3, 2);
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  PLIV_ADO_GSaux(d)->Overlay->Font = 2;
  ASSERT_TRUE(PLIV_FillColorList(sv_, d));
  look_at_image();
  ASSERT_TRUE(PLIV_DrawGraphLinkDO(PLIV_find_Dset_GLDO(d, "GMATRIX", nullptr), sv_));
  EXPECT_EQ(image_pixel(0, 9), 0x808080UL);
  EXPECT_EQ(PLIV_BitmapFontHeight(nullptr), 0);
}


TEST_F(GraphDrawing, EdgesAndPointsIn3DShowTheirColours) {
  // edges 0->1, 1->2, 2->3 between points at (-6, 0), (0, 6), (6, 0), (6, -6)
  PLIV_DSET *d = graph_fixture::make_graph(0, 0, {0, 1, 2}, {1, 2, 3});
  ASSERT_NE(d, nullptr);
  int I[4] = {0, 1, 2, 3};
  const float X[4] = {-6, 0, 6, 6}, Y[4] = {0, 6, 0, -6}, Z[4] = {0, 0, 0, 0};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(d, I, X, Y, Z, nullptr, nullptr, nullptr, 4), nullptr);
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  PLIV_OVERLAYS *cp = G->Overlay;
  cp->ShowMode = 1;
  cp->EdgeThick = 1;
  cp->EdgeThickGain = 4;
  cp->EdgeStip = 1;
  cp->Through = 1;
  cp->NodeRad = 1;
  cp->NodeRadGain = 1;  // radius 1 (a quarter of the view's average edge length of 4)
  cp->NodeCol = 4;      // green, drawn at half intensity
  cp->Font = -1;        // labels are looked at last
  ASSERT_TRUE(PLIV_FillColorList(sv_, d));
  PLIV_ColorListStruct *cl = PLIV_GetColorListStruct(sv_, PLIV_sdset_id(d));
  ASSERT_NE(cl, nullptr);
  float *colv = PLIV_GetColorListPtr(cl);
  const float edge_colours[3][4] = {{1, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  std::memcpy(colv, edge_colours, sizeof edge_colours);
  G->isColored = static_cast<unsigned char *>(std::calloc(3, 1));
  G->isColored[0] = G->isColored[1] = 1;  // edge 2->3 is below threshold
  PLIV_GraphLinkDO *g3 = PLIV_find_Dset_GLDO(d, "G3D", nullptr);
  ASSERT_NE(g3, nullptr);

  GLfloat width_before = 0;
  glLineWidth(1.5f);
  look_down_z();
  ASSERT_TRUE(PLIV_DrawGraphLinkDO(g3, sv_));
  glGetFloatv(GL_LINE_WIDTH, &width_before);
  EXPECT_EQ(width_before, 1.5f);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
  EXPECT_EQ(world_pixel(-3, 3), 0xff0000UL);  // middle of edge 0->1
  EXPECT_EQ(world_pixel(3, 3), 0x0000ffUL);   // middle of edge 1->2
  EXPECT_EQ(world_pixel(6, -3), 0UL);         // edge 2->3 left out
  EXPECT_EQ(world_pixel(-6.2, 0.2), 0x008000UL);  // balls of the points of passing edges
  EXPECT_EQ(world_pixel(0.2, 5.8), 0x008000UL);
  EXPECT_EQ(world_pixel(6.2, -6.2), 0UL);     // point 3 only on the left-out edge
  EXPECT_EQ(world_pixel(0, 0), 0UL);

  // a picked point with "Edg": only the edges leaving it; the picked point
  // itself in half the inverse background
  if (G->PR == nullptr) G->PR = PLIV_New_Pick_Result(nullptr);
  G->PR->datum = -1;
  G->PR->iAltSel[0] = 1;
  look_down_z();
  ASSERT_TRUE(PLIV_DrawGraphLinkDO(g3, sv_));
  EXPECT_EQ(world_pixel(-3, 3), 0UL);
  EXPECT_EQ(world_pixel(3, 3), 0x0000ffUL);
  EXPECT_EQ(world_pixel(0.2, 5.8), 0x808080UL);
  EXPECT_EQ(world_pixel(-6.2, 0.2), 0UL);

  // with "Col" no edge is drawn; a point joined to the picked one takes the
  // colour of the edge that joins them
  cp->Through = 2;
  look_down_z();
  ASSERT_TRUE(PLIV_DrawGraphLinkDO(g3, sv_));
  EXPECT_EQ(world_pixel(3, 3), 0UL);
  EXPECT_EQ(world_pixel(5.8, 0.2), 0x0000ffUL);
  EXPECT_EQ(world_pixel(0.2, 5.8), 0x808080UL);
  G->PR->iAltSel[0] = 0;  // point 1 is joined to point 0 by edge 0
  look_down_z();
  ASSERT_TRUE(PLIV_DrawGraphLinkDO(g3, sv_));
  EXPECT_EQ(world_pixel(0.2, 5.8), 0xff0000UL);
  cp->Through = 1;

  // a picked edge is highlighted only when its threshold byte lets it pass
  G->PR->iAltSel[0] = -1;
  sv_->ShowSelectedNode = 1;
  for (const auto &[edge, x, y, colour] : {std::tuple{1, 3.0, 3.0, 0xffffffUL}, std::tuple{2, 6.0, -3.0, 0UL}}) {
    G->PR->datum = edge;
    look_down_z();
    ASSERT_TRUE(PLIV_DrawGraphLinkDO(g3, sv_));
    EXPECT_EQ(world_pixel(x, y), colour) << "picked edge " << edge;
  }

  // a picked edge without threshold array is drawn last, in the inverse background
  std::free(G->isColored);
  G->isColored = nullptr;
  G->PR->iAltSel[0] = -1;
  G->PR->datum = 1;
  sv_->ShowSelectedNode = 1;
  look_down_z();
  ASSERT_TRUE(PLIV_DrawGraphLinkDO(g3, sv_));
  EXPECT_EQ(world_pixel(3, 3), 0xffffffUL);
  EXPECT_EQ(world_pixel(-3, 3), 0xff0000UL);
  EXPECT_EQ(world_pixel(6, -3), 0xffff00UL);

  // labels: the point names beside their balls, white on black ("T")
  cp->Font = 2;
  cp->TxtShad = 1;
  sv_->WindWidth = sv_->WindHeight = kSize;
  G->PR->datum = -1;
  look_down_z();
  ASSERT_TRUE(PLIV_DrawGraphLinkDO(g3, sv_));
  std::vector<unsigned char> px(3 * 40 * 40);
  glFinish();
  glReadPixels(static_cast<int>((-6 + 1 + 10) * kSize / 20), static_cast<int>((0 + 1 + 10) * kSize / 20), 40, 40, GL_RGB,
               GL_UNSIGNED_BYTE, px.data());
  int white = 0;
  for (size_t k = 0; k + 2 < px.size(); k += 3) white += px[k] == 255 && px[k + 1] == 255 && px[k + 2] == 255;
  EXPECT_GT(white, 5);  // the name of point 0 above and right of its ball
  EXPECT_EQ(world_pixel(-0.2, 5.8), 0x008000UL);  // the next ball keeps its colour, not the label's

  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_DrawGraphDO_GRELIEF(g3, sv_));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Fill me up"), std::string::npos);
}

// In the pick pass the balls and the label blocks of the points the graph
// counts take their identity colours ("Ts" labels whatever their
// visibility); a point of the list beyond that count has none and is left
// out.
TEST_F(GraphDrawing, PickPassGivesPointsAndLabelsTheirIdentityColours) {
  // edges 0->1 and 1->2; point 3 has no edge
  PLIV_DSET *d = graph_fixture::make_graph(0, 0, {0, 1}, {1, 2});
  ASSERT_NE(d, nullptr);
  int I[4] = {0, 1, 2, 3};
  const float X[4] = {-6, 0, 6, 6}, Y[4] = {0, 6, 0, -6}, Z[4] = {0, 0, 0, 0};
  char a[] = "a", b[] = "b", c[] = "c", e[] = "e";
  char *names[4] = {a, b, c, e};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(d, I, X, Y, Z, names, nullptr, nullptr, 4), nullptr);
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  PLIV_OVERLAYS *cp = G->Overlay;
  cp->ShowMode = 1;
  cp->NodeRad = 1;
  cp->NodeRadGain = 1;
  cp->NodeCol = 4;
  cp->Font = 2;
  cp->TxtShad = 2;
  sv_->WindWidth = sv_->WindHeight = kSize;
  ASSERT_TRUE(PLIV_FillColorList(sv_, d));
  PLIV_GraphLinkDO *g3 = PLIV_find_Dset_GLDO(d, "G3D", nullptr);
  ASSERT_NE(g3, nullptr);
  sv_->DO_PickMode = 1;
  sv_->pick_colid_list = PLIV_New_Pick_Colid_list();
  look_down_z();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_DrawGraphLinkDO(g3, sv_));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Failed to create colid"), std::string::npos) << err;
  ASSERT_NE(G->SDO, nullptr);
  EXPECT_EQ(G->SDO->N_AllNodes, 3);
  // The ball primitive's datum at a world position, -1 for none.
  auto ball_at = [&](double x, double y) -> int64_t {
    unsigned char px[4] = {};
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(static_cast<int>((x + 10) * kSize / 20), static_cast<int>((y + 10) * kSize / 20), 1, 1, GL_RGBA,
                 GL_UNSIGNED_BYTE, px);
    int64_t datum = -1;
    const PLIV_PICK_COLID_RANGE *range = PLIV_Find_Colid_Range(sv_, PLIV_colid_from_rgba(px), &datum);
    return range != nullptr && std::strcmp(range->primitive, "balls") == 0 ? datum : -1;
  };
  EXPECT_EQ(ball_at(-6, 0), 0);
  EXPECT_EQ(ball_at(0, 6), 1);
  EXPECT_EQ(ball_at(6, 0), 2);
  EXPECT_EQ(ball_at(-4.5, 1.8), 0);  // the block of label "a", beside its ball
  EXPECT_EQ(ball_at(7.4, -4.5), -1);  // no block for the label of point 3
  EXPECT_EQ(world_pixel(7.4, -4.5), 0UL);
  sv_->DO_PickMode = 0;
}

TEST_F(GraphDrawing, PointsColouredByGroupTakeTheirGroupColumnsAtHalfIntensity) {
  PLIV_DSET *d = graph_fixture::make_graph(0, 0, {0}, {1});
  ASSERT_NE(d, nullptr);
  int I[2] = {0, 1}, groups[2] = {1, 2};
  const float X[2] = {-6, 6}, Y[2] = {0, 0}, Z[2] = {0, 0};
  const float cols[6] = {1, 0, 0, 0, 0, 1};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(d, I, X, Y, Z, nullptr, groups, cols, 2), nullptr);
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  PLIV_OVERLAYS *cp = G->Overlay;
  cp->ShowMode = 1;
  cp->EdgeThick = 1;
  cp->EdgeThickGain = 1;
  cp->EdgeStip = 1;
  cp->Through = 1;
  cp->NodeRad = 1;
  cp->NodeRadGain = 1;
  cp->NodeCol = 9;
  cp->Font = -1;
  ASSERT_TRUE(PLIV_FillColorList(sv_, d));
  PLIV_GraphLinkDO *g3 = PLIV_find_Dset_GLDO(d, "G3D", nullptr);
  ASSERT_NE(g3, nullptr);
  look_down_z();
  ASSERT_TRUE(PLIV_DrawGraphLinkDO(g3, sv_));
  EXPECT_EQ(world_pixel(-6.5, 0.5), 0x800000UL);
  EXPECT_EQ(world_pixel(6.5, 0.5), 0x000080UL);

  // a colour column missing from the node list refuses the drawing
  NI_element *nl = PLIV_FindGDsetNodeListElement(d);
  ASSERT_NE(nl, nullptr);
  const std::string labs = NI_get_attribute(nl, "COLMS_LABS");
  const struct {
    const char *renamed, *message;
  } cases[] = {{"Gnode G", "What? Have R but not G?"}, {"Gnode B", "What? Have R but not B?"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.renamed);
    std::string changed = ";" + labs + ";";
    const size_t at = changed.find(";" + std::string(c.renamed) + ";");
    ASSERT_NE(at, std::string::npos);
    changed.replace(at + 1, std::strlen(c.renamed), "Gnode X");
    NI_set_attribute(nl, "COLMS_LABS", changed.substr(1, changed.size() - 2).c_str());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_DrawGSegmentDO(G, sv_));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos);
  }
  NI_set_attribute(nl, "COLMS_LABS", labs.c_str());
  EXPECT_TRUE(PLIV_DrawGSegmentDO(G, sv_));
}

TEST_F(GraphDrawing, TheOnePointOfAGraphShowsItsBallAndOnlyAnAlwaysShownLabel) {
  PLIV_DSET *d = graph_fixture::make_graph(0, 0, {0}, {0});
  ASSERT_NE(d, nullptr);
  int I[1] = {0};
  const float X[1] = {0}, Y[1] = {0}, Z[1] = {0};
  char name[] = "WWWW";
  char *names[1] = {name};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(d, I, X, Y, Z, names, nullptr, nullptr, 1), nullptr);
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  PLIV_OVERLAYS *cp = G->Overlay;
  cp->ShowMode = 1;
  cp->EdgeThick = 1;
  cp->EdgeThickGain = 1;
  cp->EdgeStip = 1;
  cp->Through = 1;
  cp->NodeRad = 1;
  cp->NodeRadGain = 1;
  cp->NodeCol = 4;
  cp->Font = 2;
  ASSERT_TRUE(PLIV_FillColorList(sv_, d));
  sv_->WindWidth = sv_->WindHeight = kSize;
  PLIV_GraphLinkDO *g3 = PLIV_find_Dset_GLDO(d, "G3D", nullptr);
  ASSERT_NE(g3, nullptr);
  // Every point shown: "T" draws labels more than 210 of 255 uncovered, and
  // the one point's visibility of 1 leaves it out; "Ta" draws it always.
  G->ShowUncon = 1;
  const struct {
    int shadow;
    bool label;
  } cases[] = {{1, false}, {5, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.shadow);
    cp->TxtShad = c.shadow;
    look_down_z();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_DrawGraphLinkDO(g3, sv_));
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(world_pixel(0.5, -0.5), 0x008000UL);  // the ball, of radius 1
    std::vector<unsigned char> px(3 * 40 * 40);
    glFinish();
    glReadPixels(kSize / 2 + 10, kSize / 2 + 10, 40, 40, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    int white = 0;
    for (size_t k = 0; k + 2 < px.size(); k += 3) white += px[k] == 255 && px[k + 1] == 255 && px[k + 2] == 255;
    EXPECT_EQ(white > 5, c.label);
  }
}

TEST_F(GraphDrawing, EdgesShownAsBundlesDrawTheirTracts) {
  // edges 0->1, 1->2, 2->3 between points at (-6, 0), (0, 6), (6, 0), (6, -6);
  // the bundle of 0->1 goes round by (-6, 6), the other edges have none
  PLIV_DSET *d = graph_fixture::make_graph(0, 0, {0, 1, 2}, {1, 2, 3});
  ASSERT_NE(d, nullptr);
  int I[4] = {0, 1, 2, 3};
  const float X[4] = {-6, 0, 6, 6}, Y[4] = {0, 6, 0, -6}, Z[4] = {0, 0, 0, 0};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(d, I, X, Y, Z, nullptr, nullptr, nullptr, 4), nullptr);
  int e01 = -1;
  ASSERT_TRUE(PLIV_GDSET_Nodes_To_EdgeIndex(d, 0, 1, &e01));
  ASSERT_EQ(e01, 0);
  std::vector<float> round = {-6, 0, 0, -6, 6, 0, 0, 6, 0};
  VANDREL_TRACT t[1] = {{0, 9, round.data()}};
  VANDREL_BUNDLE *b = AppCreateBundle(nullptr, 1, t);
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b, e01, -1, nullptr, "0<->1");
  ASSERT_NE(net, nullptr);
  NI_group *ngr = Network_2_NIgr(net, 1);
  Free_Network(net);
  ASSERT_NE(ngr, nullptr);
  NI_add_to_group(d->ngr, ngr);
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  ASSERT_TRUE(PLIV_GDSET_SetBundles(d, G));
  PLIV_OVERLAYS *cp = G->Overlay;
  cp->ShowMode = 1;
  cp->EdgeThick = 1;
  cp->EdgeThickGain = 4;
  cp->EdgeStip = 1;
  cp->Through = 1;
  cp->NodeRad = -1;  // no balls
  cp->Font = -1;
  ASSERT_TRUE(PLIV_FillColorList(sv_, d));
  float *colv = PLIV_GetColorListPtr(PLIV_GetColorListStruct(sv_, PLIV_sdset_id(d)));
  ASSERT_NE(colv, nullptr);
  const float edge_colours[3][4] = {{1, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  std::memcpy(colv, edge_colours, sizeof edge_colours);
  G->isColored = static_cast<unsigned char *>(std::calloc(3, 1));
  G->isColored[0] = G->isColored[1] = G->isColored[2] = 1;
  PLIV_GraphLinkDO *g3 = PLIV_find_Dset_GLDO(d, "G3D", nullptr);
  ASSERT_NE(g3, nullptr);
  if (G->PR == nullptr) G->PR = PLIV_New_Pick_Result(nullptr);
  sv_->ShowSelectedNode = 1;

  const struct {
    const char *what;
    unsigned char show_bundles;
    long picked;
    unsigned long on_tract, on_straight_line, edge_1_2;
  } cases[] = {
      {"bundles", 1, -1, 0xff0000UL, 0UL, 0x0000ffUL},
      {"bundles, 0->1 selected", 1, 0, 0xffffffUL, 0UL, 0x0000ffUL},
      {"straight edges", 0, -1, 0UL, 0xff0000UL, 0x0000ffUL},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    G->ShowBundles = c.show_bundles;
    G->PR->datum = c.picked;
    G->PR->iAltSel[0] = -1;
    look_down_z();
    ASSERT_TRUE(PLIV_DrawGraphLinkDO(g3, sv_));
    EXPECT_EQ(world_pixel(-6, 3), c.on_tract);
    EXPECT_EQ(world_pixel(-3, 6), c.on_tract);
    EXPECT_EQ(world_pixel(-3, 3), c.on_straight_line);
    EXPECT_EQ(world_pixel(3, 3), c.edge_1_2);
  }
}

// (0.8, 0.3, 1) within a byte's rounding.
}  // namespace
