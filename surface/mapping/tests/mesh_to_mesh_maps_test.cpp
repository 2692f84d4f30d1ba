// Mesh-to-mesh mappings: the file round trip (with "~" for missing codes and
// empty lists for entries without neighbours), refusal of malformed groups,
// the node report, the morph-record conversion, interpolation in both
// layouts, and casting nodes onto another mesh.
#include "surface/mapping/mesh_to_mesh_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/prefilter.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/mapping/mesh_to_mesh_data.h"
#include "surface/mapping/mesh_to_mesh_mapping.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

namespace {

// Builds a mapping whose entries have 3, 0 and 1 neighbours, so that a full, an empty and a single
// list are all exercised. The caller releases it with PLIV_FreeM2M.
PLIV_M2M_STRUCT *sample_mapping() {
  PLIV_M2M_STRUCT *M = PLIV_NewM2M(nullptr, 3, nullptr, 10);
  const int counts[3] = {3, 0, 1};
  for (int i = 0; i < 3; ++i) {
    // Node numbers run 2, 1, 0, so confusing an entry's position with its node number shows up.
    M->M1n[i] = 2 - i;
    M->M2t_M1n[i] = i == 1 ? -1 : 4 + i;
    M->M2pb_M1n[2 * i] = 0.25f * i;
    M->M2pb_M1n[2 * i + 1] = -0.5f;
    for (int a = 0; a < 3; ++a) M->M2p_M1n[3 * i + a] = 1.5f * i + a;
    M->PD[i] = -2.25 + i;
    M->M2Nne_M1n[i] = counts[i];
    if (counts[i]) {
      M->M2ne_M1n[i] = static_cast<int *>(malloc(counts[i] * sizeof(int)));
      M->M2we_M1n[i] = static_cast<double *>(malloc(counts[i] * sizeof(double)));
      for (int j = 0; j < counts[i]; ++j) {
        // Entry 0 gets nodes 7, 6, 5 and entry 2 gets node 5, all within the 10 nodes of mesh 2.
        M->M2ne_M1n[i][j] = 7 - j - i;
        // The three weights are 0.5, 0.25 and one sixth. The last has no finite binary or decimal
        // form, so the exact comparison after a round trip needs every digit of the double kept.
        M->M2we_M1n[i][j] = counts[i] == 1 ? 1.0 : 0.5 / (j + 1);
      }
    }
  }
  return M;
}

TEST(MeshToMeshMaps, FileRoundTripKeepsEverything) {
  ornu_test::TempDir dir;
  PLIV_M2M_STRUCT *M = sample_mapping();
  const std::string base = dir.file("map");
  // The name is given without its ending; the writer appends ".zarl.M2M".
  ASSERT_TRUE(PLIV_Save_M2M(base.c_str(), M));
  const std::string a = ornu_test::read_file(base + ".zarl.M2M");
  ASSERT_FALSE(a.empty());
  // The same file, not map.zarl.M2M.zarl.M2M: refused while overwriting is
  // not allowed, replaced when it is.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Save_M2M((base + ".zarl.M2M").c_str(), M));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists, will not overwrite"), std::string::npos);
  // Different contents are put in place first, so matching the original text afterwards proves
  // that the file was really rewritten.
  ornu_test::write_file(base + ".zarl.M2M", "old");
  THD_set_overwrite(1);
  ASSERT_TRUE(PLIV_Save_M2M((base + ".zarl.M2M").c_str(), M));
  // The overwrite setting outlives the call, so it is put back for the tests that rely on refusal.
  THD_set_overwrite(0);
  EXPECT_EQ(ornu_test::read_file(base + ".zarl.M2M"), a);
  PLIV_M2M_STRUCT *R = PLIV_Load_M2M(base.c_str());
  ASSERT_NE(R, nullptr);
  // A missing code comes back as the text "~" and not as null.
  EXPECT_STREQ(R->M1_IDcode, "~");
  EXPECT_STREQ(R->M2_IDcode, "~");
  EXPECT_EQ(R->M1_N_Nodes, 3);
  EXPECT_EQ(R->M2_N_Nodes, 10);
  ASSERT_EQ(R->M1Nn, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(R->M1n[i], M->M1n[i]);
    EXPECT_EQ(R->M2t_M1n[i], M->M2t_M1n[i]);
    EXPECT_EQ(R->PD[i], M->PD[i]);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(R->M2pb_M1n[2 * i + k], M->M2pb_M1n[2 * i + k]);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(R->M2p_M1n[3 * i + k], M->M2p_M1n[3 * i + k]);
    ASSERT_EQ(R->M2Nne_M1n[i], M->M2Nne_M1n[i]);
    EXPECT_NE(R->M2ne_M1n[i], nullptr);  // empty, not null, for entry 1
    for (int j = 0; j < M->M2Nne_M1n[i]; ++j) {
      EXPECT_EQ(R->M2ne_M1n[i][j], M->M2ne_M1n[i][j]);
      EXPECT_EQ(R->M2we_M1n[i][j], M->M2we_M1n[i][j]);
    }
  }
  PLIV_FreeM2M(R);
  PLIV_FreeM2M(M);
}

TEST(MeshToMeshMaps, MalformedGroupsAreRefused) {
  PLIV_M2M_STRUCT *M = sample_mapping();
  NI_group *g = PLIV_M2M_to_zarl(M);
  ASSERT_NE(g, nullptr);
  // Converting the untouched group first shows that it is accepted. The edits that follow are made
  // on this same group and build on each other.
  PLIV_M2M_STRUCT *R = PLIV_zarl_to_M2M(g);
  EXPECT_NE(R, nullptr);
  PLIV_FreeM2M(R);
  // More entries than the elements hold, more than M1_N_Nodes, or neighbour
  // counts beyond the concatenated lists: refused, nothing read past.
  NI_set_attribute(g, "M1Nn", "3");
  // Three entries cannot come from a mesh of two nodes.
  NI_set_attribute(g, "M1_N_Nodes", "2");
  EXPECT_EQ(PLIV_zarl_to_M2M(g), nullptr);
  NI_set_attribute(g, "M1_N_Nodes", "50");
  // Forty entries would fit a mesh of 50 nodes, but the elements hold three rows, so this must be
  // caught by comparing against their length.
  NI_set_attribute(g, "M1Nn", "40");
  EXPECT_EQ(PLIV_zarl_to_M2M(g), nullptr);
  // Three entries again match the elements, which leaves the neighbour counts as the next thing to
  // go wrong.
  NI_set_attribute(g, "M1Nn", "3");
  NI_element *cnt = static_cast<NI_element *>(g->part[5]);
  // The element is picked by position, so its name is confirmed before its data is changed.
  ASSERT_STREQ(cnt->name, "M2Nne_M1n");
  // The counts now add up to 3 + 100 + 1 = 104, while four neighbours are stored.
  static_cast<int *>(cnt->vec[0])[1] = 100;
  EXPECT_EQ(PLIV_zarl_to_M2M(g), nullptr);
  // The sum is now 3 - 3 + 1 = 1, which fits within four neighbours, so a check of the total alone
  // would let it through.
  static_cast<int *>(cnt->vec[0])[1] = -3;
  EXPECT_EQ(PLIV_zarl_to_M2M(g), nullptr);
  NI_rename_group(g, "notM2M");
  EXPECT_EQ(PLIV_zarl_to_M2M(g), nullptr);
  NI_free_element(g);
  // A file that is not a group, or missing.
  ornu_test::TempDir dir;
  dir.write("junk.zarl.M2M", "<X ni_type=\"int\" ni_dimen=\"1\">3</X>\n");
  EXPECT_EQ(PLIV_Load_M2M(dir.file("junk").c_str()), nullptr);
  EXPECT_EQ(PLIV_Load_M2M(dir.file("none").c_str()), nullptr);
  PLIV_FreeM2M(M);
}

TEST(MeshToMeshMaps, NodeReportAndMorphConversion) {
  PLIV_M2M_STRUCT *M = sample_mapping();
  // The report is a newly allocated string that the caller frees, also when the node is not found
  // or the mapping is null.
  char *s = PLIV_M2M_node_Info(M, 9);
  EXPECT_STREQ(s, "M1_IDcode is NULL\nM2_IDcode is NULL\nNode 9 not found in M2M->M1n");
  free(s);
  // Node 2 is entry 0, with three neighbours. A lookup by position would reach entry 2 and report
  // one.
  s = PLIV_M2M_node_Info(M, 2);
  EXPECT_NE(std::string(s).find("Number of nodes (n2) in M2 considered neighbors to n1: 3\n"), std::string::npos);
  free(s);
  s = PLIV_M2M_node_Info(nullptr, 0);
  EXPECT_STREQ(s, "NULL M2M");
  free(s);
  PLIV_FreeM2M(M);

  MorphInfo *MI = PLIV_Create_MorphInfo();
  MI->N_Node_1 = 2;
  MI->N_Node_2 = 9;
  MI->ClsNodes = static_cast<int *>(malloc(6 * sizeof(int)));
  MI->Weight = static_cast<float *>(malloc(6 * sizeof(float)));
  // Both nodes share the same source nodes and differ only in their weights, so a different order
  // in the result comes from the weights.
  const int cn[6] = {1, 2, 3, 1, 2, 3};
  const float w[6] = {0.2f, 0.5f, 0.3f, 0.2f, 0.3f, 0.5f};
  memcpy(MI->ClsNodes, cn, sizeof cn);
  memcpy(MI->Weight, w, sizeof w);
  M = PLIV_MorphInfo2M2M(MI);
  ASSERT_NE(M, nullptr);
  // Only the heaviest neighbour moves to the front and the others keep their order: weights 0.2,
  // 0.5, 0.3 on nodes 1, 2, 3 give 2, 1, 3, whereas a full sort would give 2, 3, 1.
  const int want[2][3] = {{2, 1, 3}, {3, 1, 2}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(M->M2ne_M1n[i][j], want[i][j]);
  EXPECT_FLOAT_EQ(static_cast<float>(M->M2we_M1n[1][0]), 0.5f);
  // No triangles, landing points or distances: the record has no markup
  // form, and its node report says what it lacks.
  EXPECT_EQ(M->M2t_M1n, nullptr);
  EXPECT_EQ(M->M2pb_M1n, nullptr);
  EXPECT_EQ(M->M2p_M1n, nullptr);
  EXPECT_EQ(M->PD, nullptr);
  {
    ornu_test::TempDir mdir;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_Save_M2M(mdir.file("morph").c_str(), M));
    testing::internal::GetCapturedStderr();
    char *info = PLIV_M2M_node_Info(M, 0);
    EXPECT_NE(info, nullptr);
    free(info);
  }
  // Weighted and nearest carrying in both layouts: values 2, 4, 8 at 1, 2, 3.
  M->M2we_M1n[0][0] = 0.5;
  M->M2we_M1n[0][1] = 0.25;
  M->M2we_M1n[0][2] = 0.25;
  // A count of 0 is enough to make the entry empty; its lists stay allocated and are released with
  // the record.
  M->M2Nne_M1n[1] = 0;
  // The second column is ten times the first, so mixing up columns changes the result.
  const float v2[2][9] = {{0, 2, 4, 8, 0, 0, 0, 0, 0}, {0, 20, 40, 80, 0, 0, 0, 0, 0}};
  float node_major[18];
  for (int k = 0; k < 9; ++k)
    for (int c = 0; c < 2; ++c) node_major[2 * k + c] = v2[c][k];
  // The fifth argument selects the layout, 2 for column after column and 1 for node after node.
  // The last selects weighted (0) or nearest (1) carrying.
  float *o2 = PLIV_M2M_interpolate(M, &v2[0][0], 2, 9, 2, 0);
  float *o1 = PLIV_M2M_interpolate(M, node_major, 2, 9, 1, 0);
  float *on = PLIV_M2M_interpolate(M, &v2[0][0], 2, 9, 2, 1);
  ASSERT_TRUE(o1 && o2 && on);
  EXPECT_FLOAT_EQ(o2[0], 0.5f * 4 + 0.25f * 2 + 0.25f * 8);
  // The output keeps the input's layout. With two entries per column, the second column's first
  // value is o2[2], while in node order it is o1[1].
  EXPECT_FLOAT_EQ(o2[2], 10 * o2[0]);
  EXPECT_EQ(o2[1], 0.0f);  // no neighbours
  EXPECT_EQ(o1[0], o2[0]);
  EXPECT_EQ(o1[1], o2[2]);
  // Nearest carrying takes the first listed neighbour, node 2, whose value is 4. This is why the
  // heaviest must come first.
  EXPECT_EQ(on[0], 4.0f);
  EXPECT_EQ(on[1], 0.0f);
  EXPECT_EQ(PLIV_M2M_interpolate(M, node_major, 2, 9, 3, 0), nullptr);
  EXPECT_EQ(PLIV_M2M_interpolate(M, &v2[0][0], 2, 3, 2, 0), nullptr);  // node 3 beyond 3 rows
  free(o1);
  free(o2);
  free(on);
  PLIV_FreeM2M(M);
  PLIV_Free_MorphInfo(MI);
}

TEST(MeshToMeshMapping, CastsNodesAlongNormalsOntoAnotherSphere) {
  // Nodes of a small sphere cast outward onto a larger one: distance 20.
  PLIV_SurfaceObject *in = PLIV_Bexalite(30.0f, 4, nullptr, "n", 1);
  PLIV_SurfaceObject *out = PLIV_Bexalite(50.0f, 6, nullptr, "n", 1);
  ASSERT_TRUE(in && out);
  // A null node list with count 0 maps every node of the first mesh, and the null directions leave
  // the cast to the node normals.
  PLIV_M2M_STRUCT *M = PLIV_GetM2M_NN(in, out, nullptr, 0, nullptr, 0.0f, -1, 0);
  ASSERT_NE(M, nullptr);
  ASSERT_EQ(M->M1Nn, in->N_Node);
  for (int i = 0; i < M->M1Nn; ++i) {
    ASSERT_EQ(M->M2Nne_M1n[i], 3) << i;
    // The outer mesh is made of flat triangles whose corners lie on the sphere, so a hit inside a
    // triangle is slightly nearer than 20.
    EXPECT_NEAR(M->PD[i], 20.0, 0.6) << i;
    EXPECT_NEAR(M->M2we_M1n[i][0] + M->M2we_M1n[i][1] + M->M2we_M1n[i][2], 1.0, 1e-6);
    EXPECT_GE(M->M2t_M1n[i], 0);
  }
  PLIV_FreeM2M(M);
  // Cast inward (directions negated): the hit lies behind, PD negative.
  std::vector<float> dir(in->NodeNormList, in->NodeNormList + 3 * in->N_Node);
  // The factor reverses the directions and also makes them three units long, so the length check
  // below can tell whether they were normalised.
  for (float &v : dir) v *= -3.0f;
  const int nl[2] = {0, 5};
  M = PLIV_GetM2M_NN(in, out, nl, 2, dir.data(), 10.0f, -1, 0);
  ASSERT_NE(M, nullptr);
  // Entry 1 is node 5, the second one listed; its direction is at dir[15] to dir[17].
  EXPECT_NEAR(M->PD[1], -20.0, 0.6);
  EXPECT_NEAR(dir[15] * dir[15] + dir[16] * dir[16] + dir[17] * dir[17], 1.0f, 1e-5f);  // normalised in place
  PLIV_FreeM2M(M);
  // Nearest-node only: one neighbour of weight 1.
  M = PLIV_GetM2M_NN(in, out, nullptr, 0, nullptr, 0.0f, -1, 3);
  ASSERT_NE(M, nullptr);
  for (int i = 0; i < M->M1Nn; ++i) {
    ASSERT_EQ(M->M2Nne_M1n[i], 1);
    EXPECT_EQ(M->M2we_M1n[i][0], 1.0);
    // No triangle is looked up in this mode, so the index stays at -1.
    EXPECT_EQ(M->M2t_M1n[i], -1);
  }
  PLIV_FreeM2M(M);
  // Mode 0 with a line that misses mesh 2 gives an empty entry.
  {
    const float *n = in->NodeNormList;  // move node 0 sideways, off its own line
    float q[3] = {n[1], -n[0], 0.0f};
    // Near the z axis q would almost vanish and the node would hardly move, so the x axis is used
    // instead.
    if (std::fabs(q[0]) + std::fabs(q[1]) < 0.1f) q[0] = 1.0f, q[1] = 0.0f, q[2] = 0.0f;
    for (int a = 0; a < 3; ++a) in->NodeList[a] += 500.0f * q[a];
  }
  M = PLIV_GetM2M_NN(in, out, nl, 1, nullptr, 0.0f, -1, 0);
  ASSERT_NE(M, nullptr);
  // A miss leaves no neighbours, triangle -1, distance 0 and a position of -1. Use the count or
  // the triangle to recognise it, since 0 could also be a real distance.
  EXPECT_EQ(M->M2Nne_M1n[0], 0);
  EXPECT_EQ(M->M2t_M1n[0], -1);
  EXPECT_EQ(M->PD[0], 0.0);
  EXPECT_EQ(M->M2p_M1n[0], -1.0f);
  PLIV_FreeM2M(M);
  EXPECT_EQ(PLIV_GetM2M_NN(nullptr, out, nullptr, 0, nullptr, 0, -1, 0), nullptr);
  PLIV_Free_Surface_Object(in);
  PLIV_Free_Surface_Object(out);
}

// With standard error not a terminal, progress is one line per tenth of the
// entries, never a line redrawn in place.
TEST(MeshToMeshMapping, ProgressLinesPerTenthOffATerminal) {
  PLIV_SurfaceObject *in = PLIV_Bexalite(30.0f, 8, nullptr, "n", 1);
  PLIV_SurfaceObject *out = PLIV_Bexalite(50.0f, 4, nullptr, "n", 1);
  ASSERT_TRUE(in && out);
  // The progress figures expected below depend on this node count.
  ASSERT_EQ(in->N_Node, 642);
  testing::internal::CaptureStderr();
  PLIV_M2M_STRUCT *M = PLIV_GetM2M_NN(in, out, nullptr, 0, nullptr, 0.0f, -1, 3);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(err.find('\r'), std::string::npos);
  int lines = 0;
  for (size_t p = err.find("% completed."); p != std::string::npos; p = err.find("% completed.", p + 1)) ++lines;
  // A tenth of 642 is 64.2, so the first line comes at entry 65, and nine such boundaries lie
  // before the end.
  EXPECT_EQ(lines, 9) << err;
  EXPECT_NE(err.find(" [65]/[642] "), std::string::npos) << err;
  PLIV_FreeM2M(M);
  PLIV_Free_Surface_Object(in);
  PLIV_Free_Surface_Object(out);
}

}  // namespace

