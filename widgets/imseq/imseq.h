// The image-sequence viewer: a top-level window that shows one image (or a
// montage) of a numbered sequence that belongs to a caller, with a colour
// bar, a slider over the sequence, palette controls, zoom, pan and crop.
// The viewer never owns the data: it pulls every image through the caller's
// getter and reports user actions back through the caller's notify
// callback, and the caller drives it through drive_KDX_imseq.
//
// Names.  The record, status, notice and drive-code names below are the
// ones of the viewer's own definition; code written with the other name
// set reads them as follows:
//   alive_level = live_state, redraw_lock = redraw_frozen,
//   orig_nx/orig_ny = first_nx/first_ny, disp_ctx = context, opts = options,
//   getim/getim_data = getter/getter_data, cur_index = current_index,
//   winfo_cache = info_cache, zoom_fac = zoom_level, pan_mode = panning,
//   crop_button_lit = crop_armed, crop_x0..crop_y1 = crop_x1, crop_x2,
//   crop_y1, crop_y2, record_mode = is_recorder, rgb_gamma/rgb_offset =
//   colour_gamma/colour_shift, blend_* = mix_*, pen_mode = pen_on;
//   ISQ_seq_status = KDX_imseq_info {num_total = image_count,
//   num_series = series_count, send_CB = notify, transforms0d =
//   pointwise_funcs, transforms2d = global_funcs, slice_projections =
//   slab_funcs}; ISQ_func_list = KDX_imseq_funcs {num = count, labels,
//   funcs, setup}; ISQ_report = KDX_imseq_notice {reason = code, event =
//   xevent, xim/yim = x_image/y_image, key = keychar, nim = value,
//   userdata = extra}; ISQ_display_options = KDX_imseq_options {mirror_lr
//   = flip_lr, rotation_code = rotation, overlays_off = hide_overlay,
//   scale_range = scaling_range, improc_bits = process_bits, save_one =
//   save_single}; ISQ_DRIVE_DISPLAY = ISQ_DRIVE_NEW_IMAGE (110),
//   ISQ_DRIVE_NEW_DATA = ISQ_DRIVE_NEW_SEQUENCE (112), ISQ_DRIVE_PERIODIC =
//   ISQ_DRIVE_MONTAGE_WRAP (120), ISQ_DRIVE_MONT_TYPE =
//   ISQ_DRIVE_MONTAGE_OFFSETS (122), ISQ_DRIVE_ALLOW_BLEND =
//   ISQ_DRIVE_ALLOW_MIX (134), ISQ_DRIVE_BUTTON2_* = ISQ_DRIVE_DRAW_*
//   (501-505), ISQ_DRIVE_COLR/SWAP = ISQ_DRIVE_COLOR_TOGGLE/SWAP (533, 534);
//   wimage = image_area, imstats = image_stats, given_xim = given_ximage,
//   popup_dialog/popup_kind = dialog/dialog_kind, flat_clip_top (and its
//   bottom) = flatten_top (flatten_bottom), user_range_top (and its
//   bottom) = display_top (display_bottom); ISQ_CB_DRAW_KEY =
//   ISQ_NOTE_DRAW_KEY (502), ISQ_CB_STEP = ISQ_NOTE_STEP (602),
//   ISQ_CB_RETURN = ISQ_NOTE_ENTER (605); the save table's jpeg and png
//   filters are ISQ_jpeg_filter and ISQ_png_filter.
//
// Everything runs on the toolkit's one event-dispatch thread.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <cstdint>

#include "image/mri_image.h"
#include "widgets/arrow_pad.h"
#include "widgets/arrow_value.h"
#include "widgets/button_box.h"
#include "widgets/display_context.h"
#include "widgets/imseq/aux_state.h"
#include "widgets/imseq/display_state.h"

struct KDX_imseq;
struct KDX_imseq_notice;

// ---- the caller protocol ----

// Getter requests.
#define ISQ_GET_IMAGE 401
#define ISQ_GET_OVERLAY 402
#define ISQ_GET_STATUS 403
#define ISQ_GET_SIZING_IMAGE 404
#define ISQ_GET_UNDERLAY_MIX 406
#define ISQ_GET_OVERLAY_MIX 407
#define ISQ_GET_LINES 421
#define ISQ_GET_LABEL 422
#define ISQ_GET_TILE_NOTICE 603

// The image getter: image index, request code, caller data.  Images handed
// back become the viewer's (freed with mri_free); the status record stays
// the caller's and must live as long as the viewer.  Null for an unknown
// request.
typedef void *(*KDX_imseq_getter)(int n, int request, void *data);
typedef void (*KDX_imseq_notify)(KDX_imseq *seq, void *data, KDX_imseq_notice *notice);

