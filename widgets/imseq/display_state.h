// What the viewer keeps about the image it shows between builds: the grey
// scaling of the last image, the caller's transforms and slab projection,
// the float copy, the vector plot, the montage values of the last build and
// the animation timer.  Embedded by value in the viewer record (zeroed with
// it); the viewer owns float_copy and plot.
//
// Names.  Code written with the other name set reads the viewer record's
// fields used by the display pipeline as follows: disp_image =
// image_shown, amask_image = automask_image, user_range_bot/top =
// display_bottom/top, flat_clip_bot/top = flatten_bottom/top, zero_color =
// zero_colour, short_bot/short_top = range_low/range_high, amask_box /
// invert_box = bar_automask_box / bar_invert_box, blend_mode / blend_fraction
// / blend_scale / blend_allowed = mix_mode / mix_fraction / mix_slider /
// mix_allowed, check_size_menu = checker_menu, label_pos_menu =
// label_mode_menu, tick_len_menu = tick_size_menu, label_string =
// label_append, mont_cols, mont_rows, mont_skip, mont_gap, mont_gap_color,
// the previous five, mont_periodic, mont_type = montage[0..11],
// crop_on = crop_active, crop_x0/x1/y0/y1 = crop_x1/x2/y1/y2, crop_ref_nx/ny
// = crop_limit_width/height, wimage_width/height = press_win_width/height,
// zoom_hor_off/zoom_ver_off = zoom_h/zoom_v, zoom_pw/zoom_ph =
// zoom_pixmap_width/height, button2_active = draw_enabled,
// button2_dragging = stroking, button2_pen = draw_mode, button2_pixel /
// button2_width = draw_pixel / draw_width, pen_mode = pen_on, winfo_extra =
// info_text, winfo_sides = side_labels, winfo_prefix = info_prefix,
// disp_boxes[3] / [6] = panel_range_box / panel_save_box; the rest are the
// fields below.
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
  ISQ_options_panel *panel;          // while the panel is open, else null
  ISQ_montage_panel *montage_panel;  // while the montage dialog is open
  // need_float_copy: the graphs that read float_copy (1 row graphs,
  // 2 surface graph, 4 grey map); the pipeline makes the copy of the shown
  // image (after transforms, turned) while any bit is set.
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
