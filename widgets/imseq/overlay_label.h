// What the caller draws over each image: the overlay image, the vector plot
// (with the viewer's own edge ticks), the label text and the value-range
// hint of the intensity bar.  Internal to the viewer.
#pragma once

#include "image/mri_image.h"
#include "plot/memplot.h"
#include "widgets/imseq/imseq.h"

// Overlay of image n (request 402) with non-finite values zeroed and cut to
// the crop window; null when there is none.  The caller frees it.
MRI_IMAGE *ISQ_getoverlay(int n, KDX_imseq *seq);
// Vector plot of image n (request 421) fitted to the crop window, with the
// tick marks of the tick menus; null when there is nothing to draw.  The
// caller deletes it.
memplot_record *ISQ_getmemplot(int n, KDX_imseq *seq);
// Label text of image n (request 422) with the viewer's label string
// appended; a malloc'ed text the caller frees, or null.
char *ISQ_getlabel(int n, KDX_imseq *seq);
// A vector plot of the text at the label position and size of the menus;
// null for a missing or empty text or a viewer not on screen.
memplot_record *ISQ_plot_label(KDX_imseq *seq, const char *text);
// What is drawn over image n besides its overlay: the caller's vector plot
// while the plots toggle is in (turned and mirrored like the image), with
// the label appended while the label menu is not 0; null for nothing.  The
// caller deletes it.
memplot_record *ISQ_image_plot(int n, KDX_imseq *seq);
// Attaches "prefix: bottom .. top" of the bar range to the intensity bar.
void ISQ_set_barhint(KDX_imseq *seq, const char *prefix);
// Number of text lines of a label (newlines and "\newline" sequences).
int ISQ_label_lines(const char *text);
