// The DICOM header text dump: a DICOM file turned into one block of text,
// one line per element (tag, length, value offset, description, value),
// and the switches and process-wide results that go with it.
#pragma once
#include <cstdint>
#include <cstdio>

#include "image/dicom/dicom_objects.h"
#include "image/dicom/dicom_parser.h"

// Reads `name` (first as plain little-endian implicit data, then as a
// part-10 file) and returns its header text, which the caller frees; null
// when neither reading succeeds.  The condition stack is emptied.
char *mri_dicom_header(const char *name);

// Appends printf-formatted text to the print buffer (or writes it to
// standard output when printing directly).  Returns the formatted length.
int XVQ_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Takes the print buffer's text (the caller frees it; null when empty) and
// empties the buffer.
char *XVQ_take_buffer(void);

// Writes the dump of an object through XVQ_printf; `verbosity` >= 2 adds
// the value lists of numeric elements.  DCM_OK or a handle failure.
DCM_CONDITION DCM_DumpElements(DCM_OBJECT *object, long verbosity);

// The older dump with `prefix` before every line.
DCM_CONDITION DCM_DumpElementsIndented(DCM_OBJECT *object, long verbosity, const char *prefix);

// Writes the numeric list of a value: at most `limit` of its `count` values.
void dumpValueList(const void *value, uint32_t representation, long count, long limit);

// Hands out the slice times found in the last (0029,1010) element (the
// store itself, not a copy).  Returns 1 when an output is null, else 0.
int siemens_slice_times_get(int *capacity, int *count, float **times);
int siemens_slice_times_verb_get(void);
void siemens_slice_times_verb_set(int level);

// Switches of the dump (defaults: not direct, offsets shown, descriptions
// shown, values in hex and decimal, verbosity 0, debug off).
void mri_dicom_print_direct(int flag);
void mri_dicom_show_offsets(int flag);
void mri_dicom_no_descriptions(int flag);
void mri_dicom_decimal_values(int flag);
void mri_dicom_dump_verbosity(int level);
void DCM_DebugSwitch(long flag);
