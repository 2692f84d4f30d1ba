// Small helpers of the markup dataset code: the byte order a data element
// declares, finding a group part by an attribute value, the label order of
// a markup file, and the mapping between NIfTI and markup type codes.
#pragma once

#include "markup/ni_element.h"

// LSB_FIRST (1) or MSB_FIRST (2) from the element's "ni_form" attribute;
// -1 when it declares none (the host's order applies) or nel is null.
int NI_get_byte_order(NI_element *nel);

// The first direct part of ngr named ename whose attribute aname equals
// aval exactly; null when there is none or an argument is null.  The part
// stays owned by the group.
NI_element *NI_find_element_by_aname(NI_group *ngr, const char *ename, const char *aname, const char *aval);

// Label order of the markup file fname from its "ColumnLabels": 1 for
// slice-major ("s0..", "s0.."), 2 for slice-minor ("s0..", "s1.."), 0 when
// it cannot be told or the file cannot be read.
int zarl_get_major_label_order(const char *fname);

// NIfTI datatype code to markup column type (256 and 2 -> byte, 4 -> short,
// 8 -> int, 16 -> float, 64 -> double, 32 -> complex); -1 for any other.
int nifti_dtype_to_ni_type(int nifti_type);
// Markup column type to NIfTI datatype: byte -> 2 (UINT8, the markup byte
// is unsigned), short 4, int 8, float 16, double 64, complex 32; 0 for
// any other.
int ni_type_to_nifti_dtype(int ni_type);
