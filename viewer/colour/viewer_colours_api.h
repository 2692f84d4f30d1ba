// The viewer's colour lists, colour planes and their mixing at a glance.
#pragma once
#include "viewer/colour/colour_list_mixing.h"
#include "viewer/colour/colour_plane_files.h"
#include "viewer/colour/colour_plane_lists.h"
#include "viewer/colour/explicit_colour_planes.h"
#include "viewer/colour/link_overlay_labels.h"
#include "viewer/colour/surface_colour_mixing.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/overlay_inode_release.h"
