// The dataset layer: records, editing, disk format and foreign formats.
#pragma once
#include "dataset/ds_records.h"
#include "dataset/ds_disk.h"
#include "dataset/ds_formats.h"
