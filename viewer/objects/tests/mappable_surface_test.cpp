// Preparing a mappable surface for display and the markers drawn at its
// nodes.
#include "viewer/objects/mappable_surface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dataset/disk_delete.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/formats/nifti_write.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/object_type_names.h"
#include "surface/loading/loading_upcalls.h"
#include "surface/loading/surface_list_extra_objects.h"
#include "surface/loading/surface_list_file.h"
#include "surface/loading/surface_list_reader.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/tests/mesh_geometry_fixtures.h"
#include "surface/tests/upcall_scope.h"
#include "tests/support/oracle.h"
#include "viewer/viewer.h"

namespace {

// Prepares the same surface twice. The first call has to register it and build the convexity
// plane, controller and mesh axis; the second has to find them all. The pointers from the first
// call are kept and compared, so a rebuilt controller or plane would fail even if its contents
// were equal.
TEST(MappableSurface, PreparesOnceAndKeepsWhatExistsOnASecondCall) {
  ASSERT_TRUE(PLIV_viewer_startup());
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_Bexalite(50.0f, 3, nullptr, "y", 1);
  ASSERT_NE(SO, nullptr);
  // The count goes in by address because the call itself registers the surface, raising
  // PLIVg_N_DOv from 0 to 1.
  ASSERT_TRUE(PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList));
  std::string err = testing::internal::GetCapturedStderr();
  // A surface made without a parent ends up as its own local domain parent.
  EXPECT_STREQ(SO->LocalDomainParentID, SO->idcode_str);
  ASSERT_EQ(PLIVg_N_DOv, 1);
  EXPECT_EQ(PLIVg_DOv[0].OP, SO);
  EXPECT_EQ(PLIVg_DOv[0].ObjectType, SO_type);
  EXPECT_EQ(PLIVg_DOv[0].CoordType, PLIV_LOCAL);
  EXPECT_NE(SO->EL, nullptr);
  EXPECT_NE(SO->MF, nullptr);
  int ind = -1;
  // The plane is looked up by name; ind only receives its index, which is not checked.
  PLIV_OVERLAYS *ov = PLIV_Fetch_OverlayPointer(SO, "Convexity", &ind);
  ASSERT_NE(ov, nullptr) << err;
  PLIV_X_SurfCont *cont = PLIV_SO_SurfCont(SO);
  ASSERT_NE(cont, nullptr);
  EXPECT_EQ(cont->curColPlane, ov);
  ASSERT_NE(SO->MeshAxis, nullptr);
  // The mesh axis is built in advance but stays hidden until it is asked for, hence a style of 1
  // with ShowMeshAxis at 0.
  EXPECT_EQ(SO->MeshAxis->Style, 1);
  EXPECT_EQ(SO->ShowMeshAxis, 0);
  // The notice must be absent here and present after the second call, which shows that the first
  // call really took the creating path.
  EXPECT_EQ(err.find("Surface Controller Exists Already."), std::string::npos);

  // Again: no second entry, the controller kept, the convexity found.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Surface Controller Exists Already."), std::string::npos);
  EXPECT_EQ(PLIVg_N_DOv, 1);
  EXPECT_EQ(PLIV_SO_SurfCont(SO), cont);
  EXPECT_EQ(cont->curColPlane, ov);
  PLIV_viewer_shutdown();  // releases the registered surface with its controller
}

// A mapped surface that has a controller keeps it, with a notice under the
// surface-list loader's name: "(c)" with a parent, "(d)" without.
TEST(MappableSurface, AnExistingControllerIsKeptWithANotice) {
  ASSERT_TRUE(PLIV_viewer_startup());
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_Bexalite(50.0f, 3, nullptr, "y", 1);
  ASSERT_NE(SO, nullptr);
  // Registers the surface directly instead of through PLIV_PrepAddmappableSO, so that it has no
  // controller yet when PLIV_mapping_surface_extras first runs. That run creates one without a
  // notice; the loop below then meets an existing one.
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
  ASSERT_TRUE(PLIV_mapping_surface_extras(SO, nullptr));
  std::string err = testing::internal::GetCapturedStderr();
  PLIV_X_SurfCont *cont = PLIV_SO_SurfCont(SO);
  ASSERT_NE(cont, nullptr);
  EXPECT_EQ(err.find("Exists Already"), std::string::npos) << err;
  // The cast gives both list entries the same type, which the loop needs to deduce its element
  // type. The second entry passes the surface as its own parent, which is enough to select the
  // "(c)" wording.
  for (PLIV_SurfaceObject *parent : {static_cast<PLIV_SurfaceObject *>(nullptr), SO}) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_mapping_surface_extras(SO, parent));
    err = testing::internal::GetCapturedStderr();
    const std::string text = parent != nullptr ? "Surface Controller Exists Already (c)\n"
                                               : "Surface Controller Exists Already (d)\n";
    // rfind with position 0 can match only at the start, so the notice must be the first thing
    // printed.
    EXPECT_EQ(err.rfind("++     Notice PLIV_LoadSpec_eng (", 0), 0u) << err;
    // The text must follow directly after the closing "):" of the head, which also ties the "(c)"
    // or "(d)" to this notice.
    EXPECT_NE(err.find("):\n" + text), std::string::npos) << err;
    EXPECT_EQ(PLIV_SO_SurfCont(SO), cont);
  }
  PLIV_viewer_shutdown();
}

