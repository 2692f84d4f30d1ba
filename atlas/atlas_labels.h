// Display text of atlas labels, cleaning and side words, the label of a
// key (also for atlases whose sides share keys) and of a probabilistic
// sub-brick, and voxel values of atlas sub-bricks.  Routines returning text
// use a static buffer each, overwritten by the next call.
#pragma once

#include "atlas/atlas_load.h"

int Atlas_Name_Type(void);  // 0 name, 1 longname, 2 both (ORNU_ATLAS_NAME_TYPE)
void set_Atlas_Name_Type(int type);
char* Atlas_Point_Label(ATLAS_POINT* atp);
char* Atlas_Label_Longname(ATLAS* atlas, const char* name);
char* Clean_Atlas_Label(const char* lb);
char* Clean_Atlas_Label_to_Prefix(const char* lb);
char* AddLeftRight(char* name, char lr);
char* NoLeftRight(char* name);
char Is_Side_Label(char* str, char* opt);
char MNI_Anatomical_Side(ATLAS_COORD ac);
char Atlas_Voxel_Side(THD_3DIM_DATASET* dset, int k1d, unsigned char* lrmask);
char* Atlas_Val_Key_to_Val_Name(ATLAS* atlas, int tdval);
char* Atlas_Key_Side_Name(ATLAS* atlas, int key, float* lr);
char* Atlas_Closest_Name(const char* target, ATLAS_LIST* atlas_list);
char* prob_atlas_sb_to_label(ATLAS* atlas, int sb, int* key);
int Atlas_Voxel_Ival(ATLAS* atlas, int sb, int vox);
float Atlas_Voxel_Fval(ATLAS* atlas, int sb, int vox);
char** atlas_point_coord_labels(const char* atname, int flip);
int atlas_points_have_gyoar(ATLAS_POINT* apl, int n_points);
int max_atlas_point_label_width(ATLAS_POINT* apl, int n_points);