// A counted list of caller functions (the transform choices), with a
// set-up routine per function (the list or an entry may be null) that runs
// when the function is chosen from a transform menu.
typedef void (*KDX_imseq_setup)(void);
struct KDX_imseq_funcs {
  int count;
  const char **labels;
  void **funcs;
  KDX_imseq_setup *setup;
};

// The status of the sequence (request 403).
struct KDX_imseq_info {
  int32_t image_count;      // below 1: no viewer is made
  int32_t series_count;     // below 2 marks the global statistics
  KDX_imseq_notify notify;  // null: no notices
  KDX_imseq_funcs *pointwise_funcs;
  KDX_imseq_funcs *global_funcs;
  KDX_imseq_funcs *slab_funcs;
  void *spare1, *spare2;  // copied, never read
};

// Notice codes.
#define ISQ_NOTE_BUTTON 1
#define ISQ_NOTE_KEY 2
#define ISQ_NOTE_NEW_IMAGE 4
#define ISQ_NOTE_MONTAGE 5
#define ISQ_NOTE_DRAG 6
#define ISQ_NOTE_DESTROY 99
#define ISQ_NOTE_ARROW_PLUS_X 301
#define ISQ_NOTE_ARROW_MINUS_X 302
#define ISQ_NOTE_ARROW_PLUS_Y 303
#define ISQ_NOTE_ARROW_MINUS_Y 304
#define ISQ_NOTE_ARROW_CENTRE 309
#define ISQ_NOTE_FOCUS_QUERY 411
#define ISQ_NOTE_STROKE 501
#define ISQ_NOTE_DRAW_KEY 502
#define ISQ_NOTE_PALETTE 601
#define ISQ_NOTE_STEP 602
#define ISQ_NOTE_DISP_BUTTON3 604
#define ISQ_NOTE_ENTER 605
#define ISQ_NOTE_GLOBAL_RANGE 606
#define ISQ_NOTE_OPACITY 607
#define ISQ_NOTE_ZOOM_PAN 608

struct KDX_imseq_notice {
  int32_t code;
  XEvent *xevent;
  int32_t x_image, y_image;
  int32_t keychar;
  int32_t value;
  void *extra;
};

// The display options.
struct KDX_imseq_options {
  int32_t flip_lr;   // left-right mirror after rotation
  int32_t rotation;  // 1 none, 2 CCW 90, 4 180, 8 CW 90
  int32_t hide_overlay;
  int32_t scaling_scope;  // 1 each image, 2 all in common
  int32_t scaling_range;  // 1 min..max, 2 2%..98%, 4 clipped
  int32_t any_aspect;
  int32_t save_natural;
  int32_t save_colour;
  int32_t save_single;
  int32_t process_bits;
  int32_t complex_mode;
  void *owner;  // the viewer
  void *spare_pointer;
  int32_t save_format;  // save filter index, -1 none
  int32_t save_gif_anim;
  int32_t save_movie;
  int32_t spare;
};

// Per-image and global statistics (filled by the image processing).
struct ISQ_image_stats {
  int computed, histogram_computed;
  KDX_imseq *parent;
  float min, max, per02, per98;
  float scale_mm, level_mm, scale_per, level_per;
  float entropy;  // bits per byte of the pixel data
};
struct ISQ_global_stats {
  int computed, histogram_computed;
  float entries[100][5];
  double sum;
  KDX_imseq *parent;
};

#define ISQ_ONOFF_MAX 128

// The viewer.  Allocated zeroed by open_KDX_imseq and owned by the caller
// from then on; the viewer never frees the record.  The caller deletes it
// (delete) once the window is gone (live_state 0, after notice 99 or drive
// code 666); the viewer touches it no more after sending notice 99.
struct KDX_imseq {
  int32_t live_state;  // 1 created, 2+ in service, 0 destroyed
  int32_t redraw_frozen;
  int32_t first_nx, first_ny;  // processed image on show
  int32_t window_width, window_height, last_width, last_height, image_width, image_height;
  float range_low, range_high;
  int32_t bar_low, bar_high;
  int32_t close_connected;
  KDX_DC *context;
  KDX_imseq_info *status;
  float phys_width, phys_height;
  KDX_imseq_options options, previous_options;

  // widgets
  Widget shell, form, image_area, colour_bar, image_slider, info_label;
  Widget disp_button, save_button, mont_button, done_button;
  Widget colr_button, swap_button, norm_button;
  Widget separator, axes_label;
  Widget bar_menu;
  Widget bar_range_button, bar_zero_button, bar_flat_button, bar_sharp_button, bar_vg_button;
  KDX_bbox *bar_automask_box, *bar_invert_box;

