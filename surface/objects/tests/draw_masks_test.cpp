// Draw masks of node objects through a stand-in viewer installed in the
// hooks: every mode with the crosshair on this surface, elsewhere, or off
// the surface's nodes.
#include "surface/objects/draw_masks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/log/mode_names.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/neighbour_offsets.h"
#include "surface/tests/upcall_scope.h"

namespace {

// Runs PLIV_ProcessDODrawMask against a viewer made of four plain values. The hooks installed in
// SetUp cast the opaque viewer pointer back to FakeViewer for the mode and crosshair, and look up
// objects in g_objects. The run method clears the previous mask, calls the routine and leaves
// mask, node and messages in the fixture for the test to compare. Cases fill FakeViewer by
// position, so its field order matters.
struct FakeViewer {
  int mode;
  bool has_crosshair;
  int dov_index;
  int node;
};

// The surfaces count as such under kind 1; another kind makes an entry no match, even when op is
// the right surface.
struct Entry {
  void *op;
  int kind;
};
// Global because the hook lambdas capture nothing and so cannot reach the fixture. It is refilled
// for each test and cleared before the surfaces it points to are freed.
std::vector<Entry> g_objects;

class DrawMasks : public testing::Test {
 protected:
  PLIV_UpcallScope upcalls;
  void SetUp() override {
    upcalls.edit([](PLIV_ObjectUpcalls &u) {
      u.draw_masks.draw_mask_mode = [](const void *sv) { return static_cast<const FakeViewer *>(sv)->mode; };
      // Index and node are written even when there is no crosshair, so the return value has to
      // decide. The "no crosshair record" case relies on this: it carries a valid 1 and 17 and
      // still expects 0.
      u.draw_masks.crosshair = [](const void *sv, int *i, int *n) {
        const auto *v = static_cast<const FakeViewer *>(sv);
        *i = v->dov_index;
        *n = v->node;
        return v->has_crosshair;
      };
      u.draw_masks.object_of_entry = [](int i, int *kind) -> void * {
        // The size is cast to int so that a negative index compares as negative rather than as a
        // huge unsigned number.
        if (i < 0 || i >= static_cast<int>(g_objects.size())) return nullptr;
        *kind = g_objects[i].kind;
        return g_objects[i].op;
      };
    });
    SO = PLIV_Bexalite(10.0f, 2, nullptr, "y", 1);
    other = PLIV_Bexalite(10.0f, 1, nullptr, "y", 1);
    ASSERT_NE(SO, nullptr);
    ASSERT_NE(other, nullptr);
    // The dov_index values in the cases refer to this order: 0 is another surface, 1 is the
    // surface under test, 2 is the same surface under another kind, and 3 is past the end.
    g_objects = {{other, 1}, {SO, 1}, {SO, 2}};
  }
  void TearDown() override {
    g_objects.clear();
    PLIV_Free_Surface_Object(SO);
    PLIV_Free_Surface_Object(other);
  }
  // Runs the routine; returns its count and keeps mask, node and messages.
  int run(const FakeViewer &v) {
    // The routine refuses a mask pointer that is not null, so the last mask has to go before each
    // call.
    free(mask);
    mask = nullptr;
    testing::internal::CaptureStderr();
    const int n = PLIV_ProcessDODrawMask(&v, SO, &mask, &node);
    err = testing::internal::GetCapturedStderr();
    return n;
  }
  ~DrawMasks() override { free(mask); }
  PLIV_SurfaceObject *SO = nullptr, *other = nullptr;
  unsigned char *mask = nullptr;
  // 99 matches no expected result, so a first run that never wrote node would be noticed.
  int node = 99;
  std::string err;
};

TEST_F(DrawMasks, ModesWithTheCrosshairOnTheSurface) {
  struct Case {
    int mode;
    // Counts with a fixed answer are given directly: 162 for the whole surface, 1 for the
    // crosshair node alone, 0 for nothing and -1 for an unknown mode.
    int want;  // -2: compare with the neighbour mask
    int want_node;
    bool has_mask;
    const char *message;
  };
  const Case cases[] = {{SW_DrawMask_All, 162, -1, false, ""},   {SW_DrawMask_Node, 1, 17, false, ""},
                        {SW_DrawMask_Nothing, 0, -1, false, ""}, {SW_DrawMask_Node1, -2, -1, true, ""},
                        {SW_DrawMask_Node3, -2, -1, true, ""},   {9, -1, -1, false, "Bad draw mask mode"}};
  for (const Case &c : cases) {
    const int n = run({c.mode, true, 1, 17});
    EXPECT_EQ(node, c.want_node) << c.mode;
    EXPECT_EQ(mask != nullptr, c.has_mask) << c.mode;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.mode << ": " << err;
    if (c.want != -2) {
      EXPECT_EQ(n, c.want) << c.mode;
      continue;
    }
    int N_mask = 0;
    // The depth is derived from the mode's number: mode 3 gives depth 1 and mode 1 gives depth 3.
    // Renumbering the modes would make this reference wrong.
    unsigned char *ref = PLIV_NodeNeighborMask(SO, 17, 4 - c.mode, &N_mask);
    ASSERT_NE(ref, nullptr);
    // The reference count leaves out the centre while the routine counts it, hence the + 1 here
    // and the skipped node 17 in the loop below.
    EXPECT_EQ(n, N_mask + 1) << c.mode;
    EXPECT_EQ(mask[17], 1);
    int marked = 0;
    for (int i = 0; i < SO->N_Node; ++i) {
      marked += mask[i] != 0;
      if (i != 17) {
        EXPECT_EQ(mask[i] != 0, ref[i] != 0) << i;
      }
    }
    // Ties the returned count to the marks really set in the mask.
    EXPECT_EQ(marked, n);
    free(ref);
  }
}

// Off this surface the routine draws nothing and stays silent, even with unknown mode 9, so the
// surface is settled before the mode is judged. Only a crosshair on this surface has its node
// checked: nodes run from 0 to 161, so 162 is the first one refused.
TEST_F(DrawMasks, CrosshairElsewhere) {
  struct Case {
    const char *what;
    FakeViewer v;
    int want;
    const char *message;
  };
  const Case cases[] = {
      {"on another surface", {SW_DrawMask_Node, true, 0, 17}, 0, ""},
      {"entry of another kind", {SW_DrawMask_Node, true, 2, 17}, 0, ""},
      {"index past the vector", {SW_DrawMask_Node, true, 3, 17}, 0, ""},
      {"negative index", {SW_DrawMask_Node2, true, -1, 17}, 0, ""},
      {"no crosshair record", {SW_DrawMask_Node, false, 1, 17}, 0, ""},
      {"bad mode off this surface", {9, true, 0, 17}, 0, ""},
      {"mode 0 without crosshair", {SW_DrawMask_All, false, -1, -1}, 162, ""},
      {"node past the surface", {SW_DrawMask_Node, true, 1, 162}, -1, "Bad crosshair node 162"},
      {"negative node", {SW_DrawMask_Node1, true, 1, -4}, -1, "Bad crosshair node -4"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(run(c.v), c.want) << c.what;
    // Node is reset to -1 on each of these paths, so a value from an earlier call cannot linger.
    EXPECT_EQ(node, -1) << c.what;
    EXPECT_EQ(mask, nullptr) << c.what;
    if (*c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    } else {
      EXPECT_EQ(err, "") << c.what;
    }
  }
}

TEST_F(DrawMasks, BadArguments) {
  const FakeViewer v{SW_DrawMask_All, true, 1, 17};
  // A stack array stands in for a mask the caller still holds. The refused call must neither free
  // it nor write to it, which the 7s would reveal.
  unsigned char held[4] = {7, 7, 7, 7};
  unsigned char *given = held;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ProcessDODrawMask(&v, SO, &given, &node), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Must send me a null mask pointer"), std::string::npos);
  EXPECT_EQ(given, held);
  EXPECT_EQ(held[0], 7);
  unsigned char *m = nullptr;
  // m stays null through these calls, so each is refused for its own null argument and not for a
  // used mask pointer.
  EXPECT_EQ(PLIV_ProcessDODrawMask(nullptr, SO, &m, &node), -1);
  EXPECT_EQ(PLIV_ProcessDODrawMask(&v, nullptr, &m, &node), -1);
  EXPECT_EQ(PLIV_ProcessDODrawMask(&v, SO, nullptr, &node), -1);
  EXPECT_EQ(PLIV_ProcessDODrawMask(&v, SO, &m, nullptr), -1);
  // Without the viewer's hooks every node is drawn.
  upcalls.set(&PLIV_ObjectUpcalls::draw_masks, {});
  EXPECT_EQ(PLIV_ProcessDODrawMask(&v, SO, &m, &node), SO->N_Node);
  // Drawing every node needs no mask; the count alone says so, just as in the All mode.
  EXPECT_EQ(m, nullptr);
}

}  // namespace
