// Value-type codes of the surface library: the storage type of one number
// in a typed array or a dataset column, with their names and sizes, and the
// short text listing of a typed vector.
#pragma once

// The codes are the markup library's built-in rowtype codes for the same
// kinds, so they can be handed on as column types without translation.
typedef int PLIV_VARTYPE;
enum {
  PLIV_notypeset = -1,
  PLIV_byte = 0,     // unsigned 8-bit
  PLIV_short = 1,    // signed 16-bit
  PLIV_int = 2,      // signed 32-bit
  PLIV_float = 3,    // 32-bit float
  PLIV_double = 4,   // 64-bit float
  PLIV_complex = 5,  // pair of 32-bit floats, real part first
  PLIV_string = 8    // texts (known only to PLIV_ShowMeSome)
};

// A pair of floats, the element of a PLIV_complex array.
typedef struct {
  float r;
  float i;
} PLIV_complex_t;

// The code of the first of "int", "float", "byte", "double", "short",
// "complex" that the name contains (case-sensitive); -1 for none or null.
int PLIV_CTypeName2VarType(const char *name);
// "byte" ... "complex" for codes 0 to 5, "dunno" for any other code; a
// constant text the caller neither changes nor frees.
const char *PLIV_VarType2CTypeName(int code);
// Bytes of one value: 1, 2, 4, 4, 8, 8 for codes 0 to 5, -1 otherwise.
int PLIV_SizeOf(int code);
// The column type (surface/datasets/column_types.h) for a type NAME, by the same
// word tests as PLIV_CTypeName2VarType: Generic_Int, Generic_Float,
// Generic_Byte, Generic_Double, Generic_Short, Generic_Complex; -1
// (Error_Col_Type) for none or null.
int PLIV_VarType2ColType(const char *name);

// A new text (caller frees) listing at most min(m, n) of the n values of
// `array` of type `tp` (all n when m < 0): the first half, "..., " when
// values are left out, then the last ones; values are separated by ", "
// and the title, when given, comes first.  "Empty vector." when nothing is
// shown, "NULL vector." for a null array, "Column type not supported." for
// a code other than 0 to 5 or 8 (texts: array of char*).  Null only when
// memory runs out.
char *PLIV_ShowMeSome(const void *array, int tp, int n, int m, const char *title);
