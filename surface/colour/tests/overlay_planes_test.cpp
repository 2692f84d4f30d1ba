// Colour planes: creation, recycling, links, look-ups, stacking order, the
// cached value columns and the percentile rules.
#include "surface/colour/overlay_planes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "runtime/parsed_names.h"
#include "surface/colour/overlay_value_vectors.h"
#include "surface/colour/plane_order.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/logged_messages.h"
#include "surface/tests/upcall_scope.h"
#include "tests/support/env_guard.h"

namespace {

// Builds a dataset whose column 0 is v and whose column 1, when given, is t. The row count is
// taken from v, so t must be as long. No node-index column is added, so planes made from it number
// their nodes by row.
PLIV_DSET *float_dset(const char *name, std::vector<float> v, std::vector<float> t = {}) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(name, PLIV_NODE_BUCKET, nullptr, nullptr, static_cast<int>(v.size()));
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, v.data(), nullptr, 1), 1);
  if (!t.empty()) {
    EXPECT_EQ(PLIV_AddDsetNelCol(d, "t", PLIV_NODE_FLOAT, t.data(), nullptr, 1), 1);
  }
  return d;
}

// A surface record with its 50 plane slots, freed with its planes.
struct Surface {
  PLIV_SurfaceObject *SO;
  Surface() {
    // The releaser is in place before the record exists, and so before any plane can be hung on
    // it. Planes added to a surface are left for the surface to free; the link counts checked
    // after such a free show that they let go of their datasets.
    PLIV_install_overlay_releaser();
    SO = PLIV_Alloc_SurfObject_Struct(1);
  }
  ~Surface() { (void)PLIV_Free_Surface_Object(SO); }
};

}  // namespace

TEST(OverlayPlanes, CreationDefaultsRecyclingAndLinks) {
  // The defaults below depend on these variables, so settings from the shell that runs the test
  // are cleared first. The link mode is set only around the creation: the plane keeps code 3 after
  // the variable is gone.
  unsetenv("PLIV_Sym_I_Range");
  unsetenv("PLIV_DsetColorMap");
  setenv("PLIV_IxT_LinkMode", "same", 1);
  PLIV_DSET *d = float_dset("/data/lh.thick.niml.dset", {1, 2, 3, 4});
  PLIV_OVERLAYS *S = PLIV_CreateOverlayPointer("/data/lh.thick.niml.dset", d, "SO_1", nullptr);
  ASSERT_NE(S, nullptr);
  unsetenv("PLIV_IxT_LinkMode");
  // The label is the file part of the name, while Name keeps the whole path.
  EXPECT_STREQ(S->Label, "lh.thick.niml.dset");
  EXPECT_STREQ(S->cmapname, "Spectrum:red_to_blue");
  EXPECT_STREQ(S->owner_id, "SO_1");
  EXPECT_EQ(S->LinkedPtrType, PLIV_LINKED_OVERLAY);
  EXPECT_EQ(S->SymIrange, 1);
  EXPECT_EQ(S->LinkMode, 3);
  EXPECT_EQ(S->ShowMode, -1);
  EXPECT_EQ(S->PlaneOrder, -1);
  EXPECT_FLOAT_EQ(S->DimFact, 0.3f);
  // The dataset has no index column, so the four rows stand for nodes 0 to 3 and the list counts
  // as full.
  EXPECT_EQ(S->N_NodeDef, 4);
  EXPECT_EQ(S->FullList, 1);
  EXPECT_EQ(S->NodeDef[3], 3);
  EXPECT_EQ(S->LocalOpacity[0], -1.0f);
  ASSERT_NE(S->OptScl, nullptr);
  EXPECT_EQ(S->OptScl->interpmode, PLIV_INTERPOLATE);
  EXPECT_EQ(d->N_links, 1);

  // Passing an existing plane as the last argument recycles it. Two fields are changed first to
  // tell settings from results: DimFact survives at 0.7, whereas the colours go back to zero, and
  // the new name is ignored.
  S->DimFact = 0.7f;
  S->ColVec[0] = 0.5f;
  ASSERT_EQ(PLIV_CreateOverlayPointer("ignored", d, nullptr, S), S);
  EXPECT_FLOAT_EQ(S->DimFact, 0.7f);
  EXPECT_EQ(S->ColVec[0], 0.0f);
  EXPECT_EQ(S->RemixID, 0);
  EXPECT_STREQ(S->Name, "/data/lh.thick.niml.dset");

  // Two more holders: three calls, the last destroys and unlinks.
  S->N_links = 2;
  // N_links counts holders beyond the first, so it goes 2, 1, 0 without the plane being destroyed,
  // and S may still be read after the second call. The third call finds 0, destroys the plane and
  // takes the dataset's own count from 1 to 0. S must not be touched after that.
  EXPECT_TRUE(PLIV_FreeOverlayPointer(S));
  EXPECT_TRUE(PLIV_FreeOverlayPointer(S));
  EXPECT_EQ(S->N_links, 0);
  EXPECT_EQ(d->N_links, 1);
  EXPECT_TRUE(PLIV_FreeOverlayPointer(S));
  EXPECT_EQ(d->N_links, 0);

  // A dataset without a data element: refused, its links unchanged.
  PLIV_DSET *empty = static_cast<PLIV_DSET *>(std::calloc(1, sizeof(PLIV_DSET)));
  EXPECT_EQ(PLIV_CreateOverlayPointer("x", empty, nullptr, nullptr), nullptr);
  EXPECT_EQ(empty->N_links, 0);
  std::free(empty);
  EXPECT_EQ(PLIV_CreateOverlayPointer(nullptr, d, nullptr, nullptr), nullptr);
  PLIV_FreeDset(d);
}

