/*
 * Fills the query records of the library's own object kinds by running their installers one after
 * another.
 */
#include "surface/objects/object_kind_installers.h"

#include "surface/datasets/object_kind_queries.h"

void PLIV_install_object_kind_queries(void) {
  PLIV_install_surface_object_queries();
  PLIV_install_volume_object_queries();
  PLIV_install_tract_queries();
  PLIV_install_mask_queries();
  PLIV_install_cifti_domain_queries();
  PLIV_install_dataset_queries();
}
