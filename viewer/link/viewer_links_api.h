// The viewer's links to other programs and between objects at a glance.
#pragma once
#include "viewer/link/link_incoming_handlers.h"
#include "viewer/link/volume_viewer_link.h"
#include "viewer/objects/inode_links.h"
