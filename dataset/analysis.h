// The dataset layer's analysis services: masks and voxel time series,
// voxel-vector images, correlations, fits and detrending, FFTs and the
// band-pass, clip levels, summary bricks, the automatic mask, neighbourhoods,
// centres of mass, rotations and 3x3 matrices.
#pragma once
#include "dataset/automask.h"
#include "dataset/bandpass.h"
#include "dataset/bootstrap.h"
#include "dataset/brick_stats.h"
#include "dataset/clip_level.h"
#include "dataset/centre_of_mass.h"
#include "dataset/correlation.h"
#include "dataset/despike.h"
#include "dataset/detrend.h"
#include "dataset/entropy.h"
#include "dataset/fft.h"
#include "dataset/histogram_2d.h"
#include "dataset/flip_scale.h"
#include "dataset/least_squares.h"
#include "dataset/mask.h"
#include "dataset/matrix33.h"
#include "dataset/matrix.h"
#include "dataset/clusters.h"
#include "dataset/neighbourhoods.h"
#include "dataset/rotation_angles.h"
#include "dataset/series.h"
#include "dataset/time_fit.h"
#include "dataset/zero_pad.h"
#include "dataset/series_vectors.h"
