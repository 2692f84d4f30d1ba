/*
 * Holds one table with a record of routines for each kind of object and answers lookups by kind
 * code. The table starts filled with defaults, and installing overwrites its entries in place with
 * defaults put where members are null, so references handed out earlier see the new routines. A
 * scope object copies the whole table and puts it back when it ends.
 */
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
  // The kind code is read through the object's address, so an object passed here has to begin with
  // an int holding it.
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
int no_view_centre(const void *, const char *, float *, int *, int *) { return PLIV_CENTRE_SKIP; }

constexpr PLIV_ADO_KindQueries kDefaults{no_centre, no_range, not_ready_info, no_view_centre};

constexpr PLIV_KindQueryTable all_defaults() {
  PLIV_KindQueryTable t{};
  for (auto &r : t.kind) r = kDefaults;
  return t;
}

// Filled at compile time, so it is ready even for code that installs records during static
// initialisation.
constinit PLIV_KindQueryTable records = all_defaults();

}  // namespace

const PLIV_KindQueryTable &PLIV_kind_query_table(void) { return records; }

void PLIV_install_kind_query_table(const PLIV_KindQueryTable &t) {
  for (int k = 0; k < N_DO_TYPES; ++k) records.kind[k] = ORNU_with_defaults(t.kind[k], kDefaults);
}

const PLIV_ADO_KindQueries &PLIV_kind_queries(int ObjectType) {
  return (ObjectType >= 0 && ObjectType < N_DO_TYPES) ? records.kind[ObjectType] : kDefaults;
}

const PLIV_ADO_KindQueries &PLIV_default_kind_queries(void) { return kDefaults; }

PLIV_KindQueriesScope::PLIV_KindQueriesScope() : saved_(records) {}

// The whole table is put back, which also undoes installs made by other code during the scope.
PLIV_KindQueriesScope::~PLIV_KindQueriesScope() { records = saved_; }