  float display_bottom, display_top, display_third;
  int32_t range_set_by_caller;
  float flatten_bottom, flatten_top;
  float sharpen_factor, vg_factor;
  int32_t zero_colour;
  float clip_level;
  int32_t clip_mode_remembered;

  KDX_arrowval *arrow_c, *arrow_b, *arrow_r, *arrow_g, *arrow_i;
  KDX_arrowpad *arrowpad;

  int32_t panel_box_count;
  Widget dialog;        // open display-options or montage dialog, or null
  int32_t dialog_kind;  // 0 display options, 2 montage, -1 none
  int32_t dialog_closing;
  KDX_bbox *panel_range_box, *panel_save_box;

  KDX_imseq_getter getter;
  void *getter_data;
  int32_t current_index;
  char info_cache[128];
  char image_help[2048];

  int32_t onoff_count, onoff_state;
  Widget onoff_widgets[ISQ_ONOFF_MAX];

  int32_t montage_marker;
  int32_t montage[12];  // columns, rows, spacing-1, gap, gap colour, previous five, wrap, caller offsets
  float image_share;

  int32_t draw_enabled, draw_active, draw_mode, draw_width;
  unsigned long draw_pixel;
  int32_t press_win_width, press_win_height;

  MRI_IMAGE *image_shown, *image_second, *automask_image, *overlay_image, *image_spare;
  XImage *given_ximage, *sized_ximage, *given_bar, *sized_bar;

  ISQ_image_stats *image_stats;
  ISQ_global_stats global_stats;

  char info_text[64];
  char axes_text[8];
  char side_labels[4][16];
  char info_prefix[16];
  char range_label[32];
  ISQ_display_state shown;

  float overlay_opacity;
  KDX_arrowval *opacity_field;
  Widget opacity_separator;

  Widget record_row, record_button;
  KDX_bbox *record_when_box, *record_where_box;
  int32_t record_when, record_where;
  int32_t is_recorder;
  ISQ_aux_state aux;  // savers, recorder and graphs

  Widget plots_toggle_parent;
  KDX_bbox *plots_box, *crop_centre_box;
  KDX_arrowval *label_mode_menu, *label_size_menu, *global_range_menu, *tick_div_menu, *tick_size_menu, *checker_menu,
      *anim_dup_menu;
  Widget label_append_button, graymap_button;

  Widget zoom_separator;
  KDX_arrowval *zoom_field;
  Widget pan_button;
  int32_t zoom_level;
  float zoom_h, zoom_v;
  int32_t zoom_pixmap_width, zoom_pixmap_height;
  Pixmap zoom_pixmap;
  XImage *zoom_ximage;
  int32_t panning;
  int32_t last_pan_x, last_pan_y;

  int32_t crop_active;
  int32_t crop_x1, crop_x2, crop_y1, crop_y2;
  int32_t crop_limit_width, crop_limit_height;
  int32_t crop_allowed;
  Widget crop_button;
  int32_t crop_armed;
  int32_t crop_centring;

  int32_t pen_on;
  KDX_bbox *pen_box;

  int32_t stroke_x, stroke_y, stroking;
  Widget graymap_window;

  XtIntervalId timer_id;

  float pixel_scale_x, pixel_scale_y;
  float colour_gamma, colour_shift;

  int32_t mix_mode;
  float mix_fraction;
  Widget mix_slider;
  int32_t mix_allowed;

  int32_t shift_ctrl_drag;
  char *label_append;
};

// ---- creation (window layout) ----

// Makes a viewer for the caller's getter: the record with live_state 1 and
// its form managed, the shell not yet realised (the caller puts it into
// service with drive codes 106 and 110/107).  Null, after a bell, when the
// getter's status reports fewer than 1 image or no status at all.
KDX_imseq *open_KDX_imseq(KDX_DC *dc, KDX_imseq_getter getter, void *getter_data);
// Process-wide animation frame-duplication count (only stored).
void ISQ_set_anim_dup(int n);
int ISQ_anim_dup(void);
// The process-wide wheel modifier mask from ORNU_IMAGE_SCROLLWHEEL_TMASK
// (24 when unset or naming nothing); *debug set when it asks for traces.
int ISQ_parse_wheel_mask(const char *value, int *debug);
// The Save button label for the options and filter table (a static text).
const char *ISQ_save_label(const KDX_imseq_options *opt);
// Appends a widget to the on/off list (ignored when the list is full).
void ISQ_add_onoff(KDX_imseq *seq, Widget w);
// Deletes the record of a viewer whose window is closed (its owner's answer
// to the destroy notice): at once when the window's shell is gone, else
// once the shell's destruction, which a button's callback only asks for
// (the toolkit destroys at the end of the event's dispatch), has freed
// the records the window held.
void ISQ_delete_viewer(KDX_imseq *seq);

