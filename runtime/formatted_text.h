// printf-style formatting into a std::string of whatever length the text
// needs (never cut short).
#pragma once

#include <cstdarg>
#include <string>

#include "runtime/messages.h"

// The formatted text; "" when the format cannot be applied.
std::string ORNU_format_text(const char* fmt, ...) ORNU_PRINTF(1, 2);
// The same from an argument list (ap is used up, as by vsnprintf).
std::string ORNU_vformat_text(const char* fmt, va_list ap);
