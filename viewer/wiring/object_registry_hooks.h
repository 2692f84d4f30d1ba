// Registration of the objects the surface library makes to show a result
// (the segments and spheres of a plane cut) in the common object vector
// and in a viewer.
#pragma once

// Installs the plane-cut objects' registration.
void PLIV_install_object_registry_hooks(void);
