// Mask object records: allocation and identity, the auxiliary record, the
// setters, surface building, centre and range.
#include "surface/objects/mask_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/ni_uniq.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/tests/mask_test_support.h"
#include "surface/tests/upcall_scope.h"

namespace {

// Expected codes go through the same hash routine, so the tests fix the seed text and not the hash
// value. The routine returns an allocated string, which is copied before it is freed.
std::string hash_of(const std::string &text) {
  char *h = UNIQ_hashcode(text.c_str());
  std::string s = h;
  free(h);
  return s;
}

TEST(MaskObjects, AllocationDefaultsAndArrays) {
  PLIV_MaskDO *m = PLIV_Alloc_MaskDO(2, "lab", nullptr, "PAR", 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->do_type, 25);
  EXPECT_FLOAT_EQ(m->dim, 0.5f);
  EXPECT_EQ(m->trans, 9);
  EXPECT_EQ(m->Parent_datum_index, -1);
  EXPECT_STREQ(m->Parent_idcode_str, "PAR");
  EXPECT_STREQ(m->Label, "lab");
  EXPECT_STREQ(m->mtype, "");
  EXPECT_STREQ(m->varname, "");
  EXPECT_EQ(m->SO, nullptr);
  EXPECT_EQ(m->Saux, nullptr);
  // The arrays hold three values per shape for positions and sizes and four for colours, so two
  // shapes give 6 and 8 values, all starting at zero.
  for (float *a : {m->cen, m->hdim, m->init_cen, m->init_hdim})
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], 0.0f);
  for (float *a : {m->init_col, m->dcolv})
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a[i], 0.0f);
  PLIV_free_MaskDO(m);

  PLIV_MaskDO *bare = PLIV_Alloc_MaskDO(0, nullptr, nullptr, nullptr, 1);
  ASSERT_NE(bare, nullptr);
  // With no shapes the arrays stay null even though colours were asked for.
  EXPECT_EQ(bare->cen, nullptr);
  EXPECT_EQ(bare->init_col, nullptr);
  // No shapes: the sums are divided by a count of 0, so the centre is not a
  // number (which is why no builder makes such a mask).
  const float *c = PLIV_MDO_Center(bare, nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isnan(c[k])) << k;
  PLIV_free_MaskDO(bare);
  // Both release routines accept a null mask, and the second one reports success for it.
  PLIV_free_MaskDO(nullptr);
  EXPECT_TRUE(PLIV_free_MaskDO_object(nullptr));

  PLIV_MaskDO *plain = PLIV_Alloc_MaskDO(3, "x", nullptr, nullptr, 0);
  EXPECT_NE(plain->cen, nullptr);
  // Null colour arrays are how a mask without colours is recognised; the colour and alpha setters
  // refuse such a mask.
  EXPECT_EQ(plain->init_col, nullptr);
  EXPECT_EQ(plain->dcolv, nullptr);
  PLIV_free_MaskDO(plain);
}

TEST(MaskObjects, IdentifierCodeComesFromNameAndParent) {
  struct Case {
    // The seed is a name part followed by a parent part. The name is hash_name if given, else the
    // label, else "NULL_". The parent adds "_" and its code, or plain "NULL" if there is none.
    // Without a name, parent P2 gives "NULL_" + "_P2" = "NULL__P2", with two underscores.
    const char *label, *hash_name, *parent, *seed;
  } cases[] = {
      {"lab", nullptr, nullptr, "labNULL"},     {"lab", "hash", nullptr, "hashNULL"}, {"lab", nullptr, "P1", "lab_P1"},
      {nullptr, nullptr, nullptr, "NULL_NULL"}, {nullptr, nullptr, "P2", "NULL__P2"},
  };
  for (const Case &c : cases) {
    PLIV_MaskDO *m = PLIV_Alloc_MaskDO(1, c.label, c.hash_name, c.parent, 0);
    EXPECT_EQ(m->idcode_str, hash_of(c.seed)) << c.seed;
    PLIV_free_MaskDO(m);
  }
  PLIV_MaskDO *a = PLIV_Alloc_MaskDO(1, "same", nullptr, "P1", 0);
  PLIV_MaskDO *b = PLIV_Alloc_MaskDO(1, "same", nullptr, "P2", 0);
  // The seeds are "same_P1" and "same_P2", so equal labels on different parents do not collide.
  EXPECT_STRNE(a->idcode_str, b->idcode_str);
  PLIV_free_MaskDO(a);
  PLIV_free_MaskDO(b);
}

