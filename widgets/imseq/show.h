// Putting the viewer's images on screen, the information line, and the
// changes of image number and of the whole sequence.  Internal to the
// viewer.
#pragma once

#include "widgets/imseq/imseq.h"

// Draws the current X image (built when missing; the zoomed view at zoom
// above 1; an "EMPTY IMAGE" placard when nothing could be built) with its
// vector plot, then the information line.
void ISQ_show_image(KDX_imseq *seq);
// Draws the intensity bar with its tick marks.
void ISQ_show_bar(KDX_imseq *seq);
// Sets the information line (datum kind, range, filters) and the axes label.
void ISQ_draw_winfo(KDX_imseq *seq);
// The information part of the line (kind, range, sharpening, blend mark).
void ISQ_winfo_text(const KDX_imseq *seq, char *out, int size);
// The label made from the information part and the owner's texts.
void ISQ_winfo_label(const KDX_imseq *seq, const char *info, char *out, int size);
// Moves to image n (telling the owner); false for a number out of range.
Boolean ISQ_set_image_number(KDX_imseq *seq, int n);
// Installs the sequence of new getter data; false (nothing changed) when
// its status has no images.
Boolean ISQ_setup_new(KDX_imseq *seq, void *new_data);
// Releases the images, X images, statistics and plots of a viewer that is
// closing (the record itself stays).
void ISQ_free_alldata(KDX_imseq *seq);
// A toolkit warning handler that prints nothing.
void ISQ_silent_warning_handler(char *message);
