// What the viewer keeps about the image it shows between builds: the grey
// scaling of the last image, the caller's transforms and slab projection,
// the float copy, the vector plot, the montage values of the last build and
// the animation timer.  Embedded by value in the viewer record (zeroed with
// it); the viewer owns float_copy and plot.
#pragma once

#include <X11/Intrinsic.h>

struct MRI_IMAGE;
struct memplot_record;
struct ISQ_options_panel;  // the open display-options panel
struct ISQ_montage_panel;  // the open montage dialog

// Caller transforms: per value (count, values) and 2-D (nx, ny, dx, dy,
// values); both change the values in place.  A slab function gives one
// value for a count of values.
typedef void (*ISQ_transform0d)(int count, float *values);
typedef void (*ISQ_transform2d)(int nx, int ny, double dx, double dy, float *values);
typedef float (*ISQ_slab_func)(int count, float *values);

#define ISQ_TIMER_CYCLE 701
#define ISQ_TIMER_BOUNCE 702

struct ISQ_display_state {
  float short_scale, short_level;  // scaling of the last plain-path image
  float clip_bot, clip_top;        // range the last scaling mapped to the ramp
  int clip_used;
  int range_is_global;
  ISQ_transform0d transform0d;
  ISQ_transform2d transform2d;
  int transform0d_index, transform2d_index;
  ISQ_options_panel *panel;  // while the panel is open, else null
  ISQ_montage_panel *montage_panel;  // while the montage dialog is open
  int make_float_copy, need_float_copy;
  MRI_IMAGE *float_copy;
  int last_kind_known, last_kind;
  float pixel_dx, pixel_dy;
  float bar_bot, bar_top;
  memplot_record *plot;
  ISQ_slab_func slab_func;
  int slab_func_index, slab_half;
  int never_shown;
  int timer_func, timer_step, timer_delay;
  // statistics over the images of the series
  float group_min, group_max;
  int group_histogram[500];
};
