// Which shown objects the volume viewer can follow.
#include "viewer/link/volume_viewer_link.h"

#include <gtest/gtest.h>

#include <cstring>

#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent.h"
#include "viewer/view/standard_views.h"

namespace {
// Stands in for the variant lookup by reading the object pointer itself as text, so a plain char
// array can play a graph link.
const char *variant_of(const void *ado) { return static_cast<const char *>(ado); }
}  // namespace

TEST(VolumeViewerLink, CanTalkOnlyWhenSomeObjectCanBeLinked) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->VolPar = PLIV_Alloc_VolPar();
  ASSERT_NE(SO->VolPar, nullptr);
  // Clears the parent so that the surface starts with only one of the two things it needs.
  free(SO->LocalDomainParentID);
  SO->LocalDomainParentID = nullptr;
  int volume = 0;
  char g3d[] = "G3D", gmatrix[] = "GMATRIX";
  PLIV_ObjectVariantHooksScope scope;
  scope.set(&PLIV_ObjectVariantHooks::ado_variant, variant_of);
  PLIV_DO list[3] = {{SO, SO_type, PLIV_LOCAL}, {gmatrix, GRAPH_LINK_type, PLIV_LOCAL}, {&volume, VO_type, PLIV_LOCAL}};
  EXPECT_FALSE(PLIV_CanTalkToOrnu(list, 1));  // volume parent but no local domain parent
  EXPECT_FALSE(PLIV_CanTalkToOrnu(list, 2));  // a graph drawn as a matrix
  EXPECT_TRUE(PLIV_CanTalkToOrnu(list, 3));   // the volume
  // Only the variant changes, and the surface still cannot be linked, so the true result comes
  // from the graph alone.
  list[1].OP = g3d;
  EXPECT_TRUE(PLIV_CanTalkToOrnu(list, 2));
  // Allocated with strdup because the field is heap memory, as the free above shows.
  SO->LocalDomainParentID = strdup("PARENT");
  EXPECT_TRUE(PLIV_CanTalkToOrnu(list, 1));
  EXPECT_FALSE(PLIV_CanTalkToOrnu(nullptr, 3));
  PLIV_Free_Surface_Object(SO);
}
