// The slicing part of the dataset layer at a glance: brick views, slices and resampling.
#pragma once
#include "dataset/slicing/brick_slice_copy.h"
#include "dataset/slicing/brick_views.h"
#include "dataset/slicing/dataset_slice.h"
#include "dataset/slicing/resample_dataset.h"
#include "dataset/slicing/slice_interpolation.h"
#include "dataset/slicing/warp_records.h"
