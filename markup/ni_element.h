// Markup records in memory: data elements, groups and processing
// instructions, with their attributes, group membership and release.
// Every record begins with its kind code, so an untyped pointer can be
// dispatched by reading the first int.
#pragma once

#include "markup/ni_base.h"
#include "markup/ni_rowtype.h"

#define NI_ELEMENT_TYPE 17
#define NI_GROUP_TYPE 18
#define NI_PROCINS_TYPE 19

#define NI_TEXT_MODE 0
#define NI_BINARY_MODE 1
#define NI_BASE64_MODE 2
#define NI_HEADERONLY_FLAG (1 << 8)
#define NI_HEADERSHARP_FLAG (1 << 9)

typedef struct {
  int type;  // 17
  int out_mode;
  char *name;
  int attr_num;
  char **attr_name;
  char **attr_value;
  int vec_num;
  int vec_len;
  int vec_filled;
  int *vec_type;
  void **vec;
  char **vec_label;
  int vec_rank;
  int *vec_axis_len;
  float *vec_axis_delta;
  float *vec_axis_origin;
  char **vec_axis_unit;
  char **vec_axis_label;
  char *title;
} NI_element;

typedef struct {
  int type;  // 18
  int out_mode;
  int attr_num;
  char **attr_name;
  char **attr_value;
  int part_num;
  int *part_typ;
  void **part;
  char *name;
} NI_group;

typedef struct {
  int type;  // 19
  int attr_num;
  char **attr_name;
  char **attr_value;
  char *name;
} NI_procinst;

// 17, 18 or 19 from the first int; -1 for null or anything else.
int NI_element_type(const void *nini);
// The record's name (owned by it); null for null or another kind.
char *NI_element_name(const void *nini);

NI_element *NI_new_data_element(const char *name, int veclen);
NI_group *NI_new_group_element(void);
NI_procinst *NI_new_processing_instruction(const char *name);
void NI_rename_group(NI_group *ngr, const char *nam);

// Release a record and everything it owns (a group with all its parts).
void NI_free_element(void *nini);
// Release only the column storage (of an element, or of a group's parts).
void NI_free_element_data(void *nini);

// Attributes of any of the three kinds.  Values are copied.
void NI_set_attribute(void *nini, const char *attr, const char *val);
// The value (owned by the record); "" for an attribute without value;
// null when absent.
char *NI_get_attribute(const void *nini, const char *attr);
char *NI_get_attribute_nocase(const void *nini, const char *attr);
char *NI_get_attribute_cmp(const void *nini, const char *attr, int (*cmp)(const char *, const char *));
void NI_remove_attribute(void *nini, const char *attr);
void NI_copy_all_attributes(const void *nisrc, void *nitrg);

void NI_add_to_group(NI_group *ngr, void *nini);
void NI_remove_from_group(NI_group *ngr, void *nini);
// Parts of the group named nam; *nipt receives a new array (free it with
// NI_free, not its entries).
int NI_search_group_shallow(const NI_group *ngr, const char *enam, void ***nipt);
int NI_search_group_deep(const NI_group *ngr, const char *enam, void ***nipt);