// The counters live outside the test because the upcalls are plain function pointers and cannot
// carry state. The test resets them before use.
int controllers_made = 0, controllers_freed = 0;
void *fake_controller(const char *) {
  ++controllers_made;
  return malloc(1);
}
void free_fake_controller(void *p) {
  ++controllers_freed;
  free(p);
}

TEST(MaskObjects, AuxiliaryRecordIsMadeOnceAndReleasedWithTheMask) {
  EXPECT_FALSE(PLIV_AddMaskSaux(nullptr));
  PLIV_UpcallScope upcalls;
  // The first entry makes a controller and the second releases it. They have to be in place before
  // PLIV_AddMaskSaux asks for a controller, and still be there when the mask is freed.
  upcalls.set(&PLIV_ObjectUpcalls::mask_saux, {fake_controller, free_fake_controller, nullptr, nullptr, nullptr});
  controllers_made = controllers_freed = 0;
  PLIV_MaskDO *m = PLIV_Alloc_MaskDO(1, "lab", nullptr, nullptr, 1);
  ASSERT_TRUE(PLIV_AddMaskSaux(m));
  auto *saux = static_cast<PLIV_MASK_SAUX *>(m->Saux);
  ASSERT_NE(saux, nullptr);
  // The mask carries the release routine next to the untyped Saux pointer, so freeing the mask can
  // release a record whose type it does not know.
  EXPECT_EQ(m->FreeSaux, PLIV_Free_Saux);
  ASSERT_NE(saux->Overlays, nullptr);
  EXPECT_EQ(saux->N_Overlays, 0);
  ASSERT_NE(saux->DisplayUpdates, nullptr);
  // A null element inserts at the head of the empty list. The entry gives the second
  // PLIV_AddMaskSaux call something that it could drop.
  dlist_ins_next(saux->DisplayUpdates, nullptr, malloc(8));
  // A second call keeps the controller; the update list is emptied by the
  // viewer's routine, which a run without the viewer does not have.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_AddMaskSaux(m));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Have overlay already, leaving them."), std::string::npos);
  EXPECT_NE(err.find("Have controller already. Keep it."), std::string::npos);
  EXPECT_EQ(saux->DisplayUpdates->size, 1);
  EXPECT_EQ(controllers_made, 1);
  PLIV_free_MaskDO(m);
  // Freeing the mask releases the controller exactly once, although the auxiliary record was asked
  // for twice.
  EXPECT_EQ(controllers_freed, 1);
}

