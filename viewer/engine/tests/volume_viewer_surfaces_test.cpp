// The order in which surfaces go to the volume viewer.

#include "viewer/engine/volume_viewer_surfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/datasets/object_type_names.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "tests/support/env_guard.h"

namespace {

// The expected numbers are positions in specs, since dov is filled in the same order. In this
// table side 2 goes with the lh files and side 3 with the rh files.
TEST(VolumeViewerSurfaces, LeftThenRightWhiteAndPialThenTheRest) {
  struct Spec {
    const char *file;
    int side;
    unsigned char anat, volpar;
    const char *state;
  } specs[] = {{"rh.pial", 3, 1, 1, "pial"},        {"lh.pial", 2, 1, 1, "pial"},
               {"lh.inflated", 2, 1, 1, "inflated"}, {"rh.smoothwm", 3, 1, 1, "smoothwm"},
               {"lh.smoothwm", 2, 1, 1, "smoothwm"}, {"lh.sphere", 2, 0, 1, "sphere"},
               {"lh.orig", 2, 1, 0, "orig"}};
  std::vector<PLIV_SurfaceObject *> sos;
  std::vector<PLIV_DO> dov;
  // Only the address matters: it gives SO->VolPar a non-null value.
  int fake_volpar = 0;
  for (const Spec &s : specs) {
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->FileType = PLIV_FREE_SURFER;
    SO->Name.FileName = strdup(s.file);
    SO->Side = s.side;
    SO->AnatCorrect = s.anat;
    SO->State = strdup(s.state);
    if (s.volpar) SO->VolPar = reinterpret_cast<PLIV_VolPar *>(&fake_volpar);
    sos.push_back(SO);
    dov.push_back({SO, SO_type, 0});
  }
  EnvGuard env;
  env.set("PLIV_DoNotSendStates", nullptr);
  int n = 0;
  int *ind = PLIV_FormSOListToSendToORNU(dov.data(), static_cast<int>(dov.size()), &n);
  // Left smoothwm (4) and pial (1) come first, then right smoothwm (3) and pial (0), then inflated
  // (2). The sphere (5) has AnatCorrect 0 and orig (6) has no VolPar, so both stay out.
  EXPECT_EQ(std::vector<int>(ind, ind + n), (std::vector<int>{4, 1, 3, 0, 2}));
  std::free(ind);

  env.set("PLIV_DoNotSendStates", "smoothwm");
  testing::internal::CaptureStderr();
  ind = PLIV_FormSOListToSendToORNU(dov.data(), static_cast<int>(dov.size()), &n);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::vector<int>(ind, ind + n), (std::vector<int>{1, 0, 2}));
  size_t notices = 0;
  // Each search resumes one character past the last match, so separate notices are counted once
  // each: two, for surfaces 3 and 4.
  for (size_t p = 0; (p = err.find("State smoothwm not sent to ORNU", p)) != std::string::npos; ++p) ++notices;
  EXPECT_EQ(notices, 2u);
  std::free(ind);

  // nothing left: 0 when some were sent, -1 when none ever was
  env.set("PLIV_DoNotSendStates", nullptr);
  for (PLIV_SurfaceObject *SO : sos) SO->SentToOrnu = 1;
  ind = PLIV_FormSOListToSendToORNU(dov.data(), static_cast<int>(dov.size()), &n);
  EXPECT_EQ(n, 0);
  std::free(ind);
  // Clearing SentToOrnu as well as AnatCorrect separates this case from the one above: no surface
  // qualifies and none is marked as sent.
  for (PLIV_SurfaceObject *SO : sos) SO->SentToOrnu = 0, SO->AnatCorrect = 0;
  ind = PLIV_FormSOListToSendToORNU(dov.data(), static_cast<int>(dov.size()), &n);
  EXPECT_EQ(n, -1);
  std::free(ind);
  for (PLIV_SurfaceObject *SO : sos) {
    // VolPar points at a local int, so it is cleared before the surface is handed to the release
    // routine.
    SO->VolPar = nullptr;
    PLIV_Free_Surface_Object(SO);
  }
}

}  // namespace
