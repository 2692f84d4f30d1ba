// Inode links, identity lookups and surface kinship, transforms and
// callbacks of the object registry.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_markup.h"
#include "surface/objects/object_centre_range.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_objects.h"
#include "surface/tracts/tract_records.h"
#include "surface/tracts/tract_reports.h"
#include "tests/support/oracle.h"
#include "viewer/objects/graph_links.h"
#include "viewer/viewer.h"

namespace {

// Checks how registered objects are tied together: who holds a link to a shared record, which
// object an id, label or file name leads to, how two surfaces are kin, and which transform or
// callback belongs to which dataset. The Registry tests run between viewer startup and shutdown
// and work on the global object vector and the lists under PLIVg_CF. Within a test the steps build
// on each other, as later checks rely on counts, slots and flags left by earlier ones. Refusals
// are recognised by a fragment of the text on stderr.
bool has(const std::string &s, const char *what) { return s.find(what) != std::string::npos; }

// The texts are heap copies, so a test can free one and put another in its place, as the kinship
// test does with the domain parent. A null label or parent stays null, since strdup does not
// accept one.
PLIV_SurfaceObject *surface(const char *id, const char *label, int n_node = 10, const char *ldp = nullptr,
                            int side = PLIV_NO_SIDE) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = ::strdup(id);
  SO->Label = label ? ::strdup(label) : nullptr;
  SO->LocalDomainParentID = ldp ? ::strdup(ldp) : nullptr;
  SO->N_Node = n_node;
  SO->Side = side;
  return SO;
}

// ---- inode links -----------------------------------------------------

TEST(InodeLinks, CountsLinksAndRefusesMisuse) {
  int shared = 7;
  PLIV_Inode *in = PLIV_CreateInode(&shared, "owner_ABC");
  ASSERT_NE(in, nullptr);
  // Creating the record takes no link; the count starts with the first holder.
  EXPECT_EQ(in->N_link, 0);
  EXPECT_EQ(PLIV_AddLink(in), 1);
  EXPECT_EQ(PLIV_AddLink(in), 2);
  EXPECT_EQ(PLIV_ReleaseLink(in), 1);
  EXPECT_EQ(PLIV_ReleaseLink(in), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ReleaseLink(in), -1);  // silently, stays 0
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(in->N_link, 0);

  // whole-text comparison: a shared prefix is no match
  EXPECT_TRUE(PLIV_isInodeLink(in, "owner_ABC"));
  EXPECT_FALSE(PLIV_isInodeLink(in, "owner_AB"));
  EXPECT_FALSE(PLIV_isInodeLink(in, "owner_ABCD"));

  // a filled holder slot is returned untouched, no link taken
  PLIV_Inode *other = PLIV_CreateInode(&shared, "other");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_CreateInodeLink(other, in), other);
  EXPECT_EQ(PLIV_CreateInodeLink(nullptr, nullptr), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Error PLIV_CreateInodeLink: FromIN Inode is not NULL."));
  EXPECT_TRUE(has(err, "ToIN is NULL."));
  EXPECT_EQ(in->N_link, 0);
  EXPECT_EQ(other->N_link, 0);
  // An empty holder slot takes the link: the same record comes back for the holder to store, and
  // its count goes up to 1.
  EXPECT_EQ(PLIV_CreateInodeLink(nullptr, in), in);
  EXPECT_EQ(in->N_link, 1);

  testing::internal::CaptureStderr();
  // The result is what the holder should keep in its slot. A wrong owner id leaves the link and
  // returns the record; the right one takes the count from 1 to 0 and returns null.
  EXPECT_EQ(PLIV_BreakInodeLink(in, "stranger"), in);
  EXPECT_EQ(in->N_link, 1);
  EXPECT_EQ(PLIV_BreakInodeLink(in, "owner_ABC"), nullptr);
  EXPECT_EQ(in->N_link, 0);
  EXPECT_EQ(PLIV_BreakInodeLink(in, "owner_ABC"), in);
  EXPECT_EQ(PLIV_BreakInodeLink(nullptr, "x"), nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Error PLIV_BreakInodeLink: Inode IN is not a link. Nothing done."));
  EXPECT_TRUE(has(err, "Error PLIV_BreakInodeLink: IN has no links. Nothing done."));
  EXPECT_TRUE(has(err, "Warning PLIV_BreakInodeLink: IN is null, nothing to do."));

  // an identifier that does not fit the record is refused, not cut
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_CreateInode(&shared, std::string(60, 'x').c_str()), nullptr);
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "too long"));
  // Dropping the last link does not free the record, which is still read after the break, so the
  // test releases both.
  std::free(in);
  std::free(other);
}

// ---- a process with viewer state -------------------------------------

