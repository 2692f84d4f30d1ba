// "ni_do" instructions: a linked peer reopens or closes the stream or
// defines row types in-band; programs may register verbs of their own.
#pragma once

#include "markup/ni_element.h"
#include "markup/ni_stream.h"

typedef void (*NI_voidfunc)(char *object, NI_stream ns, NI_element *nel);

int NI_handle_do(NI_stream ns, NI_element *nel);
void NI_register_do_verb(const char *verb, NI_voidfunc func);
NI_procinst *NI_rowtype_typedef_procins(const NI_rowtype *rt);
