/*
 * Turns a type code into its name by a lookup in one constant table.
 */
#include "surface/datasets/object_type_names.h"

// The result points to a string literal: it stays valid for the whole run, and the caller must not
// free or change it.
const char *PLIV_ObjectTypeCode2ObjectTypeName(int code) {
  // Indexed by code + 1.
  static const char *const kNames[] = {"NOT_SET_type",
                                       "not_DO",
                                       "Surface",
                                       "Axis",
                                       "ROI_drawn",
                                       "ROI",
                                       "GO",
                                       "Line_Segment",
                                       "Node_Based_Line_Segment",
                                       "Oriented_Line_Segment",
                                       "Oriented_Node_Based_Line_Segment",
                                       "Node_Based_Vector",
                                       "Oriented_Node_Based_Vector",
                                       "Sphere",
                                       "Node_Based_Sphere",
                                       "Plane",
                                       "VO",
                                       "NBT",
                                       "SBT",
                                       "DBT",
                                       "NIDO",
                                       "ANY_DSET",
                                       "GDSET",
                                       "MD_DSET",
                                       "TRACT",
                                       "GRAPH_LINK",
                                       "MASK",
                                       "Direction",
                                       "Oriented_Direction",
                                       "Point",
                                       "CDOM",
                                       "Number_Of_DO_Types"};
  // Codes run from -1 to 30, so the table needs 30 + 2 = 32 names; raising N_DO_TYPES without
  // adding a name stops the build. Only the number of names is checked, so their order must be
  // kept by hand.
  static_assert(sizeof kNames / sizeof kNames[0] == N_DO_TYPES + 2, "one name per code");
  // Code 31 would index entry 32, one past the table's end.
  if (code < NOT_SET_type || code > N_DO_TYPES) return "WhatTheWhat!";
  // Code -1 reads entry 0, "NOT_SET_type", and code 4 reads entry 5, "ROI".
  return kNames[code + 1];
}
