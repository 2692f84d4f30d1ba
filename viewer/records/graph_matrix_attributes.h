// Numbers kept as text attributes of a markup group (" 5 5 1", twelve
// reals of an affine), read with the checks the matrix drawing needs.
#pragma once

#include "markup/ni_element.h"

// Reads up to n integers of attribute `name` into out with PLIV_strtol_vec
// (slots not read keep their values).  The count read, or -1 when the attribute is absent.  A
// present attribute with fewer than n numbers gives the warning "Fewer
// values in field\nProceeding..." under FuncName.
int PLIV_GMatrix_ReadInts(const NI_group *ngr, const char *name, int *out, int n, const char *FuncName);
// Reads the 12 reals of a 3x4 affine (missing ones 0).  False when the
// attribute is absent.
bool PLIV_GMatrix_ReadAffine(const NI_group *ngr, const char *name, double A[12]);