// The further objects of a surface list: an entry without a file name
// reaches its kind's loader, which refuses the empty name in its own words;
// a volume that no registry takes is reported and released.
TEST(MappableSurface, ExtraObjectsWithoutANameOrARegistryAreReported) {
  ASSERT_TRUE(PLIV_viewer_startup());
  const struct {
    int kind;
    const char *message;
  } cases[] = {
      {VO_type, "Failed to load volume "},
      {GDSET_type, "Failed to load \n"},
      {TRACT_type, "Failed to read segments file."},
      {MASK_type, "Failed to read masks file."},
      {CDOM_type, "Failed to open \n"},
      {SP_type, "Bad or unexpected type"},
  };
  // Each kind goes through the installed load_extra_do upcall, once with an empty name and once
  // with a null one. The message identifies the loader that was reached, since the upcall's result
  // is not looked at.
  for (const auto &c : cases) {
    for (const char *name : {"", static_cast<const char *>(nullptr)}) {
      if (name == nullptr && c.kind == CDOM_type) continue;  // the CIFTI loader passes over a null name
      testing::internal::CaptureStderr();
      PLIV_loading_upcalls().load_extra_do(c.kind, name, PLIVg_DOv, &PLIVg_N_DOv);
      const std::string err = testing::internal::GetCapturedStderr();
      // A general complaint about a missing file would mean the entry was stopped before its own
      // loader saw it.
      EXPECT_EQ(err.find("No file for a"), std::string::npos) << err;
      EXPECT_NE(err.find(c.message), std::string::npos) << c.kind << ": " << err;
    }
  }
  EXPECT_EQ(PLIVg_N_DOv, 0);

  // Volume rendering is not built: the dataset is taken over whole.
  PLIV_UpcallScope upcalls;
  // Replaces only the step that turns a dataset into a volume element, so that loading can go on
  // to the registration, which is the step under test.
  upcalls.edit([](PLIV_ObjectUpcalls &u) {
    u.volume.adset_to_VE = [](PLIV_VolumeObject *, THD_3DIM_DATASET **dset) {
      // Ownership passes to this function, so it releases the contents, then the structure, and
      // clears the caller's pointer. With the pointer left set, the caller could use or release
      // the dataset a second time.
      THD_delete_3dim_dataset(*dset, false);
      std::free(*dset);
      *dset = nullptr;
      return true;
    };
  });
  ornu_test::TempDir dir;
  THD_3DIM_DATASET *grid = mesh_fixture::grid(3, 3, 3);
  // The volume is a real file, so reading succeeds and the only failure left is the registration.
  const std::string volume = dir.file("anat.nii");
  ASSERT_EQ(THD_write_nifti(grid, 0, volume.c_str()), 0);
  // The grid in memory is no longer needed once written; the loader reads the file by its name.
  THD_free_dataset(grid);
  testing::internal::CaptureStderr();
  // A null count pointer leaves the registration without a count to raise, so the volume is
  // refused after it was loaded. The global count must still be 0 afterwards.
  PLIV_LoadSpecExtraObject(VO_type, volume.c_str(), PLIVg_DOv, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Could not register the VO object of " + volume), std::string::npos) << err;
  EXPECT_EQ(PLIVg_N_DOv, 0);
  PLIV_viewer_shutdown();
}

TEST(MappableSurface, NodeMarkersReplaceEarlierOnesAndSurviveABadFile) {
  ornu_test::TempDir tmp;
  // The two marker files differ in their number of elements, one against two, so part_num on a
  // node tells which file its marker came from.
  const std::string one = tmp.write("one.zarl.do", "<nido_head coord_type='mobile' />\n<S rad='2' />\n");
  const std::string two =
      tmp.write("two.zarl.do", "<nido_head coord_type='mobile' />\n<T text='a' />\n<S rad='1' />\n");
  ASSERT_TRUE(PLIV_viewer_startup());  // the releasers of the markers
  PLIV_SurfaceObject *SO = PLIV_Bexalite(20.0f, 1, nullptr, "y", 1);
  ASSERT_NE(SO, nullptr);
  // A null file name is refused and leaves the surface without markers.
  EXPECT_FALSE(PLIV_Load_SO_NodeMarker(SO, nullptr));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_Load_SO_NodeMarker(SO, one.c_str()));
  ASSERT_NE(SO->CommonNodeObject, nullptr);
  EXPECT_EQ(SO->CommonNodeObject->ObjectType, NIDO_type);
  // The file asks for 'mobile' coordinates, and the common object carries them as PLIV_LOCAL.
  EXPECT_EQ(SO->CommonNodeObject->CoordType, PLIV_LOCAL);
  ASSERT_NE(SO->NodeNIDOObjects, nullptr);
  // The array holds one marker for each node, and each must have its own group with the single S
  // element of the first file.
  for (int i = 0; i < SO->N_Node; ++i) {
    ASSERT_NE(SO->NodeNIDOObjects[i], nullptr) << i;
    EXPECT_EQ(SO->NodeNIDOObjects[i]->ngr->part_num, 1);
  }
  // Kept so that the failed load below can be shown to leave the earlier marker in place: the same
  // pointer, not merely an equal object.
  PLIV_DO *first = SO->CommonNodeObject;
  EXPECT_FALSE(PLIV_Load_SO_NodeMarker(SO, (tmp.path() + "/missing.zarl.do").c_str()));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("--     Error PLIV_Load_SO_NodeMarker (mappable_surface.cpp:"), std::string::npos) << err;
  EXPECT_NE(err.find("Failed to load " + tmp.path() + "/missing.zarl.do"), std::string::npos) << err;
  EXPECT_EQ(SO->CommonNodeObject, first);

  testing::internal::CaptureStderr();
  // Loads over existing markers. A count of 2 on each node means they were replaced; had the new
  // elements been added to the old, it would be 3.
  ASSERT_TRUE(PLIV_Load_SO_NodeMarker(SO, two.c_str()));
  (void)testing::internal::GetCapturedStderr();
  for (int i = 0; i < SO->N_Node; ++i) EXPECT_EQ(SO->NodeNIDOObjects[i]->ngr->part_num, 2) << i;
  // This surface was never entered in PLIVg_DOv, so the test releases it itself, while the viewer
  // is still up.
  PLIV_Free_Surface_Object(SO);
  PLIV_viewer_shutdown();
}

