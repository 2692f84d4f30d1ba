// The atlas catalogue: atlases by dataset identifier, reduced lists from
// names, the default atlas names, labelled datasets as session atlases,
// and attributes of an atlas (points, label list, version, references).
#pragma once

#include "atlas/atlas_points.h"
#include "atlas/space_registry.h"

struct THD_STRING_LIST;

ATLAS* get_Atlas_ByDsetID(const char* dsetid, ATLAS_LIST* atlas_list);
// 1 when the dataset carries an ATLAS_LABEL_TABLE and, with a list, is (or
// has just been registered as) an atlas of that list.
int is_Dset_Atlasy(THD_3DIM_DATASET* dset, ATLAS_LIST* atlas_alist);
// A new list of shallow copies (texts and holders shared with the global
// list: free only the array and the record), or null.
ATLAS_LIST* Atlas_Names_to_List(char** atl_names, int natlases);
THD_STRING_LIST* get_atlas_name_list(void);
THD_STRING_LIST* reset_atlas_name_list(void);
ATLAS_LIST* env_atlas_list(void);
int Check_Version_Match(THD_3DIM_DATASET* dset, const char* atname);
const char* atlas_version_string(const char* atname);
int atlas_n_points(const char* atname);
ATLAS_POINT* atlas_points(const char* atname);
ATLAS_POINT_LIST* atlas_point_list(const char* atname);
char** atlas_reference_string_list(const char* atname, int* N_refs);
void print_atlas_point_lists(ATLAS_LIST* atlas_list);
char** atlas_list_distinct_names(ATLAS_LIST* atlas_list);
int copy_atlas(ATLAS* srcatlas, ATLAS* destatlas);