TEST(MaskObjects, Setters) {
  PLIV_MaskDO *m = PLIV_Alloc_MaskDO(2, "lab", nullptr, nullptr, 1);
  const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 0.5f};
  // Shape i has its colour at index 4 * i, so the two shapes start out red and blue. The call
  // without a colour then has to overwrite the blue of shape 1.
  memcpy(m->init_col, red, sizeof red);
  memcpy(m->init_col + 4, blue, sizeof blue);
  // No colour: every shape takes shape 0's, dimmed by the new factor.
  ASSERT_TRUE(PLIV_Set_MaskDO_Color(m, nullptr, 1.0f));
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(m->init_col[4 * i + k], red[k]);
      EXPECT_EQ(m->dcolv[4 * i + k], red[k]);
    }
  ASSERT_TRUE(PLIV_Set_MaskDO_Color(m, blue, 0.5f));
  // Index 6 is the blue of shape 1: 1 * 0.5 = 0.5. Index 7 is its alpha, which is copied undimmed;
  // dimming would have made it 0.25.
  EXPECT_FLOAT_EQ(m->dcolv[6], 0.5f);
  EXPECT_FLOAT_EQ(m->dcolv[7], 0.5f);
  // With neither a colour nor a usable factor there is nothing to set, and the call fails.
  EXPECT_FALSE(PLIV_Set_MaskDO_Color(m, nullptr, -1.0f));
  ASSERT_TRUE(PLIV_Set_MaskDO_Alpha(m, 0.25f));
  // Alpha goes into both arrays as given. The factor of 0.5 still in force does not halve it.
  EXPECT_EQ(m->init_col[7], 0.25f);
  EXPECT_EQ(m->dcolv[7], 0.25f);
  // Before the first build there is no surface: trans stays.
  EXPECT_FALSE(PLIV_Set_MaskDO_Trans(m, 3));
  EXPECT_EQ(m->trans, 9);
  const float v[3] = {1, 2, 3};
  ASSERT_TRUE(PLIV_Set_MaskDO_Cen(m, v));
  ASSERT_TRUE(PLIV_Set_MaskDO_Dim(m, v));
  ASSERT_TRUE(PLIV_Set_MaskDO_InitDim(m, v));
  // One triple is given to all shapes. Index 5 is z of shape 1, index 3 its x and index 4 its y,
  // hence 3, 1 and 2.
  EXPECT_EQ(m->cen[5], 3.0f);
  EXPECT_EQ(m->hdim[3], 1.0f);
  EXPECT_EQ(m->init_hdim[4], 2.0f);
  EXPECT_FALSE(PLIV_Set_MaskDO_Cen(m, nullptr));
  const std::string long_type(100, 'q');
  ASSERT_TRUE(PLIV_Set_MaskDO_Type(m, long_type.c_str()));
  // A type text that is too long is cut to 62 characters and the call still succeeds, so a true
  // result does not mean that the whole text was stored.
  EXPECT_EQ(strlen(m->mtype), 62u);
  ASSERT_TRUE(PLIV_Set_MaskDO_Label(m, "new"));
  EXPECT_STREQ(m->Label, "new");

  ASSERT_TRUE(PLIV_MDO_SetParent(m, "SURF", 17));
  EXPECT_STREQ(m->Parent_idcode_str, "SURF");
  EXPECT_EQ(m->Parent_datum_index, 17);
  // Taking the parent away also resets the datum index to -1, and the 17 passed along is ignored.
  ASSERT_TRUE(PLIV_MDO_SetParent(m, nullptr, 17));
  EXPECT_EQ(m->Parent_idcode_str, nullptr);
  EXPECT_EQ(m->Parent_datum_index, -1);
  ASSERT_TRUE(PLIV_MDO_SetDropXYZ(m, v));
  EXPECT_EQ(m->has_drop_xyz, 1);
  EXPECT_EQ(m->drop_xyz[2], 3.0f);
  ASSERT_TRUE(PLIV_MDO_SetDropXYZ(m, nullptr));
  EXPECT_EQ(m->has_drop_xyz, 0);
  // Clearing the drop position zeroes the coordinates as well as the flag, so no old position
  // stays behind.
  EXPECT_EQ(m->drop_xyz[2], 0.0f);
  PLIV_free_MaskDO(m);

  PLIV_MaskDO *plain = PLIV_Alloc_MaskDO(1, "p", nullptr, nullptr, 0);
  EXPECT_FALSE(PLIV_Set_MaskDO_Color(plain, red, 0.9f));
  // The refusal must come before the factor is stored: dim keeps its default of 0.5 and does not
  // become 0.9.
  EXPECT_FLOAT_EQ(plain->dim, 0.5f);
  EXPECT_FALSE(PLIV_Set_MaskDO_Alpha(plain, 1.0f));
  PLIV_free_MaskDO(plain);
}

TEST(MaskObjects, SurfaceBuildingByType) {
  mask_test::Builders builders;
  struct Case {
    const char *mtype;
    int n_obj;
    bool ok;
    // Builder calls expected from one build. A builder is called once for the whole mask: the two
    // cubes take one call, not two.
    int box_calls, ball_calls;
    const char *message;
  } cases[] = {
      {"CUBE", 2, true, 1, 0, nullptr},
      {"box", 1, true, 1, 0, nullptr},
      {"Sphere", 1, true, 0, 1, nullptr},
      {"ball", 2, false, 0, 1, "Failed to create sphere SO!"},
      {"surf", 1, false, 0, 0, "Type surf not ready for prime time"},
  };
  for (const Case &c : cases) {
    PLIV_MaskDO *m = PLIV_Alloc_MaskDO(c.n_obj, "m", nullptr, nullptr, 1);
    strcpy(m->mtype, "box");
    m->hdim[0] = m->hdim[1] = m->hdim[2] = 1.0f;
    ASSERT_TRUE(PLIV_AccessorizeMDO(m));  // an old surface to replace or keep
    PLIV_SurfaceObject *old = m->SO;
    // The log is cleared after the preparatory box build, which would otherwise be counted as a
    // box call in every case.
    mask_test::builder_log() = mask_test::BuilderLog{};
    strcpy(m->mtype, c.mtype);
    // Changed after the first build, so a new surface must pick up 4 from the mask when it is
    // made.
    m->trans = 4;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_AccessorizeMDO(m), c.ok) << c.mtype;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mask_test::builder_log().box_calls, c.box_calls) << c.mtype;
    EXPECT_EQ(mask_test::builder_log().ball_calls, c.ball_calls) << c.mtype;
    if (c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    if (c.ok) {
      ASSERT_NE(m->SO, nullptr);
      EXPECT_EQ(m->SO->TransMode, 4);
      // The builders used here make 8 nodes per shape, so the two cubes give 16 and one shape
      // gives 8.
      EXPECT_EQ(m->SO->N_Node, 8 * c.n_obj);
      EXPECT_TRUE(mask_test::builder_log().had_colours);
    } else if (c.box_calls + c.ball_calls > 0) {
      EXPECT_EQ(m->SO, nullptr);  // a failed build leaves no surface
    } else {
      EXPECT_EQ(m->SO, old);  // a type it cannot draw keeps the old one
    }
    PLIV_free_MaskDO(m);
  }
  // Printed, but not entered in the message log.
  DList *log = PLIV_CreateMessageList();
  PLIV_set_message_log(log);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_AccessorizeMDO(nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No mdo"), std::string::npos);
  EXPECT_EQ(log->size, 0);
  // The log is detached before it is destroyed, so later messages do not go to a released list.
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
}

