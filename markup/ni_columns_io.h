// The data part of a data element: columns written to and read from a
// stream in text, binary or base64 form.
#pragma once

#include "markup/ni_rowtype.h"
#include "markup/ni_stream.h"

#define NI_SWAP_MASK 1
#define NI_LTEND_MASK 2
// Null columns are sized as rows arrive (up to col_len) and end holding
// exactly the rows read, not col_len.
#define NI_GROW_MASK 4

int NI_write_columns(NI_stream ns, int col_num, const int *col_typ, int col_len, void *const *col_dpt, int tmode);
int NI_write_one_column(NI_stream ns, const NI_rowtype *rt, int col_len, void *dpt, int tmode);
// Reads up to col_len rows (0: as many as come; the columns are sized
// here).  Null column pointers get new storage.  Returns the rows read or a
// negative value.
int NI_read_columns(NI_stream ns, int col_num, const int *col_typ, int col_len, void **col_dpt, int tmode,
                    int flags);
int read_text_row(NI_stream ns, const NI_rowtype *rt, char *dpt, int ltend);
int read_binary_row(NI_stream ns, const NI_rowtype *rt, char *dpt, int swap);
int read_base64_row(NI_stream ns, const NI_rowtype *rt, char *dpt, int swap);
int read_text_number(NI_stream ns, double *val, int ltend);
// True when read_text_number met a token that is not a number on this
// thread since the last call (it printed an error and ended the data part
// there); clears the mark.
bool NI_take_text_number_fault(void);
int read_text_string(NI_stream ns, char **str, int ltend);
void swap_column_bytes(const NI_rowtype *rt, int nrow, void *dpt);

// Largest element count accepted for one variable-length array value.
#define NI_MAX_VARDIM 100000000
