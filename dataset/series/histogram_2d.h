// The process-wide two-dimensional histogram of paired values with its two
// marginals (bilinear spreading over the knots), its bin settings (count,
// explicit, equal-width or equalised boundaries, tail clipping), and the
// byte quantisation of paired vectors by the same settings.
#pragma once

#include "image/mri_image.h"
#include "numeric/numeric_types.h"

void reset_2Dhist(void);
void set_2Dhist_bin_power(double pw);
void set_2Dhist_bin_count(int nb);
int get_2Dhist_bin_count(void);
int fetch_2Dhist_joint(float **xyhist);
int fetch_2Dhist_marginals(float **xh, float **yh);
void set_2Dhist_xybin(int nb, const float *xb, const float *yb);
void set_2Dhist_xybin_equal_width(int nb, float xbot, float xtop, float ybot, float ytop);
void set_2Dhist_xybin_equalized(int nb, int n, const float *x, const float *y);
int get_2Dhist_xybin(float **xb, float **yb);
float_pair clipate(int n, const float *x);
void set_2Dhist_xyclip(int n, const float *x, const float *y);
int get_2Dhist_xyclip(float *xbc, float *xtc, float *ybc, float *ytc);
void stuff_2Dhist(int n, const float *xar, const float *yar, const float *war, int addon, float xbot, float xtop,
                  float ybot, float ytop);
void build_2Dhist(int n, const float *x, const float *y, const float *w, float xbot, float xtop, float ybot,
                  float ytop);
void add_to_2Dhist(int n, const float *x, const float *y, const float *w, float xbot, float xtop, float ybot,
                   float ytop);
void normalize_2Dhist(void);
// The total weight put into the current histogram (normalising keeps it).
float get_2Dhist_total_weight(void);
// Two rows (x bins, y bins) of the m selected pairs as a new m x 2 byte
// image, or null.
MRI_IMAGE *build_byteized_vectors(int n, const float *x, const float *y, float xbot, float xtop, float ybot,
                                  float ytop);
