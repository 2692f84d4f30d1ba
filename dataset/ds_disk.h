// The dataset layer's disk code: header attributes, file names, compressed
// bricks, loading, writing, opening by name, deleting, statistics,
// coordinates and file-system helpers.
#pragma once

#include "dataset/thd_atr.h"
#include "dataset/thd_compress.h"
#include "dataset/thd_coords.h"
#include "dataset/thd_disk_delete.h"
#include "dataset/thd_fnames.h"
#include "dataset/thd_fnames_list.h"
#include "dataset/thd_fs.h"
#include "dataset/thd_load.h"
#include "dataset/thd_open1.h"
#include "dataset/thd_stats.h"
#include "dataset/thd_write.h"
