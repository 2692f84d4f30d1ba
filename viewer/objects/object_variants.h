// The drawing variant of a displayable object ("GMATRIX", "TheShadow", ...)
// as a text that the object keeps; null or "" when it has none.  The
// graph-link module installs the source; the headless default gives no
// object a variant.  The object controller, the datum coordinates and the
// standard views ask for it.
#pragma once

#include "runtime/upcall_scope.h"

typedef const char *(*PLIV_ADO_variant_source)(const void *ado);
typedef struct {
  PLIV_ADO_variant_source ado_variant;
} PLIV_ObjectVariantHooks;
// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_ObjectVariantHooks &PLIV_object_variant_hooks(void);
void PLIV_install_object_variant_hooks(const PLIV_ObjectVariantHooks &hooks);
using PLIV_ObjectVariantHooksScope =
    ORNU_UpcallScope<PLIV_ObjectVariantHooks, PLIV_object_variant_hooks, PLIV_install_object_variant_hooks>;
// The variant of ado through the installed source; "" when none.
const char *PLIV_ADO_variant(const void *ado);