namespace {

TEST(MeshToMeshData, DatasetCarriedToMeshOneKeepsLabelsAndIndices) {
  // Mesh 2 has 6 nodes; the dataset lists nodes 1, 2, 3 only (0 elsewhere).
  const int idx[3] = {1, 2, 3};
  const float a[3] = {2, 4, 8}, b[3] = {-1, -2, -3};
  PLIV_DSET *d = PLIV_CreateDsetPointer("in.niml.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  // Row k belongs to node idx[k], so node 1 has 2, node 2 has 4 and node 3 has 8.
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "alpha", PLIV_NODE_FLOAT, a, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelCol(d, "beta", PLIV_NODE_FLOAT, b, nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, idx, nullptr, 1), 1);
  PLIV_M2M_STRUCT *M = PLIV_NewM2M(nullptr, 2, nullptr, 6);
  const int nodes[2][3] = {{2, 1, 3}, {5, 0, 4}};
  const double w[3] = {0.5, 0.25, 0.25};
  for (int i = 0; i < 2; ++i) {
    M->M1n[i] = i;
    M->M2Nne_M1n[i] = 3;
    M->M2ne_M1n[i] = static_cast<int *>(malloc(3 * sizeof(int)));
    M->M2we_M1n[i] = static_cast<double *>(malloc(3 * sizeof(double)));
    memcpy(M->M2ne_M1n[i], nodes[i], sizeof nodes[i]);
    memcpy(M->M2we_M1n[i], w, sizeof w);
  }
  PLIV_DSET *o = PLIV_morphDsetToStd(d, M, 0);
  ASSERT_NE(o, nullptr);
  // A search from position 0 that returns 0 tests for a prefix: the output's name is derived from
  // the input's.
  EXPECT_EQ(std::string(NI_get_attribute(o->ngr, "filename")).rfind("copy.", 0), 0u);
  // The node index column is kept in its own element and does not count among the data columns.
  ASSERT_EQ(o->dnel->vec_num, 2);
  ASSERT_EQ(o->dnel->vec_len, 2);
  const float *oa = static_cast<const float *>(o->dnel->vec[0]);
  const float *ob = static_cast<const float *>(o->dnel->vec[1]);
  // Rows are matched through the index column: node 2 contributes 4, and the sum is 4.5. Taking
  // row numbers for node numbers would give it 8.
  EXPECT_FLOAT_EQ(oa[0], 0.5f * 4 + 0.25f * 2 + 0.25f * 8);
  EXPECT_FLOAT_EQ(oa[1], 0.0f);  // nodes 5, 0, 4 are not in the dataset
  EXPECT_FLOAT_EQ(ob[0], -0.5f * 2 - 0.25f * 1 - 0.25f * 3);
  char *l0 = PLIV_DsetColLabelCopy(o, 0, 0), *l1 = PLIV_DsetColLabelCopy(o, 1, 0);
  EXPECT_STREQ(l0, "alpha");
  EXPECT_STREQ(l1, "beta");
  free(l0);
  free(l1);
  ASSERT_NE(o->inel, nullptr);
  ASSERT_GE(o->inel->vec_num, 1);
  // The output's index lists mesh 1 nodes, so row 1 is node 1.
  EXPECT_EQ(static_cast<const int *>(o->inel->vec[0])[1], 1);
  PLIV_FreeDset(o);
  EXPECT_EQ(PLIV_morphDsetToStd(nullptr, M, 0), nullptr);
  PLIV_FreeM2M(M);
  PLIV_FreeDset(d);
}

}  // namespace
