// Displayable-object type codes from their names (the reverse of
// PLIV_ObjectTypeCode2ObjectTypeName, object_type_names.h).
#pragma once

// The code of a type name ("NOT_SET_type" -1 ... "Number_Of_DO_Types" 30),
// compared whole and case-sensitively; -1 for null, "WhatTheWhat" and any
// other text.
int PLIV_ObjectTypeName2ObjectTypeCode(const char *name);
