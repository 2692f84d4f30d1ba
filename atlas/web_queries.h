// Outside web resources of the where-am-I machinery: the switches of the
// coordinate services, the linkrbrain correlation exchange (request file,
// post, reply summary), the page addresses of an atlas's regions, a kept
// web page with its request mode, and opening an address in the browser.
//
// Nothing here goes through a shell: the HTTP client and the browser run
// with argument vectors (runtime/program_launch.h).
#pragma once

#include "atlas/space_registry.h"

// On unless ORNU_NEUROSYNTH begins with N; read once.
int wami_neurosynth_enabled(void);
// On when ORNU_SUMSDB / ORNU_LINKRBRAIN begins with Y; read once.
int wami_sumsdb_enabled(void);
int wami_linkrbrain_enabled(void);

// The linkrbrain site name: ORNU_LINKRBRAIN_SITE when it is a plain host
// name (letters, digits, '.', '-'), else "linkrbrain.org" (static text).
const char* linkrbrain_site(void);
const char* linkrbrain_corr_name(void);  // "linkrbrain_corr"

// Writes the request file for n RAI points (3n floats) carried from srcspace
// into destspace; corr_type 0 correlates with tasks, else genes.  An
// existing file is replaced only when overwriting is allowed.  0 written,
// -1 failed.
int make_linkrbrain_xml(const float* coords, int ncoords, const char* srcspace, const char* destspace,
                        const char* fname, int corr_type);

// Posts the request file to the service (https://api.<site>/) with the
// HTTP client curl, the answer into the reply file (an existing one is
// replaced only when overwriting is allowed).  0 when an attempt
// succeeded, 1 when all five failed.
int send_linkrbrain_request(const char* post_fname, const char* reply_fname);

// Prints the correlations of the reply file on standard output; 0
// reported, 1 no (or an empty) reply.
int linkrbrain_XML_simple_report(const char* fname, int corr_type);

// The content of the first element named tag in text (new text, caller
// frees), or null; *sss receives the place just after the start of the
// closing tag, from which the next element can be looked for.
char* xml_element_text(const char* text, const char* tag, const char** sss);

// Prepares the search radius for a web atlas; sends nothing.
void wami_query_web(ATLAS_COORD ac);

// The region page (or connection page) of a label: the atlas's prefix,
// the label URL-encoded, and the suffix (".html" when none).  New text
// (caller frees) or null when the atlas has no such prefix.
char* atlas_label_webpage(ATLAS* atlas, const char* label);
char* atlas_label_connpage(ATLAS* atlas, const char* label);

// The label URL-encoded: letters, digits and "-_.~" kept, everything else
// as %XX (new text, caller frees; null for null).
char* url_encode_text(const char* s);

void set_wami_web_mode(int mode);
int get_wami_web_mode(void);
void set_wami_webpage(const char* url);
const char* get_wami_webpage(void);
void open_wami_webpage(void);

// Opens the address in the embedded web view when there is one, else in
// the browser (ORNU_WEB_BROWSER, else the first known one found), which is
// started in the background with the address as its only argument.
// -1 for no address, 0 when started (or no browser: one error message per
// process), -1 when the browser could not be run.
int open_url_in_browser(const char* url);

// '&' and ';' preceded by a backslash (new text, caller frees).  This is
// no protection for shell use; nothing in this system builds shell
// commands.
char* escape_shell_specials(const char* s);

// ORNU_WEBBY_WAMI=YES (non-zero) or NO; the result of ORNU_setenv.
int set_webby_wami(int val);
