// The largest node index of a surface dataset, for the start-up option
// "-pad_to_node d:DSET" (installed as the runtime's pad_node_lookup).
#pragma once

// Opens dset_name as a dataset; when it opens, *max_node gets the largest
// entry of its node-index list (-1 when it has none), the dataset is
// released and the result is 1.  0 when it cannot be opened.
int PLIV_pad_node_lookup(const char *dset_name, int *max_node);