TEST(OverlayPlanes, EnvironmentChoices) {
  // Both values differ from the defaults of the test above, where the range is symmetric and the
  // map is Spectrum:red_to_blue, so each check shows that the variable was heeded.
  setenv("PLIV_Sym_I_Range", "NO", 1);
  setenv("PLIV_DsetColorMap", "ornu_n2", 1);
  PLIV_DSET *d = float_dset("a.niml.dset", {1, 2});
  PLIV_OVERLAYS *S = PLIV_CreateOverlayPointer("a.niml.dset", d, nullptr, nullptr);
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->SymIrange, 0);
  EXPECT_STREQ(S->cmapname, "ornu_n2");
  EXPECT_TRUE(PLIV_FreeOverlayPointer(S));
  // A map the colour database does not know: the default, after a message.
  setenv("PLIV_DsetColorMap", "no_such_map", 1);
  S = PLIV_CreateOverlayPointer("a.niml.dset", d, nullptr, nullptr);
  ASSERT_NE(S, nullptr);
  EXPECT_STREQ(S->cmapname, "Spectrum:red_to_blue");
  EXPECT_TRUE(PLIV_FreeOverlayPointer(S));
  unsetenv("PLIV_Sym_I_Range");
  unsetenv("PLIV_DsetColorMap");
  PLIV_FreeDset(d);
}

