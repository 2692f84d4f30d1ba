/*
 * Keeps one process-wide table of callbacks, starting from the defaults; installing replaces its
 * contents in place, so references from NUM_upcalls see the change.
 */
#include "numeric/upcalls.h"

#include "numeric/expression_statistic_conversions.h"
#include "runtime/upcall_defaults.h"

namespace {

constexpr NUM_Upcalls kDefaults = {.stat_to_pval = NUM_rule_stat_to_pval,
                                   .pval_to_stat = NUM_rule_pval_to_stat,
                                   .stat_to_zscore = NUM_rule_stat_to_zscore};
// Constant initialisation makes the table usable even during other files' dynamic initialisation.
constinit NUM_Upcalls table = kDefaults;

}  // namespace

const NUM_Upcalls &NUM_upcalls(void) { return table; }

void NUM_install_upcalls(const NUM_Upcalls &t) { table = ORNU_with_defaults(t, kDefaults); }
