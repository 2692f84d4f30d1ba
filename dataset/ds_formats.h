// Dataset file formats and tables: tab- and comma-separated tables,
// geometry strings and random datasets, NIfTI, 1-D/3-D text datasets and
// opening datasets by name.
#pragma once
#include "dataset/thd_geomstr.h"
#include "dataset/thd_table.h"
#include "dataset/thd_addbricks.h"
#include "dataset/thd_niftiread.h"
#include "dataset/thd_niml.h"
#include "dataset/thd_floatdset.h"
#include "dataset/thd_niftiwrite.h"
#include "dataset/thd_extract.h"
#include "dataset/thd_niml_files.h"
#include "dataset/thd_1Ddset.h"
#include "dataset/thd_opendset.h"
#include "dataset/thd_tcat.h"