// The map kinds: a visual-field-ratio dataset keeps its symmetric range
// against "NO" and maps nearest-neighbour; a retinotopic angle follows the
// variable; a label dataset without its map is given one.
TEST(OverlayPlanes, MapByDatasetKind) {
  // The first two rows differ only in the variable: "NO" gives way to the dataset's kind, while
  // "FNO" overrides it and yields 0. The third row is an ordinary float column, so its angle map
  // must come from the column label.
  struct Case {
    int col_type;
    const char *label;
    const char *sym;
    const char *cmap;
    int SymIrange, interpmode;
  };
  const Case cases[] = {
      {PLIV_NODE_VFR, "v", "NO", "ornu_n2", 1, PLIV_NEAREST_NEIGHBOR},
      {PLIV_NODE_VFR, "v", "FNO", "ornu_n2", 0, PLIV_NEAREST_NEIGHBOR},
      {PLIV_NODE_FLOAT, "Polar Angle", "NO", "rgybr20", 0, PLIV_INTERPOLATE},
  };
  for (const Case &c : cases) {
    setenv("PLIV_Sym_I_Range", c.sym, 1);
    std::vector<float> v = {0.1f, 0.2f, 0.3f};
    PLIV_DSET *d = PLIV_CreateDsetPointer("k.niml.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 3);
    ASSERT_EQ(PLIV_AddDsetNelCol(d, c.label, c.col_type, v.data(), nullptr, 1), 1);
    PLIV_OVERLAYS *S = PLIV_CreateOverlayPointer("k.niml.dset", d, nullptr, nullptr);
    ASSERT_NE(S, nullptr) << c.cmap;
    EXPECT_STREQ(S->cmapname, c.cmap);
    EXPECT_EQ(S->SymIrange, c.SymIrange) << c.cmap << " " << c.sym;
    EXPECT_EQ(S->OptScl->interpmode, c.interpmode) << c.cmap;
    EXPECT_TRUE(PLIV_FreeOverlayPointer(S));
    PLIV_FreeDset(d);
  }
  unsetenv("PLIV_Sym_I_Range");

  // Key 3 occurs twice because labels may cover several nodes. The keys are names and not amounts,
  // so the plane must map them directly: a colour halfway between 3 and 5 would mean nothing.
  std::vector<int> keys = {0, 3, 5, 3};
  PLIV_DSET *lab = PLIV_CreateDsetPointer("roi.niml.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 4);
  ASSERT_EQ(PLIV_AddDsetNelCol(lab, "roi", PLIV_NODE_INT, keys.data(), nullptr, 1), 1);
  ASSERT_EQ(PLIV_dset_to_Label_dset(lab), 1);
  PLIV_OVERLAYS *S = PLIV_CreateOverlayPointer("roi.niml.dset", lab, nullptr, nullptr);
  ASSERT_NE(S, nullptr);
  ASSERT_NE(S->cmapname, nullptr);
  EXPECT_NE(PLIV_FindNamedColMap(S->cmapname), nullptr) << S->cmapname;
  EXPECT_EQ(S->SymIrange, 0);
  EXPECT_EQ(S->OptScl->interpmode, PLIV_DIRECT);
  // The description names the plane's map from the database.
  char *info = PLIV_ColorOverlayPlane_Info(&S, 1, 1);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(std::string(info).find("cmap not found."), std::string::npos);
  // The plane owns its map name, so the old string is freed before a heap copy takes its place. An
  // unknown name does not make the description fail; it is only noted in the text, which the
  // caller has to free each time.
  std::free(S->cmapname);
  S->cmapname = PLIV_copy_string("no_such_map");
  std::free(info);
  info = PLIV_ColorOverlayPlane_Info(&S, 1, 1);
  EXPECT_NE(std::string(info).find("cmap not found.\n"), std::string::npos);
  std::free(info);
  EXPECT_TRUE(PLIV_FreeOverlayPointer(S));
  PLIV_FreeDset(lab);
}

// Without a viewer a plane gets the controls' default codes, whatever the
// names; with one, the controls' tables decide (the hook is reached).
TEST(OverlayPlanes, DisplayCodesComeThroughTheControlsHook) {
  EnvGuard env;
  env.set("PLIV_Dset_Font", "tr24");
  env.set("PLIV_Dset_NodeConnections", "radius");
  PLIV_DSET *d = float_dset("codes.niml.dset", {1, 2});
  PLIV_OVERLAYS *S = PLIV_CreateOverlayPointer("codes.niml.dset", d, nullptr, nullptr);
  ASSERT_NE(S, nullptr);
  // Both variables are set, yet the codes are the defaults, since no hook is installed to
  // translate the names.
  EXPECT_EQ(S->Font, 2);
  EXPECT_EQ(S->Through, 1);
  EXPECT_TRUE(PLIV_FreeOverlayPointer(S));
  {
    PLIV_UpcallScope upcalls;
    // The hooks are lambdas without captures, which can still reach static locals, hence the
    // static strings. The codes 7 and 3 differ from the defaults 2 and 1, so finding them in the
    // plane shows that they came from the hooks.
    static std::string font_asked, through_asked;
    upcalls.set(&PLIV_ColourUpcalls::font_menu_item, [](const char *s) {
      font_asked = s;
      return 7;
    });
    upcalls.set(&PLIV_ColourUpcalls::through_menu_item, [](const char *s) {
      through_asked = s;
      return 3;
    });
    S = PLIV_CreateOverlayPointer("codes.niml.dset", d, nullptr, nullptr);
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(S->Font, 7);
    EXPECT_EQ(S->Through, 3);
    EXPECT_EQ(font_asked, "tr24");
    EXPECT_EQ(through_asked, "radius");
    EXPECT_TRUE(PLIV_FreeOverlayPointer(S));
  }
  PLIV_FreeDset(d);
}

// Of the planes' messages only five are logged; the others are printed.
TEST(OverlayPlanes, OnlyTheFiveRefusalsAreLogged) {
  PLIV_DSET *d = float_dset("log.niml.dset", {1, 2});
  InstalledLog log;
  Surface s;
  // The look-ups take an untyped pointer and tell the object's kind from the integer at its start,
  // so a plain int holding the kind is enough to stand for an object here.
  int any = ANY_DSET_type, md = MD_DSET_type;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_CreateOverlayPointerIdentifiers(2, nullptr, d, nullptr), nullptr);  // "Bad boy!"
  // The dataset has two rows, so asking for five nodes is refused.
  EXPECT_EQ(PLIV_CreateOverlayPointerIdentifiers(5, "log", d, nullptr), nullptr);    // "N_Nodes (5) ..."
  EXPECT_EQ(PLIV_Fetch_OverlayPointer(&any, "x", nullptr), nullptr);                 // "Why any here?"
  EXPECT_EQ(PLIV_Fetch_OverlayPointer(&md, "x", nullptr), nullptr);                  // subdomain warning
  EXPECT_EQ(PLIV_Fetch_OverlayPointerByDset(&any, d, nullptr), nullptr);             // "Why any?"
  EXPECT_EQ(PLIV_Fetch_OverlayPointerByDset(&md, d, nullptr), nullptr);              // "Why MD?"
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad boy! Name should never be NULL here."), std::string::npos) << err;
  EXPECT_NE(err.find("N_Nodes (5) not equal to vec_len (2)"), std::string::npos);
  EXPECT_NE(err.find("Why MD?"), std::string::npos);
  // The log is checked before the next two calls, which proves that none of the six messages above
  // reached it. Afterwards it must hold exactly the two refusals that follow, in call order.
  EXPECT_EQ(log.size(), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_CreateOverlayPointer(nullptr, d, nullptr, nullptr), nullptr);
  EXPECT_EQ(PLIV_Fetch_OverlayPointerByDset(s.SO, nullptr, nullptr), nullptr);
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"Need dset, need name.", "NULL dset"}));
  PLIV_FreeDset(d);
}

