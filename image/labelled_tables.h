// Labelled text tables: the first column names the rows and the first line
// (optionally written as a "#" comment) names the columns; cells are split
// at blanks, tabs and semicolons.  Read into a markup element "ORNU_table"
// with a String column of row labels and one column per chosen label, and
// the attribute "Labels" ("a;b;c").  A [columns] selector after the file
// name that begins with column 0 chooses the value columns.  The caller
// frees the element (NI_free_element); null after an error message.
#pragma once

#include "markup/ni_element.h"

// Every value column numeric (float).
NI_element *THD_simple_table_read(const char *fname);
// Each value column numeric or String, decided from the first data row.
NI_element *THD_mixed_table_read(const char *fname);
