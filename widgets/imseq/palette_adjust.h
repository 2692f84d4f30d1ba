// The palette buttons beside the image ("Colr", "Swap", "Norm"), the
// choosers of the intensity-bar menu (display range, zero colour, flatten
// range, sharpening, painting strength, label text) and the removal of a
// control from the on/off set.  Internal to the viewer.
#pragma once

#include <X11/Intrinsic.h>

#include "widgets/imseq/imseq.h"

struct KDX_choose_cbs;

void ISQ_but_color_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_but_cswap_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_but_cnorm_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_set_rng_CB(Widget w, void *seq, KDX_choose_cbs *cbs);
void ISQ_set_zcol_CB(Widget w, void *seq, KDX_choose_cbs *cbs);
void ISQ_set_flat_CB(Widget w, void *seq, KDX_choose_cbs *cbs);
void ISQ_set_sharp_CB(Widget w, void *seq, KDX_choose_cbs *cbs);
void ISQ_set_vgize_CB(Widget w, void *seq, KDX_choose_cbs *cbs);
void ISQ_overlay_label_CB(Widget w, void *seq, KDX_choose_cbs *cbs);
// Unmanages the control and takes it out of the on/off set (its entry
// becomes empty; trailing empty entries are dropped, leaving at least one).
void ISQ_remove_onoff(KDX_imseq *seq, Widget w);
// The flatten range of a "bot top" text: percentages above 1 scaled to
// fractions; both 0 unless 0 <= bot < top <= 1.
void ISQ_flatten_range(const char *text, float *bot, float *top);
