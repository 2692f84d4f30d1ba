// Tab- and comma-separated tables: reading into markup table elements,
// converting to and from 2-D float images, and writing.
//
// Cells are separated by one tab (TSV) or one comma (CSV); an empty cell
// between two separators stays in its column and counts as missing in a
// numeric column.  A cell that begins with a double quote runs to the
// closing quote (two quotes inside stand for one), so separators inside it
// do not split.  A line longer than the reader's buffer is an error that
// names the line.  The first accepted line holds the column labels.
#pragma once

#include "image/mri_image.h"
#include "markup/ni_element.h"

// Flag bits of THD_string_table_read.
enum {
  THD_TABLE_TABS = 1,       // cells separated by tabs only
  THD_TABLE_NOSELECT = 2,   // leave a [column] selector to the caller
  THD_TABLE_BYEXT = 4       // with TABS: the separator by extension
                            // (".tsv" tab, ".csv" comma); alone: commas
};

// Reads any delimited text file into an element "ORNU_table" of String
// columns, one row per accepted line (row 0 the header).  Null after a
// message on failure.
NI_element *THD_string_table_read(const char *fname, int flags);

// Cleans a cell in place: the UTF-8 no-break space becomes a blank, other
// non-printable and non-ASCII bytes and the characters of `strip` go.
void THD_table_strip_chars(char *str, const char *strip);

// A numeric table element "tsv"/"csv": numeric columns become float
// columns (missing cells "N/A", NaN, Inf or empty take the column mean),
// others String columns; labels from the header.  An optional [column]
// selector (indices or labels) follows the file name.  Null on failure.
NI_element *THD_read_tsv(const char *fname);
NI_element *THD_read_csv(const char *fname);

// The numeric columns of an element as a float image (nx = rows, ny =
// numeric columns) with the labels in its comments ("LABELS:\t" then the
// labels joined by tabs).  Null for anything else.
MRI_IMAGE *THD_zarl_to_mri(NI_element *nel);

// An element with one float column per image row y, labelled from labels
// (ny entries) or "Col#y".  Null for a null or 3-D image.
NI_element *THD_mri_to_tsv_element(MRI_IMAGE *imin, char **labels);
NI_element *THD_mri_to_csv_element(MRI_IMAGE *imin, char **labels);

// Writes the element (labels line, then one line per row; float values with
// "%g"; a cell holding the separator, a quote or a line end is quoted).
// Returns 1 when the file was written, 0 when nothing or not all of it was.
int THD_write_tsv(const char *fname, NI_element *nel);
int THD_write_csv(const char *fname, NI_element *nel);

// Gives column i the label labels[i] for every column.
void THD_set_tsv_column_labels(NI_element *nel, char **labels);
void THD_set_csv_column_labels(NI_element *nel, char **labels);
