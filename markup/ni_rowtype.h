// Row types: the built-in column types and composite types defined at run
// time, with sizes, packing, deep copies and the text form of values.
#pragma once

#include <string>

#include "runtime/ni_lists.h"

#define NI_BYTE 0
#define NI_SHORT 1
#define NI_INT 2
#define NI_FLOAT32 3
#define NI_FLOAT NI_FLOAT32
#define NI_FLOAT64 4
#define NI_DOUBLE NI_FLOAT64
#define NI_COMPLEX64 5
#define NI_COMPLEX NI_COMPLEX64
#define NI_RGB 6
#define NI_RGBA 7
#define NI_STRING 8
#define NI_NUM_BASIC_TYPES 8  // codes 0..7 are fixed-size basic types
#define ROWTYPE_OFFSET 1000
#define ROWTYPE_BASE_CODE 1001
#define ROWTYPE_VARSIZE_MASK 1

typedef struct NI_rowtype NI_rowtype;
struct NI_rowtype {
  int code;
  int size;
  int psiz;
  int algn;
  int flag;
  char *name;
  char *definition;
  int comp_num;
  int *comp_typ;
  int *comp_dim;
  int part_num;
  int *part_typ;
  int *part_off;
  int *part_siz;
  int *part_dim;
  NI_rowtype **part_rowtype;
};

#define ROWTYPE_is_varsize(rt) (((rt)->flag & ROWTYPE_VARSIZE_MASK) != 0)

void rowtype_table_init(void);
int NI_rowtype_define(const char *tname, const char *tdef);
NI_int_array *NI_decode_type_list(const char *tl);
// The number of columns a type list declares, counted without expanding
// it (0 for null or empty text); -1 when a count is out of range.
long long NI_type_list_count(const char *tl);
// The type list of ncol column codes: runs of equal consecutive codes as
// "N*name" (or the name alone for one column), joined by ",", with the
// names of NI_typename in the current naming mode ("" for ncol <= 0).
std::string NI_type_list_text(int ncol, const int *codes);
// True when every name of the type list is a row type and the list gives
// at least one column (null or empty text is no list and passes); else
// false with the problem in *why ("names the unknown type 'x'", ...).
bool NI_type_list_check(const char *tl, std::string *why);
NI_rowtype *NI_rowtype_by_name(const char *nn);
NI_rowtype *NI_rowtype_by_code(int nn);
int NI_rowtype_name_to_code(const char *nn);
int NI_rowtype_name_to_size(const char *nn);
const char *NI_rowtype_code_to_name(int nn);
const char *NI_rowtype_code_to_alias(int nn);
int NI_rowtype_code_to_size(int nn);
// Code of the type named by the word at the start of text (-1 when the text
// does not start with a letter); *wlen receives the word's length.
int NI_rowtype_name_at(const char *text, int *wlen);
void NI_set_typename_mode(int nmode);
const char *NI_typename(int code);
int NI_rowtype_has_string(const NI_rowtype *rt);
int NI_row_byte_size(const NI_rowtype *rt, const void *dpt);
int NI_rows_byte_size(const NI_rowtype *rt, int nrow, const void *dpt);
int NI_pack_row(const NI_rowtype *rt, const void *src, void *dest);
int NI_pack_rows(const NI_rowtype *rt, int nrow, const void *src, void *dest);
void *copy_column(const NI_rowtype *rt, int nrow, const void *cold);
void release_column(const NI_rowtype *rt, int nrow, void *cpt);
void NI_append_value_text(const NI_rowtype *rt, const void *dpt, char *wbuf);
void NI_append_values_text(const NI_rowtype *rt, int nv, const void *dpt, char *wbuf);
void NI_set_raw_strings(int rs);
int NI_get_raw_strings(void);
void NI_set_rowtype_debug(int dbg);

// Count of a variable-length array part ipart within one value.
int NI_rowtype_vdim(const NI_rowtype *rt, const void *dpt, int ipart);
