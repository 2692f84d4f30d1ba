// The dataset layer: records, editing, disk format, foreign formats,
// time series, masks and volume processing.
#pragma once
#include "dataset/records.h"

// The record modules: orientation, identifier codes, sub-brick auxiliary
// data, editing, mastery, purging, extents, notes and header attributes.
#include "dataset/auxiliary_data.h"
#include "dataset/dataset_attributes.h"
#include "dataset/dataset_from_datablock.h"
#include "dataset/dataset_selectors.h"
#include "dataset/edit_coerce.h"
#include "dataset/edit_empty_copy.h"
#include "dataset/edit_items.h"
#include "dataset/edit_substitute_brick.h"
#include "dataset/extents.h"
#include "dataset/idcodes.h"
#include "dataset/mastery.h"
#include "dataset/notes.h"
#include "dataset/orientation.h"
#include "dataset/purge.h"
#include "dataset/zero_blocks.h"
#include "image/integer_lists.h"

#include "dataset/disk.h"
#include "dataset/formats.h"
#include "dataset/analysis.h"
#include "dataset/calculator_masks.h"
#include "dataset/brain_normalise.h"
#include "dataset/brain_normalise_settings.h"
#include "dataset/brain_normalise_clips.h"
#include "dataset/brain_normalise_head_mask.h"
#include "dataset/watershed.h"
#include "dataset/seeded_distance.h"
#include "dataset/warp_dataset.h"
#include "dataset/masked_copy.h"
