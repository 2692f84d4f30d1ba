// The leaf services live in their own modules (ni_memory, ni_strings,
// ni_lists, ni_base64, ni_digest, ni_uniq); this file checks that the
// umbrella header stands on its own.
#include "markup/ni_base.h"