TEST(MappableSurface, SpecLoadingPreparesParentsAndSharesTheirController) {
  ornu_test::TempDir dir;
  // A closed tetrahedron of four nodes and four triangles. The second surface has the same
  // triangles with longer legs (11, 13 and 15), so the nodes of the two correspond one to one.
  const std::string tetra =
      "#!ascii tetrahedron\n4 4\n0 0 0 0\n10 0 0 0\n0 12 0 0\n0 0 14 0\n"
      "0 2 1 0\n0 1 3 0\n0 3 2 0\n1 2 3 0\n";
  dir.write("lh.white.asc", tetra);
  dir.write("lh.pial.asc",
            "#!ascii tetrahedron\n4 4\n0 0 0 0\n11 0 0 0\n0 13 0 0\n0 0 15 0\n"
            "0 2 1 0\n0 1 3 0\n0 3 2 0\n1 2 3 0\n");
  // The white surface is its own parent through SAME and the pial one names the white file as its
  // parent. White comes first in the list, which is why it is expected at index 0 below.
  const std::string spec_file =
      dir.write("two.spec",
                "Group = subj\nStateDef = white\nStateDef = pial\n"
                "NewSurface\nSurfaceType = FreeSurfer\nSurfaceFormat = ASCII\nSurfaceName = lh.white.asc\n"
                "SurfaceState = white\nLocalDomainParent = SAME\n"
                "NewSurface\nSurfaceType = FreeSurfer\nSurfaceName = lh.pial.asc\nSurfaceState = pial\nLocalDomainParent = lh.white.asc\n");
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_SurfSpecFile spec;
  // The fields must be allocated before the list is read into them, and are released by
  // PLIV_FreeSpecFields at the end.
  ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_Read_SpecFile(spec_file.c_str(), &spec));
  const bool ok = PLIV_LoadSpec_eng(&spec, PLIVg_DOv, &PLIVg_N_DOv, nullptr, 0, PLIVg_CF->DsetList);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok) << err;
  ASSERT_EQ(PLIVg_N_DOv, 2) << err;
  auto *parent = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[0].OP);
  auto *mapped = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[1].OP);
  int ind = -1;
  EXPECT_NE(PLIV_Fetch_OverlayPointer(parent, "Convexity", &ind), nullptr);
  ASSERT_NE(PLIV_SO_SurfCont(parent), nullptr);
  // The two pointers must be equal: the mapped surface takes its parent's controller, not one of
  // its own. The mesh axes, in contrast, are only required to exist on both.
  EXPECT_EQ(PLIV_SO_SurfCont(mapped), PLIV_SO_SurfCont(parent));
  EXPECT_NE(parent->MeshAxis, nullptr);
  EXPECT_NE(mapped->MeshAxis, nullptr);
  EXPECT_TRUE(PLIV_FreeSpecFields(&spec));
  PLIV_viewer_shutdown();  // the shared controller goes with its last surface
}

