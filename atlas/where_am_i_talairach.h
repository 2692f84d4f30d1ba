// The older where-am-I method: the coordinate (TLRC, MNI or MNI_ANAT) is
// carried into the Talairach space by the built-in transforms and every
// atlas of the list is searched there, without transform chains.
#pragma once

#include "atlas/atlas_query.h"
#include "atlas/space_registry.h"

// *wamip must hold null.  1 on success (*wamip holds the new query), 0 on
// failure (*wamip not set, nothing left allocated).
int whereami_9yards(ATLAS_QUERY** wamip, ATLAS_LIST* atlas_alist, ATLAS_COORD ac);
