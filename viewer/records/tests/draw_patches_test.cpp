// Face masks and draw patches from node masks on an icosphere, checked
// against numpy's reading of the same mesh and mask.

#include "viewer/records/draw_patches.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

namespace {

// Owns a surface together with its draw masks, so that a test can set a node mask and ask for
// patches at once.
struct Sphere {
  PLIV_SurfaceObject *SO = PLIV_Bexalite(50.0f, 2, nullptr, "y", 1);
  Sphere() { SO->DW = PLIV_NewDrawMasks(SO->idcode_str); }
  ~Sphere() {
    PLIV_FreeDrawMasks(SO->DW);
    // The masks are freed first and the pointer is cleared, so freeing the surface does not meet a
    // dangling DW.
    SO->DW = nullptr;
    PLIV_Free_Surface_Object(SO);
  }
};

// For each face the script counts how many of its three nodes are in the mask. The first three
// output lines are the face masks for at least 1, 2 and 3 hits; the fourth and fifth are the node
// indices of the faces with at least one hit and of the remaining faces, in face order.
const char *kOracle = R"(
import sys, numpy as np
faces = np.loadtxt(sys.argv[1], dtype=int).reshape(-1, 3)
mask = np.loadtxt(sys.argv[2], dtype=int)
hits = (mask[faces] != 0).sum(axis=1)
for m in (1, 2, 3):
    print(' '.join(str(int(v)) for v in (hits >= m)))
sel = hits >= 1
print(' '.join(map(str, faces[sel].ravel())))
print(' '.join(map(str, faces[~sel].ravel())))
)";

std::vector<int> ints(const std::string &line) {
  std::vector<int> v;
  // The numbers are parsed as doubles, which hold these small indices exactly, so the conversion
  // to int loses nothing.
  for (double d : ornu_test::parse_numbers(line)) v.push_back(static_cast<int>(d));
  return v;
}

