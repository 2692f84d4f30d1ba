// Slice positions and obliquity of a DICOM series: the record filled from
// the first two images the DICOM reader reads, and the 4x4
// index-to-scanner matrix computed from it.
#pragma once

#include "image/dicom/mri_process_siemens.h"

typedef struct {
  float xvec[3], yvec[3];      // unit row and column directions (snapped)
  float dfpos1[3], dfpos2[3];  // Image Position of the first and second image
  float del[3];                // the two Pixel Spacing values, slice spacing
  int mosaic, mos_ix, mos_nx, mos_ny, mos_nslice, nx, ny;
  float Tr[16];  // the computed matrix, row-major
  float mos_first_pos[3], mos_last_pos[3];
  int mos_pos_ok;
  int flip_slices;
} oblique_info;

extern oblique_info obl_info;
// 0 empty, 1 first image used, 2 complete.
extern int obl_info_state;

// Fills the record from the image whose element positions are posns
// (first image: spacings, directions, mosaic layout; second: position).
void Fill_obl_info(char **posns, Siemens_extra_info *record);

// Empties the record (mosaic sizes 1) and clears g_is_oblique.
void obl_info_reset(void);

// Fills Tr (row-major 4x4) from the record; an empty record gives its
// stored Tr unchanged.
void ComputeObliquity(float Tr[16]);
