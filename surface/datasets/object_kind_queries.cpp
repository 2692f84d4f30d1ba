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

void PLIV_install_object_kind_queries(void) {
  PLIV_install_surface_object_queries();
  PLIV_install_axis_queries();
  PLIV_install_segment_queries();
  PLIV_install_sphere_point_queries();
  PLIV_install_plane_queries();
  PLIV_install_volume_object_queries();
  PLIV_install_tract_queries();
  PLIV_install_mask_queries();
  PLIV_install_cifti_domain_queries();
  PLIV_install_dataset_queries();
}

PLIV_KindQueriesScope::PLIV_KindQueriesScope() : saved_(records) {}

PLIV_KindQueriesScope::~PLIV_KindQueriesScope() { records = saved_; }
