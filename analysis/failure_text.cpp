/*
 * Hands the format and argument list to ORNU_vformat_text and stores the result.
 */
#include "analysis/failure_text.h"

#include "runtime/formatted_text.h"

void failure_text_set(std::string &out, const char *fmt, va_list ap) { out = ORNU_vformat_text(fmt, ap); }