class Registry : public testing::Test {
 protected:
  // A fatal failure here keeps gtest from running the test body, but TearDown still runs.
  void SetUp() override { ASSERT_TRUE(PLIV_viewer_startup()); }
  void TearDown() override { PLIV_viewer_shutdown(); }
  // The tests do not free surfaces entered here, unlike those the kinship test keeps out of the
  // vector.
  PLIV_SurfaceObject *add_surface(PLIV_SurfaceObject *SO) {
    EXPECT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
    return SO;
  }
  // A listed dataset with a label and, when given, a domain surface.
  void add_dset(const char *id, const char *label, const char *domain) {
    PLIV_DSET *d = PLIV_CreateDsetPointer((std::string(id) + ".niml.dset").c_str(), PLIV_NODE_BUCKET, id, domain, 4);
    // On failure ASSERT leaves this helper only and the calling test goes on. It also needs the
    // helper to return void.
    ASSERT_NE(d, nullptr);
    NI_set_attribute(d->ngr, "label", label);
    // One value for each of the four rows asked for above.
    const float col[4] = {1.f, 2.f, 3.f, 4.f};
    ASSERT_TRUE(PLIV_AddDsetNelCol(d, "values", PLIV_NODE_FLOAT, col, nullptr, 1));
    ASSERT_TRUE(PLIV_InsertDsetPointer(&d, PLIVg_CF->DsetList, 0));
  }
};

// The lookup compares whole labels first, then looks for the text inside a label, then does so
// without regard to case. A pass that finds two objects ends with no answer instead of picking
// one.
TEST_F(Registry, LabelLookupPasses) {
  add_surface(surface("W", "lh.white"));
  add_surface(surface("M", "lh.smoothwm"));
  EXPECT_STREQ(PLIV_find_SOidcode_from_label("white", PLIVg_DOv, PLIVg_N_DOv), "W");   // pass 2
  EXPECT_STREQ(PLIV_find_SOidcode_from_label("WHITE", PLIVg_DOv, PLIVg_N_DOv), "W");   // pass 3
  EXPECT_STREQ(PLIV_find_SOidcode_from_label("lh.white", PLIVg_DOv, PLIVg_N_DOv), "W");
  EXPECT_STREQ(PLIV_find_SOLabel_from_idcode("M", PLIVg_DOv, PLIVg_N_DOv), "lh.smoothwm");
  EXPECT_EQ(PLIV_find_SOLabel_from_idcode("nope", PLIVg_DOv, PLIVg_N_DOv), nullptr);
  testing::internal::CaptureStderr();
  // The text is part of both labels, so the second pass has two candidates, and the message names
  // them.
  EXPECT_EQ(PLIV_find_SOidcode_from_label("lh", PLIVg_DOv, PLIVg_N_DOv), nullptr);
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(),
                  "Found more than one surface with labels partially matching lh.\n"
                  "For example: surfaces lh.white, and lh.smoothwm ."));
  // exact matches twice: pass 1 fails at once
  add_surface(surface("W2", "lh.white"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_find_SOidcode_from_label("lh.white", PLIVg_DOv, PLIVg_N_DOv), nullptr);
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "More than one surface with label lh.white found."));
  // any kind: a volume and a surface of one label
  struct Head { int t; char *id; char *lbl; };
  auto *vo = static_cast<Head *>(std::calloc(1, sizeof(Head)));
  vo->t = VO_type;
  vo->id = ::strdup("V");
  vo->lbl = ::strdup("lh.smoothwm");
  PLIVg_DOv[PLIVg_N_DOv++] = PLIV_DO{vo, VO_type, PLIV_LOCAL};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_find_ADOidcode_from_label("lh.smoothwm", PLIVg_DOv, PLIVg_N_DOv), nullptr);
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "More than one ADO with label lh.smoothwm found."));
  // The surface labeled lh.smoothwm would match as well; the answer is unique because this lookup
  // takes volumes alone.
  EXPECT_STREQ(PLIV_find_VOidcode_from_label("smooth", PLIVg_DOv, PLIVg_N_DOv), "V");
  // The block is just a head and no whole volume, so its entry has to leave the vector before the
  // memory is freed and the viewer shuts down.
  --PLIVg_N_DOv;
  std::free(vo->id);
  std::free(vo->lbl);
  std::free(vo);
}

