// The dataset layer: records, editing, disk format, foreign formats,
// time series, masks and volume processing.
#pragma once
#include "dataset/ds_records.h"
#include "dataset/ds_disk.h"
#include "dataset/ds_formats.h"
#include "dataset/ds_analysis.h"
