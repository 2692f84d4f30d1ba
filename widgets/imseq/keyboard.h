// Keyboard commands of the image window and the animation that steps
// through the sequence on a toolkit timer; the slider of the two-image
// blend modes.  Internal to the viewer.
#pragma once

#include <X11/Intrinsic.h>

#include "widgets/imseq/imseq.h"

// Runs the command bound to the key (a character below 256, or an X keysym
// with the modifier state); 1 when the key was consumed, 0 when the caller
// may pass it on to the owner.  Every key first stops an animation.
int ISQ_handle_keypress(KDX_imseq *seq, unsigned long key, unsigned int state);
// The animation tick: moves one step and re-arms itself.
void ISQ_timer_CB(XtPointer seq, XtIntervalId *id);
// Shows, sets (0..100) and hides the blend slider.
void ISQ_show_blend_scale(KDX_imseq *seq);
void ISQ_set_blend_scale(Widget slider, int value);
void ISQ_hide_blend_scale(KDX_imseq *seq);
// The image the animation shows after n: the next step of the cycle or the
// bounce (the step is reversed in place at either end), or -1 when the
// animation ends.
int ISQ_animation_next(int func, int *step, int n, int total);
