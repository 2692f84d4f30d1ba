// Displayable-object type codes (the do_type of a shared record's header)
// and their names.
#pragma once

typedef int PLIV_DO_Types;
enum {
  NOT_SET_type = -1,
  not_DO = 0,
  SO_type = 1,     // "Surface"
  AO_type = 2,     // "Axis"
  ROIdO_type = 3,  // "ROI_drawn"
  ROIO_type = 4,   // "ROI"
  GO_type = 5,
  LS_type = 6,  // "Line_Segment"
  NBLS_type = 7,
  OLS_type = 8,
  NBOLS_type = 9,
  NBV_type = 10,
  ONBV_type = 11,
  SP_type = 12,  // "Sphere"
  NBSP_type = 13,
  PL_type = 14,  // "Plane"
  VO_type = 15,
  NBT_type = 16,
  SBT_type = 17,
  DBT_type = 18,
  NIDO_type = 19,
  ANY_DSET_type = 20,
  GDSET_type = 21,
  MD_DSET_type = 22,
  TRACT_type = 23,
  GRAPH_LINK_type = 24,
  MASK_type = 25,
  DIR_type = 26,
  ONDIR_type = 27,
  PNT_type = 28,
  CDOM_type = 29,
  N_DO_TYPES = 30  // a count, not a kind of object
};

// The name of a displayable-object type code, a constant text:
// "NOT_SET_type" for -1 ... "Number_Of_DO_Types" for 30, "WhatTheWhat!"
// for codes below -1 or above 30.  Prints nothing.
const char *PLIV_ObjectTypeCode2ObjectTypeName(int code);
