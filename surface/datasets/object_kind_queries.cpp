#include "surface/datasets/object_kind_queries.h"

#include <cstdlib>

#include "runtime/text_buffer.h"
#include "runtime/upcall_defaults.h"

namespace {

// A kind without a centre or a range fills nothing: the dispatchers report it.
float *no_centre(const void *, float *) { return nullptr; }
float *no_range(const void *, float *) { return nullptr; }

// The text a kind without a report gives.
char *not_ready_info(const void *ado, int) {
  const int kind = ado ? *static_cast<const int *>(ado) : -1;
  PLIV_STRING *SS = PLIV_StringAppend_va(PLIV_StringAppend(nullptr, nullptr), "Not ready to give info for %s\n",
                                         PLIV_ObjectTypeCode2ObjectTypeName(kind));
  SS = PLIV_StringAppend(SS, nullptr);
  if (!SS) return nullptr;
  char *s = SS->s;
  free(SS);
  return s;
}

// A kind without a view centre does not count.
int no_view_centre(const void *, float *, int *, int *) { return PLIV_CENTRE_SKIP; }

constexpr PLIV_ADO_KindQueries kDefaults{no_centre, no_range, not_ready_info, no_view_centre};

constexpr std::array<PLIV_ADO_KindQueries, N_DO_TYPES> all_defaults() {
  std::array<PLIV_ADO_KindQueries, N_DO_TYPES> a{};
  for (auto &r : a) r = kDefaults;
  return a;
}

constinit std::array<PLIV_ADO_KindQueries, N_DO_TYPES> records = all_defaults();

}  // namespace

const PLIV_ADO_KindQueries &PLIV_kind_queries(int ObjectType) {
  return (ObjectType >= 0 && ObjectType < N_DO_TYPES) ? records[ObjectType] : kDefaults;
}

const PLIV_ADO_KindQueries &PLIV_default_kind_queries(void) { return kDefaults; }

bool PLIV_install_kind_queries(int ObjectType, const PLIV_ADO_KindQueries &q) {
  if (ObjectType < 0 || ObjectType >= N_DO_TYPES) return false;
  records[ObjectType] = ORNU_with_defaults(q, kDefaults);
  return true;
}

PLIV_KindQueriesScope::PLIV_KindQueriesScope() : saved_(records) {}

PLIV_KindQueriesScope::~PLIV_KindQueriesScope() { records = saved_; }