// ---- the control entry ----

#define ISQ_DRIVE_IMAGE_HELP 101
#define ISQ_DRIVE_SET_OPTIONS 102
#define ISQ_DRIVE_CURSOR 104
#define ISQ_DRIVE_UNREALIZE 105
#define ISQ_DRIVE_REALIZE 106
#define ISQ_DRIVE_REDISPLAY 107
#define ISQ_DRIVE_NEW_OVERLAY 108
#define ISQ_DRIVE_ARROWPAD_ON 109
#define ISQ_DRIVE_NEW_IMAGE 110
#define ISQ_DRIVE_SHOW_INDEX 111
#define ISQ_DRIVE_NEW_SEQUENCE 112
#define ISQ_DRIVE_ARROWPAD_OFF 113
#define ISQ_DRIVE_TITLE 114
#define ISQ_DRIVE_RESET_STATS 115
#define ISQ_DRIVE_CONTROLS 116
#define ISQ_DRIVE_GET_INDEX 117
#define ISQ_DRIVE_ICON 118
#define ISQ_DRIVE_RESEND_MONTAGE 119
#define ISQ_DRIVE_MONTAGE_WRAP 120
#define ISQ_DRIVE_MONTAGE 121
#define ISQ_DRIVE_MONTAGE_OFFSETS 122
#define ISQ_DRIVE_IMAGE_SHARE 130
#define ISQ_DRIVE_RANGE 131
#define ISQ_DRIVE_BACKGROUND 132
#define ISQ_DRIVE_CLIP_LEVEL 133
#define ISQ_DRIVE_ALLOW_MIX 134
#define ISQ_DRIVE_ARROWPAD_HINTS 201
#define ISQ_DRIVE_INFO_TEXT 202
#define ISQ_DRIVE_GET_OPTIONS 203
#define ISQ_DRIVE_SIDE_LABELS 204
#define ISQ_DRIVE_INFO_PREFIX 205
#define ISQ_DRIVE_AXES_TEXT 211
#define ISQ_DRIVE_DRAW_ON 501
#define ISQ_DRIVE_DRAW_OFF 502
#define ISQ_DRIVE_DRAW_PIXEL 503
#define ISQ_DRIVE_DRAW_MODE 504
#define ISQ_DRIVE_DRAW_WIDTH 505
#define ISQ_DRIVE_FREEZE 521
#define ISQ_DRIVE_KEY 522
#define ISQ_DRIVE_COLOR_TOGGLE 533
#define ISQ_DRIVE_COLOR_SWAP 534
#define ISQ_DRIVE_COLOR_NORMAL 535
#define ISQ_DRIVE_NEW_BAR 602
#define ISQ_DRIVE_OPACITY_FIELD 603
#define ISQ_DRIVE_MAKE_RECORDER 604
#define ISQ_DRIVE_NO_RECORD 605
#define ISQ_DRIVE_ZOOM_CONTROLS 606
#define ISQ_DRIVE_GET_OPACITY 607
#define ISQ_DRIVE_SET_OPACITY 608
#define ISQ_DRIVE_SAVE_FORMAT 609
#define ISQ_DRIVE_PEN_BOX 610
#define ISQ_DRIVE_GET_CROP 611
#define ISQ_DRIVE_SET_CROP 612
#define ISQ_DRIVE_GET_ZOOM 613
#define ISQ_DRIVE_SET_ZOOM 614
#define ISQ_DRIVE_GET_PAN 615
#define ISQ_DRIVE_SET_PAN 616
#define ISQ_DRIVE_DESTROY 666
#define ISQ_DRIVE_LABEL_MODE 701
#define ISQ_DRIVE_PLOT_OVERLAYS 702
#define ISQ_DRIVE_SAVE_JPEG 703
#define ISQ_DRIVE_SAVE_AGIF 704
#define ISQ_DRIVE_SAVE_MPEG 705
#define ISQ_DRIVE_SAVE_JPEG_SERIES 706
#define ISQ_DRIVE_SAVE_PNG 707
#define ISQ_DRIVE_SAVE_FILTERED 708
#define ISQ_DRIVE_SAVE_PNG_SERIES 709
#define ISQ_DRIVE_SAVE_RAW 710
#define ISQ_DRIVE_SAVE_RAW_MONTAGE 711

