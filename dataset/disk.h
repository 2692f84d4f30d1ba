// The dataset layer's disk code: header attributes, file names, compressed
// bricks, loading, writing, opening by name, deleting, statistics,
// coordinates and file-system helpers.
#pragma once

#include "dataset/attributes.h"
#include "dataset/compression.h"
#include "dataset/coordinates.h"
#include "dataset/disk_delete.h"
#include "dataset/file_names.h"
#include "runtime/file_name_lists.h"
#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/open_one.h"
#include "dataset/statistics.h"
#include "dataset/write.h"
