// The where-am-I report: the queried coordinate in every template space of
// interest, then the regions found, grouped by atlas or by distance as the
// report mode says, as plain text or as a small web page.
//
// Report modes: 1 by atlas as sentences, 2 and 3 a table grouped by atlas,
// 4 by zone as sentences, 5 and 6 a table in query order.  In the web page
// every text that comes from an atlas (labels, names, descriptions,
// addresses) is HTML-escaped.
#pragma once

#include <string>

#include "atlas/atlas_query.h"
#include "atlas/space_registry.h"

// The report text (new text, caller frees with free), or null after an
// error message.
char* genx_Atlas_Query_to_String(ATLAS_QUERY* wami, ATLAS_COORD ac, int mode, ATLAS_LIST* atlas_alist);

// Sets the mode TT_whereami passes (1..6; others warn and select 1).
void set_wami_report_mode(int mode);
int get_wami_report_mode(void);

// True unless ORNU_DONT_USE_HTMLWIN is yes or ORNU_WEBBY_WAMI begins with N.
int wami_web_output_on(void);
// ORNU_WHEREAMI_DEC_PLACES when 0..10, else 0.
int wami_dec_places(void);

// Appends a copy of str unless an equal text is there; returns the
// (possibly moved) list.  A null list sets *N to 0 first.
char** add_unique_string(char** words, int* N_words, const char* str);

// Index of the first coordinate in that space, or -1.
int find_coord_space_index(ATLAS_COORD* acl, int N_acl, const char* space_name);

// Query addresses of the outside services at a point (static buffers,
// overwritten by the next call).
char* wami_sumsdb_url(float x, float y, float z);
char* wami_neurosynth_url(float x, float y, float z);

int is_atlas_named(ATLAS* atlas, const char* name);

// " MPM" for -2, " ---" for -1, else "%.2f" (static buffer).
char* wami_prob_string(float p);

// Text made safe for HTML content and attribute values (&, <, >, ").
std::string wami_html_escape(const char* s);
