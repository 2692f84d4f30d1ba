// Transform chains between template spaces: the graph of spaces linked by
// the declared transforms (forwards, or backwards where invertible), the
// shortest chain between two spaces, its compaction by multiplying
// neighbouring affine transforms, equivalence of spaces and printing.
// A chain is an ATLAS_XFORM_LIST of owned copies in order of application,
// released with free_xform_list.
#pragma once

#include "atlas/space_registry.h"

// Builds the graph over the global lists; 0 built, -1 no spaces or memory.
int build_space_graph(ATLAS_SPACE_LIST* at_spl, ATLAS_XFORM_LIST* atl_xfl);
// Forgets the graph (the registry reset uses it).
void reset_space_graph(void);

ATLAS_XFORM_LIST* space_transform_chain(const char* src_space, const char* dest_space, int print);
ATLAS_XFORM_LIST* shortest_space_chain(ATLAS_SPACE* at_space1, ATLAS_SPACE* at_space2);
ATLAS_XFORM* link_transform_between(ATLAS_XFORM_LIST* atl_xfl, ATLAS_SPACE* at_space1,
                                    ATLAS_SPACE* at_space2, int* inv_xf);
ATLAS_XFORM_LIST* chain_from_space_path(int* nPath, int N_n, ATLAS_XFORM_LIST* atl_xfl,
                                        ATLAS_SPACE_LIST* at_spl);
int resolve_xform_inverse(ATLAS_XFORM* xf);
int invert_affine(ATLAS_XFORM* xf);
int dup_atlas_xform(ATLAS_XFORM* src_xf, ATLAS_XFORM* dest_xf);
ATLAS_XFORM_LIST* compact_transform_chain(ATLAS_XFORM_LIST* xfl);
ATLAS_XFORM* combine_two_xforms(ATLAS_XFORM* xf1, ATLAS_XFORM* xf2);
int combine_affine_pair(ATLAS_XFORM* xf1, ATLAS_XFORM* xf2, ATLAS_XFORM* xf);
int chain_is_identity(ATLAS_XFORM_LIST* xfl, int compact);
int spaces_equivalent(const char* space1, const char* space2);
ATLAS_SPACE_LIST* reachable_space_list(const char* src_space, ATLAS_SPACE_LIST* at_spl);
void print_reachable_spaces(const char* spacename);
void print_transform_chain(ATLAS_XFORM_LIST* xfl);
void show_chain_between(const char* src_space, const char* dest_space);
// A new identity transform (one record, release with free_xform_fields
// and free).
ATLAS_XFORM* new_identity_transform(void);
