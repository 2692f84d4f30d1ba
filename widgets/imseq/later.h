// The parts of the image-sequence viewer that the shell calls but that are
// built with the image pipeline, montage, savers and recorder: each is one
// function here, so that the full forms replace them one by one.  Until
// then each does the least that keeps the window usable and truthful: the
// image is fetched, turned, cropped, scaled to the ramp and drawn; saving
// goes through the save-filter pipelines; dialogs that are not built yet
// ring the bell.  Internal to the viewer.
#pragma once

#include "widgets/imseq/imseq.h"
#include "widgets/imseq/save_filters.h"

struct KDX_choose_cbs;

void ISQ_but_save_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_graymap_draw(KDX_imseq *seq);
void ISQ_rowgraph_draw(KDX_imseq *seq);
void ISQ_surfgraph_draw(KDX_imseq *seq);
void ISQ_record_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_record_kill_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_record_addim(KDX_imseq *seq, int position, int method);
void ISQ_saveformat_CB(Widget w, void *seq, KDX_choose_cbs *cbs);
// Saving: true when the file was written.
bool ISQ_save_image(KDX_imseq *seq, const char *name, const ISQ_save_filter *filter, const char *suffix);
bool ISQ_save_anim(KDX_imseq *seq, const char *prefix, int mode);
bool ISQ_save_raw(KDX_imseq *seq, const char *prefix);
bool ISQ_save_raw_montage(KDX_imseq *seq, const char *prefix);
// Relabels the Save button by the label rule.
void ISQ_relabel_save(KDX_imseq *seq);
