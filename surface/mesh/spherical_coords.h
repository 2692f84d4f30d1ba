// Spherical (radius r, azimuth theta from +x towards +y, elevation phi above
// the x-y plane; radians, doubles) and Cartesian (floats) coordinates of n
// points about an optional centre (three floats; null: the origin).
#pragma once

// New array of 3n floats, owned by the caller; null for n < 1 or a null
// input (silently), or after a logged report when memory runs out.
float *PLIV_Sph2Cart(const double *sph, int nsph, const float *center);
// New array of 3n doubles (r, theta, phi per point), owned by the caller;
// null as above.
double *PLIV_Cart2Sph(const float *coord, int N_Coord, const float *center);
