// The dataset layer: records, editing, disk format, foreign formats,
// time series, masks and volume processing.
#pragma once
#include "dataset/analysis.h"
#include "dataset/auxiliary_data.h"
#include "dataset/volume/volume_api.h"
#include "dataset/slicing/slicing_api.h"
#include "dataset/editing/editing_api.h"
#include "dataset/contrast_inversion.h"
#include "dataset/formats/formats_api.h"
#include "dataset/dataset_from_datablock.h"
#include "dataset/dataset_info_report.h"
#include "dataset/dataset_selectors.h"
#include "dataset/dicom_grid_axes.h"
#include "dataset/disk.h"
#include "dataset/extents.h"
#include "dataset/idcodes.h"
#include "dataset/local_statistic_kernels.h"
#include "dataset/local_statistics.h"
#include "dataset/mastery.h"
#include "dataset/series/series_api.h"
#include "dataset/neighbourhood_smoothness.h"
#include "dataset/notes.h"
#include "dataset/orientation.h"
#include "dataset/purge.h"
#include "dataset/records.h"
#include "dataset/zero_blocks.h"
#include "image/integer_lists.h"
#include "dataset/brick_minmax.h"

// The record modules: orientation, identifier codes, sub-brick auxiliary
// data, editing, mastery, purging, extents, notes and header attributes.

