// The installers of the kinds' records of queries (object_kind_queries.h)
// that this library owns, each in the module of its kind, and the one call
// that installs them all at program start-up.
//
//   PLIV_install_object_kind_queries();   // ORNU_program_startup, the viewer's start-up
#pragma once

// Installs the records of the kinds this library owns (surfaces, volumes,
// tracts, masks, CIFTI domains and datasets), each through the installer of
// its module; the other kinds keep the defaults, which answer "Not ready".  Called by the program start-up.
void PLIV_install_object_kind_queries(void);

// The installers of the owning modules (see PLIV_install_object_kind_queries);
// the datasets' one stands with the record (PLIV_install_dataset_queries).
void PLIV_install_surface_object_queries(void);
void PLIV_install_volume_object_queries(void);
void PLIV_install_tract_queries(void);
void PLIV_install_mask_queries(void);
void PLIV_install_cifti_domain_queries(void);
