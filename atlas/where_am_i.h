// The where-am-I query: which labelled regions lie at or near a point.
//
// TT_whereami takes an RAI coordinate (mm) in a named template space and an
// atlas list (null: the global list) and returns the report text of the
// regions found (caller frees), or null.  With the where-am-I version 1 the
// older method (whereami_9yards) runs; otherwise the coordinate is carried
// into the space of every reachable atlas and each is asked with
// whereami_in_atlas.
#pragma once

#include "atlas/atlas_query.h"
#include "atlas/space_registry.h"

char* TT_whereami(float x, float y, float z, const char* space_name, ATLAS_LIST* atlas_alist);

// Builds the query over every atlas reachable from the coordinate's space.
// 1 on success (*wamip set, possibly to null), 0 on failure (*wamip not
// set, nothing left allocated).
int whereami_3rdBase(ATLAS_QUERY** wamip, ATLAS_LIST* atlas_alist, ATLAS_COORD ac);

// Appends what the named atlas holds at and near the coordinate (already in
// the atlas's space) to *wamip, creating the query when it is null.
// 1 on success, 0 on failure (the zones already in the query stay).
int whereami_in_atlas(const char* aname, ATLAS_QUERY** wamip, ATLAS_COORD ac);