TEST(OverlayPlanes, LookupsByNameAndDataset) {
  Surface s;
  PLIV_DSET *d1 = float_dset("/a/x.dset", {1, 2});
  PLIV_DSET *d2 = float_dset("/b/x.dset", {1, 2});
  PLIV_OVERLAYS *a = PLIV_CreateOverlayPointer("/a/x.dset", d1, nullptr, nullptr);
  PLIV_OVERLAYS *b = PLIV_CreateOverlayPointer("/b/x.dset", d2, nullptr, nullptr);
  ASSERT_TRUE(PLIV_AddNewPlane(s.SO, a, nullptr, 0, 0));
  // Starting at 7, a value no look-up here returns, shows that the call really writes the index,
  // both on success and as -1 when nothing is found.
  int ind = 7;
  EXPECT_EQ(PLIV_Fetch_OverlayPointer(s.SO, "x.dset", &ind), a);  // one file-part match
  EXPECT_EQ(ind, 0);
  ASSERT_TRUE(PLIV_AddNewPlane(s.SO, b, nullptr, 0, 0));
  // Both planes now end in x.dset, so the file part alone no longer picks one and the answer is
  // null, not the first match. The full path still finds the second plane at index 1.
  EXPECT_EQ(PLIV_Fetch_OverlayPointer(s.SO, "x.dset", &ind), nullptr);  // ambiguous
  EXPECT_EQ(ind, -1);
  EXPECT_EQ(PLIV_Fetch_OverlayPointer(s.SO, "/b/x.dset", &ind), b);
  EXPECT_EQ(ind, 1);
  EXPECT_EQ(PLIV_Fetch_OverlayPointerByDset(s.SO, d2, &ind), b);
  // Two planes of one dataset make the answer ambiguous.
  PLIV_OVERLAYS *c = PLIV_CreateOverlayPointer("/c/y.dset", d2, nullptr, nullptr);
  ASSERT_TRUE(PLIV_AddNewPlane(s.SO, c, nullptr, 0, 0));
  EXPECT_EQ(PLIV_Fetch_OverlayPointerByDset(s.SO, d2, &ind), nullptr);
  EXPECT_EQ(ind, -1);
  char *info = PLIV_ColorOverlayPlane_Info(s.SO->Overlays, s.SO->N_Overlays, 1);
  ASSERT_NE(info, nullptr);
  EXPECT_NE(std::strstr(info, "Info on 3 color overlay planes"), nullptr);
  EXPECT_NE(std::strstr(info, "NULL ClustList\n"), nullptr);
  std::free(info);
  // A plane with a cluster list shows the list itself.
  a->ClustList = static_cast<DList *>(std::malloc(sizeof(DList)));
  dlist_init(a->ClustList, nullptr);
  info = PLIV_ColorOverlayPlane_Info(s.SO->Overlays, s.SO->N_Overlays, 1);
  ASSERT_NE(info, nullptr);
  EXPECT_NE(std::strstr(info, "Empty cluster list.\n"), nullptr);
  std::free(info);
  (void)PLIV_Free_Surface_Object(s.SO);
  // The surface is freed early so that the link counts can be checked while the datasets still
  // exist. A fresh record then takes its place, because the fixture's destructor frees s.SO once
  // more.
  s.SO = PLIV_Alloc_SurfObject_Struct(1);
  EXPECT_EQ(d1->N_links, 0);
  EXPECT_EQ(d2->N_links, 0);
  PLIV_FreeDset(d1);
  PLIV_FreeDset(d2);
}

