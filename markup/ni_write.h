// Writing markup records (elements, groups, processing instructions) to
// streams, files and texts.
#pragma once

#include "markup/ni_element.h"
#include "markup/ni_stream.h"

int NI_write_element(NI_stream ns, void *nini, int tmode);
int NI_write_element_tofile(const char *fname, void *nel, int tmode);
// New malloc'ed text of the record in text form; null for a null record.
char *NI_write_element_tostring(void *nel);
int NI_write_procins(NI_stream ns, const char *str);