TEST_F(Registry, SurfaceByFileName) {
  PLIV_SurfaceObject *g = add_surface(surface("G", "g"));
  g->FileType = PLIV_GIFTI;
  g->Name.FileName = ::strdup("lh.pial.gii");
  PLIV_SurfaceObject *s = add_surface(surface("S", "s"));
  s->FileType = PLIV_SUREFIT;
  s->Name.FileName = ::strdup("rh.topo");
  // This type has two files, and the lookup goes by the coordinate file: part of its name finds
  // the surface, while the full name of the topology file finds nothing.
  s->Name_coord.FileName = ::strdup("rh.fiducial.coord");
  // The directory in front of the name does not count.
  EXPECT_EQ(PLIV_find_named_SOp_inDOv("/elsewhere/lh.pial.gii", PLIVg_DOv, PLIVg_N_DOv), g);
  EXPECT_EQ(PLIV_find_named_SOp_inDOv("fiducial", PLIVg_DOv, PLIVg_N_DOv), s);
  EXPECT_EQ(PLIV_find_named_SOp_inDOv("rh.topo", PLIVg_DOv, PLIVg_N_DOv), nullptr);
  // a surface of an unsupported type ends the lookup with nothing found,
  // before a match and after one
  PLIV_SurfaceObject *odd = add_surface(surface("O", "o"));
  odd->FileType = PLIV_TYPE_NOT_SPECIFIED;
  for (int round = 0; round < 2; ++round) {
    // The vector starts as G, S, O. The first swap makes it O, S, G, so the unsupported type is
    // met before the match; the second swap restores G, S, O, where it comes after.
    std::swap(PLIVg_DOv[0], PLIVg_DOv[2]);  // first the odd one leads, then the match
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_find_named_SOp_inDOv("lh.pial", PLIVg_DOv, PLIVg_N_DOv), nullptr) << round;
    EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Filetype not supported.")) << round;
  }
  // With a supported type this surface no longer ends the lookup, so the two names that contain
  // lh.pial can be compared.
  odd->FileType = PLIV_GIFTI;
  odd->Name.FileName = ::strdup("rh.white.gii");
  PLIV_SurfaceObject *g2 = add_surface(surface("G2", "g2"));
  g2->FileType = PLIV_GIFTI;
  g2->Name.FileName = ::strdup("lh.pial.smooth.gii");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_find_named_SOp_inDOv("lh.pial", PLIVg_DOv, PLIVg_N_DOv), nullptr);
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(),
                  "Surface name lh.pial\nis not a unique identifier.\nFound lh.pial.gii and lh.pial.smooth.gii so far."));
}

