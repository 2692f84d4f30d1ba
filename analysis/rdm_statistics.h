// RDM statistics of the analysis library: the dissimilarity-matrix record
// and its builders, matrix files and vector forms, comparison metrics,
// Mantel tests, group tests, joint regression, leave-one-subject-out
// prediction, commonality analysis and GLM permutation inference.
#pragma once

#include "analysis/commonality.h"
#include "analysis/crossnobis.h"
#include "analysis/glm_perm.h"
#include "analysis/group_tests.h"
#include "analysis/joint_regression.h"
#include "analysis/lagged.h"
#include "analysis/loso.h"
#include "analysis/mantel.h"
#include "analysis/matfile.h"
#include "analysis/model_rdm.h"
#include "analysis/rdm.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
