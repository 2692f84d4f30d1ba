// The text of a routine's last failure, kept for its caller: readers of data
// tables and matrix files report a refusal by returning null and keeping the
// message, which the program prints when it decides to stop.
#pragma once

#include <cstdarg>
#include <string>

// Formats the message into `out`, replacing what it held.
void failure_text_set(std::string &out, const char *fmt, va_list ap);
