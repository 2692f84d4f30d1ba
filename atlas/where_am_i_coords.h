// Where-am-I coordinates (filling, naming, carrying into other spaces) and
// the process-wide search limits.
#pragma once

#include "atlas/atlas_load.h"

int wami_env_max_find(void);
// Zero or less restores the environment's limit.
void set_wami_max_find(int n);
int get_wami_max_find(void);
float wami_env_max_search_rad(void);
void set_wami_max_search_rad(float r);
float get_wami_max_search_rad(void);
float get_wami_prob_min(void);
// Accepts values above 0 and up to 1; others change nothing.
void set_wami_prob_min(float p);
float wami_prob_scale(void);  // 250: the stored value of probability 1
int is_probabilistic_atlas(ATLAS* atlas);
int XYZ_to_AtlasCoord(const char* orcode, const char* spacename, ATLAS_COORD* ac, float x, float y, float z);
int set_coord_space_name(ATLAS_COORD* ac, const char* spacename);
int is_coord_space_named(const char* name, ATLAS_COORD ac);
// Not to be freed; a later call may overwrite the text.
const char* wami_default_atlas_name(void);
// Fills acl[i] for out_spaces[i]; both orientations must be RAI, else 0 comes back and acl is
// untouched.
int transform_atlas_coords(ATLAS_COORD ac, char** out_spaces, int N_out_spaces, ATLAS_COORD* acl,
                           const char* orcode);
void set_wami_no_regions_quiet(int v);
int get_wami_no_regions_quiet(void);
