// The viewer's colour lists, colour planes and their mixing at a glance.
#pragma once
#include "viewer/colour_list_mixing.h"
#include "viewer/colour_lists.h"
#include "viewer/colour_plane_files.h"
#include "viewer/colour_plane_lists.h"
#include "viewer/explicit_colour_planes.h"
#include "viewer/link_overlay_labels.h"
#include "viewer/overlay_inode_release.h"
#include "viewer/surface_colour_mixing.h"