TEST(DrawPatches, ScatteredMaskAgreesWithNumpy) {
  Sphere s;
  ASSERT_NE(s.SO, nullptr);
  const int N = s.SO->N_Node, NF = s.SO->N_FaceSet;
  std::vector<unsigned char> mask(N);
  int nsel = 0;
  // Selects three nodes in any run of 11, since 7 and 11 share no factor: nodes 3, 6, 9, then 14,
  // 17, 20. For node 3, 24 % 11 = 2 is below 3. The same expression stores 0 or 1 in the mask and
  // adds it to the count.
  for (int j = 0; j < N; ++j) nsel += mask[j] = (j * 7 + 3) % 11 < 3;
  // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
  // literal.
  char dir[] = "/tmp/ornu_patches_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string ff = std::string(dir) + "/faces.txt", mf = std::string(dir) + "/mask.txt";
  {
    // The streams live in their own block so that they are flushed and closed before the script
    // reads the files.
    std::ofstream f(ff), m(mf);
    for (int k = 0; k < 3 * NF; ++k) f << s.SO->FaceSetList[k] << '\n';
    for (unsigned char b : mask) m << int(b) << '\n';
  }
  const auto r = ornu_test::run_python(kOracle, {ff, mf});
  // Cleaning up comes before the check of the script's result, so a failed run leaves nothing
  // behind. The files go first because rmdir needs an empty directory.
  std::remove(ff.c_str());
  std::remove(mf.c_str());
  rmdir(dir);
  ASSERT_TRUE(r.ok());
  std::vector<std::string> lines;
  // Empty lines are kept, so the fixed line numbers used below stay right. When the last line has
  // no newline, b becomes the size and a passes it, which ends the loop.
  for (size_t a = 0, b; a < r.out.size(); a = b + 1) {
    b = r.out.find('\n', a);
    if (b == std::string::npos) b = r.out.size();
    lines.push_back(r.out.substr(a, b - a));
  }
  ASSERT_GE(lines.size(), 5u);
  for (int m = 1; m <= 3; ++m) {
    unsigned char *fm = nullptr;
    // No range is passed here, so the selection comes back as a face mask, which the test must
    // free.
    const int n = PLIV_NodeMask_to_FaceMask(s.SO, mask.data(), nsel, nullptr, &fm, m);
    ASSERT_NE(fm, nullptr);
    const std::vector<int> want = ints(lines[m - 1]);
    ASSERT_EQ(want.size(), static_cast<size_t>(NF));
    int count = 0;
    for (int i = 0; i < NF; ++i) {
      // Comparing with the script's 0 and 1 also requires the mask to hold exactly these values
      // and not just something non-zero.
      EXPECT_EQ(fm[i], want[i]) << "min_hits " << m << " face " << i;
      count += want[i];
    }
    EXPECT_EQ(n, count);
    std::free(fm);
  }

  s.SO->DW->nodemask = static_cast<unsigned char *>(std::malloc(N));
  std::copy(mask.begin(), mask.end(), s.SO->DW->nodemask);
  s.SO->DW->N_nodemask = nsel;
  s.SO->DW->regenID = 1;
  testing::internal::CaptureStderr();
  // Two patches are expected: the selected faces at the head of the list and the rest at the tail.
  // They match the script's lines for one hit, so one selected node is enough to select a face.
  ASSERT_EQ(PLIV_Prep_SO_DrawPatches(s.SO), 2);
  (void)testing::internal::GetCapturedStderr();
  auto *sel = static_cast<PLIV_DrawPatch *>(s.SO->DW->DrawPatches->head->data);
  auto *ctx = static_cast<PLIV_DrawPatch *>(s.SO->DW->DrawPatches->tail->data);
  EXPECT_EQ(std::vector<int>(sel->triangles, sel->triangles + 3 * sel->N_Faces), ints(lines[3]));
  EXPECT_EQ(std::vector<int>(ctx->triangles, ctx->triangles + 3 * ctx->N_Faces), ints(lines[4]));
  // Scattered faces are not a continuous piece of the surface's face list, so both patches need
  // triangle arrays of their own.
  EXPECT_TRUE(sel->owns_triangles && ctx->owns_triangles);
  EXPECT_EQ(ctx->TransMode, 13);
  // no rebuild without a mask change
  const void *first = s.SO->DW->DrawPatches->head->data;
  EXPECT_EQ(PLIV_Prep_SO_DrawPatches(s.SO), 2);
  // The same address as before shows that the second call kept the existing patches.
  EXPECT_EQ(s.SO->DW->DrawPatches->head->data, first);
}

