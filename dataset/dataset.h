// The dataset layer: records, editing, disk format, foreign formats,
// time series, masks and volume processing.
#pragma once
#include "dataset/records.h"
#include "dataset/disk.h"
#include "dataset/formats.h"
#include "dataset/analysis.h"
