// CIFTI objects: a two-hemisphere multi-domain dataset written by the test
// loads into one CIFTI object with two registered surface sub-domains, a
// plane each; the lookups; refused datasets.
#include "viewer/objects/cifti_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset/disk_delete.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/multi_domain_datasets.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/gifti/surface_dataset_files.h"
#include "surface/loading/loading_upcalls.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "surface/loading/surface_saving.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/tests/upcall_scope.h"
#include "tests/support/oracle.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/viewer.h"

namespace {

// An icosahedron of the given depth saved as a GIFTI surface (a domain's
// surface is loaded with its type and format from its name).
std::string write_ico(const ornu_test::TempDir &tmp, const std::string &name, int depth, int *N_Node) {
  // PLIV_Save_Surface_Object_Wrap and the node count both need the surface, so it is freed last.
  // N_Node is reported as 0 when no surface was made.
  PLIV_SurfaceObject *SO = PLIV_Bexalite(50.0f, depth, nullptr, "y", 1);
  *N_Node = SO ? SO->N_Node : 0;
  const std::string path = tmp.path() + "/" + name;
  PLIV_CoordTopoNames *nm =
      PLIV_Save_Surface_Object_Wrap(path.c_str(), nullptr, SO, PLIV_GIFTI, PLIV_XML_ASCII_SURF, nullptr);
  // The file name is copied into out before the names record is freed. An empty result stands for
  // a failed save, and the first test asserts against it before it uses the name.
  std::string out = nm ? nm->coord_name : "";
  std::free(nm);
  PLIV_Free_Surface_Object(SO);
  return out;
}

// A multi-domain dataset over the two surfaces (values 0.5 * (row + 1)) written
// as markup; types gives each domain's model type.
std::string write_cifti(const ornu_test::TempDir &tmp, const std::string &lh, int nl, const std::string &rh, int nr,
                        int tp2 = SO_type, const std::string &name = "both") {
  // The table holds the nodes of both domains end to end. With nl = 3 and nr = 2 there are N = 5
  // rows, rows 0 to 2 for the first domain and rows 3 and 4 for the second.
  const int N = nl + nr;
  PLIV_DSET *d = PLIV_CreateDsetPointer((tmp.path() + "/" + name + ".zarl.dset").c_str(), PLIV_CIFTI_BUCKET, nullptr,
                                        nullptr, N);
  std::vector<float> v(static_cast<size_t>(N));
  std::vector<int> nodes(static_cast<size_t>(N));
  for (int r = 0; r < N; ++r) {
    v[static_cast<size_t>(r)] = 0.5f * static_cast<float>(r + 1);
    // Node numbers start again at 0 in the second domain. With nl = 3 and nr = 2 the list is 0, 1,
    // 2, 0, 1, so a node number names a node only together with its domain.
    nodes[static_cast<size_t>(r)] = r < nl ? r : r - nl;
  }
  EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", Generic_Float, v.data(), nullptr, 1), 1);
  // The loaded object takes its own label from this attribute: "both" comes back as "DO_both" in
  // the first test.
  NI_set_attribute(d->ngr, "label", name.c_str());
  // off has one entry more than there are domains: domain i owns rows off[i] to off[i+1] - 1, for
  // example {0, 3, 5} for sizes 3 and 2. The first domain is a surface in every dataset written
  // here; only the second one's type varies, through tp2.
  const int off[] = {0, nl, N}, nd[] = {nl, nr}, mt[] = {SO_type, tp2};
  const char *src[] = {lh.c_str(), rh.c_str()};
  EXPECT_EQ(PLIV_CIFTI_Set_Domains(d, 2, nodes.data(), off, nd, mt, const_cast<char **>(src)), 1);
  // The name the writer reports is what the tests load, not the name given at creation. The text
  // is released with free, so it is copied first, and a null result becomes an empty string.
  char *out = PLIV_WriteDset_s(nullptr, d, PLIV_ASCII_ZARL, 1, 0);
  std::string written = out ? out : "";
  std::free(out);
  PLIV_FreeDset(d);
  return written;
}

// Loads the dataset once and follows it from the dataset list to the CIFTI object, to each surface
// and to the colour plane on that surface. The lookups are then tried with arguments that must
// fail, and a second load shows that the object is reused.
TEST(CiftiObjects, TwoHemispheresLoadIntoOneObjectWithAPlaneEach) {
  ornu_test::TempDir tmp;
  int nl = 0, nr = 0;
  const std::string lh = write_ico(tmp, "one.ico", 2, &nl), rh = write_ico(tmp, "two.ico", 1, &nr);
  ASSERT_FALSE(lh.empty());
  // The two sizes must differ, because the sub-domain lookup below is given a node count and has
  // to come back with the right index for each surface.
  ASSERT_NE(nl, nr);
  const std::string file = write_cifti(tmp, lh, nl, rh, nr);
  ASSERT_FALSE(file.empty());
  ASSERT_TRUE(PLIV_viewer_startup());
  // Error output is captured so that it can be attached to the assertions; without it a failed
  // load would show only a false result.
  testing::internal::CaptureStderr();
  PLIV_DSET *dset = nullptr;
  PLIV_OVERLAYS *last = nullptr;
  const bool ok = PLIV_LoadCIFTIDO(file.c_str(), nullptr, &dset, 1, 1, 1, 1, &last);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok) << err;
  ASSERT_NE(dset, nullptr);
  // The dataset handed back is the entry of the shared dataset list itself, not a copy, which is
  // why this test does not free it.
  EXPECT_EQ(PLIV_FindDset_s(PLIV_sdset_id(dset), PLIVg_CF->DsetList), dset);
  int n_cifti = 0;
  PLIV_CIFTI_DO *CO = nullptr;
  // The scan runs to the end instead of stopping at the first hit, so that a second CIFTI object
  // in the vector would make the count 2 and fail the assertion.
  for (int k = 0; k < PLIVg_N_DOv; ++k)
    if (PLIVg_DOv[k].ObjectType == CDOM_type) {
      ++n_cifti;
      CO = static_cast<PLIV_CIFTI_DO *>(PLIVg_DOv[k].OP);
    }
  ASSERT_EQ(n_cifti, 1);
  EXPECT_STREQ(CO->Label, "DO_both");
  ASSERT_EQ(CO->N_subdoms, 2);
  const int counts[2] = {nl, nr};
  const char *srcs[2] = {lh.c_str(), rh.c_str()};
  for (int i = 0; i < 2; ++i) {
    auto *SO = static_cast<PLIV_SurfaceObject *>(PLIV_CIFTI_subdom_ado(CO, i));
    ASSERT_NE(SO, nullptr) << i;
    // The accessor returns an untyped pointer that was cast without a check, so the kind in the
    // record's head is confirmed before the surface fields are relied on.
    EXPECT_EQ(SO->do_type, SO_type);
    EXPECT_EQ(SO->N_Node, counts[i]);
    EXPECT_STREQ(SO->State, "ANY_ANATOMICAL");
    EXPECT_STREQ(SO->Group, "ANY");
    // The search gives -1 when nothing matches, so any index from 0 up proves that the sub-domain
    // surface is itself an entry of the global vector.
    EXPECT_GE(PLIV_findSO_inDOv(SO->idcode_str, PLIVg_DOv, PLIVg_N_DOv), 0);
    // the domain's own dataset is tied to the surface and shown on it
    PLIV_DSET *ed = PLIV_FindDset_s(dset->Aux->doms[i]->edset_id, PLIVg_CF->DsetList);
    ASSERT_NE(ed, nullptr);
    // The tie between the domain's dataset and its surface is this attribute, which has to hold
    // the surface's identifier code.
    EXPECT_STREQ(NI_get_attribute(ed->ngr, "domain_parent_idcode"), SO->idcode_str);
    PLIV_OVERLAYS *ov = PLIV_Fetch_OverlayPointerByDset(SO, ed, nullptr);
    ASSERT_NE(ov, nullptr) << err;
    EXPECT_EQ(ov->N_NodeDef, counts[i]);
    // The domain's plane must also be the surface's current one; a plane that merely exists would
    // pass the earlier checks.
    EXPECT_EQ(PLIV_SO_SurfCont(SO)->curColPlane, ov);
    // The load reports a single plane through its last argument, the one of the final sub-domain,
    // so the comparison makes sense only for index 1.
    if (i == 1) {
      EXPECT_EQ(last, ov);
    }
    // The start value -2 is neither a valid index nor the -1 that a failed lookup writes, so a
    // lookup that left the variable alone would be noticed.
    int ind = -2;
    // The container is found although no vector is passed (null with a count of 0).
    EXPECT_EQ(PLIV_find_CIFTI_subdom_container(SO->idcode_str, &ind, nullptr, 0), CO);
    EXPECT_EQ(ind, i);
    // This lookup works from type, side and node count, and answers with the identifier code of
    // the container, not of the surface; the sub-domain is told by the index alone.
    EXPECT_STREQ(PLIV_CIFTI_find_sub_domain(CO, SO_type, SO->Side, counts[i], &ind), CO->idcode_str);
    EXPECT_EQ(ind, i);
    (void)srcs;
  }
  int ind = 0;
  // The sum of both sizes is the size of neither domain, so nothing matches, and the index is set
  // to -1 instead of keeping its earlier value.
  EXPECT_EQ(PLIV_CIFTI_find_sub_domain(CO, SO_type, 0, nl + nr, &ind), nullptr);
  EXPECT_EQ(ind, -1);
  // The node count is right here but the type is wrong, so the count alone is not enough for a
  // match. The index pointer may be null.
  EXPECT_EQ(PLIV_CIFTI_find_sub_domain(CO, VO_type, 0, nl, nullptr), nullptr);
  EXPECT_EQ(PLIV_find_CIFTI_subdom_container("no-such-id", &ind, nullptr, 0), nullptr);
  EXPECT_EQ(ind, -1);
  // The valid indices are 0 and 1; these two calls try the values just outside each end.
  EXPECT_EQ(PLIV_CIFTI_subdom_ado(CO, -1), nullptr);
  EXPECT_EQ(PLIV_CIFTI_subdom_ado(CO, 2), nullptr);
  // The level changes the count: level 2 gives all rows of both domains and level 3 one less, so
  // sizes 3 and 2 would give 5 and 4.
  EXPECT_EQ(PLIV_CIFTI_N_Datum(CO, 2), nl + nr);
  EXPECT_EQ(PLIV_CIFTI_N_Datum(CO, 3), nl + nr - 1);
  EXPECT_EQ(PLIV_CIFTI_find_matching_domain(dset, nullptr, 0), CO);

