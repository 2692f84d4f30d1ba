// A scope over every upcall record of the surface library (the per-kind
// records of object_kind_queries.h included), for tests that change
// members of several: each record is remembered when the scope starts and
// installed again when it ends.
//
//   PLIV_UpcallScope upcalls;
//   upcalls.set(&PLIV_ColourUpcalls::colour_mix_mode, f);
//   upcalls.edit([](PLIV_ObjectUpcalls &u) { ... });
//   upcalls.set(SP_type, &PLIV_ADO_KindQueries::center, g);
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/datasets/object_kind_queries.h"
#include "surface/formats/format_upcalls.h"
#include "surface/geometry/geometry_upcalls.h"
#include "surface/link/link_upcalls.h"
#include "surface/loading/loading_upcalls.h"
#include "surface/log/log_upcalls.h"
#include "surface/objects/object_registry.h"
#include "surface/objects/object_upcalls.h"
#include "surface/objects/surface_preparation_hooks.h"
#include "surface/stats/stats_upcalls.h"

class PLIV_UpcallScope
    : public ORNU_UpcallScopes<PLIV_LogUpcallScope, PLIV_LoadingUpcallScope, PLIV_ObjectUpcallScope,
                               PLIV_FormatUpcallScope, PLIV_ColourUpcallScope, PLIV_GeometryUpcallScope,
                               PLIV_StatsUpcallScope, PLIV_LinkUpcallScope, PLIV_ObjectRegistryScope,
                               PLIV_SurfacePreparationHooksScope>,
      public PLIV_KindQueriesScope {
  using Records =
      ORNU_UpcallScopes<PLIV_LogUpcallScope, PLIV_LoadingUpcallScope, PLIV_ObjectUpcallScope, PLIV_FormatUpcallScope,
                        PLIV_ColourUpcallScope, PLIV_GeometryUpcallScope, PLIV_StatsUpcallScope, PLIV_LinkUpcallScope,
                        PLIV_ObjectRegistryScope, PLIV_SurfacePreparationHooksScope>;

 public:
  using PLIV_KindQueriesScope::set;
  using Records::edit;
  using Records::set;
};