TEST_F(Registry, KinshipAndRelationLevels) {
  // P names itself as its domain parent, which is why it alone passes PLIV_isINHmappable below. A
  // and B name P, R names another parent, N has none, and Z differs in node count.
  PLIV_SurfaceObject *P = surface("P", "p", 10, "P", PLIV_LEFT);
  PLIV_SurfaceObject *A = surface("A", "a", 10, "P", PLIV_LEFT);
  PLIV_SurfaceObject *B = surface("B", "b", 10, "P", PLIV_LEFT);
  PLIV_SurfaceObject *R = surface("R", "r", 10, "Q", PLIV_RIGHT);
  PLIV_SurfaceObject *N = surface("N", "n", 10, nullptr, PLIV_LEFT);
  PLIV_SurfaceObject *Z = surface("Z", "z", 99);
  // The first five pairs have equal node counts, so the closer tie has to win: A and B answer same
  // parent, and just A and N fall back to the count.
  struct Case { PLIV_SurfaceObject *s1, *s2; int kin; };
  const Case cases[] = {{A, A, PLIV_KIN_SAME},          {P, A, PLIV_KIN_SO1_IS_PARENT}, {A, P, PLIV_KIN_SO2_IS_PARENT},
                        {A, B, PLIV_KIN_SAME_PARENT},   {A, N, PLIV_KIN_SAME_NODE_COUNT}, {A, Z, PLIV_KIN_NOT_RELATED},
                        {A, nullptr, PLIV_KIN_NOT_RELATED}};
  for (const Case &c : cases) EXPECT_EQ(PLIV_WhatAreYouToMe(c.s1, c.s2), c.kin) << c.s1->Label;
  // A higher level accepts a looser tie: level 1 wants kin through the domain parent, level 2 is
  // content with the node count, and level 3 takes A and R although their parents and sides
  // differ.
  EXPECT_TRUE(PLIV_isRelated_SO(A, B, 1));
  EXPECT_FALSE(PLIV_isRelated_SO(A, N, 1));  // node count only: not close
  EXPECT_TRUE(PLIV_isRelated_SO(A, N, 2));
  EXPECT_TRUE(PLIV_isRelated_SO(A, R, 3));
  EXPECT_TRUE(PLIV_ismappable(A));
  EXPECT_FALSE(PLIV_ismappable(N));
  EXPECT_TRUE(PLIV_isINHmappable(P));
  EXPECT_FALSE(PLIV_isINHmappable(A));

  // side mismatches: notice every call at level 1, every 25th at level 2
  R->N_Node = 10;
  // From here on R has the same parent as A, so the side is what makes the next calls answer
  // false.
  std::free(R->LocalDomainParentID);
  R->LocalDomainParentID = ::strdup("P");  // same parent, other side
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_isRelated_SO(A, R, 1));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Kinship level is being ignored."));
  int shown = 0;
  for (int i = 0; i < 30; ++i) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_isRelated_SO(A, R, 2));
    if (has(testing::internal::GetCapturedStderr(), "(Message shown intermittenly)")) ++shown;
  }
  // Two notices in thirty calls fit a period of 25 that begins with the first call, so they fall
  // on calls 1 and 26. The counter outlives a call, so another side mismatch at level 2 placed
  // before the loop could change this number.
  EXPECT_EQ(shown, 2);
  testing::internal::CaptureStderr();
  // A and B are related at level 1, so it is the level itself that is refused.
  EXPECT_FALSE(PLIV_isRelated_SO(A, B, 4));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Bad value for level."));
  EXPECT_TRUE(PLIV_isRelated(A, B, 1));
  // graph links are related through the graph dataset they show
  PLIV_GraphLinkDO *g1 = PLIV_Alloc_GLDO("g1", "G3D", "GRAPH1");
  PLIV_GraphLinkDO *g2 = PLIV_Alloc_GLDO("g2", "GMATRIX", "GRAPH1");
  PLIV_GraphLinkDO *g3 = PLIV_Alloc_GLDO("g3", "G3D", "GRAPH2");
  EXPECT_TRUE(PLIV_isRelated(g1, g2, 1));
  EXPECT_FALSE(PLIV_isRelated(g1, g3, 1));
  for (PLIV_GraphLinkDO *g : {g1, g2, g3}) PLIV_free_GLDO(g);

  // The entry points to A and holds no copy, so the group given to A further down is seen through
  // it. Group names are compared with regard to case.
  PLIV_DO entry{A, SO_type, PLIV_LOCAL};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_isSO_G(PLIV_DO{nullptr, PL_type, 0}, nullptr));
  EXPECT_FALSE(PLIV_isSO_G(entry, "G1"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Null Group"));
  EXPECT_TRUE(has(err, "Surface has no group, imbecile"));
  A->Group = ::strdup("G1");
  EXPECT_TRUE(PLIV_isSO_G(entry, "G1"));
  EXPECT_FALSE(PLIV_isSO_G(entry, "g1"));
  EXPECT_TRUE(PLIV_isVO(PLIV_DO{nullptr, VO_type, 0}));
  for (PLIV_SurfaceObject *s : {P, A, B, R, N, Z}) PLIV_Free_Surface_Object(s);
}

// ---- transforms and callbacks ----------------------------------------

int runs = 0;
// Starts at a value that the flag does not take in these tests, so a routine that did not run
// cannot pass for one that saw 0 or 1.
int pending_seen = -1;
// The routine's argument is the callback itself, which lets it record the flag as it stands during
// the run.
void count_run(void *p) {
  ++runs;
  pending_seen = static_cast<PLIV_Callback *>(p)->pending;
}

TEST_F(Registry, TransformsKeepParentsChildrenAndReport) {
  add_surface(surface("SURF1", "lh.white"));
  add_dset("TS1", "time series", "SURF1");
  add_dset("TS2", "other series", nullptr);
  add_dset("DOT1", "dot product", "SURF1");

  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_NewXform("Dot", "NOWHERE", nullptr), nullptr);
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Invalid parent_idcode"));
  // A refused transform leaves no entry behind in the list.
  EXPECT_EQ(PLIVg_CF->XformList->size, 0);

  PLIV_Xform *xf = PLIV_NewXform("Dot", "TS1", nullptr);
  ASSERT_NE(xf, nullptr);
  EXPECT_STREQ(xf->parent_domains[0], "SURF1");  // the dataset's domain parent
  testing::internal::CaptureStderr();
  // TS1 already has the Dot transform, and a second one is refused even under another name.
  EXPECT_EQ(PLIV_NewXform("Other", "TS1", nullptr), nullptr);
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "An xform exists already"));
  PLIV_Xform *x2 = PLIV_NewXform("Other", "SURF1", nullptr);
  ASSERT_NE(x2, nullptr);
  // A surface brings no domain parent along, so the slot holds empty text, and the report below
  // prints it as not found.
  EXPECT_STREQ(x2->parent_domains[0], "");

  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_AddXformParent(xf, "TS1", nullptr));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Parent exists"));
  EXPECT_TRUE(PLIV_AddXformParent(xf, "TS2", nullptr));
  EXPECT_TRUE(PLIV_AddXformChild(xf, "DOT1"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_AddXformChild(xf, "DOT1"));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Child exists"));

  // The 77 shows whether the variable was written: a failed search must leave it alone. TS1 holds
  // slot 0 and TS2 slot 1, so the search by TS2 gives 1.
  int iloc = 77;
  EXPECT_EQ(PLIV_Find_XformByParent("Other", "TS2", &iloc), nullptr);
  EXPECT_EQ(iloc, 77);
  EXPECT_EQ(PLIV_Find_XformByParent("Dot", "TS2", &iloc), xf);
  EXPECT_EQ(iloc, 1);
  EXPECT_EQ(PLIV_Find_XformByChild("Dot", "DOT1", &iloc), xf);
  EXPECT_EQ(iloc, 0);
  EXPECT_EQ(PLIV_Find_XformByID(x2->idcode_str), x2);

  // the slots never overflow: a too-long code and a 33rd parent are refused
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_AddXformChild(xf, std::string(50, 'c').c_str()));
  // DOT1 holds slot 0, so the loop starts at 1 and fills the remaining slots; the child after it
  // is one too many. The codes belong to no object, yet they are accepted, and the report says so
  // for C1.
  for (int i = 1; i < PLIV_XFORM_MAX_CHILDREN; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "C%d", i);
    ASSERT_TRUE(PLIV_AddXformChild(xf, code));
  }
  EXPECT_FALSE(PLIV_AddXformChild(xf, "C_last"));
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(xf->N_children, PLIV_XFORM_MAX_CHILDREN);

  // The report is heap text that the caller frees, and so is the short one for a null list.
  char *rep = PLIV_Xforms_Info(PLIVg_CF->XformList, 0);
  ASSERT_NE(rep, nullptr);
  const std::string r = rep;
  std::free(rep);
  // With position 0, rfind can match at the start of the text alone, which makes this a test of
  // the prefix.
  EXPECT_EQ(r.rfind("2 Overlay Xforms in list.\nXform name: Dot, id: ", 0), 0u);
  EXPECT_TRUE(has(r, "           active (1=Y, -1=N): 0\n  parent 0:  TS1\n     DSET labeled time series \n"
                     "  parent_domain: SURF1, labeled lh.white\n  parent 1:  TS2\n"));
  EXPECT_TRUE(has(r, "  child 0:  DOT1\n     DSET labeled dot product \n  child 1:  C1\n     C1 is neither SO, not DSET.\n"));
  EXPECT_TRUE(has(r, "  parent 0:  SURF1\n     SO labeled lh.white \n  parent_domain: , Not found!\n"));
  EXPECT_TRUE(has(r, "  XformOpts is:\n"));
  EXPECT_TRUE(has(r, "XformOpts"));
  EXPECT_TRUE(has(r, "     GUI is null\n"));
  char *nul = PLIV_Xforms_Info(nullptr, 0);
  EXPECT_STREQ(nul, "NULL Overlay Xforms List\n");
  std::free(nul);

  // show-preprocessing: only for "Dot", and it needs "dotopts"
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SetXformShowPreProc(x2, 1, 0));
  EXPECT_FALSE(PLIV_SetXformShowPreProc(xf, 1, 0));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Don't know how to do this for Other"));
  EXPECT_TRUE(has(err, "dotopt not found"));
  // The flag is stored although the call returned false, so a false result does not mean that
  // nothing changed.
  EXPECT_EQ(x2->ShowPreProc, 1);
}

