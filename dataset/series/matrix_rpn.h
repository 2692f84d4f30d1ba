// A calculator of real matrices in reverse Polish notation: numbers, 1-D
// text files, named matrices saved by earlier expressions, and operators
// ('&', '%' or '@' followed by a name, case ignored) on a stack.
//
//   MRI_IMAGE *r = mri_matrix_evalrpn("&read(V.1D) &read(U.1D) &transp * &write(VUT.1D)");
//   mri_free(r);
#pragma once

#include "image/mri_image.h"

// The float matrix left on top of the stack, new (mri_free); null for a
// null or empty expression, an empty final stack (no message) or an error
// ("mri_matrix_evalrpn('%s') at '%s': %s" naming the expression, the token
// and the reason).  Every call with tokens makes later pseudo-inverses of
// the process use the SVD.
MRI_IMAGE *mri_matrix_evalrpn(const char *expr);
// Saves a float copy of A under name in the process-wide list, replacing a
// matrix of the same name; nothing for a null or empty name or a null A.
void mri_matrix_evalrpn_store(const char *name, MRI_IMAGE *A);
// Index of the saved matrix of exactly that name; -1 when none.
int mri_matrix_evalrpn_find(const char *name);
// True when token is an operator mark followed by text that begins with
// name (case ignored).
bool mri_matrix_evalrpn_isop(const char *token, const char *name);
// The language's help text (static).
const char *mri_matrix_evalrpn_help(void);
