/*
 * Holds one process-wide record of settings and the species presets derived from them. The species
 * must be chosen before mri_brainormalize_initialize, which turns it and the voxel spacings into a
 * grid; changing the species afterwards leaves the old presets in place until the next
 * initialisation. The getters read the record without checking that it was filled. No lock guards
 * the record, so setters must not run alongside other users.
 */
#include "dataset/volume/brain_normalise_settings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "dataset/volume/automask.h"
#include "runtime/messages.h"

namespace {

struct brainorm_presets {
  float d = 0.0f;
  float xext = 0.0f, yext = 0.0f, zext = 0.0f;
  int nx = 0, ny = 0, nz = 0;
  float xorg = 0.0f, yorg = 0.0f, zorg = 0.0f;
  float ycm = 0.0f, zcm = 0.0f;
  float height = 0.0f;
  float scale = 0.0f;
};

struct brainorm_settings {
  int verbosity = 0;
  char cuts[32] = {0};
  int species = BRAINORM_HUMAN;
  brainorm_presets p;
};

// The function-local static is built at the first call, so it is ready even when used from another
// file's static initialiser.
brainorm_settings &S() {
  static brainorm_settings s;
  return s;
}

}  // namespace

void mri_brainormalize_set_verbosity(int v) {
  S().verbosity = v;
  THD_automask_set_verbosity(v);
}
int mri_brainormalize_verbosity(void) { return S().verbosity; }

void mri_brainormalize_set_cuts(const char *letters) {
  char *c = S().cuts;
  if (letters == nullptr) {
    c[0] = '\0';
    return;
  }
  // strncpy adds no terminator when it copies the full 31 characters, so the last byte is set by
  // hand.
  std::strncpy(c, letters, 31);
  c[31] = '\0';
}
// The pointer leads into the shared buffer, so a later mri_brainormalize_set_cuts changes the text
// a caller still holds.
const char *mri_brainormalize_cuts(void) { return S().cuts; }

void mri_brainormalize_set_species(int code) {
  // The unsigned cast turns a negative code into a huge number, so one comparison refuses both
  // ends of the range.
  if (static_cast<unsigned>(code) > 3u) {
    fprintf(stderr, "** Bad specie %d\nDefaulting to Human.\n", code);
    code = BRAINORM_HUMAN;
  }
  S().species = code;
}
int mri_brainormalize_species(void) { return S().species; }

int mri_brainormalize_initialize(float dx, float dy, float dz) {
  brainorm_settings &s = S();
  // A marmoset is refused with -1 rather than ending the process: the
  // calling program decides whether to stop.
  if (s.species == BRAINORM_MARMOSET) {
    fprintf(stderr,
            "Error mri_brainormalize_initialize:\nMARMOSET is handled only in Tormelin via XYZ scaling\n"
            "and MONKEY options.\n");
    return -1;
  }
  // The presets are built in a local copy and stored at the end, so a refused call leaves the
  // earlier ones intact.
  brainorm_presets p;
  // fmin ignores a NaN when its other argument is a number, so one NaN spacing is passed over
  // while three of them reach the test below.
  p.d = std::fmin(std::fabs(dx), std::fmin(std::fabs(dy), std::fabs(dz)));
  // The rat and monkey numbers are the human ones divided by scale, with the extents cut to whole
  // numbers: for the monkey 167 / 8 = 20.875 becomes 20, and -83 / 8 = -10.375. A change to one
  // set should keep this relation.
  if (s.species == BRAINORM_RAT) {
    p.xext = 83.0f;
    p.yext = 106.0f;
    p.zext = 87.0f;
    p.xorg = -41.5f;
    p.yorg = -44.5f;
    p.zorg = -41.0f;
    p.ycm = 10.0f;
    p.zcm = 10.0f;
    p.height = 85.0f;
    p.scale = 2.0f;
  } else if (s.species == BRAINORM_MONKEY) {
    p.xext = 20.0f;
    p.yext = 26.0f;
    p.zext = 21.0f;
    p.xorg = -10.375f;
    p.yorg = -11.125f;
    p.zorg = -10.25f;
    p.ycm = 2.5f;
    p.zcm = 2.5f;
    p.height = 21.25f;
    p.scale = 8.0f;
  } else {
    // The human size replaces the measured one, so the spacing tests below cannot refuse a human
    // grid.
    p.d = 1.0f;
    p.xext = 167.0f;
    p.yext = 212.0f;
    p.zext = 175.0f;
    p.xorg = -83.0f;
    p.yorg = -89.0f;
    p.zorg = -82.0f;
    p.ycm = 20.0f;
    p.zcm = 20.0f;
    p.height = 170.0f;
    p.scale = 1.0f;
  }
  // Added refusals (the presets alone refuse nothing): a zero, non-finite or tiny voxel size
  // would size the normalised grid past any int count.
  if (!(p.d > 0.0f) || !std::isfinite(p.d)) {
    ERROR_message("mri_brainormalize_initialize: bad voxel spacings %g %g %g", dx, dy, dz);
    return -1;
  }
  const float n[3] = {p.xext / p.d, p.yext / p.d, p.zext / p.d};
  // The range is tested before the casts, since converting a float too large for int is undefined;
  // the negated comparison also catches NaN. A monkey at 0.25 passes with 80, 104 and 84.
  for (float v : n)
    if (!(v < 32767.0f)) {
      ERROR_message("mri_brainormalize_initialize: voxel size %g gives a grid too large", p.d);
      return -1;
    }
  p.nx = static_cast<int>(n[0]);
  p.ny = static_cast<int>(n[1]);
  p.nz = static_cast<int>(n[2]);
  s.p = p;
  return 0;
}

float brainorm_species_scale(void) { return S().p.scale; }
float brainorm_target_xcm(void) { return 0.0f; }
float brainorm_target_ycm(void) { return S().p.ycm; }
float brainorm_target_zcm(void) { return S().p.zcm; }
float brainorm_xorg(void) { return S().p.xorg; }
float brainorm_yorg(void) { return S().p.yorg; }
float brainorm_zorg(void) { return S().p.zorg; }
float brainorm_voxel_size(void) { return S().p.d; }
int brainorm_nx(void) { return S().p.nx; }
int brainorm_ny(void) { return S().p.ny; }
int brainorm_nz(void) { return S().p.nz; }
float brainorm_brain_height(void) { return S().p.height; }
