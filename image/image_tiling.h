// Montages: one 2-D image made of mx x my tiles, each one image of an image
// array, with optional gap bands of a given value between them.  Two
// process-wide settings decide which entry fills a tile when the array is
// short (direct, cyclic or random) and whether tiles past the end of the
// array are painted with a fill level instead.
#pragma once

#include "image/mri_image.h"

// The montage (caller frees), or null: a null array, mx or my below 1, too
// few entries in the direct mode, a negative gap, a positive gap without a
// value, no non-null entry, or an entry of another kind or size than the
// first non-null one.  gap_value points to one pixel of the images' kind.
// With mx = my = 1 the result is a full copy of the entry.
MRI_IMAGE *mri_cat2D(int mx, int my, int gap, const void *gap_value, MRI_IMARR *imar);

// Tile selection when the array holds fewer entries than tiles: direct
// (the array must be long enough; the default), cyclic, or random draws.
void mri_cat2D_select_direct(void);
void mri_cat2D_select_cycle(void);
void mri_cat2D_select_random(void);
// Tiles past the end of the array, and tiles whose entry is null, are
// painted with the fill level (its low byte; 1 paints zero) instead.
void mri_cat2D_set_fill(int code);
void mri_cat2D_clear_fill(void);

// The same settings under their other names.
void mri_cat2D_nowrap(void);
void mri_cat2D_cyclic(void);
void mri_cat2D_random(void);
void mri_cat2D_fill(int code);
void mri_cat2D_nofill(void);
