// Leaf services of the markup library used by every layer: allocation,
// strings, clock, counted string arrays and list texts, base64, digests and
// identifier codes.  Depends on nothing outside the C/C++ libraries.
#pragma once

#include "runtime/ni_base64.h"
#include "runtime/ni_digest.h"
#include "runtime/ni_lists.h"
#include "runtime/ni_memory.h"
#include "markup/ni_strings.h"
#include "runtime/ni_uniq.h"