TEST(DrawPatches, ContiguousSelectionsBorrowTheFaceList) {
  Sphere s;
  PLIV_SurfaceObject *SO = s.SO;
  const int NF = SO->N_FaceSet;
  struct Case {
    // Both ends are included, so {0, 0} is a single face and {0, NF - 1} is the whole surface.
    int first, last;  // faces whose nodes are selected
  } cases[] = {{0, 0}, {5, 9}, {0, NF - 1}};
  int blocks = 0;
  for (const Case &c : cases) {
    // a node mask whose faces with all three nodes set are exactly the block,
    // read with min_hits 3
    std::vector<unsigned char> mask(SO->N_Node, 0);
    // Setting the nodes of the block can complete further faces that share those nodes. The
    // expected mask is therefore worked out again from the nodes below and not taken from the
    // case.
    for (int f = c.first; f <= c.last; ++f)
      for (int k = 0; k < 3; ++k) mask[SO->FaceSetList[3 * f + k]] = 1;
    std::vector<unsigned char> want(NF, 0);
    int n = 0;
    for (int f = 0; f < NF; ++f) {
      int h = 0;
      for (int k = 0; k < 3; ++k) h += mask[SO->FaceSetList[3 * f + k]];
      if (h == 3) want[f] = 1, ++n;
    }
    int range[2];
    unsigned char *fm = nullptr;
    const int got = PLIV_NodeMask_to_FaceMask(SO, mask.data(), 1, range, &fm, 3);
    EXPECT_EQ(got, n);
    // This search ends at c.first at the latest, since that face has all three nodes set.
    int b = 0;
    while (!want[b]) ++b;
    // The wanted faces form one block when the n faces from b on are all wanted and none after
    // them is. With b = 5 and n = 3 these are faces 5 to 7.
    bool one_block = true;
    for (int f = b; f < NF; ++f)
      if (f >= b + n ? want[f] : !want[f]) one_block = false;
    if (!one_block) {
      // A selection with gaps is reported by -1 as the first range entry together with a mask; a
      // single block gives a range and no mask, as checked below.
      EXPECT_EQ(range[0], -1);
      std::free(fm);
      continue;
    }
    ++blocks;
    EXPECT_EQ(fm, nullptr);
    EXPECT_EQ(range[0], b);
    // The range includes its last face: five faces starting at 5 give 5 and 9.
    EXPECT_EQ(range[1], b + n - 1);
    PLIV_DrawPatch *p = PLIV_New_DrawPatchDatum(SO, range, n, nullptr), *p1 = nullptr, *p2 = nullptr;
    ASSERT_NE(p, nullptr);
    // A block can point straight into the surface's face list, three indices per face. Such a
    // patch must not free its triangles and must not outlive the surface.
    EXPECT_EQ(p->triangles, SO->FaceSetList + 3 * b);
    EXPECT_FALSE(p->owns_triangles);
    testing::internal::CaptureStderr();
    const int made = PLIV_ComplimentaryPatches(SO, range, n, nullptr, &p1, &p2);
    (void)testing::internal::GetCapturedStderr();
    // The remaining faces lie before and after the block, so there are two patches when both sides
    // have faces. A block that touches an end, or covers the whole surface, gives one.
    EXPECT_EQ(made, b > 0 && b + n < NF ? 2 : 1);
    EXPECT_EQ(p1->N_Faces + (p2 ? p2->N_Faces : 0), NF - n);
    EXPECT_EQ(p1->TransMode, 9);
    for (PLIV_DrawPatch *q : {p, p1, p2}) PLIV_Free_DrawPatchDatum(q);
  }
  EXPECT_GE(blocks, 2);  // the single face and the whole surface at least
  // the whole surface without a mask; a bad block is refused
  testing::internal::CaptureStderr();
  // The last valid face is NF - 1, so this range ends one past it.
  const int bad[2] = {3, NF};
  EXPECT_EQ(PLIV_New_DrawPatchDatum(SO, bad, 1, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("outside of"), std::string::npos);
  // A block with a negative first entry asks for the face mask: without one
  // no face is copied, and the count must say so.
  const int no_block[2] = {-1, -1};
  // The remaining count is 0 for the first value and 2 for the second. Without a mask no face can
  // be copied, so 0 agrees and gives an empty patch that owns its triangles, while 2 disagrees and
  // gives -1 with no patch.
  for (const int n : {NF, NF - 2}) {
    PLIV_DrawPatch *p1 = nullptr, *p2 = nullptr;
    testing::internal::CaptureStderr();
    const int made = PLIV_ComplimentaryPatches(SO, no_block, n, nullptr, &p1, &p2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("facemask of " + std::to_string(NF - n) + " triangles to be drawn"), std::string::npos) << err;
    // This word must be absent, which shows that the negative first entry was not treated as a
    // block.
    EXPECT_EQ(err.find("Triblock"), std::string::npos) << err;
    if (n == NF) {
      EXPECT_EQ(made, 1);
      ASSERT_NE(p1, nullptr);
      EXPECT_EQ(p1->N_Faces, 0);
      EXPECT_TRUE(p1->owns_triangles);
    } else {
      EXPECT_EQ(made, -1);
      EXPECT_NE(err.find("The probability of seeing this"), std::string::npos) << err;
      EXPECT_EQ(p1, nullptr);
    }
    EXPECT_EQ(p2, nullptr);
    PLIV_Free_DrawPatchDatum(p1);
  }
  // No node mask has been set on this surface, so a single patch covers all its faces.
  ASSERT_EQ(PLIV_Prep_SO_DrawPatches(SO), 1);
  auto *whole = static_cast<PLIV_DrawPatch *>(SO->DW->DrawPatches->head->data);
  EXPECT_EQ(whole->N_Faces, NF);
  EXPECT_TRUE(PLIV_EmptyDrawMasks(SO->DW));
  // After emptying, the patch state is back at -1 and no longer stands for the patches built
  // above.
  EXPECT_EQ(SO->DW->patch_state_id, -1);
}

}  // namespace