TEST(PlaneOrder, AddMoveAndRefuse) {
  InstalledLog log;
  Surface s;
  // All planes in this test share one dataset, so its link count at the end covers every one of
  // them.
  PLIV_DSET *d = float_dset("o.dset", {1, 2, 3});
  std::vector<PLIV_OVERLAYS *> p;
  for (const char *n : {"p0", "p1", "p2"}) {
    p.push_back(PLIV_CreateOverlayPointer(n, d, nullptr, nullptr));
    ASSERT_TRUE(PLIV_AddNewPlane(s.SO, p.back(), nullptr, 0, 0));
  }
  // Each new plane goes on top, giving p0, p1, p2 the orders 0, 1, 2. Moving p2 down swaps it with
  // p1 and leaves p0 alone; a move past either end succeeds and changes nothing.
  EXPECT_EQ(p[2]->PlaneOrder, 2);
  EXPECT_TRUE(PLIV_MovePlaneDown(s.SO, "p2"));
  EXPECT_EQ(p[0]->PlaneOrder, 0);
  EXPECT_EQ(p[2]->PlaneOrder, 1);
  EXPECT_EQ(p[1]->PlaneOrder, 2);
  EXPECT_TRUE(PLIV_MovePlaneDown(s.SO, "p0"));  // already at the bottom
  EXPECT_EQ(p[0]->PlaneOrder, 0);
  EXPECT_TRUE(PLIV_MovePlaneUp(s.SO, "p1"));  // already on top
  EXPECT_EQ(p[1]->PlaneOrder, 2);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_MovePlaneUp(s.SO, "nope"));
  EXPECT_FALSE(PLIV_AddNewPlane(nullptr, p[0], nullptr, 0, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("You sent me NULLS!"), std::string::npos);

  PLIV_OVERLAYS *bk = PLIV_CreateOverlayPointer("bk", d, nullptr, nullptr);
  // The background mark is set before the plane is added, because adding assigns the order.
  // Background and foreground planes are numbered separately, so bk gets 0 although p0 already has
  // 0.
  bk->isBackGrnd = 1;
  ASSERT_TRUE(PLIV_AddNewPlane(s.SO, bk, nullptr, 0, 0));
  EXPECT_EQ(bk->PlaneOrder, 0);
  char *txt = PLIV_PlaneOrder_Info(s.SO);
  ASSERT_NE(txt, nullptr);
  // The 24 characters compared are exactly the expected text; what follows p0 in the listing is
  // left open.
  EXPECT_EQ(std::strncmp(txt, "BK: bk o0 (bk)\nFG: p0 o0", 24), 0) << txt;
  std::free(txt);

  // Duplicates: kept with the flag, refused without it.
  PLIV_OVERLAYS *dup = PLIV_CreateOverlayPointer("p1", d, nullptr, nullptr);
  testing::internal::CaptureStderr();
  // With the flag the call reports success, yet the new plane is not taken: its order stays -1 and
  // the surface still has four planes. The caller therefore keeps ownership of dup in both cases
  // and frees it below.
  EXPECT_TRUE(PLIV_AddNewPlane(s.SO, dup, nullptr, 0, 1));
  EXPECT_FALSE(PLIV_AddNewPlane(s.SO, dup, nullptr, 0, 0));
  const std::string dup_err = testing::internal::GetCapturedStderr();
  EXPECT_NE(dup_err.find("Preserving old one."), std::string::npos);
  EXPECT_NE(dup_err.find("Allora"), std::string::npos);
  EXPECT_EQ(log.size(), 0);  // the refusals so far are printed only
  EXPECT_EQ(dup->PlaneOrder, -1);
  EXPECT_EQ(s.SO->N_Overlays, 4);
  // A graph dataset object holds its single plane itself: not added.
  int gdset_kind = 21;
  EXPECT_FALSE(PLIV_AddNewPlane(&gdset_kind, dup, nullptr, 0, 0));
  EXPECT_EQ(dup->PlaneOrder, -1);
  EXPECT_TRUE(PLIV_FreeOverlayPointer(dup));

  // At most 49 planes.
  for (int i = s.SO->N_Overlays; i < 49; ++i) {
    char name[16];
    std::snprintf(name, sizeof(name), "x%d", i);
    PLIV_OVERLAYS *x = PLIV_CreateOverlayPointer(name, d, nullptr, nullptr);
    ASSERT_TRUE(PLIV_AddNewPlane(s.SO, x, nullptr, 0, 0));
  }
  PLIV_OVERLAYS *extra = PLIV_CreateOverlayPointer("extra", d, nullptr, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_AddNewPlane(s.SO, extra, nullptr, 0, 0));
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.texts(), std::vector<std::string>{"Too many color overlays."});
  EXPECT_TRUE(PLIV_FreeOverlayPointer(extra));
  (void)PLIV_Free_Surface_Object(s.SO);
  s.SO = PLIV_Alloc_SurfObject_Struct(1);
  // Zero links means that the surface's 49 planes, as well as dup and extra, which were freed by
  // hand, each dropped their hold on the dataset.
  EXPECT_EQ(d->N_links, 0);
  PLIV_FreeDset(d);
}