TEST_F(Registry, CallbacksPendingFlushAndRun) {
  add_surface(surface("SURF1", "lh.white"));
  add_dset("TS1", "time series", "SURF1");
  add_dset("DOT1", "dot product", "SURF1");
  add_dset("DOT2", "dot two", "SURF1");
  PLIV_Xform *xf = PLIV_NewXform("Dot", "TS1", nullptr);
  ASSERT_NE(xf, nullptr);

  testing::internal::CaptureStderr();
  // The creator is given by id, and an id that matches no transform means no callback at all, as
  // the empty list shows.
  EXPECT_EQ(PLIV_NewCallback("count_run", 1, count_run, "DOT1", nullptr, "no such xform"), nullptr);
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Failed to find xform"));
  EXPECT_EQ(PLIVg_CF->CallbackList->size, 0);
  PLIV_Callback *cb = PLIV_NewCallback("count_run", 1, count_run, "DOT1", nullptr, xf->idcode_str);
  ASSERT_NE(cb, nullptr);
  testing::internal::CaptureStderr();
  // The same function name on the same parent is a duplicate, even without a creator. On DOT2 the
  // same name is accepted.
  EXPECT_EQ(PLIV_NewCallback("count_run", 1, count_run, "DOT1", nullptr, nullptr), nullptr);
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "A callback exists already"));
  PLIV_Callback *cb2 = PLIV_NewCallback("count_run", 1, count_run, "DOT2", nullptr, xf->idcode_str);
  ASSERT_NE(cb2, nullptr);
  // Both callbacks have this creator; the search gives the one made first.
  EXPECT_EQ(PLIV_Find_CallbackByCreatorXformID(xf->idcode_str), cb);
  // TS1 has no callback so far, so this is no duplicate; the name of 126 characters is refused.
  EXPECT_EQ(PLIV_NewCallback(std::string(126, 'f').c_str(), 1, count_run, "TS1", nullptr, nullptr), nullptr);

  char *rep = PLIV_Callbacks_Info(PLIVg_CF->CallbackList, 0);
  ASSERT_NE(rep, nullptr);
  const std::string r = rep;
  std::free(rep);
  EXPECT_EQ(r.rfind("2 Callbacks in list.\nCB trigger event: 1 \n           active (1=Y, -1=N): 0\n"
                    "           pending (1=Y, 0=N): 0\n           trigger source 0\n   Creator Xform: Dot\n"
                    "  parent 0:  DOT1\n     DSET labeled dot product \n  parent_domain: SURF1, labeled lh.white\n"
                    "  Function Name count_run (",
                    0),
            0u);
  EXPECT_TRUE(has(r, "input.count_run"));
  EXPECT_TRUE(has(r, "event_parameters"));

  // inactive: a notice, nothing set
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_SetCallbackPending(cb, true, 3));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Callback count_run inactive. Pending flag not set"));
  EXPECT_EQ(cb->pending, 0);
  // The call above returned true without setting the flag, so true means no error here, and
  // pending tells whether the callback will run.
  cb->active = 1;
  EXPECT_TRUE(PLIV_SetCallbackPending(cb, true, 3));
  EXPECT_EQ(cb->pending, 1);
  EXPECT_EQ(cb->trigger_source, 3);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SetCallbackPending(cb, true, 3));
  EXPECT_TRUE(PLIV_SetCallbackPending(cb2, true, 0));  // inactive: only the notice
  // The same call fails once the callback is active: the activity is looked at before the source,
  // so the unsuitable source 0 went unnoticed before.
  cb2->active = 1;
  EXPECT_FALSE(PLIV_SetCallbackPending(cb2, true, 0));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Callback count_run is already pending. "));
  EXPECT_TRUE(has(err, "Source 0 is not appropriate."));

  // a node selection, then a run without refresh
  NI_element *ep = PLIV_FindNgrNamedElement(cb->function_input, "event_parameters");
  ASSERT_NE(ep, nullptr);
  NI_set_attribute(ep, "event.new_node", "42");
  NI_set_attribute(ep, "event.DO_idcode", "SURF1");
  NI_set_attribute(ep, "event.overlay_name", "plane A");
  runs = 0;
  EXPECT_TRUE(PLIV_ExecuteCallback(cb, 0, nullptr, 0));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(pending_seen, 1);  // the routine sees the callback pending
  EXPECT_EQ(cb->pending, 0);
  EXPECT_EQ(cb->trigger_source, 0);
  // A run files the event's values under last_event and then resets the event itself, the node to
  // -1 and the plane name to empty text. The object id in event.DO_idcode is left standing.
  EXPECT_STREQ(NI_get_attribute(ep, "last_event.new_node"), "42");
  EXPECT_STREQ(NI_get_attribute(ep, "last_event.overlay_name"), "plane A");
  EXPECT_STREQ(NI_get_attribute(ep, "event.new_node"), "-1");
  EXPECT_STREQ(NI_get_attribute(ep, "event.overlay_name"), "");
  EXPECT_STREQ(NI_get_attribute(ep, "event.SO_idcode"), "");
  EXPECT_STREQ(NI_get_attribute(ep, "event.DO_idcode"), "SURF1");

  // other event codes
  testing::internal::CaptureStderr();
  // The event code decides how the parameters are flushed: 5 is refused, while 2 is accepted. The
  // code goes back to 1 for the runs below.
  cb->event = 5;
  EXPECT_FALSE(PLIV_FlushCallbackEventParameters(cb));
  cb->event = 2;
  EXPECT_TRUE(PLIV_FlushCallbackEventParameters(cb));
  cb->event = 1;
  err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Seriously off folks"));
  EXPECT_TRUE(has(err, "This should not come up"));

  // a run with refresh: the domain surface is found; a missing one with no
  // surface given fails after the routine ran
  EXPECT_TRUE(PLIV_ExecuteCallback(cb, 1, nullptr, 1));
  // The domain now names no object, and the call passes no surface to fall back on.
  std::snprintf(cb->parent_domains[0], PLIV_CALLBACK_CODE_LENGTH, "%s", "GONE");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ExecuteCallback(cb, 1, nullptr, 1));
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Don't know what do do here"));
  // One run without refresh and two with it make three, so the routine has run even where the
  // refresh failed.
  EXPECT_EQ(runs, 3);

  // the transform's activity reaches its callbacks
  ASSERT_TRUE(PLIV_SetCallbackPending(cb, true, 2));
  EXPECT_TRUE(PLIV_SetXformActive(xf, 0, 0));
  EXPECT_EQ(cb->active, 0);
  EXPECT_EQ(cb->pending, 1);  // 0 leaves the pending flags
  EXPECT_TRUE(PLIV_SetXformActive(xf, -1, 0));
  // Both callbacks name this transform as their creator, so both take over its value.
  EXPECT_EQ(cb->active, -1);
  EXPECT_EQ(cb2->active, -1);
  EXPECT_EQ(cb->pending, 0);
}

