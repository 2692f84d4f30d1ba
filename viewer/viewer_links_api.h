// The viewer's links to other programs and between objects at a glance.
#pragma once
#include "viewer/inode_links.h"
#include "viewer/link_incoming_handlers.h"
#include "viewer/volume_viewer_link.h"
