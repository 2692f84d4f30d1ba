// The dataset layer's analysis services: masks and voxel time series,
// voxel-vector images, correlations, fits and detrending, FFTs and the
// band-pass, clip levels, summary bricks, the automatic mask, neighbourhoods,
// centres of mass, rotations and 3x3 matrices.
#pragma once
#include "dataset/volume/automask.h"
#include "dataset/series/bandpass.h"
#include "dataset/series/bootstrap.h"
#include "dataset/volume/brick_stats.h"
#include "dataset/volume/clip_level.h"
#include "dataset/series/centre_of_mass.h"
#include "dataset/series/correlation.h"
#include "dataset/series/despike.h"
#include "dataset/series/detrend.h"
#include "dataset/series/entropy.h"
#include "dataset/series/fft.h"
#include "dataset/series/histogram_2d.h"
#include "dataset/volume/flip_scale.h"
#include "dataset/series/least_squares.h"
#include "dataset/series/mask.h"
#include "dataset/series/matrix33.h"
#include "dataset/series/matrix.h"
#include "dataset/editing/clusters.h"
#include "dataset/neighbourhoods.h"
#include "dataset/series/rotation_angles.h"
#include "dataset/series/series.h"
#include "dataset/series/time_fit.h"
#include "dataset/zero_pad.h"
#include "dataset/series/series_vectors.h"