// ---- contralateral objects -------------------------------------------

TEST(ContralateralNames, HemisphereMarkersOnly) {
  struct Case { const char *a, *b; bool yes; };
  // The markers lh. and rh. count at the start of a name, left and right at its very end, so
  // area_left.dset and left.area have none. What remains must agree: the Func pair fails on
  // different text after LDPID_ and passes on equal text, while the FuncOrnu pair may differ
  // there.
  const Case cases[] = {
      {"lh.area.dset", "rh.area.dset", true},   {"rh.area.dset", "lh.area.dset", true},
      {"lh.area.dset", "lh.area.dset", false},  {"lh.area.dset", "lh.areas.dset", false},
      {"area_left", "area_right", true},        {"area_left.dset", "area_right.dset", false},
      {"left.area", "right.area", false},       {nullptr, "rh.x", false},
      {"lh.FuncOrnu_00_LDPID_abcdef", "rh.FuncOrnu_00_LDPID_uvwxyz", true},
      {"lh.Func_00_LDPID_abcdef", "rh.Func_00_LDPID_uvwxyz", false},
      {"lh.Func_00_LDPID_abcdef", "rh.Func_00_LDPID_abcdef", true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(PLIV_isContralateral_name(c.a, c.b), c.yes) << (c.a ? c.a : "null") << " / " << c.b;
}

TEST_F(Registry, ContralateralSurfacesFilesAndDatasets) {
  // Each surface is its own domain parent, and all have 10 nodes and one group, so the side and
  // the state decide the match.
  auto grouped = [&](const char *id, int side, const char *state) {
    PLIV_SurfaceObject *SO = add_surface(surface(id, id, 10, id, side));
    SO->Group = ::strdup("subj");
    SO->State = ::strdup(state);
    return SO;
  };
  // R0 comes first in the vector but has another state, so it is passed over. R1 and R2 both fit.
  PLIV_SurfaceObject *L = grouped("L1", PLIV_LEFT, "smoothwm");
  PLIV_SurfaceObject *Rother = grouped("R0", PLIV_RIGHT, "pial");
  PLIV_SurfaceObject *R = grouped("R1", PLIV_RIGHT, "smoothwm");
  grouped("R2", PLIV_RIGHT, "smoothwm");
  EXPECT_EQ(PLIV_Contralateral_SO(L, PLIVg_DOv, PLIVg_N_DOv), R);  // first in vector order
  EXPECT_EQ(PLIV_Contralateral_SO(R, PLIVg_DOv, PLIVg_N_DOv), L);
  (void)Rother;
  PLIV_SurfaceObject *both = grouped("B", PLIV_LR, "smoothwm");
  PLIV_SurfaceObject *none = grouped("N", PLIV_NO_SIDE, "smoothwm");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Contralateral_SO(both, PLIVg_DOv, PLIVg_N_DOv), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  // The muting outlasts the call, so an earlier lookup for a surface without a side would use up
  // the warning that is expected here.
  EXPECT_EQ(PLIV_Contralateral_SO(none, PLIVg_DOv, PLIVg_N_DOv), nullptr);
  EXPECT_EQ(PLIV_Contralateral_SO(none, PLIVg_DOv, PLIVg_N_DOv), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "Similar warnings will be muted"));
  EXPECT_EQ(err.find("Similar warnings"), err.rfind("Similar warnings"));  // once

  // a file of the same directory
  ornu_test::TempDir dir;
  for (const char *f : {"lh.thick.niml.dset", "rh.thick.niml.dset", "lh.curv.niml.dset"}) {
    // Empty files are enough, because the search goes by name. The lh.curv file has no partner on
    // the other side, which gives the null below.
    FILE *fp = std::fopen((dir.path() + "/" + f).c_str(), "w");
    ASSERT_NE(fp, nullptr);
    std::fclose(fp);
  }
  char *c = PLIV_Contralateral_file((dir.path() + "/lh.thick.niml.dset").c_str());
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(has(c, "rh.thick.niml.dset"));
  std::free(c);
  EXPECT_EQ(PLIV_Contralateral_file((dir.path() + "/lh.curv.niml.dset").c_str()), nullptr);

  // datasets: the one on the other surface with the contralateral name
  add_dset("DL", "thick left", "L1");
  add_dset("DR", "thick right", "R1");
  PLIV_DSET *dl = nullptr, *dr = nullptr;
  ASSERT_TRUE(PLIV_is_ID_4_DSET("DL", &dl));
  ASSERT_TRUE(PLIV_is_ID_4_DSET("DR", &dr));
  // The helper named the datasets after their ids, DL and DR, which carry no hemisphere marker, so
  // the names to be paired are set here.
  NI_set_attribute(dl->ngr, "filename", "lh.thick.niml.dset");
  NI_set_attribute(dr->ngr, "filename", "rh.thick.niml.dset");
  PLIV_SurfaceObject *out = nullptr;
  EXPECT_EQ(PLIV_Contralateral_dset(dl, nullptr, &out), dr);
  EXPECT_EQ(out, R);
  // the plane showing the other hemisphere's dataset, its controller opened
  // first when it has no window
  PLIV_OVERLAYS *pl = PLIV_CreateOverlayPointer("lh.thick.niml.dset", dl, L->idcode_str, nullptr);
  PLIV_OVERLAYS *pr = PLIV_CreateOverlayPointer("rh.thick.niml.dset", dr, R->idcode_str, nullptr);
  ASSERT_TRUE(PLIV_AddNewPlane(L, pl, PLIVg_DOv, PLIVg_N_DOv, 0));
  ASSERT_TRUE(PLIV_AddNewPlane(R, pr, PLIVg_DOv, PLIVg_N_DOv, 0));
  // Static variables can be used inside the lambda without a capture. They live on between rounds,
  // which is why each round resets them.
  static std::vector<PLIV_SurfaceObject *> opened;
  static bool opens;
  // Starts from the current table and changes one entry, so the other upcalls stay as they are.
  PLIV_ColourUpcalls u = PLIV_colour_upcalls();
  u.dset_load.open_controller = [](PLIV_SurfaceObject *SO) {
    opened.push_back(SO);
    return opens;
  };
  PLIV_install_colour_upcalls(u);
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    opened.clear();
    opens = ok;
    // Starts as a surface, so the null expected after a failure has to be written by the call.
    out = L;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Contralateral_overlay(pl, L, &out), ok ? pr : nullptr);
    const std::string e = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, ok ? R : nullptr);
    // One request in each round, and for the other surface. The lambda records the request without
    // opening a window, so the second round has to ask again.
    EXPECT_EQ(opened, std::vector<PLIV_SurfaceObject *>{R});
    EXPECT_EQ(has(e, "Could not ensure controller is ready"), !ok) << e;
  }
  // The installed table outlives this test, so the defaults go back before the locals behind it
  // are gone and other tests run.
  PLIV_install_colour_upcalls(PLIV_default_colour_upcalls());

  add_dset("DX", "orphan", "NOSUCH");
  PLIV_DSET *dx = nullptr;
  ASSERT_TRUE(PLIV_is_ID_4_DSET("DX", &dx));
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Contralateral_dset(dx, nullptr, nullptr), nullptr);
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Can't find dset's domain parent"));
}

