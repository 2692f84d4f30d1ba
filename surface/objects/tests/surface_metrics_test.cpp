// Surface metrics on request: edge list, neighbour rings, areas and
// convexity of a loaded bumpy sphere checked by numpy; precomputed items,
// inheritance from a domain parent, the convexity sign and smoothing
// settings, and the failures that end the call.
#include "surface/objects/surface_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/mesh/neighbour_smoothing.h"
#include "surface/objects/icosahedron.h"
#include "tests/support/oracle.h"

namespace {

// The list calls its destructor with a void pointer, so this puts the type back before freeing the
// dataset.
void free_dset(void *d) { PLIV_FreeDset(static_cast<PLIV_DSET *>(d)); }

// Owns the datasets that the metrics calls put on the list and frees them at the end of the scope.
// Pointers got from the list, such as convexity values, are invalid after that.
struct DsetList {
  DList list;
  DsetList() { dlist_init(&list, free_dset); }
  ~DsetList() { dlist_destroy(&list); }
};

// A surface read from plain arrays (as a loader would make it): normals
// and bounds, no metrics.  bumps adds radial hills and pits to the sphere.
PLIV_SurfaceObject *loaded_sphere(int depth, bool bumps) {
  // The sphere serves as a source of nodes and triangles. Its arrays are copied and it is freed,
  // so that the surface returned is built from the bare arrays.
  PLIV_SurfaceObject *ico = PLIV_Bexalite(30.0f, depth, nullptr, "n", 1);
  if (!ico) return nullptr;
  float *nodes = static_cast<float *>(malloc(3 * sizeof(float) * ico->N_Node));
  int *tris = static_cast<int *>(malloc(3 * sizeof(int) * ico->N_FaceSet));
  memcpy(nodes, ico->NodeList, 3 * sizeof(float) * ico->N_Node);
  memcpy(tris, ico->FaceSetList, 3 * sizeof(int) * ico->N_FaceSet);
  // The counts are saved first, because the sphere they are read from is freed next.
  const int nn = ico->N_Node, nf = ico->N_FaceSet;
  PLIV_Free_Surface_Object(ico);
  if (bumps)
    for (int n = 0; n < nn; ++n) {
      float *p = nodes + 3 * n;
      // The factor lies between 0.7 and 1.3 and is worked out before the node moves. All three
      // coordinates are scaled by it, so a node slides along its own radius and the triangles stay
      // connected as before.
      const float g = 1.0f + 0.3f * std::sin(5.0f * p[0] / 30.0f) * std::cos(4.0f * p[1] / 30.0f);
      for (int i = 0; i < 3; ++i) p[i] *= g;
    }
  PLIV_NewSOOpt *opt = PLIV_NewNewSOOpt();
  // Without this the surface could come with its metrics, and the tests could not tell what a
  // request builds.
  opt->ComputeMetrics = 0;
  // The arrays are passed by address and not freed here: they go over to the new surface.
  PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, nn, &tris, nf, opt);
  PLIV_FreeNewSOOpt(opt);
  return SO;
}

