// Linear-map slicers: one plane of a child grid cut out of a parent brick
// that lies on another grid, through a THD_lmap (parent index =
// inv_mat * child index - inv_shift), with resampling mode 0 nearest
// neighbour, 1 linear, 2 cubic or 3 blocky (any other code slices as 0).
//
// Each slicer fills only the rectangle of the slice that the map's box
// lo_ijk..hi_ijk (child indices, truncated, clamped to the child grid)
// covers; every other value of slice_out keeps what it held.  Nothing is
// written when fixed_index lies outside the box along the fixed axis or a
// pointer is null.  Points outside the parent brick give 0 of the kind
// (also for non-finite coordinates, as from a broken map).
//
// Slice layout: x slices y + nyy*z, y slices z + nzz*x, z slices x + nxx*y,
// with the sizes of child_axes.  The parent brick holds nxx*nyy*nzz values
// of parent_axes, x fastest.
//
// Stored values of the integer kinds are rounded to nearest (halves away
// from zero) and clipped to the kind's range; rgb channels are blended in
// floating point and rounded once, clipped to 0-255; complex parts are
// interpolated separately.  Single-threaded: no shared state is kept.
#pragma once

#include <cstdint>

#include "dataset/records.h"

#define ORNU_LMAP_SLICER(kind, T)                                                                        \
  void ORNU_lmap_to_xslice_##kind(const THD_lmap *map, int resam_mode, const THD_DATAXES *parent_axes,   \
                                  const T *parent_brick, const THD_DATAXES *child_axes, int fixed_index, \
                                  T *slice_out);                                                         \
  void ORNU_lmap_to_yslice_##kind(const THD_lmap *map, int resam_mode, const THD_DATAXES *parent_axes,   \
                                  const T *parent_brick, const THD_DATAXES *child_axes, int fixed_index, \
                                  T *slice_out);                                                         \
  void ORNU_lmap_to_zslice_##kind(const THD_lmap *map, int resam_mode, const THD_DATAXES *parent_axes,   \
                                  const T *parent_brick, const THD_DATAXES *child_axes, int fixed_index, \
                                  T *slice_out);

ORNU_LMAP_SLICER(byte, uint8_t)
ORNU_LMAP_SLICER(short, int16_t)
ORNU_LMAP_SLICER(float, float)
ORNU_LMAP_SLICER(complex, complex)
ORNU_LMAP_SLICER(rgbyte, rgbyte)

#undef ORNU_LMAP_SLICER