// A surface list naming a label dataset, an OpenInventor surface and a mask loads
// as a whole with the start-ups' own members: the label dataset becomes a
// faint background plane, hidden unless asked; the Inventor mesh is read;
// the mask is registered in the third pass.
TEST(MappableSurface, SpecWithLabelDatasetInventorSurfaceAndMaskLoads) {
  ornu_test::TempDir dir;
  dir.write("lh.white.asc",
            "#!ascii tetrahedron\n4 4\n0 0 0 0\n10 0 0 0\n0 12 0 0\n0 0 14 0\n"
            "0 2 1 0\n0 1 3 0\n0 3 2 0\n1 2 3 0\n");
  // One label for each of the four nodes of lh.white.asc: 1, 1, 2, 2.
  dir.write("lh.labels.1D.dset", "1\n1\n2\n2\n");
  // The same tetrahedron in Inventor notation. A -1 closes each face, so the sixteen indices make
  // four triangles.
  dir.write("mesh.iv",
            "#Inventor V2.1 ascii\nSeparator {\n Coordinate3 { point [ 0 0 0, 10 0 0, 0 12 0, 0 0 14 ] }\n"
            " IndexedFaceSet { coordIndex [ 0, 2, 1, -1, 0, 1, 3, -1, 0, 3, 2, -1, 1, 2, 3, -1 ] }\n}\n");
  const std::string mask = dir.write("ball.1D", "#mask-box\n0 0 0 5\n");
  const std::string spec_file =
      dir.write("label.spec",
                "Group = subj\nStateDef = white\nStateDef = iv\n"
                "NewSurface\nSurfaceType = FreeSurfer\nSurfaceFormat = ASCII\nSurfaceName = lh.white.asc\n"
                "SurfaceState = white\nLocalDomainParent = SAME\nLabelDset = lh.labels.1D.dset\n"
                "NewSurface\nSurfaceType = GenericInventor\nSurfaceFormat = ASCII\nInventorSurface = "
                "mesh.iv\nSurfaceState = iv\nLocalDomainParent = SAME\n");
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_SurfSpecFile spec;
  ASSERT_TRUE(PLIV_AllocSpecFields(&spec));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_Read_SpecFile(spec_file.c_str(), &spec));
  // The mask is entered by hand, because the list text above names none. Name, kind and count have
  // to be set together: with N_ExtraDOs left at 0 there would be no further object to load.
  std::snprintf(spec.ExtraDOName[0], PLIV_SPEC_NAME_SIZE, "%s", mask.c_str());
  spec.ExtraDOKind[0] = MASK_type;
  spec.N_ExtraDOs = 1;
  const bool ok = PLIV_LoadSpec_eng(&spec, PLIVg_DOv, &PLIVg_N_DOv, nullptr, 0, PLIVg_CF->DsetList);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok) << err;
  // Two surfaces and one mask. The surfaces keep their order in the list and the mask comes last,
  // so the fixed indices 0, 1 and 2 below hold.
  ASSERT_EQ(PLIVg_N_DOv, 3) << err;
  auto *white = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[0].OP);
  auto *iv = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[1].OP);
  PLIV_OVERLAYS *labels = nullptr;
  // The plane is searched for by part of its name, since its full name is not fixed here. Planes
  // without a name are passed over, and the loop ends at the first match.
  for (int i = 0; i < white->N_Overlays && labels == nullptr; ++i)
    if (white->Overlays[i]->Name && strstr(white->Overlays[i]->Name, "lh.labels")) labels = white->Overlays[i];
  ASSERT_NE(labels, nullptr) << err;
  EXPECT_FLOAT_EQ(labels->GlobalOpacity, 0.2f);
  EXPECT_EQ(labels->ShowMode, 4);  // not shown unless PLIV_ShowLabelDsetAtStartup asks
  EXPECT_EQ(labels->isBackGrnd, 1);
  EXPECT_EQ(iv->FileType, PLIV_GENERIC_INVENTOR);
  EXPECT_EQ(iv->N_Node, 4);
  EXPECT_EQ(iv->N_FaceSet, 4);
  // Node 3, coordinate z: index 3 * 3 + 2 = 11, the 14 of the last point in mesh.iv.
  EXPECT_FLOAT_EQ(iv->NodeList[3 * 3 + 2], 14.0f);
  EXPECT_EQ(PLIVg_DOv[2].ObjectType, MASK_type);
  EXPECT_TRUE(PLIV_FreeSpecFields(&spec));
  PLIV_viewer_shutdown();
}

}  // namespace