TEST(OverlayValueVectors, CacheKeysStaleMarkAndPercentiles) {
  std::vector<float> v(11), t(11);
  // The columns run in opposite directions, 0 to 10 and 10 to 0, so the first value shows which
  // column was loaded.
  for (int i = 0; i < 11; ++i) v[i] = static_cast<float>(i), t[i] = static_cast<float>(10 - i);
  PLIV_DSET *d = float_dset("vv.dset", v, t);
  PLIV_OVERLAYS *S = PLIV_CreateOverlayPointer("vv.dset", d, nullptr, nullptr);
  ASSERT_NE(S, nullptr);
  EXPECT_FALSE(PLIV_DSET_ClearOverlay_Vecs(nullptr));
  EXPECT_TRUE(PLIV_DSET_ClearOverlay_Vecs(d));
  ASSERT_TRUE(PLIV_SetOverlay_Vecs(S, 'T', 1, "update", 0));
  float *first = S->T;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(S->N_T, 11);
  EXPECT_EQ(S->T[0], 10.0f);
  ASSERT_TRUE(PLIV_SetOverlay_Vecs(S, 'T', 1, "update", 0));
  // An unchanged pointer is the sign that the cached vector was reused.
  EXPECT_EQ(S->T, first);  // same key: not reloaded
  // The stale mark sits on the dataset's element, not on the plane. The next update answers it by
  // rewriting it to "nope". The pointer is not compared again, as a new block could land at the
  // same address.
  NI_set_attribute(d->dnel, "ResetOverlay_Vecs", "yes");
  ASSERT_TRUE(PLIV_SetOverlay_Vecs(S, 'T', 1, "update", 0));
  EXPECT_STREQ(NI_get_attribute(d->dnel, "ResetOverlay_Vecs"), "nope");
  EXPECT_FALSE(PLIV_SetOverlay_Vecs(S, 'B', 0, "clear", 0));
  EXPECT_FALSE(PLIV_SetOverlay_Vecs(S, 'A', 0, "update", 0));
  EXPECT_FALSE(PLIV_SetOverlay_Vecs(S, 'V', 0, "refresh", 0));
  // The dataset has only columns 0 and 1. After all these refusals V is still null, so a failed
  // request leaves no vector behind.
  EXPECT_FALSE(PLIV_SetOverlay_Vecs(S, 'V', 9, "update", 0));
  EXPECT_EQ(S->V, nullptr);

  // Percentile table of the intensity column (zeros left out: 1..10).
  S->OptScl->find = 0;
  EXPECT_FLOAT_EQ(PLIV_OverlayPercentile(S, 'V', 100.0f), 10.0f);
  EXPECT_FLOAT_EQ(PLIV_OverlayPercentile(S, 'V', 0.0f), 1.0f);
  // The table has 1001 entries, which fits steps of a tenth of a percent from 0 to 100, however
  // few values the column holds.
  EXPECT_EQ(S->N_Vperc, 1001);
  // A percentile above 100 gives 0, and so does a plane without a threshold column below. The
  // return value alone does not tell such a failure from a real 0.
  EXPECT_EQ(PLIV_OverlayPercentile(S, 'V', 100.01f), 0.0f);
  S->OptScl->tind = -1;
  EXPECT_EQ(PLIV_OverlayPercentile(S, 'T', 50.0f), 0.0f);
  EXPECT_TRUE(PLIV_FreeOverlayPointer(S));
  PLIV_FreeDset(d);
}