  // the same file again, matching: the object is reused, nothing new registered
  const int n_before = PLIVg_N_DOv;
  testing::internal::CaptureStderr();
  // Both output pointers are null this time, which the load accepts. The vector length and the
  // sub-domain count must both stay as they were, so neither a new entry nor an appended domain
  // goes unnoticed.
  const bool again = PLIV_LoadCIFTIDO(file.c_str(), nullptr, nullptr, 1, 1, 1, 1, nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(again) << err;
  EXPECT_EQ(PLIVg_N_DOv, n_before);
  EXPECT_EQ(CO->N_subdoms, 2);
  PLIV_viewer_shutdown();
}

// Takes the dataset over without making an element (enough for the
// registry and the auxiliary record).
bool drop_volume(PLIV_VolumeObject *, THD_3DIM_DATASET **dset) {
  // The delete call empties the dataset and leaves its files on disk (false); the record itself is
  // released by the free after it. The order matters because the delete still reads the record.
  THD_delete_3dim_dataset(*dset, false);
  std::free(*dset);
  *dset = nullptr;
  return true;
}

// The hook has no argument for a test's own data, so the kinds are gathered in a variable at file
// scope, in the order of the calls. It has to be cleared before each use.
std::vector<int> g_redisplayed_kinds;
bool note_redisplayed_kind(void *ado, PLIV_OVERLAYS *) {
  g_redisplayed_kinds.push_back(PLIV_ADO_type(ado));
  return true;
}

// Pairs a surface with a small volume. The step that would build a drawable element is replaced by
// drop_volume, so the load can be followed as far as the registry and the auxiliary record.
TEST(CiftiObjects, VolumeDomainIsLoadedAndShownAsAnatomy) {
  ornu_test::TempDir tmp;
  int nl = 0;
  const std::string lh = write_ico(tmp, "one.ico", 1, &nl);
  const std::string vol = tmp.path() + "/vol.nii";
  // The volume has 4 x 4 x 4 = 64 voxels, the number given as the second domain's size in the
  // datasets below.
  const auto r = ornu_test::run_python(
      "import sys, numpy as np, nibabel as nib\n"
      "nib.save(nib.Nifti1Image(np.arange(64, dtype=np.float32).reshape(4, 4, 4), np.eye(4)), sys.argv[1])\n",
      {vol});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string file = write_cifti(tmp, lh, nl, vol, 64, VO_type, "withvol");
  // The dataset itself is written without trouble although its volume file does not exist; the
  // missing file is met only when the domain is loaded.
  const std::string gone = write_cifti(tmp, lh, nl, tmp.path() + "/gone.nii", 64, VO_type, "gonevol");
  ASSERT_TRUE(PLIV_viewer_startup());
  {
    // The inner block ends the life of the scope object, and with it the replaced hooks, before
    // the viewer is shut down.
    PLIV_UpcallScope upcalls;
    upcalls.edit([](PLIV_ObjectUpcalls &u) { u.volume.adset_to_VE = drop_volume; });
    testing::internal::CaptureStderr();
    const bool ok = PLIV_LoadCIFTIDO(file.c_str(), nullptr, nullptr, 0, 0, 0, 0, nullptr);
    // Both loads run under one capture, so err holds the messages of the two together; only the
    // second load is expected to name the missing file.
    const bool lost = PLIV_LoadCIFTIDO(gone.c_str(), nullptr, nullptr, 0, 0, 0, 0, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok) << err;
    EXPECT_FALSE(lost);
    EXPECT_NE(err.find("Failed to load " + tmp.path() + "/gone.nii"), std::string::npos) << err;
    PLIV_CIFTI_DO *CO = nullptr;
    int n_cifti = 0;
    for (int k = 0; k < PLIVg_N_DOv; ++k)
      if (PLIVg_DOv[k].ObjectType == CDOM_type) {
        ++n_cifti;
        CO = static_cast<PLIV_CIFTI_DO *>(PLIVg_DOv[k].OP);
      }
    // One object after two loads: the failed one left no CIFTI object behind.
    ASSERT_EQ(n_cifti, 1);
    ASSERT_EQ(CO->N_subdoms, 2);
    EXPECT_EQ(PLIV_ADO_type(PLIV_CIFTI_subdom_ado(CO, 0)), SO_type);
    void *VO = PLIV_CIFTI_subdom_ado(CO, 1);
    ASSERT_NE(VO, nullptr);
    EXPECT_EQ(PLIV_ADO_type(VO), VO_type);
    const PLIV_VOL_AUX *aux = PLIV_ADO_VSaux(VO);
    ASSERT_NE(aux, nullptr);
    // The volume gets the same state name as the sub-domain surfaces of the first test, though it
    // is kept in the auxiliary record and not in the object.
    EXPECT_STREQ(aux->State, "ANY_ANATOMICAL");
    EXPECT_EQ(aux->ShowAxSlc, 1);
    int ind = -1;
    EXPECT_EQ(PLIV_find_CIFTI_subdom_container(PLIV_ADO_idcode(VO), &ind, nullptr, 0), CO);
    EXPECT_EQ(ind, 1);
    // With the remix asked for, the volume domain's controller is refreshed
    // through the same hook as the surface's.
    upcalls.edit([](PLIV_ColourUpcalls &u) { u.dset_load.redisplay = note_redisplayed_kind; });
    // The list is emptied just before the load under test, so that it holds only the calls that
    // load makes.
    g_redisplayed_kinds.clear();
    // (a volume of its own: the one above is not replaced, which would
    // use up the vector's one-time replacement notice)
    const std::string vol2 = tmp.path() + "/vol2.nii";
    ASSERT_TRUE(ornu_test::write_file(vol2, ornu_test::read_file(vol)));
    const std::string file2 = write_cifti(tmp, lh, nl, vol2, 64, VO_type, "withvol2");
    testing::internal::CaptureStderr();
    const bool remixed = PLIV_LoadCIFTIDO(file2.c_str(), nullptr, nullptr, 0, 0, 1, 0, nullptr);
    const std::string rerr = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(remixed) << rerr;
    // The comparison covers order as well as content: one call for each domain, the surface first
    // and the volume second, as the domains stand in the dataset.
    EXPECT_EQ(g_redisplayed_kinds, (std::vector<int>{SO_type, VO_type})) << rerr;
  }
  PLIV_viewer_shutdown();
}

// Counts the calls of the refusing hook, so that a test can tell a load that stopped at the first
// refusal from one that went on to the next sub-domain.
int g_redisplays = 0;
bool refuse_redisplay(void *, PLIV_OVERLAYS *) {
  ++g_redisplays;
  return false;
}

// Loads the same file twice with a redisplay hook that refuses. The two calls differ only in the
// third of the four flags, the one that asks for the remix.
TEST(CiftiObjects, RemixRefreshesEverySubdomainAndItsFailureFailsTheLoad) {
  ornu_test::TempDir tmp;
  int nl = 0, nr = 0;
  const std::string lh = write_ico(tmp, "one.ico", 1, &nl), rh = write_ico(tmp, "two.ico", 0, &nr);
  const std::string file = write_cifti(tmp, lh, nl, rh, nr);
  ASSERT_TRUE(PLIV_viewer_startup());
  {
    PLIV_UpcallScope upcalls;
    upcalls.edit([](PLIV_ColourUpcalls &u) { u.dset_load.redisplay = refuse_redisplay; });
    g_redisplays = 0;
    testing::internal::CaptureStderr();
    const bool quiet = PLIV_LoadCIFTIDO(file.c_str(), nullptr, nullptr, 1, 1, 0, 1, nullptr);
    // The counter runs on through both loads, so its value is taken between them; otherwise a call
    // made by the quiet load could not be told from one made by the second.
    const int after_quiet = g_redisplays;
    const bool remixed = PLIV_LoadCIFTIDO(file.c_str(), nullptr, nullptr, 1, 1, 1, 1, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(quiet) << err;
    EXPECT_EQ(after_quiet, 0);
    EXPECT_FALSE(remixed);
    EXPECT_EQ(g_redisplays, 1);  // the first refusal ends the load
  }
  PLIV_viewer_shutdown();
}

TEST(CiftiObjects, SpecLoaderHandsCiftiObjectsOver) {
  ornu_test::TempDir tmp;
  int nl = 0, nr = 0;
  const std::string lh = write_ico(tmp, "one.ico", 1, &nl), rh = write_ico(tmp, "two.ico", 0, &nr);
  const std::string file = write_cifti(tmp, lh, nl, rh, nr);
  ASSERT_TRUE(PLIV_viewer_startup());
  // The hook is not set in this test, so it has to be in place once the viewer has started.
  ASSERT_NE(PLIV_loading_upcalls().load_extra_do, nullptr);
  testing::internal::CaptureStderr();
  // The count is passed by address because the hook may add entries to the vector; the scan below
  // reads the updated value.
  PLIV_loading_upcalls().load_extra_do(CDOM_type, file.c_str(), PLIVg_DOv, &PLIVg_N_DOv);
  const std::string err = testing::internal::GetCapturedStderr();
  int n_cifti = 0;
  // Each comparison yields 0 or 1, so the sum is the number of CIFTI objects.
  for (int k = 0; k < PLIVg_N_DOv; ++k) n_cifti += PLIVg_DOv[k].ObjectType == CDOM_type;
  EXPECT_EQ(n_cifti, 1) << err;
  PLIV_viewer_shutdown();
}

// Goes through the ways a load can be refused, from a dataset of the wrong type to a null name.
// All messages are gathered in one capture, and no CIFTI object may be left in the vector.
TEST(CiftiObjects, RefusedDatasetsAndDomains) {
  ornu_test::TempDir tmp;
  ASSERT_TRUE(PLIV_viewer_startup());
  // not multi-domain, and multi-domain without domains
  PLIV_DSET *plain = PLIV_CreateDsetPointer("plain.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 3);
  PLIV_DSET *empty = PLIV_CreateDsetPointer("empty.dset", PLIV_CIFTI_BUCKET, nullptr, nullptr, 3);
  int nl = 0;
  const std::string lh = write_ico(tmp, "one.ico", 1, &nl);
  // Both domains name the same existing surface file, so only the declared tract type can cause
  // the refusal.
  const std::string tract = write_cifti(tmp, lh, nl, lh, nl, TRACT_type, "tract");
  const std::string missing = write_cifti(tmp, lh, nl, tmp.path() + "/gone.asc", nl, SO_type, "missing");
  const float pv[] = {1, 2, 3};
  // The plain dataset gets a column and is written to disk so that it can be refused twice: here
  // as a record in memory, and below as a file.
  ASSERT_EQ(PLIV_AddDsetNelCol(plain, "v", Generic_Float, pv, nullptr, 1), 1);
  char *written = PLIV_WriteDset_s((tmp.path() + "/plain.zarl.dset").c_str(), plain, PLIV_ASCII_ZARL, 1, 0);
  ASSERT_NE(written, nullptr);
  const std::string text = written;
  std::free(written);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_CIFTI_DO_from_dset(plain), nullptr);
  EXPECT_EQ(PLIV_CIFTI_DO_from_dset(empty), nullptr);
  // The count is taken before the loads, because they may add surfaces even when they fail in the
  // end.
  const int before = PLIVg_N_DOv;
  EXPECT_FALSE(PLIV_LoadCIFTIDO(tract.c_str(), nullptr, nullptr, 0, 1, 1, 1, nullptr));
  EXPECT_FALSE(PLIV_LoadCIFTIDO(missing.c_str(), nullptr, nullptr, 0, 1, 1, 1, nullptr));
  EXPECT_FALSE(PLIV_LoadCIFTIDO(text.c_str(), nullptr, nullptr, 0, 1, 1, 1, nullptr));
  EXPECT_FALSE(PLIV_LoadCIFTIDO((tmp.path() + "/absent.zarl.dset").c_str(), nullptr, nullptr, 0, 1, 1, 1, nullptr));
  EXPECT_FALSE(PLIV_LoadCIFTIDO(nullptr, nullptr, nullptr, 0, 1, 1, 1, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  // Each message is looked for anywhere in the joined output, so neither the order of the messages
  // nor the call that gave them is checked.
  for (const char *m : {"Not for this you don't", "Junk in the house", "Not ready for domain 23 (TRACT) with CIFTI",
                        "Failed to load", "Not a CIFTIcle.", "Failed to open", "Failed to create DO from dset"})
    EXPECT_NE(err.find(m), std::string::npos) << m << "\n" << err;
  for (int k = 0; k < PLIVg_N_DOv; ++k) EXPECT_NE(PLIVg_DOv[k].ObjectType, CDOM_type);
  EXPECT_GE(PLIVg_N_DOv, before);  // sub-domain surfaces registered before a failure stay
  // These two datasets were made directly and not through a load, so the test frees them itself.
  PLIV_FreeDset(plain);
  PLIV_FreeDset(empty);
  PLIV_viewer_shutdown();
}

}  // namespace
