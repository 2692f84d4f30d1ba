// Dataset file formats and tables: tab- and comma-separated tables,
// geometry strings and random datasets, NIfTI, 1-D/3-D text datasets and
// opening datasets by name.
#pragma once
#include "dataset/geometry_strings.h"
#include "image/tables.h"
#include "dataset/add_bricks.h"
#include "dataset/nifti_read.h"
#include "dataset/zarl_datasets.h"
#include "dataset/float_dataset.h"
#include "dataset/nifti_write.h"
#include "dataset/extract.h"
#include "dataset/zarl_files.h"
#include "dataset/text_datasets.h"
#include "dataset/open_dataset.h"
#include "dataset/time_concatenation.h"
#include "dataset/markup_type_helpers.h"
#include "dataset/surface_group_reading.h"
#include "dataset/surface_group_writing.h"
#include "dataset/markup_dataset_files.h"