// Recomputes the metrics from nodes and triangles alone. An area is half the length of the cross
// product of two sides. Edges are compared as a set and by count, so a duplicate fails too, and
// the rings follow from the edges. A node's convexity is minus the sum, over its neighbours, of
// the normal times the unit vector to the neighbour: on a hill the neighbours lie below, which
// makes it positive. The last test makes sure that both signs occur in the data.
const char *kOracle = R"PY(
import sys, numpy as np
d = sys.argv[1]
X = np.loadtxt(d + '/nodes.txt'); T = np.loadtxt(d + '/tris.txt', dtype=int)
area = np.loadtxt(d + '/area.txt'); cx = np.loadtxt(d + '/cx.txt')
E = np.loadtxt(d + '/edges.txt', dtype=int)
rings = [set(int(v) for v in l.split()) for l in open(d + '/rings.txt')]
bad = []
fn = np.cross(X[T[:, 1]] - X[T[:, 0]], X[T[:, 2]] - X[T[:, 0]])
if np.max(np.abs(area - 0.5 * np.linalg.norm(fn, axis=1))) > 1e-4 * np.max(area): bad.append('areas')
edges = {tuple(sorted(e)) for t in T for e in ((t[0], t[1]), (t[1], t[2]), (t[0], t[2]))}
if {tuple(e) for e in E} != edges or len(E) != len(edges): bad.append('edges')
nb = [set() for _ in X]
for a, b in edges: nb[a].add(b); nb[b].add(a)
if rings != nb: bad.append('rings')
un = fn / np.linalg.norm(fn, axis=1)[:, None]
nn = np.zeros_like(X)
for k in range(3): np.add.at(nn, T[:, k], un)
nn /= np.linalg.norm(nn, axis=1)[:, None]
ref = np.array([-sum(nn[i] @ (X[j] - X[i]) / np.linalg.norm(X[j] - X[i]) for j in nb[i]) for i in range(len(X))])
if np.max(np.abs(cx - ref)) > 1e-3: bad.append('convexity %g' % np.max(np.abs(cx - ref)))
if not (np.any(ref > 0.05) and np.any(ref < -0.05)): bad.append('no hills and pits')
print('ok' if not bad else ' '.join(bad))
)PY";

// Writes row(i) on a line of its own for each i, in index order, since the script finds a node or
// triangle by its line number.
template <typename F>
std::string rows(int n, F row) {
  std::ostringstream s;
  s.precision(9);
  for (int i = 0; i < n; ++i) s << row(i) << '\n';
  return s.str();
}

TEST(SurfaceMetrics, EdgeListAreasAndConvexityAgreeWithNumpy) {
  // A smoothing setting from the environment would change the convexity, and the script computes
  // it unsmoothed.
  unsetenv("PLIV_NumConvSmooth");
  PLIV_SurfaceObject *SO = loaded_sphere(8, true);
  ASSERT_NE(SO, nullptr);
  DsetList dl;
  // The names are separated by a bar here and by commas further down; both are understood.
  ASSERT_TRUE(PLIV_Mensoral_eng(SO, "EdgeList|PolyArea|Convexity", nullptr, 0, &dl.list));
  ASSERT_NE(SO->EL, nullptr);
  // The neighbour lists were not asked for by name: they come along with the edge list.
  ASSERT_NE(SO->FN, nullptr);
  ASSERT_NE(SO->PolyArea, nullptr);
  // The last argument chooses the result: 0 gives the column of values, 1 the dataset that holds
  // it.
  const float *cx = static_cast<const float *>(PLIV_GetCx(SO->idcode_str, &dl.list, 0));
  ASSERT_NE(cx, nullptr);
  EXPECT_EQ(SO->MF, nullptr);  // not requested

  ornu_test::TempDir dir("metrics");
  const float *X = SO->NodeList;
  dir.write("nodes.txt", rows(SO->N_Node, [&](int i) {
              std::ostringstream s;
              s.precision(9);
              s << X[3 * i] << ' ' << X[3 * i + 1] << ' ' << X[3 * i + 2];
              return s.str();
            }));
  dir.write("tris.txt", rows(SO->N_FaceSet, [&](int i) {
              const int *t = SO->FaceSetList + 3 * i;
              return std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]);
            }));
  dir.write("area.txt", rows(SO->N_FaceSet, [&](int i) { return std::to_string(SO->PolyArea[i]); }));
  dir.write("cx.txt", rows(SO->N_Node, [&](int i) { return std::to_string(cx[i]); }));
  std::string edges;
  // A side shared by two triangles has a row for each of them. The rows with a positive third ELps
  // entry leave one per edge, which the script's count check relies on. It also needs the smaller
  // node first, as its own pairs are sorted.
  for (int r = 0; r < SO->EL->N_EL; ++r)
    if (SO->EL->ELps[r][2] > 0)
      edges += std::to_string(SO->EL->EL[r][0]) + " " + std::to_string(SO->EL->EL[r][1]) + "\n";
  dir.write("edges.txt", edges);
  // The script reads a ring as a set, so the order of the neighbours is not checked.
  dir.write("rings.txt", rows(SO->N_Node, [&](int i) {
              std::string s;
              for (int k = 0; k < SO->FN->N_Neighb[i]; ++k) s += std::to_string(SO->FN->FirstNeighb[i][k]) + " ";
              return s;
            }));
  EXPECT_EQ(ornu_test::run_python(kOracle, {dir.path()}).out, "ok\n");

  // The dataset: named after the surface, one "convexity" column.
  PLIV_DSET *dset = static_cast<PLIV_DSET *>(PLIV_GetCx(SO->idcode_str, &dl.list, 1));
  ASSERT_NE(dset, nullptr);
  EXPECT_STREQ(NI_get_attribute(dset->ngr, "filename"), (std::string("Convexity_") + SO->idcode_str).c_str());
  EXPECT_EQ(dset->dnel->vec_len, SO->N_Node);

  // A second request finds everything and builds nothing.
  PLIV_EDGE_LIST *el = SO->EL;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Mensoral_eng(SO, "EdgeList,Convexity", nullptr, 1, &dl.list));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("SO->EL != NULL || SO->FN != NULL and thus appears to have been precomputed."), std::string::npos);
  EXPECT_NE(err.find("SOCx != NULL"), std::string::npos);
  EXPECT_EQ(SO->EL, el);
  // Still one dataset: the convexity found on the list was not added a second time.
  EXPECT_EQ(dl.list.size, 1);
  PLIV_Free_Surface_Object(SO);
}

