// The nine continuous colour scales computed from hue circles (256 colours
// each, first colour first): 0 "Spectrum:red_to_blue", 1
// "Spectrum:red_to_blue+gap", 2 "Spectrum:yellow_to_cyan", 3
// "Spectrum:yellow_to_cyan+gap", 4 "Spectrum:yellow_to_red", 5
// "Color_circle_KWZ", 6 "Color_circle_FQX", 7 "Reds_and_Blues", 8
// "Reds_and_Blues_w_Green".  The scales themselves are the plot library's
// (plot/colour_scales.h).
#pragma once

#define PLIV_N_COMPUTED_SCALES 9

// Name of scale k (static text), or null for k outside 0..8.
const char *PLIV_ComputedScaleName(int k);
