// Saving from the image-sequence viewer: the Save button with its chooser,
// the save-format chooser, and the routines the owner reaches through
// drive_KDX_imseq (raw images and montages, the displayed image through a
// filter, ranges of images as numbered files or animations).
//
// Every converter runs as an argument-vector pipeline built here, never a
// shell line; temporary frames and the GIF colour map live in a private
// directory beside the output that is removed afterwards; an existing output
// is replaced only with the overwrite setting (ORNU_DECONFLICT=OVERWRITE or
// -overwrite); a failed converter or assembler is reported, and a failed
// assembly keeps its frames and says where.  GUI thread only.
#pragma once

#include <string>

#include "widgets/imseq/imseq.h"
#include "widgets/imseq/save_filters.h"

struct KDX_choose_cbs;

// The Save button: opens the saver chooser (prefix, blow-up, and the range
// or the "Open in Gimp?" question).  Nothing unless the viewer is in
// service and the caller is a widget.
void ISQ_but_save_CB(Widget w, XtPointer seq, XtPointer call_data);
// The saver chooser's answer: 2 or 3 values save what the window shows, 4
// values save a range of images.  Frees the prefix text it is given.
void ISQ_saver_CB(Widget w, void *seq, int count, void **values);
// The "Image Save format" chooser's answer.  Refused with a bell while the
// display-options panel is open.
void ISQ_save_format_CB(Widget w, void *seq, KDX_choose_cbs *cbs);
// The name the Save button's press handler passes to the chooser.
inline void ISQ_saveformat_CB(Widget w, void *seq, KDX_choose_cbs *cbs) { ISQ_save_format_CB(w, seq, cbs); }

// The file a single save writes for a prefix that ends in "." (the saver's
// rule): with a filter suffix, the prefix less its final "." when it ends
// (ignoring case) in ".suffix.", else prefix + suffix; without one the
// prefix less its final "." when it ends in ".pnm." (letter case counts),
// else prefix + "pnm".
std::string ISQ_single_save_name(const std::string &prefix, const char *suffix);
// The file ISQ_save_image writes for a name and suffix: the suffix ("."
// put before it when missing) appended unless it is empty or the name
// already ends with it, ignoring case.
std::string ISQ_suffixed_name(const std::string &name, const char *suffix);
// The first and last image of a range save of `count` images (negative
// numbers count from the end, a last of 0 or past the end means the last
// image).  False when the range is empty, or a single image for an
// animation.
bool ISQ_anim_range(int count, int *first, int *last, bool animation);

// The raw bytes of the current image to the file ("image.raw" for a null
// or empty name).  True when written.
bool ISQ_save_raw(KDX_imseq *seq, const char *name);
// The raw bytes of the montage ("image_montage.raw"); the current image
// alone without a montage.
bool ISQ_save_raw_montage(KDX_imseq *seq, const char *name);
// The displayed image (as colours, enlarged and cropped as for saving)
// through the filter into the named file (suffix rule above).  False after
// a message for a missing name or filter, a name longer than 255
// characters, or a failed write.
bool ISQ_save_image(KDX_imseq *seq, const char *name, const ISQ_save_filter *filter, const char *suffix);
bool ISQ_save_image_jpg(KDX_imseq *seq, const char *name);
bool ISQ_save_image_png(KDX_imseq *seq, const char *name);

// Saves images first..last (ISQ_anim_range) in a mode: 1 animated GIF
// prefix.gif, 2 MPEG-1 movie prefix.mpg, 3 numbered JPEG files
// prefix.NNNNN.jpg, 4 numbered PNG files.  A null or empty prefix is "Anim".
// True when the output was written.
bool ISQ_save_anim(KDX_imseq *seq, const char *prefix, int first, int last, int mode);
