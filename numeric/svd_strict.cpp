// The second singular-value decomposition routine: the same algorithm,
// built without optimisation (see numeric/CMakeLists.txt) so that every
// operation is carried out one at a time in the written order.
#include "numeric/eispack.h"

#include <cmath>

#define SVD_NAME svd_strict_
#include "numeric/svd_body.inc"
