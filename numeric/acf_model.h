#pragma once
// Fit of a measured spatial autocorrelation by the mixed model
//   ACF(r) = a exp(-r^2 / (2 b^2)) + (1 - a) exp(-r / c)
// and the full width at half maximum of the fitted curve.

#include "image/mri_image.h"
#include "numeric/numeric_types.h"

// The fit on npt grid offsets (i, j, k) with one ACF value each and voxel
// sizes (sizes <= 0 count as 1).  Returns (a, b, c, FWHM); all four are -1
// on failure (fewer than 5 points, no value at or below 0.5, a failed
// minimisation, or a first value at or below 0.5 that is not positive).
float_quad ACF_points_to_modelE(int npt, const short* i, const short* j, const short* k,
                                const float* val, float dx, float dy, float dz);

// The same fit on a neighbourhood point list record (the dataset layer's
// KDX_CLUSTER: point count num_pt, offset arrays i, j, k, values mag).
template <typename Cluster>
float_quad ACF_cluster_to_modelE(const Cluster* cl, float dx, float dy, float dz) {
  if (cl == nullptr) return ACF_points_to_modelE(0, nullptr, nullptr, nullptr, nullptr, dx, dy, dz);
  return ACF_points_to_modelE(cl->num_pt, cl->i, cl->j, cl->k, cl->mag, dx, dy, dz);
}

// The N x 4 float table of the last successful fit (radius, measured ACF,
// model ACF, Gaussian of the same FWHM), or null.  Owned by this module.
MRI_IMAGE* ACF_get_model_image(void);

// Least-squares cost of (a, b, c) over the current fit's points.
double ACF_model_cost(int npar, double* par);
