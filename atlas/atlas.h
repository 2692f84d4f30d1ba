// The atlas layer: template spaces, transforms between them, atlases and
// their label tables, ROI strings as masks, and the general routines
// (permutation sorts, approximate matching, option suggestions, strings).
#pragma once

#include "atlas/atlas_catalog.h"
#include "atlas/atlas_labels.h"
#include "atlas/atlas_load.h"
#include "atlas/atlas_points.h"
#include "atlas/atlas_query.h"
#include "atlas/atlas_roi.h"
#include "atlas/atlas_sort.h"
#include "atlas/atlas_zarl.h"
#include "atlas/builtin_xforms.h"
#include "atlas/dataset_space.h"
#include "atlas/old_atlas_tables.h"
#include "atlas/session_spaces.h"
#include "atlas/space_chain.h"
#include "atlas/space_registry.h"
#include "atlas/value_labels.h"
#include "atlas/web_queries.h"
#include "atlas/where_am_i.h"
#include "atlas/where_am_i_coords.h"
#include "atlas/where_am_i_report.h"
#include "atlas/where_am_i_talairach.h"
#include "atlas/xform_apply.h"
#include "runtime/program_options.h"
#include "runtime/text_helpers.h"
#include "runtime/text_match.h"
