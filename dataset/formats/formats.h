// Dataset file formats and tables: tab- and comma-separated tables,
// geometry strings and random datasets, NIfTI, 1-D/3-D text datasets and
// opening datasets by name.
#pragma once
#include "dataset/editing/geometry_strings.h"
#include "image/tables.h"
#include "dataset/add_bricks.h"
#include "dataset/formats/nifti_read.h"
#include "dataset/formats/zarl_datasets.h"
#include "dataset/editing/float_dataset.h"
#include "dataset/formats/nifti_write.h"
#include "dataset/extract.h"
#include "dataset/formats/zarl_files.h"
#include "dataset/formats/text_datasets.h"
#include "dataset/open_dataset.h"
#include "dataset/formats/time_concatenation.h"
#include "dataset/formats/markup_type_helpers.h"
#include "dataset/formats/surface_group_reading.h"
#include "dataset/formats/surface_group_writing.h"
#include "dataset/formats/markup_dataset_files.h"
