// The ordinary singular-value decomposition routine.
#include "numeric/eispack.h"

#include <cmath>

#define SVD_NAME svd_
#include "numeric/svd_body.inc"