TEST(MaskObjects, CentreAndRange) {
  mask_test::Builders builders;
  PLIV_MaskDO *m = PLIV_Alloc_MaskDO(1, "m", nullptr, nullptr, 1);
  strcpy(m->mtype, "ball");
  const float c[3] = {1, 2, 3}, h[3] = {4, 5, 6};
  memcpy(m->cen, c, sizeof c);
  memcpy(m->hdim, h, sizeof h);
  float r[6];
  PLIV_MDO_XYZ_Range(m, r);
  // The range is stored as minimum and maximum per axis, centre minus and plus half-dimension: 1 -
  // 4 = -3 and 1 + 4 = 5, then -3 and 7, then -3 and 9.
  const float want[6] = {-3, 5, -3, 7, -3, 9};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(r[k], want[k]);

  // "sphere" takes the bounds of the surface, not the shapes.
  strcpy(m->mtype, "sphere");
  testing::internal::CaptureStderr();
  PLIV_MDO_XYZ_Range(m, r);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Surface not present"), std::string::npos);
  // Without a surface the result is an empty range, its minimum above its maximum. The -3 and 5
  // left in r by the "ball" call are overwritten, so a caller cannot mistake old bounds for new
  // ones.
  EXPECT_EQ(r[0], 1e24f);
  EXPECT_EQ(r[1], -1e24f);
  ASSERT_TRUE(PLIV_AccessorizeMDO(m));
  // The shape itself reaches down to 1 - 4 = -3, so -100 can only come from the surface's own
  // bounds.
  m->SO->MinDims[0] = -100.0f;
  PLIV_MDO_XYZ_Range(m, r);
  EXPECT_EQ(r[0], -100.0f);
  strcpy(m->mtype, "tube");
  testing::internal::CaptureStderr();
  PLIV_MDO_XYZ_Range(m, r);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not ready for MDO->type=tube"), std::string::npos);
  EXPECT_EQ(r[5], -1e24f);
  // A null mask gives a default range of -20 to 20. With no result array passed, the routine
  // returns storage of its own, which the caller does not free.
  const float *null_range = PLIV_MDO_XYZ_Range(nullptr, nullptr);
  EXPECT_EQ(null_range[0], -20.0f);
  EXPECT_EQ(null_range[5], 20.0f);
  PLIV_free_MaskDO(m);

  // Mean centre, and ten result buffers that rotate.
  PLIV_MaskDO *two = PLIV_Alloc_MaskDO(2, "t", nullptr, nullptr, 0);
  two->cen[0] = 10.0f;
  two->cen[4] = 4.0f;
  const float *first = PLIV_MDO_Center(two, nullptr);
  // The means are (10 + 0) / 2 = 5 for x and (0 + 4) / 2 = 2 for y.
  EXPECT_FLOAT_EQ(first[0], 5.0f);
  EXPECT_FLOAT_EQ(first[1], 2.0f);
  two->cen[0] = 30.0f;
  // These nine calls fill the other nine buffers and leave the first result intact. The one after
  // them comes round to the first buffer and stores (30 + 0) / 2 = 15 there. A result needed for
  // longer must be copied or given its own array.
  for (int i = 0; i < 9; ++i) (void)PLIV_MDO_Center(two, nullptr);
  EXPECT_FLOAT_EQ(first[0], 5.0f);
  (void)PLIV_MDO_Center(two, nullptr);
  EXPECT_FLOAT_EQ(first[0], 15.0f);
  PLIV_free_MaskDO(two);
}

}  // namespace
