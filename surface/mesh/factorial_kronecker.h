// Factorials in double precision and the Kronecker product of two double
// matrices held as PLIV_MX_VEC records.
#pragma once

#include "surface/mesh/typed_array.h"

// n! as a double (exact up to 20!, infinite from 171!); 0 after a message
// for a negative n.
double PLIV_factorial(int n);
// A new array of n + 1 doubles, 0! to n!, which the caller frees; null
// after a message for a negative n or when memory runs out.
double *PLIV_factorial_array(int n);
// A new (p*r) x (q*s) double record holding va (p x q) (x) vb (r x s):
// element (i*r + k, j*s + l) = va(i, j) * vb(k, l).  Null after a message
// for a null operand, one that is not two-dimensional or not double.
PLIV_MX_VEC *PLIV_KronProd(const PLIV_MX_VEC *va, const PLIV_MX_VEC *vb);