TEST(SurfaceMetrics, ConvexitySignFollowsNormalDirectionAndSmoothingSetting) {
  PLIV_SurfaceObject *SO = loaded_sphere(4, true);
  ASSERT_NE(SO, nullptr);
  unsetenv("PLIV_NumConvSmooth");
  // Each call gets a fresh list, because a convexity already on it would be taken as precomputed
  // and the new settings would have no effect. The neighbour lists stay on the surface between
  // calls.
  auto convexity = [&](int normdir, int filetype) {
    DsetList dl;
    SO->normdir = normdir;
    SO->FileType = filetype;
    EXPECT_TRUE(PLIV_Mensoral_eng(SO, "Convexity", nullptr, 0, &dl.list));
    const float *cx = static_cast<const float *>(PLIV_GetCx(SO->idcode_str, &dl.list, 0));
    // The values are copied out, since the list frees its dataset when the lambda returns.
    return cx ? std::vector<float>(cx, cx + SO->N_Node) : std::vector<float>();
  };
  // A direction of -1 flips the sign. With direction 0 the file type decides: type 3 flips it,
  // type 0 does not.
  const std::vector<float> out = convexity(1, 3), surefit0 = convexity(0, 3), in = convexity(-1, 0),
                           plain0 = convexity(0, 0);
  ASSERT_EQ(out.size(), static_cast<size_t>(SO->N_Node));
  for (int i = 0; i < SO->N_Node; ++i) {
    EXPECT_EQ(surefit0[i], -out[i]);
    EXPECT_EQ(in[i], -out[i]);
    EXPECT_EQ(plain0[i], out[i]);
  }
  // Values that are no number, too small or too large fall back to 5 passes: abc, 1 and 1e12.
  // Fractions are cut off, so 3.9 gives 3.
  struct {
    const char *value;
    int passes;
  } cases[] = {{"1", 5}, {"abc", 5}, {"12", 12}, {"3.9", 3}, {"1e12", 5}};
  for (const auto &c : cases) {
    setenv("PLIV_NumConvSmooth", c.value, 1);
    const std::vector<float> got = convexity(1, 0);
    // Starts from the unsmoothed values and runs the same smoothing in place. The routine and the
    // number of passes are the same, so the results can be compared exactly.
    std::vector<float> want = out;
    ASSERT_NE(PLIV_SmoothAttr_Neighb_Rec(want.data(), SO->N_Node, want.data(), SO->FN, 1, c.passes, nullptr, 1),
              nullptr);
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < SO->N_Node; ++i) ASSERT_EQ(got[i], want[i]) << c.value << " node " << i;
  }
  // The variable belongs to the process and would smooth the convexity in tests that run later.
  unsetenv("PLIV_NumConvSmooth");
  PLIV_Free_Surface_Object(SO);
}

