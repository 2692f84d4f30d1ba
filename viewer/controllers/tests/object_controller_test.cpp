// The object-controller record: creation defaults, links of the global
// mask controller and the current object of a panel.

#include "viewer/objects/object_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/env_guard.h"
#include "viewer/view/standard_views.h"
#include "viewer/viewer.h"

namespace {

// Both variables get the same value in each case. Unset counts as on, and so does "yes" in either
// case, but the single letter "Y" does not.
TEST(ObjectController, CreationDefaultsAndPanelVariables) {
  struct Case {
    const char *value;
    unsigned char on;
  } cases[] = {{nullptr, 1}, {"YES", 1}, {"yes", 1}, {"Y", 0}, {"NO", 0}};
  for (const Case &c : cases) {
    EnvGuard env;
    // The variables must be set before the controller is created, because the new record is what
    // shows their effect.
    env.set("PLIV_ShowOneOnly", c.value);
    env.set("PLIV_GraphHidden", c.value);
    PLIV_X_SurfCont *sc = PLIV_CreateSurfContStruct("owner1", 1);
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(sc->ShowOneOnly, c.on) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(sc->GraphHidden, c.on);
    EXPECT_EQ(sc->LinkedPtrType, 5);
    EXPECT_EQ(sc->N_links, 0);
    EXPECT_STREQ(sc->owner_id, "owner1");
    EXPECT_FLOAT_EQ(sc->CmapRender->FOV, 28.07249f);
    EXPECT_EQ(sc->ModeMenus[0]->N_mw, 6);
    EXPECT_EQ(sc->ModeMenus[2]->N_mw, 4);
    EXPECT_NE(sc->ArrowFields[7], nullptr);
    EXPECT_EQ(PLIV_SurfCont_GetcurDOp(sc), nullptr);
    EXPECT_EQ(PLIV_FreeSurfContStruct(sc), nullptr);
  }
}

// Field makers that record the names they are given.
std::string names;
// Builds one string of the requested names in order, each closed by a semicolon. Every field is a
// separate heap int, so a field that is not released shows up as a leak.
void *record_name(const char *name) {
  names += name;
  names += ";";
  return new int(1);
}
// The cast back to int is needed because deleting through a void pointer is undefined.
void free_field(void *p) { delete static_cast<int *>(p); }

TEST(ObjectController, FieldsAreNamedByTheControllerOfTheKind) {
  PLIV_SurfContParts parts = {};
  parts.alloc_table = parts.alloc_slice = parts.alloc_vr = record_name;
  parts.free_table = parts.free_slice = parts.free_vr = free_field;
  PLIV_SurfContPartsScope scope;
  scope.set(parts);
  // The string is shared by the whole test program, so it is emptied just before the creation that
  // is to be recorded.
  names.clear();
  PLIV_X_SurfCont *sc = PLIV_CreateSurfContStruct(nullptr, 15);
  ASSERT_NE(sc, nullptr);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. The check after it accepts its run of names at any position.
  EXPECT_EQ(names.rfind("VolCont->XhairTable;VolCont->MaskTable;", 0), 0u) << names;
  EXPECT_NE(names.find("VolCont->SetClustTable;VolCont->Ax_slc;VolCont->Sa_slc;VolCont->Co_slc;VolCont->VR;"),
            std::string::npos)
      << names;
  EXPECT_NE(sc->Tables[0], nullptr);
  PLIV_FreeSurfContStruct(sc);  // the leak checker sees unreleased fields
}

// Each request adds a link to one shared record, and each release takes one away while links
// remain. Two requests give 2, the first two releases bring it to 1 and then 0, and the third
// frees the record, so N_links may be read up to that point.
TEST(ObjectController, GlobalMaskControllerIsSharedByLinks) {
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_X_SurfCont *a = PLIV_GlobalMaskContStruct("m");
  PLIV_X_SurfCont *b = PLIV_GlobalMaskContStruct("m");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->N_links, 2);
  PLIV_FreeSurfContStruct(a);
  EXPECT_EQ(PLIVg_CF->X->AllMaskCont, b);
  EXPECT_EQ(b->N_links, 1);
  PLIV_FreeSurfContStruct(b);
  EXPECT_EQ(b->N_links, 0);
  PLIV_FreeSurfContStruct(b);  // the last holder frees it
  // Leaves the viewer state without a pointer to the freed controller before shutdown runs.
  PLIVg_CF->X->AllMaskCont = nullptr;
  PLIV_viewer_shutdown();
}

struct Fake {
  int do_type;
  char *idcode_str;
  char *Label;
};
// The objects differ only in do_type, so the code under test can tell them apart by that number,
// and the hooks below by address.
Fake dset = {21, nullptr, nullptr}, link_obj = {24, nullptr, nullptr}, surf = {1, nullptr, nullptr},
     nido = {19, nullptr, nullptr};
// This hook and dataset_of are inverses for one pair: the dataset with variant "G3D" gives the
// link, and the link gives the dataset. Anything else gives null.
void *link_of(void *d, const char *variant) {
  return d == &dset && variant && std::string(variant) == "G3D" ? &link_obj : nullptr;
}
void *dataset_of(void *l) { return l == &link_obj ? &dset : nullptr; }
const char *variant_of(const void *) { return "G3D"; }

TEST(ObjectController, CurrentObjectOfThePanel) {
  PLIV_SurfContParts parts = {};
  parts.graph_link_of = link_of;
  parts.dataset_of = dataset_of;
  PLIV_SurfContPartsScope scope;
  scope.set(parts);
  PLIV_ObjectVariantHooksScope variants;
  variants.set(&PLIV_ObjectVariantHooks::ado_variant, variant_of);
  PLIV_X_SurfCont *sc = PLIV_CreateSurfContStruct(nullptr, 24);
  ASSERT_TRUE(PLIV_SurfCont_SetcurDOp(sc, &surf));
  EXPECT_EQ(PLIV_SurfCont_GetcurDOp(sc), &surf);
  ASSERT_TRUE(PLIV_SurfCont_SetcurDOp(sc, &link_obj));
  // Setting a link stores its dataset and variant instead of the link. Getting the current object
  // then leads back to the link through link_of.
  EXPECT_EQ(sc->CurrentObjectSlot[0], &dset);
  EXPECT_STREQ(sc->CurrentVariant, "G3D");
  EXPECT_EQ(PLIV_SurfCont_GetcurDOp(sc), &link_obj);
  testing::internal::CaptureStderr();
  // The dataset is refused when given directly, although it is what the slot holds after a link
  // was set.
  EXPECT_FALSE(PLIV_SurfCont_SetcurDOp(sc, &dset));
  EXPECT_FALSE(PLIV_SurfCont_SetcurDOp(sc, &nido));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("You should not set the current DOp to a DO that has\nambiguous rendering"), std::string::npos)
      << err;
  EXPECT_NE(err.find("Not ready for the likes of NIDO"), std::string::npos) << err;
  EXPECT_EQ(sc->CurrentObjectSlot[0], &dset);  // unchanged
  EXPECT_FALSE(PLIV_SurfCont_SetcurDOp(sc, nullptr));
  EXPECT_STREQ(PLIV_ObjectKind_Label(&link_obj), "Graph");
  EXPECT_STREQ(PLIV_ObjectKind_Label(&nido), "Not set");
  EXPECT_STREQ(PLIV_ObjectKind_Label(nullptr), "NULL");
  PLIV_FreeSurfContStruct(sc);
}

}  // namespace