TEST(Percentiles, RuleTable) {
  // The position is p / 100 * (n - 1) in the sorted values that are kept, rounded to the nearest
  // whole number. For {10, 20, 30}, 25 gives 0.5, which rounds to 0, and 75 gives 1.5, which
  // rounds to 2. With zeros excluded, {0, 0, 7, 9} keeps two values, so the indices 0 and 1 refer
  // to {7, 9} and not to the input.
  struct Row {
    std::vector<float> v;
    std::vector<float> p;
    int exclude;
    std::vector<float> want;
    std::vector<int> index;
  } rows[] = {
      {{5, 1, 4, 2, 3}, {0, 50, 100}, 0, {1, 3, 5}, {0, 2, 4}},
      {{10, 20, 30}, {25, 75}, 0, {10, 30}, {0, 2}},  // ties to even
      {{0, 0, 7, 9}, {0, 100}, 1, {7, 9}, {0, 1}},
      {{0, 0, 7, 9}, {0, 100}, 0, {0, 9}, {0, 3}},
  };
  for (const Row &r : rows) {
    std::vector<float> out(r.p.size());
    std::vector<int> idx(r.p.size());
    int kept = 0;
    float *s = PLIV_PercRangeVol(r.v.data(), nullptr, static_cast<int>(r.v.size()), r.p.data(),
                                 static_cast<int>(r.p.size()), out.data(), idx.data(), r.exclude, &kept);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(out, r.want);
    EXPECT_EQ(idx, r.index);
    // The returned array is a separate sorted one that the caller must free.
    std::free(s);
  }
  // A mask with zero exclusion unmasks zero-valued nodes in the caller's mask.
  float v[3] = {0, 2, 3};
  unsigned char m[3] = {1, 1, 0};
  float p[1] = {100}, out[1];
  float *s = PLIV_PercRangeVol(v, m, 3, p, 1, out, nullptr, 1, nullptr);
  ASSERT_NE(s, nullptr);
  // Row 0 was in the mask but holds 0, so its entry is cleared; row 2 was masked out from the
  // start. Only the value 2 is left, which makes it the 100th percentile. A caller that needs its
  // mask again has to pass a copy.
  EXPECT_EQ(m[0], 0);
  EXPECT_EQ(out[0], 2.0f);
  std::free(s);
  float badp[2] = {50, 100.5f};
  int kept = 5;
  // One percentile above 100 refuses the whole call, even though 50 is valid. The count is set to
  // -1 and does not keep its earlier 5.
  EXPECT_EQ(PLIV_PercRangeVol(v, nullptr, 3, badp, 2, out, nullptr, 0, &kept), nullptr);
  EXPECT_EQ(kept, -1);
  // Everything excluded: refused, not read out of bounds.
  float zeros[2] = {0, 0};
  EXPECT_EQ(PLIV_PercRangeVol(zeros, nullptr, 2, p, 1, out, nullptr, 1, nullptr), nullptr);

  int n = 0;
  float *full = PLIV_PercFullRangeVol(v, 3, 3, 0, &n);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(n, 1001);
  std::free(full);
  EXPECT_EQ(PLIV_PercFullRangeVol(v, 3, 7, 0, &n), nullptr);
  EXPECT_EQ(n, -1);

  // The two-percentile form in place.
  float pr[2] = {0, 100};
  // The same array carries the percentiles in and the values out, so both must be read before they
  // are overwritten. Over the sorted values 0, 2, 3, percentiles 0 and 100 give 0 and 3.
  float *sorted = PLIV_PercRange(v, nullptr, 3, pr, pr, nullptr);
  ASSERT_NE(sorted, nullptr);
  EXPECT_EQ(pr[0], 0.0f);
  EXPECT_EQ(pr[1], 3.0f);
  std::free(sorted);
  // The double form follows the same rule: sorted to 1, 2, 3, the 50th percentile is at index 1
  // and the 100th at index 2.
  double dv[3] = {3, 1, 2}, dp[2] = {50, 100}, dout[2];
  double *ds = PLIV_dPercRange(dv, nullptr, 3, dp, dout, nullptr);
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(dout[0], 2.0);
  EXPECT_EQ(dout[1], 3.0);
  std::free(ds);
}