// "Curvature" on a surface with an edge list but no neighbour lists: the
// lists count as made before, nothing is built and the curvature is asked
// without them; with neither, both are built first.
TEST(SurfaceMetrics, CurvatureWithAnEdgeListButNoNeighbourLists) {
  PLIV_SurfaceObject *SO = loaded_sphere(6, false);
  ASSERT_NE(SO, nullptr);
  DsetList dl;
  // Builds the edge list directly, outside the metrics call, which leaves FN null: the state this
  // test is about.
  SO->EL = PLIV_Make_Edge_List_eng(SO->FaceSetList, SO->N_FaceSet, SO->N_Node, SO->NodeList, 0, SO->idcode_str);
  ASSERT_NE(SO->EL, nullptr);
  testing::internal::CaptureStderr();
  PLIV_Mensoral_eng(SO, "Curvature", nullptr, 0, &dl.list);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("SO->FN appears to have been computed before."), std::string::npos) << err;
  // The areas are made even so; it is the curvature that stays out, as SC shows.
  EXPECT_NE(SO->PolyArea, nullptr);
  EXPECT_EQ(SO->FN, nullptr);
  EXPECT_EQ(SO->SC, nullptr);
  PLIV_Free_Surface_Object(SO);

  // A new surface, so that both lists start out null and have to be built before the curvature.
  SO = loaded_sphere(6, false);
  ASSERT_NE(SO, nullptr);
  EXPECT_TRUE(PLIV_Mensoral_eng(SO, "Curvature", nullptr, 0, &dl.list));
  EXPECT_NE(SO->EL, nullptr);
  EXPECT_NE(SO->FN, nullptr);
  EXPECT_NE(SO->SC, nullptr);
  PLIV_Free_Surface_Object(SO);
}

