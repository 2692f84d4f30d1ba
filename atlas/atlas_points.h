// Label lists of atlases (ATLAS_POINT_LIST), the ATLAS_LABEL_TABLE header
// attribute (markup text of an atlas_point_list group) that carries them
// inside a dataset, and the conversions between the forms.
#pragma once

struct THD_3DIM_DATASET;
#include "markup/ni_dtable.h"

#define ATLAS_CMAX 112  // text fields hold at most 111 characters

struct ATLAS_POINT {
  short val;                 // the region's key (voxel value)
  char name[ATLAS_CMAX];     // structure name
  float cog_x, cog_y, cog_z; // centre of gravity
  short gyoar;               // a small tag carried through
  short okey;                // second key; -999 means the same as val
  char sb_label[ATLAS_CMAX]; // sub-brick label in a probabilistic atlas
  char longname[ATLAS_CMAX]; // long name
};

struct ATLAS_POINT_LIST {
  int n_points;
  ATLAS_POINT* points;
};

struct ATLAS_LUT {
  char rsv[8];
  unsigned char lut[65535][3];
};

// The dataset's ATLAS_LABEL_TABLE as a new list, or null (absent, or not a
// group with parts: the latter with a warning).
ATLAS_POINT_LIST* dset_zarl_to_atlas_list(THD_3DIM_DATASET* dset);
// A parsed group (borrowed) as a new list, or null.
ATLAS_POINT_LIST* zarl_atlas_label_table_to_atlas_list(void* ngr);
// The VAL of the first region whose STRUCT or LONGNAME matches the label
// (blanks and underscores alike; the label's blanks become underscores in
// place); 0 when none.  found (when not null) receives 1 when a region
// matched, so a region keyed 0 is told apart from no match.
int dset_atlas_label_index(THD_3DIM_DATASET* dset, char* lb);
int dset_atlas_label_lookup(THD_3DIM_DATASET* dset, char* lb, int* found);
// A value-label table (borrowed) as a new list, or null.
ATLAS_POINT_LIST* label_table_to_atlas_point_list(Dtable* dtbl);
// One point as a new ATLAS_POINT element (free with NI_free_element).
void* atlas_point_to_zarl_element(ATLAS_POINT* at_pt);
// One point as new markup text (malloc), or null.
char* atlas_point_to_zarl_string(ATLAS_POINT* at_pt);
// The list as an atlas_point_list group into the file (null: stdout).
void atlas_list_to_zarl(ATLAS_POINT_LIST* atp, const char* fname);
// The list as the markup text of an atlas_point_list group (new, malloc),
// the value an ATLAS_LABEL_TABLE attribute holds; null on failure.
char* atlas_list_to_zarl_string(ATLAS_POINT_LIST* atp);
void free_atlas_point_list(ATLAS_POINT_LIST* apl);
void print_atlas_point_list(ATLAS_POINT_LIST* apl);
ATLAS_POINT* atlas_point_named(ATLAS_POINT_LIST* apl, const char* name);
char* atlas_point_longname(ATLAS_POINT_LIST* apl, const char* name);
ATLAS_LUT* read_atlas_lut(THD_3DIM_DATASET* dset);
