// Settings and species presets of the brain normalisation: verbosity,
// bottom-cut letters, species code, and the standard grid, target centre
// of mass and brain height of the chosen species. Process-wide, all zero
// until set; the presets are filled only by mri_brainormalize_initialize.
#pragma once

// Species codes.
enum { BRAINORM_HUMAN = 0, BRAINORM_RAT = 1, BRAINORM_MARMOSET = 2, BRAINORM_MONKEY = 3 };

// Stores the verbosity (0 silent, 1 progress, 2 detail) and passes it to
// the automask module.
void mri_brainormalize_set_verbosity(int v);
int mri_brainormalize_verbosity(void);
// Stores the bottom-cut letters (A, P, R, L), at most 31 characters; null
// empties them.
void mri_brainormalize_set_cuts(const char *letters);
// The stored letters (never null; empty when none).
const char *mri_brainormalize_cuts(void);
// Stores the species code; a code outside 0..3 prints "** Bad specie %d"
// and selects human.
void mri_brainormalize_set_species(int code);
int mri_brainormalize_species(void);
// Fills the presets for the stored species from the image's spacings
// (only their absolute values matter; a human grid is always 1 mm).
// 0 on success; -1 after an error message for the marmoset, whose presets
// do not exist (the presets are then unchanged).
int mri_brainormalize_initialize(float dx, float dy, float dz);

// The presets (0 before any initialisation).
float brainorm_species_scale(void);
float brainorm_target_xcm(void);  // always 0
float brainorm_target_ycm(void);
float brainorm_target_zcm(void);
float brainorm_xorg(void);
float brainorm_yorg(void);
float brainorm_zorg(void);
float brainorm_voxel_size(void);
int brainorm_nx(void);
int brainorm_ny(void);
int brainorm_nz(void);
float brainorm_brain_height(void);