TEST(SurfaceMetrics, DomainParentLendsItsListsOnlyWhenItMatches) {
  // Same depth, so parent and child agree in their counts and triangles; just the coordinates
  // differ.
  PLIV_SurfaceObject *parent = loaded_sphere(3, false), *child = loaded_sphere(3, true);
  ASSERT_NE(parent, nullptr);
  ASSERT_NE(child, nullptr);
  DsetList dl;
  ASSERT_TRUE(PLIV_Mensoral_eng(parent, "EdgeList, MemberFace", nullptr, 0, &dl.list));

  // Identity mismatch: own lists, with the warning.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Mensoral_eng(child, "EdgeList, MemberFace", parent, 0, &dl.list));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Cause: idcode mismatch."), std::string::npos);
  // Different pointers mean that the child built its own records instead of linking to the
  // parent's.
  EXPECT_NE(child->EL, parent->EL);
  EXPECT_NE(child->MF, parent->MF);
  EXPECT_NE(child->EL, nullptr);

  // Matching identity and counts: links to the parent's records.
  PLIV_Free_Surface_Object(child);
  // The old child already has lists and would count as computed, so the match is tried on a fresh
  // one.
  child = loaded_sphere(3, true);
  // The identity is a heap string owned by the surface: the old one is freed, and strdup makes one
  // that the surface can free later.
  free(child->LocalDomainParentID);
  child->LocalDomainParentID = strdup(parent->idcode_str);
  EXPECT_TRUE(PLIV_Mensoral_eng(child, "EdgeList, MemberFace", parent, 0, &dl.list));
  EXPECT_EQ(child->EL, parent->EL);
  EXPECT_EQ(child->FN, parent->FN);
  EXPECT_EQ(child->MF, parent->MF);
  // One link for one child. The count tells the parent's records that somebody else still points
  // to them.
  EXPECT_EQ(parent->EL->N_links, 1);
  // Freeing the child must lower the counts and leave the records themselves to the parent, which
  // is used again below.
  PLIV_Free_Surface_Object(child);  // gives the links back
  EXPECT_EQ(parent->EL->N_links, 0);
  EXPECT_EQ(parent->MF->N_links, 0);

  // Same identity, fewer faces (a patch): notice for the edge list.
  child = loaded_sphere(3, true);
  free(child->LocalDomainParentID);
  child->LocalDomainParentID = strdup(parent->idcode_str);
  // Just the count drops; the array keeps its length, and the count is put back before the child
  // is freed.
  child->N_FaceSet -= 2;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Mensoral_eng(child, "EdgeList", parent, 0, &dl.list));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("(IGNORE for surface with cuts)"), std::string::npos);
  EXPECT_NE(child->EL, parent->EL);
  testing::internal::CaptureStderr();
  // The same child is used again: its edge list is there, but its member faces are not, so this
  // request meets the parent check afresh.
  EXPECT_TRUE(PLIV_Mensoral_eng(child, "MemberFace", parent, 0, &dl.list));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("(IGNORE for surface patches)"), std::string::npos);
  EXPECT_NE(child->MF, parent->MF);
  child->N_FaceSet += 2;
  PLIV_Free_Surface_Object(child);
  PLIV_Free_Surface_Object(parent);
}

TEST(SurfaceMetrics, FailuresThatEndTheCall) {
  PLIV_SurfaceObject *SO = loaded_sphere(2, false);
  ASSERT_NE(SO, nullptr);
  testing::internal::CaptureStderr();
  // Without a list for the results the call is refused before any work, even for an edge list,
  // which would not go on it.
  EXPECT_FALSE(PLIV_Mensoral_eng(SO, "EdgeList", nullptr, 0, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DsetList now is a must."), std::string::npos);
  EXPECT_EQ(SO->EL, nullptr);

  // A requested edge list that cannot be built fails the call.
  DsetList dl;
  const int nf = SO->N_FaceSet;
  // No triangles means no edges to list. The true count is put back afterwards, as the next case
  // needs it.
  SO->N_FaceSet = 0;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Mensoral_eng(SO, "EdgeList", nullptr, 0, &dl.list));
  testing::internal::GetCapturedStderr();
  SO->N_FaceSet = nf;

  // A triangle naming a node outside the surface: member face sets fail.
  SO->FaceSetList[4] = SO->N_Node + 7;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Mensoral_eng(SO, "MemberFace", nullptr, 0, &dl.list));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error in PLIV_MemberFaceSets"), std::string::npos);
  EXPECT_EQ(SO->MF, nullptr);
  // 0 is a valid node again, though not the one that stood there; the surface is freed right
  // after.
  SO->FaceSetList[4] = 0;
  PLIV_Free_Surface_Object(SO);

  // No file name, label or identity.
  SO = loaded_sphere(2, false);
  // The dataset is normally named after the identity; with that gone too, a fixed text takes its
  // place.
  free(SO->idcode_str);
  SO->idcode_str = nullptr;
  EXPECT_TRUE(PLIV_Mensoral_eng(SO, "Convexity", nullptr, 0, &dl.list));
  // The list is the one from the failed calls above, so a size of 1 also shows that they left
  // nothing on it.
  ASSERT_EQ(dl.list.size, 1);
  EXPECT_STREQ(NI_get_attribute(static_cast<PLIV_DSET *>(dl.list.head->data)->ngr, "filename"),
               "Convexity_Give_Peace_A_Chance");
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
