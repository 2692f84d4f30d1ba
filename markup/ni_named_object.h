// A named object: a type name telling what its data pointer points at,
// the object's own name, and the data.  The holder owns neither text nor
// data; the code that fills it decides how they are released.
#pragma once

typedef struct {
  const char *type_name;  // kind of the data, e.g. "ORNU_dataset"
  const char *self_name;  // the object's own name (may be null)
  void *data;             // the object itself
} NI_named_object;
