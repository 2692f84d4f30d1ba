// Colour gradients along a fixed wheel of eight colours, and colouring of
// values by equal-width bins.  Both print their working on standard error;
// positions outside the wheel (0 to 7) end the program with status 1.
//
//   float *c = PLIV_createColGradient(nullptr, 8, false);  // the eight wheel colours
//   float *v = PLIV_assignColors(data, c, n, 8, nullptr);   free(v); free(c);
#pragma once

// Colours (three floats each, the caller frees them).  allGiven with col
// given: one colour per position col[0..numSeg-1].  Otherwise an even
// gradient of numSeg colours (700 when negative) from col[0] to col[1]
// (0 to 7 when col is null), upwards or downwards.  Positions are snapped
// to tenths.  Null for a count of 0.
float *PLIV_createColGradient(const float *col, int numSeg, bool allGiven);
// Per value the colour (of col, three floats per bin) of the first of
// numColors equal-width bins whose upper bound holds it ((0, 0, 0) above
// them all); range (or null) fixes the lower bounds.  A new array of
// numDat colours the caller frees.
float *PLIV_assignColors(const float *dat, const float *col, int numDat, int numColors, const float *range);
