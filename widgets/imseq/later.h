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

Boolean ISQ_set_image_number(KDX_imseq *seq, int n);
Boolean ISQ_setup_new(KDX_imseq *seq, void *new_data);
Boolean ISQ_disp_options(KDX_imseq *seq, int direction);
void ISQ_show_image(KDX_imseq *seq);
void ISQ_show_bar(KDX_imseq *seq);
void ISQ_draw_winfo(KDX_imseq *seq);
void ISQ_free_alldata(KDX_imseq *seq);
void ISQ_remove_onoff(KDX_imseq *seq, Widget w);
void ISQ_mapxy(KDX_imseq *seq, int xwin, int ywin, int *xim, int *yim, int *nim);
int ISQ_handle_keypress(KDX_imseq *seq, unsigned long key, unsigned int state);
void ISQ_button2_EV(Widget w, XtPointer seq, XEvent *ev, Boolean *continue_to_dispatch);
void ISQ_cropper(KDX_imseq *seq, XButtonEvent *event);
void ISQ_set_pen_mode(KDX_imseq *seq, int mode);
void ISQ_but_disp_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_montage_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_but_color_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_but_cswap_CB(Widget w, XtPointer seq, XtPointer call_data);
void ISQ_but_cnorm_CB(Widget w, XtPointer seq, XtPointer call_data);
// Chooser callbacks of the colour-bar menu.
void ISQ_set_rng_CB(Widget w, void *seq, KDX_choose_cbs *cbs);
void ISQ_set_zcol_CB(Widget w, void *seq, KDX_choose_cbs *cbs);
void ISQ_set_flat_CB(Widget w, void *seq, KDX_choose_cbs *cbs);
void ISQ_set_sharp_CB(Widget w, void *seq, KDX_choose_cbs *cbs);
void ISQ_set_vgize_CB(Widget w, void *seq, KDX_choose_cbs *cbs);
void ISQ_overlay_label_CB(Widget w, void *seq, KDX_choose_cbs *cbs);
void ISQ_place_widget(Widget main_widget, Widget dialog);
// Relabels the Save button by the label rule.
void ISQ_relabel_save(KDX_imseq *seq);
