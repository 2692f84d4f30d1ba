// Lines shared by the transform and callback reports: what an identifier
// code names (a loaded surface, a loaded dataset or neither) and the domain
// surface of a parent.
#pragma once

#include "runtime/text_buffer.h"

// "     SO labeled %s \n", "     DSET labeled %s \n" or
// "     %s is neither SO, not DSET.\n" ("(nil)" for a missing label).
PLIV_STRING *PLIV_append_kind_line(PLIV_STRING *SS, const char *idcode);
// "  parent_domain: %s, labeled %s\n" when the code names a loaded surface,
// else "  parent_domain: %s, Not found!\n".
PLIV_STRING *PLIV_append_domain_line(PLIV_STRING *SS, const char *domain);
