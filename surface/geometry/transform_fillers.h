// Fixed kinds of 4 x 4 affine transforms (row by row, [r][c]; the last
// column holds the translation): a scaling, a reflection of x and y, and a
// seeded random transform.  Every routine writes all 16 elements.
#pragma once

// diag(Scale[0], Scale[1], Scale[2], 1).  True.
bool PLIV_FillScaleXform(double xform[4][4], const double Scale[3]);
// diag(-1, -1, 1, 1).  True.
bool PLIV_FillXYnegXform(double xform[4][4]);
// A random transform from the platform generator seeded with seed (srand):
// type 1 a translation (each in [0, 1]), type 2 a rotation about a random
// axis by an angle in [0, pi] followed by a translation, type 3 twelve
// random affine elements over the row (0, 0, 0, 1).  The same seed and
// type give the same matrix.  1, or 0 after "Bad random matrix type" with
// an all-zero matrix.
int PLIV_FillRandXform(double xform[4][4], int seed, int type);
