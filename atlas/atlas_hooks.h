// The services this layer lends the dataset layer: opening a region
// expression given as a dataset name, the generic space of a template
// space, and label values from atlas label tables.
#pragma once

// Installs the dataset layer's upcalls that this layer answers (region
// expressions, generic spaces, label values; dataset/upcalls.h).  Programs call
// it once at start-up; without it the dataset layer answers alone (no region
// datasets, a space is its own generic space, labels from value-label
// tables only).
void THD_install_atlas_hooks(void);
