// ROI strings (ATLAS:LABEL or ATLAS:SIDE:LABEL), the chunked view of atlas
// labels, the scoring of atlas regions against a sought region, and the
// mask dataset an ROI string opens as.
#pragma once

#include "atlas/atlas_load.h"

struct ATLAS_REGION {
  char side;         // 'u', or 'l', 'r', 'b' from an ROI string
  char* orig_label;  // the label as given
  char* long_label;  // long name or null
  int id;            // region code (0 for a decoded ROI string)
  int N_chnks;
  char** chnks;      // lower-case words and numbers of the label
  char* atlas_name;
};

struct REGION_ATLAS {
  char* atlas_name;
  int N_regions;
  ATLAS_REGION** reg;
};

struct ATLAS_SEARCH {
  int* index;
  float* score;
  int n_regions;
  int n_match;
};

ATLAS_REGION* Atlas_Chunk_Label(const char* lbli, int id, const char* aname, const char* longname);
ATLAS_REGION* Free_Atlas_Region(ATLAS_REGION* aar);
void Show_Atlas_Region(ATLAS_REGION* aar);
int Same_Chunks(ATLAS_REGION* aar1, ATLAS_REGION* aar2);
REGION_ATLAS* Build_Atlas(const char* aname, ATLAS_LIST* atlas_list);
void Show_Atlas(REGION_ATLAS* aa);
REGION_ATLAS* Free_Atlas(REGION_ATLAS* aa);
ATLAS_REGION* ROI_String_Decode(const char* str, ATLAS_LIST* atlas_list);
ATLAS_SEARCH* Find_Atlas_Regions(REGION_ATLAS* aa, ATLAS_REGION* ur, ATLAS_SEARCH* usethissearch);
char* Report_Found_Regions(REGION_ATLAS* aa, ATLAS_REGION* ur, ATLAS_SEARCH* as, int* nexact);
ATLAS_SEARCH* Free_Atlas_Search(ATLAS_SEARCH* as);
void Set_Show_Atlas_Mode(int md);
void Set_ROI_String_Decode_Verbose(int v);

// The mask dataset of an ROI string (new, caller deletes), or null.
THD_3DIM_DATASET* open_ROIstring_dset(const char* aname);
THD_3DIM_DATASET* THD_3dim_from_ROIstring(const char* shar, ATLAS_LIST* atlas_list);
THD_3DIM_DATASET* Atlas_Region_Mask(ATLAS_REGION* aar, int* codes, int n_codes, ATLAS_LIST* atlas_list);
const char* set_reference_space_name(const char* name);
const char* get_reference_space_name(void);
int matches_reference_space(const char* name);
