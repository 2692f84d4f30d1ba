// The viewer's part of loading a graph dataset (one already read and
// listed by PLIV_LoadDsetOntoSO_eng): its graph record and colour plane,
// the network of tract bundles it carries or links to, its display objects
// in every viewer, and a redisplay.
#pragma once

#include "surface/datasets/surface_dataset.h"

// With SetupOverlay non-zero: the graph record (made on a first load; a
// reload keeps it and recycles its plane, and makes one after the warning
// "That is weird, should this happen?" when it has none), the plane
// (defaults on a new plane), the network group (the dataset's "network"
// part, else the file named by its "network_link" part) and its bundle-tag
// table, colouring.  Then the graph display objects, made and registered
// with every viewer, and with LaunchDisplay a remix when a viewer exists,
// and, when the controller has its column-switch menus, their lists and
// the plane widgets of the first plane.  reload: the dataset was already
// listed.  True on success; false after a message.
bool PLIV_LoadGraphDsetDisplay(const char *fname, PLIV_DSET *dset, int SetupOverlay, int LaunchDisplay, bool reload);

// Installs it as the dataset loader's graph dataset step.
void PLIV_install_graph_dataset_loading(void);