TEST_F(Registry, VolumesByHeaderNameAndTractReports) {
  add_dset("D1", "one", nullptr);
  add_dset("D2", "two", nullptr);
  add_dset("D3", "three", nullptr);
  // A volume is found by the header name stored on the dataset of its element, and not by its own
  // name, vol0 to vol2. D2 and D3 share a header name to make the lookup ambiguous.
  const struct {
    const char *id, *head;
  } heads[] = {{"D1", "anat+orig"}, {"D2", "epi+orig"}, {"D3", "epi+orig"}};
  for (const auto &h : heads) {
    PLIV_DSET *d = PLIV_FindDset_s(h.id, PLIVg_CF->DsetList);
    ASSERT_NE(d, nullptr);
    NI_set_attribute(d->ngr, "DSET_HEADNAME", h.head);
  }
  // a local vector: the volumes here are the test's to release
  PLIV_DO dov[4];
  PLIV_VolumeObject *vos[3];
  for (int i = 0; i < 3; ++i) {
    vos[i] = PLIV_CreateVolumeObject((std::string("vol") + char('0' + i)).c_str());
    ASSERT_NE(vos[i], nullptr);
    PLIV_VolumeElement *ve = PLIV_NewVolumeElement(heads[i].id);
    ASSERT_TRUE(PLIV_VO_AppendVE(vos[i], ve));
    dov[i] = PLIV_DO{vos[i], VO_type, PLIV_LOCAL};
  }
  // Without an element there is no header name to compare, so the search has to pass over this
  // volume.
  PLIV_VolumeObject *empty = PLIV_CreateVolumeObject("empty");  // no element
  dov[3] = PLIV_DO{empty, VO_type, PLIV_LOCAL};
  EXPECT_EQ(PLIV_find_named_VOp_inDOv("anat+orig", dov, 4), vos[0]);
  EXPECT_EQ(PLIV_find_named_VOp_inDOv("anat", dov, 4), nullptr);  // exact names only
  EXPECT_EQ(PLIV_find_named_VOp_inDOv(nullptr, dov, 4), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_find_named_VOp_inDOv("epi+orig", dov, 4), nullptr);
  EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "Volume name epi+orig\nis not a unique identifier."));
  // A count of 2 keeps the third volume out of the search, so the same name is unique again.
  EXPECT_EQ(PLIV_find_named_VOp_inDOv("epi+orig", dov, 2), vos[1]);
  for (PLIV_VolumeObject *v : vos) PLIV_FreeVolumeObject(v);
  PLIV_FreeVolumeObject(empty);

  char *txt = PLIV_TractDOInfo(nullptr, 0);
  EXPECT_STREQ(txt, "NULL Tract.");
  std::free(txt);
  float pts[6] = {0, 0, 0, 1, 1, 1};
  VANDREL_TRACT tr{0, 6, pts};
  VANDREL_BUNDLE *b = AppCreateBundle(nullptr, 1, &tr);
  PLIV_TractDO *t = PLIV_Net2TractDO(AppAddBundleToNetwork(nullptr, &b, 0, -1, nullptr, nullptr), "t", nullptr);
  ASSERT_NE(t, nullptr);
  // the common report of any object reaches it too
  txt = PLIV_ADO_Info(t, nullptr, 0);
  ASSERT_NE(txt, nullptr);
  // The expected text takes its network part from the network's own report. What the test fixes is
  // the head line and that the report made with 2 and 5 follows it unchanged.
  char *net = PLIV_Vandrel_Network_Info(t->net, 2, 5);
  char head[64];
  // The address changes from run to run, so the head line is built here and not written out.
  std::snprintf(head, sizeof head, "Tract %p\n", static_cast<void *>(t));
  EXPECT_EQ(std::string(txt), std::string(head) + net);
  std::free(net);
  std::free(txt);
  PLIV_free_TractDO(t);
}

}  // namespace
