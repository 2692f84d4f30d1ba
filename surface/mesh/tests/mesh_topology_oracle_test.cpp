// The edge list, first-neighbour rings, incidence queries and winding repair
// against an independent numpy implementation (mesh_topology_oracle.py) on
// meshes from one triangle to a 40,962-node icosphere, with shuffled node
// numbering so that triangle 0 does not hold the smallest nodes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/mesh/incidence.h"
#include "surface/mesh/winding.h"
#include "surface/objects/node_incidence.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

namespace {

// Triangles are stored flat, three node indices each, so triangle t occupies faces[3t] to faces[3t
// + 2]. The triangle count is derived from that length and cannot drift from it.
struct Mesh {
  int n_node = 0;
  std::vector<int> faces;
  int n_faces() const { return static_cast<int>(faces.size() / 3); }
};

// Reads whitespace-separated text: the node count, the triangle count, then three indices per
// triangle. A file that cannot be opened leaves both counts at 0 and gives an empty mesh, not an
// error.
Mesh read_faces(const std::string &path) {
  Mesh m;
  std::ifstream in(path);
  int nf = 0;
  in >> m.n_node >> nf;
  m.faces.resize(3 * static_cast<size_t>(nf));
  for (int &v : m.faces) in >> v;
  return m;
}

// Writes labelled text sections for the script's check run, so the labels and the order of the
// fields are a format shared with it. A failed ASSERT_NE returns from this function only; the
// caller still goes on to free both structures.
void write_ours(const std::string &path, const Mesh &m, const PLIV_EDGE_LIST *el, const PLIV_NODE_FIRST_NEIGHB *fn) {
  FILE *out = std::fopen(path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fprintf(out, "EL %d %d %d %d %d\n", el->N_EL, el->N_Unique_Edges, el->max_N_Hosts, el->min_N_Hosts, el->N_ELloc);
  for (int k = 0; k < el->N_EL; ++k)
    std::fprintf(out, "%d %d %d %d %d\n", el->EL[k][0], el->EL[k][1], el->ELps[k][0], el->ELps[k][1], el->ELps[k][2]);
  std::fprintf(out, "TL\n");
  // The edge list has three rows per triangle, one for each side, hence N_EL / 3 rows here.
  for (int t = 0; t < el->N_EL / 3; ++t)
    std::fprintf(out, "%d %d %d\n", el->Tri_limb[t][0], el->Tri_limb[t][1], el->Tri_limb[t][2]);
  std::fprintf(out, "LOC\n");
  for (int n = 0; n < el->N_ELloc; ++n) std::fprintf(out, "%d ", el->ELloc[n]);
  std::fprintf(out, "\nFN %d %d\n", fn->N_Node, fn->N_Neighb_max);
  for (int n = 0; n < fn->N_Node; ++n) {
    std::fprintf(out, "%d %d", fn->NodeId[n], fn->N_Neighb[n]);
    for (int j = 0; j < fn->N_Neighb[n]; ++j) std::fprintf(out, " %d", fn->FirstNeighb[n][j]);
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "INC\n");
  int hosts[PLIV_MAX_EDGE_HOSTS];
  for (int k = 0; k < el->N_EL; ++k) {
    if (el->ELps[k][2] < 0) continue;
    int nh = 0;
    // The two nodes go in swapped but are printed in stored order, so this also exercises the
    // lookup with an edge's nodes reversed.
    EXPECT_TRUE(PLIV_Get_Incident(el->EL[k][1], el->EL[k][0], el, hosts, &nh, PLIV_MAX_EDGE_HOSTS, 0, true));
    std::fprintf(out, "%d %d %d", el->EL[k][0], el->EL[k][1], nh);
    for (int i = 0; i < nh; ++i) std::fprintf(out, " %d", hosts[i]);
    std::fprintf(out, "\n");
  }
  // Both limits at 2 mean that every edge is shared by exactly two triangles. A mesh with a
  // border, such as a lone triangle whose sides have one host each, gets no NI section.
  if (el->min_N_Hosts == 2 && el->max_N_Hosts == 2) {
    std::fprintf(out, "NI\n");
    std::vector<int> fan(PLIV_MAX_NUMBER_NODE_NEIGHB);
    PLIV_SurfaceObject so{};
    // The casts are needed because the surface object holds non-const pointers. It only borrows
    // the two structures, which the caller frees.
    so.EL = const_cast<PLIV_EDGE_LIST *>(el);
    so.FN = const_cast<PLIV_NODE_FIRST_NEIGHB *>(fn);
    for (int n = 0; n < m.n_node; ++n) {
      // nf takes the capacity in and brings the count out, so it is reset for each node; otherwise
      // one node's count would become the next node's limit.
      int nf = static_cast<int>(fan.size());
      const bool ok = PLIV_Get_NodeIncident(n, &so, fan.data(), &nf);
      std::fprintf(out, "%d", ok ? 1 : 0);
      for (int i = 0; ok && i < nf; ++i) std::fprintf(out, " %d", fan[i]);
      std::fprintf(out, "\n");
    }
  }
  std::fclose(out);
}

TEST(MeshTopologyOracle, AgreesWithNumpyOnTheFixtureSet) {
  const ornu_test::TempDir tmp("ornu_mesh_topology");
  ASSERT_TRUE(tmp.ok());
  const std::string &dir = tmp.path();
  const std::string script = std::string(ORNU_SOURCE_ROOT) + "/surface/tests/mesh_topology_oracle.py";
  const ornu_test::RunResult made = ornu_test::run_python_file(script, {"make", dir});
  ASSERT_EQ(made.status, 0) << made.out;

  for (const char *name : {"one_tri", "two_tri", "octahedron", "three_on_edge", "two_octahedra", "icosphere"}) {
    SCOPED_TRACE(name);
    const Mesh m = read_faces(dir + "/" + name + ".faces");
    testing::internal::CaptureStderr();
    PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(m.faces.data(), m.n_faces(), m.n_node, nullptr, 0, "owner");
    // The second builder runs only if the first succeeded, and the null checks wait until the
    // capture has ended, so a failure does not leave stderr redirected.
    PLIV_NODE_FIRST_NEIGHB *fn = el ? PLIV_Build_FirstNeighb(el, m.n_node, "owner", 0) : nullptr;
    testing::internal::GetCapturedStderr();
    ASSERT_NE(el, nullptr);
    ASSERT_NE(fn, nullptr);
    write_ours(dir + "/" + name + ".ours", m, el, fn);
    PLIV_Free_FirstNeighb(fn);
    PLIV_free_Edge_List(el);
  }

  // Winding repair of a sphere with about 30% of its triangles reversed.
  Mesh s = read_faces(dir + "/sphere_flipped.faces");
  std::vector<float> nodes(3 * static_cast<size_t>(s.n_node));
  {
    std::ifstream in(dir + "/sphere_flipped.nodes");
    for (float &x : nodes) in >> x;
  }
  PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(s.faces.data(), s.n_faces(), s.n_node, nodes.data(), 0, nullptr);
  ASSERT_NE(el, nullptr);
  int trouble = 0;
  testing::internal::CaptureStderr();
  // The triangles are rewound in place in s.faces. In both passes trouble starts at the opposite
  // of the expected value, so a call that never sets it fails.
  EXPECT_TRUE(PLIV_MakeConsistent(s.faces.data(), s.n_faces(), el, 1, &trouble));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(trouble, 1);
  // The report must account for the whole mesh: with 20 triangles it would have to contain 20/20
  // (100.000000%).
  EXPECT_NE(report.find(std::to_string(s.n_faces()) + "/" + std::to_string(s.n_faces()) + " (100.000000%)"),
            std::string::npos)
      << report;
  // The flags follow the re-winding: a second pass has nothing to do.
  trouble = 1;
  EXPECT_TRUE(PLIV_MakeConsistent(s.faces.data(), s.n_faces(), el, 0, &trouble));
  EXPECT_EQ(trouble, 0);
  PLIV_free_Edge_List(el);
  {
    // The enclosing block closes the stream, and so flushes it, before the script reads the file.
    std::ofstream out(dir + "/sphere_flipped.repaired");
    for (int t = 0; t < s.n_faces(); ++t)
      out << s.faces[3 * t] << ' ' << s.faces[3 * t + 1] << ' ' << s.faces[3 * t + 2] << '\n';
  }

  const ornu_test::RunResult checked = ornu_test::run_python_file(script, {"check", dir});
  EXPECT_EQ(checked.status, 0) << checked.out;
}

}  // namespace