struct ISQ_save_filter;

// The argument of ISQ_DRIVE_SAVE_FILTERED: the displayed image goes as a
// binary PPM into the filter's pipeline of programs, its output to the
// file.  Never a command text.
struct ISQ_filtered_save {
  const ISQ_save_filter *filter;
  const char *file_name;
};

// Changes a live viewer: code and one pointer-sized argument (integers are
// carried in the pointer; only the low 32 bits count).  True when the
// command was carried out (the save codes: when the save worked); False
// for a null or destroyed viewer, an illegal code (after a message on
// standard error) and each code's own refusals.
Boolean drive_KDX_imseq(KDX_imseq *seq, int code, void *arg);
// The same with an integer argument.
Boolean ISQ_drive_int(KDX_imseq *seq, int code, int value);
// True for the codes that may be reached from text commands (command
// lists, markup messages): every legal code except the filtered save
// (708), which takes an in-process pipeline record.  Text-command
// dispatchers must ask this before they drive a viewer.
bool ISQ_drive_code_from_text_ok(int code);
// True for a code of the table.
bool ISQ_drive_code_legal(int code);

// ---- events and callbacks ----

void ISQ_drawing_EV(Widget w, XtPointer seq, XEvent *ev, Boolean *continue_to_dispatch);
void ISQ_but_done_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_mix_scale_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_save_button_EV(Widget w, XtPointer seq, XEvent *ev, Boolean *continue_to_dispatch);
void ISQ_disp_button_EV(Widget w, XtPointer seq, XEvent *ev, Boolean *continue_to_dispatch);
void ISQ_record_button(KDX_imseq *seq);
void ISQ_arrow_CB(KDX_arrowval *av, void *seq);
void ISQ_opacity_arrow_CB(KDX_arrowval *av, void *seq);
void ISQ_zoom_pb_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_crop_pb_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_crop_button_EV(Widget w, XtPointer seq, XEvent *ev, Boolean *continue_to_dispatch);
void ISQ_pen_bbox_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_scale_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_arrowpad_CB(KDX_arrowpad *pad, void *seq);
// The notice code of an arrow-pad press (0 down, 1 up, 2 left, 3 right)
// after the display rotation and mirror are undone; 0 for none.
int ISQ_arrowpad_notice_code(KDX_imseq *seq, int pressed);

// Colour-bar menu.
void ISQ_wbar_menu_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_wbar_amask_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_wbar_invrt_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_wbar_crop_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_wbar_plots_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_wbar_globrange_CB(KDX_arrowval *av, void *seq);
void ISQ_wbar_label_CB(KDX_arrowval *av, void *seq);
// Initial values of the sharpen and VG choosers for the factors.
int ISQ_sharpen_level(float factor);
int ISQ_vg_level(float factor);

// ---- redisplay, window size, colour bar ----

void ISQ_redisplay(KDX_imseq *seq, int n, int kind);
void ISQ_reset_dimen(KDX_imseq *seq, float new_width, float new_height);
void ISQ_make_bar(KDX_imseq *seq);
void ISQ_timer_stop(KDX_imseq *seq);
// A new copy of the status record (free it with XtFree).
KDX_imseq_info *ISQ_copy_status(const KDX_imseq_info *status);
// Sends the focus query and returns x, y and index (-666 for no answer).
void ISQ_query_focus(KDX_imseq *seq, int out[3]);
void ISQ_place_dialog(KDX_imseq *seq);
// Sends a notice with the caller data (nothing without notify).
void ISQ_send_notice(KDX_imseq *seq, KDX_imseq_notice *notice);
// Drops the two colour-bar X images and redisplays, or tells a true-colour
// caller with notice 601: what a palette change needs.
void ISQ_palette_changed(KDX_imseq *seq);

// ---- zoom, pan, crop, flips ----

void ISQ_flipxy(KDX_imseq *seq, int *x, int *y);
void ISQ_unflipxy(KDX_imseq *seq, int *x, int *y);
int ISQ_show_zoom(KDX_imseq *seq);
void ISQ_actually_pan(KDX_imseq *seq, int dx, int dy);
void ISQ_adjust_crop(KDX_imseq *seq, int dx1, int dx2, int dy1, int dy2, int redraw);
void ISQ_cropsize_CB(Widget w, void *seq, struct KDX_choose_cbs *cbs);
void ISQ_set_crop_hint(KDX_imseq *seq);
void ISQ_zoom_av_CB(KDX_arrowval *av, void *seq);
