// The atlas-space description files (markup files declaring template
// spaces, transforms, atlases and templates), where they are looked for,
// the registry start-up that reads them once per process, the built-in
// fallback, and the obsolete integer codes of the older built-in atlases.
//
// Description files are read only from places the user controls: the
// directories of ORNU_ATLAS_PATH (else ORNU_PLUGINPATH, ORNU_PLUGIN_PATH)
// and the home directory, or the exact paths that ORNU_SUPP_ATLAS and
// ORNU_LOCAL_ATLAS name.  They are never picked up silently from the
// working directory or from the program search path.
#pragma once

#include "atlas/space_registry.h"

struct THD_STRING_LIST;

// Builds the registry when it does not exist yet; 1 when the atlas and
// space lists exist afterwards, 0 on an allocation failure.
int init_global_atlas_list(void);

// Reads the description files; 1 when the global file was read and the
// space graph built, else 0.
int read_atlas_space_files(void);

// The path of a description file (one of five rotating buffers), empty when
// not found; with file_flag the path is prefixed with "file:".
char* find_atlas_zarl_file(const char* name, int file_flag);

// The custom atlas file (ORNU_SUPP_ATLAS, else CustomAtlases.zarl in
// ORNU_SUPP_ATLAS_DIR); one of three rotating buffers, empty when none.
char* THD_supp_atlas_file(const char* path);

int init_space_structs(ATLAS_XFORM_LIST** atlas_xfl, ATLAS_LIST** atlas_alist,
                       ATLAS_SPACE_LIST** atlas_spaces, ATLAS_TEMPLATE_LIST** atlas_templates);

// Reads one file; returns the number of elements taken.
int read_space_zarl_file(const char* fname, ATLAS_XFORM_LIST* atlas_xfl, ATLAS_LIST* atlas_alist,
                         ATLAS_SPACE_LIST* atlas_spaces, ATLAS_TEMPLATE_LIST* atlas_templates,
                         THD_STRING_LIST* sar);

// Takes one markup element into its list; 1 for the four known kinds.
// Any of the lists may be null (an element for a missing list is refused).
int add_atlas_space_element(void* nel, ATLAS_XFORM_LIST* atlas_xfl, ATLAS_LIST* atlas_alist,
                            ATLAS_SPACE_LIST* atlas_spaces, ATLAS_TEMPLATE_LIST* atlas_templates,
                            THD_STRING_LIST* sar, const char* parentdir);

// Fill one record from an element; 0 when complete, 1 when a required
// attribute is missing.
int read_template_space_element(void* nel, ATLAS_SPACE* at);
int read_xform_element(void* nel, ATLAS_XFORM* atlas_xf);
int read_atlas_element(void* nel, ATLAS* atlas, const char* parentdir);
int read_template_element(void* nel, ATLAS_TEMPLATE* atlas_tpl);

// The first data element of that name read from an open markup stream.
void* find_named_zarl_element(void* ns, const char* elname);

void init_custom_atlas(void);
void set_TT_whereami_version(int atlas_list_v, int whereami_v);
int get_TT_whereami_version(void);

// Names from ORNU_TEMPLATE_SPACE_LIST ("ALL": every registered space).
char** env_template_space_list(int* ntemplates);

// Old atlas codes 0-7 (static texts).
const char* Atlas_Code_to_Atlas_Dset_Name(int code);
const char* Atlas_Code_to_Atlas_Name(int code);
const char* Atlas_Code_to_Atlas_Description(int code);
int Atlas_Dset_Name_to_Atlas_Code(const char* dset_name);
