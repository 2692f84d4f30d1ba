// The montage: a grid of images around the current one, joined with
// borders, with the overlay, vector plots and labels of every tile fitted
// into its tile.  Internal to the viewer.
#pragma once

#include "image/mri_image.h"
#include "widgets/imseq/imseq.h"

// Largest number of montage columns or rows.
#define ISQ_MONTAGE_MAX 199

// One processed underlay tile (overlay 0) or one flipped overlay tile
// (overlay 1) of image n, or null.
MRI_IMAGE *ISQ_manufacture_one(int n, int overlay, KDX_imseq *seq);
// Rebuilds the X image of a montage.
void ISQ_make_montage(KDX_imseq *seq);
// The centre tile and the image offset of tile t.
int ISQ_montage_centre(int cols, int rows);
int ISQ_montage_offset(int t, int cols, int rows, int skip);
// True when a montage of that layout, with tiles of the last image's size,
// can be held in memory; false after a message naming the layout.
bool ISQ_montage_fits(const KDX_imseq *seq, int cols, int rows, int gap);
