// The Save button's label, kept up to date with the chosen save format.
// Internal to the viewer.
#pragma once

#include "widgets/imseq/imseq.h"

// Relabels the Save button by the label rule (format, animation or movie).
void ISQ_relabel_save(KDX_imseq *seq);
