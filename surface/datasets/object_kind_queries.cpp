#include "surface/datasets/object_kind_queries.h"

namespace {

constinit std::array<PLIV_ADO_KindQueries, N_DO_TYPES> records{};
constexpr PLIV_ADO_KindQueries none{};

}  // namespace

const PLIV_ADO_KindQueries &PLIV_kind_queries(int ObjectType) {
  return (ObjectType >= 0 && ObjectType < N_DO_TYPES) ? records[ObjectType] : none;
}

bool PLIV_install_kind_queries(int ObjectType, const PLIV_ADO_KindQueries &q) {
  if (ObjectType < 0 || ObjectType >= N_DO_TYPES) return false;
  records[ObjectType] = q;
  return true;
}

PLIV_KindQueriesScope::PLIV_KindQueriesScope() : saved_(records) {}

PLIV_KindQueriesScope::~PLIV_KindQueriesScope() { records = saved_; }
