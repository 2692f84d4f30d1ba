// The process-wide registry of template spaces, transforms between spaces,
// atlases and templates, read once from the atlas-space description files
// (or filled with built-in defaults when there is none).
//
// Every text in these records is a separately allocated copy owned by its
// record (null for an absent attribute); a list owns its element array.
// Lists keep file order and are never de-duplicated: lookups return the
// first match.
#pragma once

#include <cstdio>

#include "runtime/program_settings.h"

struct THD_3DIM_DATASET;
struct ATLAS_DSET_HOLDER;

struct ATLAS_SPACE {
  char* atlas_space;    // the space name
  char* generic_space;  // the generic space it belongs to
};

struct ATLAS_SPACE_LIST {
  int nspaces;
  ATLAS_SPACE* space;
};

struct ATLAS_XFORM {
  char* xform_type;   // "Identity", "Affine", "2-piece", "12-piece", "drummel_mni2tt", ...
  char* xform_name;
  char* source;       // space it starts from
  char* dest;         // space it leads to
  char* coord_order;  // "rai" by default; "lpi" negates x and y around the matrices
  float dist;         // cost in a chain, > 0
  int inverse;        // 1: apply from dest to source
  int post;           // option of the 2-piece transform
  int nelts;          // number of values
  float* xform;       // the values
};

// A transform list; the same record is a chain (in order of application).
struct ATLAS_XFORM_LIST {
  int nxforms;
  ATLAS_XFORM* xform;
};

struct ATLAS {
  char* dset_name;
  char* atlas_space;
  char* atlas_name;
  char* description;
  char* comment;
  char* type;  // "web" (any case) marks a web atlas
  char* orient;
  char* supp_web_info;
  char* supp_web_type;
  char* supp_conn_info;
  char* supp_conn_type;
  int atlas_found;         // 0 not tried, 1 loaded (or web), -1 failed
  ATLAS_DSET_HOLDER* adh;  // loaded state, or null
};

struct ATLAS_LIST {
  int natlases;
  ATLAS* atlas;
};

struct ATLAS_TEMPLATE {
  char* template_name;
  char* template_space;
  char* description;
  char* comment;
};

struct ATLAS_TEMPLATE_LIST {
  int ntemplates;
  ATLAS_TEMPLATE* atlas_template;
};

// A point in a named space (RAI unless orcode says otherwise).
struct ATLAS_COORD {
  float x, y, z;
  char space_name[65];
  char orcode[4];
};

// The four global lists.  Each getter runs the registry start-up once when
// its list is still null; a failed start-up is not retried.
ATLAS_SPACE_LIST* get_global_space_list(void);
ATLAS_XFORM_LIST* get_global_xform_list(void);
ATLAS_LIST* get_global_atlas_list(void);
ATLAS_TEMPLATE_LIST* get_global_template_list(void);

// The global list variables themselves, for the start-up and for tests.
extern ATLAS_SPACE_LIST* global_space_list;
extern ATLAS_XFORM_LIST* global_xform_list;
extern ATLAS_LIST* global_atlas_list;
extern ATLAS_TEMPLATE_LIST* global_template_list;

// Names of the atlases of the custom and session atlas files and of
// datasets registered as atlases (a THD_sarr of the dataset layer).
struct THD_STRING_LIST;
THD_STRING_LIST* get_session_atlas_name_list(int create);

// atlas_debug_level and set_atlas_debug_level: runtime/program_settings.h.
int wami_verb(void);  // the level when >= 2, else 0

int find_space_index(const char* spacename);
int is_known_space(const char* spacename);
int space_index_in_list(ATLAS_SPACE_LIST* asl, ATLAS_SPACE* as);
ATLAS_SPACE* dset_space_record(THD_3DIM_DATASET* dset);
char* atlas_dset_name_of(ATLAS_LIST* atl, const char* atname);
void print_atlas_dset_name(ATLAS_LIST* atl, const char* atname);
ATLAS* get_Atlas_Named(const char* atname, ATLAS_LIST* atlas_list);
// The atlas's name, or one derived from its dataset name (ten 65-byte
// rotating buffers).
const char* Atlas_Name(ATLAS* atl);
ATLAS_XFORM_LIST* identity_xform_chain(const char* space_name);

void free_global_atlas_lists(void);
// Releases the four lists and clears their once-only flags, so that the
// next getter reads the description files again (for tests and tools that
// change the atlas settings during a run).
void reset_global_atlas_lists(void);
void free_space_list(ATLAS_SPACE_LIST* xsl);
void free_space_fields(ATLAS_SPACE* xs);
void free_xform_list(ATLAS_XFORM_LIST* xfl);
void free_xform_fields(ATLAS_XFORM* xf);
void free_atlas_list(ATLAS_LIST* xal);
void free_atlas_fields(ATLAS* xa);
void free_template_list(ATLAS_TEMPLATE_LIST* xtl);
void free_template_fields(ATLAS_TEMPLATE* xt);

void print_space_list(ATLAS_SPACE_LIST* xsl);
void print_xform(ATLAS_XFORM* xf);
void print_xform_list(ATLAS_XFORM_LIST* xfl);
void print_atlas_list(ATLAS_LIST* xal);
void print_atlas_table(ATLAS_LIST* xal);
void print_atlas_comment(ATLAS* xa);
void print_atlas_type(ATLAS* xa);
void print_atlas_orient(ATLAS* xa);
void print_atlas_description(ATLAS* xa);
void print_atlas_web_templates(ATLAS* xa);
void print_atlas_coord(ATLAS_COORD ac);
void print_template_list(ATLAS_TEMPLATE_LIST* xtl);
int print_wrapped_text(const char* text, const char* prefix, int indent, FILE* out);
