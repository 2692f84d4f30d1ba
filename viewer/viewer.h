// The viewer library's state without windows: one include line per module.
#pragma once

#include "viewer/abstract_objects.h"
#include "viewer/assemble_lists.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_info.h"
#include "viewer/display_objects.h"
#include "viewer/display_objects_info.h"
#include "viewer/domain_parents.h"
#include "viewer/object_lookups.h"
#include "viewer/viewer_groups.h"
#include "viewer/viewer_startup.h"
#include "viewer/trackball.h"
#include "viewer/visual_transform_chain.h"
#include "viewer/standard_views.h"
#include "viewer/view_point.h"
