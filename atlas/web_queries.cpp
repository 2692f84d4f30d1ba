/*
 * Links atlas lookups to the web: it builds page addresses for region labels, shows addresses in a
 * web view or a browser, and exchanges coordinate queries with the linkrbrain service. For the
 * latter, make_linkrbrain_xml writes a request file, send_linkrbrain_request posts it and stores
 * the reply, and linkrbrain_XML_simple_report prints that reply as a table. These three share file
 * names rather than state, so the caller runs them in that order and gives the first and last the
 * same corr_type. Functions returning a non-const char* hand over a malloc'd string, or null,
 * which the caller frees.
 */
#include "atlas/web_queries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "atlas/space_chain.h"
#include "atlas/where_am_i_coords.h"
#include "atlas/xform_apply.h"
#include "net/port_registry.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/program_launch.h"
#include "runtime/program_settings.h"
#include "runtime/startup.h"
#include "runtime/temporary_output.h"
#include "runtime/temporary_output_file.h"
#include "runtime/trace.h"

namespace {

// -1 means not yet looked up. The first wami_*_enabled call settles each switch from the
// environment, so changing the variable afterwards has no effect. Neurosynth is on unless refused;
// the other two are off unless asked for.
int neurosynth_on = -1, sumsdb_on = -1, linkrbrain_on = -1;
int wami_web_mode = 0;
std::string wami_webpage;
const char* chosen_browser = nullptr;
// Set after the first lookup, even a failed one, so that a missing browser is reported once and
// not on each page.
bool browser_tried = false;

const char kDefaultLinkrbrainSite[] = "linkrbrain.org";

// Whether a file of that name may be written: it does not exist, or
// overwriting is allowed.
bool may_write(const char* fname) {
  struct stat st;
  // lstat does not follow links, so a symbolic link whose target is gone still counts as an
  // existing file.
  if (lstat(fname, &st) != 0) return true;
  if (THD_overwrite_allowed()) return true;
  ERROR_message("File %s exists; not overwriting it (use -overwrite)", fname);
  return false;
}

// Joins prefix, encoded label and type, with ".html" standing in for a null type: prefix "p/" and
// label "a b" give "p/a%20b.html". An empty type is kept and adds nothing.
char* label_page(const char* prefix, const char* type, const char* label) {
  if (!prefix || !label) return nullptr;
  // The label is URL-encoded, not joined as it stands: a blank, '#', '?' or
  // '&' in a label would otherwise break the address or change its query.
  char* enc = url_encode_text(label);
  if (!enc) return nullptr;
  std::string s = std::string(prefix) + enc + (type ? type : ".html");
  std::free(enc);
  return strdup(s.c_str());
}

}  // namespace

int wami_neurosynth_enabled(void) {
  if (neurosynth_on < 0) neurosynth_on = ORNU_noenv("ORNU_NEUROSYNTH") ? 0 : 1;
  return neurosynth_on;
}

int wami_sumsdb_enabled(void) {
  if (sumsdb_on < 0) sumsdb_on = ORNU_yesenv("ORNU_SUMSDB") ? 1 : 0;
  return sumsdb_on;
}

int wami_linkrbrain_enabled(void) {
  if (linkrbrain_on < 0) linkrbrain_on = ORNU_yesenv("ORNU_LINKRBRAIN") ? 1 : 0;
  return linkrbrain_on;
}

const char* linkrbrain_site(void) {
  // The result belongs to the environment or is the constant above, so it must not be freed. A
  // variable that is set but empty is returned as it is, not replaced by the default.
  const char* s = std::getenv("ORNU_LINKRBRAIN_SITE");
  return s ? s : kDefaultLinkrbrainSite;
}

const char* linkrbrain_corr_name(void) { return "linkrbrain_corr"; }

// coords holds ncoords consecutive x, y, z triples in srcspace. corr_type 0 asks for tasks, any
// other value for genes.
int make_linkrbrain_xml(const float* coords, int ncoords, const char* srcspace, const char* destspace,
                        const char* fname, int corr_type) {
  ENTRY("make_linkrbrain_xml");
  if (ncoords <= 0 || !coords || !fname || !srcspace || !destspace) RETURN(-1);
  ATLAS_XFORM_LIST* chain = nullptr;
  ATLAS_XFORM_LIST* cchain = nullptr;
  bool same = std::strcmp(srcspace, destspace) == 0;
  // With equal space names both chains stay null, and the point loop must keep testing same before
  // it uses cchain.
  if (!same) {
    chain = space_transform_chain(srcspace, destspace, 0);
    cchain = chain ? compact_transform_chain(chain) : nullptr;
    if (!cchain) {
      WARNING_message("Could not compute xform between spaces for linkrbrain\n");
      free_xform_list(chain);
      RETURN(-1);
    }
  }
  // An existing request file is replaced only with the overwrite switch.
  if (!may_write(fname)) {
    free_xform_list(chain);
    free_xform_list(cchain);
    RETURN(-1);
  }
  // Written beside its name and moved into place when whole.
  PLIV_TemporaryOutput file;
  FILE* fp = file.open(fname) ? file.fp() : nullptr;
  if (!fp) {
    free_xform_list(chain);
    free_xform_list(cchain);
    RETURN(-1);
  }
  // The file is the whole POST body, not a bare XML document: curl sends it as it is read, so the
  // form field name "xml=" has to come first.
  std::fprintf(fp, "xml=<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  std::fprintf(fp, "<query title=\"Query importation test\" correlate-with=\"%s\">\n",
               corr_type == 0 ? "tasks" : "genes");
  std::fprintf(fp, "  <group title=\"Group test\">\n");
  std::fprintf(fp, "\t <pointset title=\"Pointset test\">\n");
  int rc = 0;
  for (int i = 0; i < ncoords; ++i) {
    float x = coords[3 * i], y = coords[3 * i + 1], z = coords[3 * i + 2];
    // Starting from the input makes a point in the same space pass through unchanged.
    float xo = x, yo = y, zo = z;
    // A point the chain cannot carry is left at the origin and would be asked for as (0, 0, 0): the request is refused (-1) rather than sent wrong.
    if (!same && chain_xform_point(cchain, &xo, &yo, &zo, x, y, z) != 0) rc = -1;
    // The signs of x and y are flipped on output and z is kept: (10, -20, 5) is written as -10.0,
    // 20.0, 5.0.
    std::fprintf(fp, "<point x=\"%.1f\" y=\"%.1f\" z=\"%.1f\" />\n", -xo, -yo, zo);
  }
  std::fprintf(fp, "     </pointset>\n   </group>\n</query>\n");
  if (!file.commit(true)) rc = -1;
  free_xform_list(chain);
  free_xform_list(cchain);
  RETURN(rc);
}

int send_linkrbrain_request(const char* post_fname, const char* reply_fname) {
  if (!post_fname || !reply_fname) return 1;
  if (!may_write(reply_fname)) return 1;
  // Posted over HTTPS rather than plain HTTP (the standard safe transport).
  std::string url = std::string("https://api.") + linkrbrain_site() + "/";
  // The reply goes to a file beside its name, moved into place once curl
  // has fetched it whole.
  std::string tmp;
  const int fd = THD_create_temporary_output(reply_fname, "", tmp);
  if (fd < 0) {
    ERROR_message("Cannot write linkrbrain reply file %s", reply_fname);
    return 1;
  }
  ::close(fd);
  // These attempts wrap curl's own retries. Within one run, -m limits a transfer to 10 seconds and
  // --retry-max-time stops new retries after 25.
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::fprintf(stderr, "Sending %s request\n", linkrbrain_site());
    int st = THD_run_program("curl",
                             {"-y", "100", "--retry", "5", "--retry-delay", "1", "--connect-timeout", "5",
                              "-m", "10", "--retry-max-time", "25", "-d", std::string("@") + post_fname, "-o",
                              tmp, url},
                             -1, 60);
    // A fetched reply ends the loop either way: if it cannot be moved into place, the result is 1
    // with no further request.
    if (st == 0) return THD_commit_temporary_output(tmp, reply_fname) ? 0 : 1;
  }
  THD_discard_temporary_output(tmp);
  return 1;
}

// Finds the first "<tag>", or failing that the first "<tag ", and returns what lies before the
// closing tag. In the second form the text therefore begins with the attributes, which
// linkrbrain_XML_simple_report relies on. Nested elements of the same name are not matched up.
char* xml_element_text(const char* text, const char* tag, const char** sss) {
  if (sss) *sss = text;
  if (!text || !tag || std::strlen(tag) > 500) return nullptr;
  std::string open1 = std::string("<") + tag + ">";
  std::string open2 = std::string("<") + tag + " ";
  const char* st = std::strstr(text, open1.c_str());
  size_t olen = open1.size();
  if (!st) {
    st = std::strstr(text, open2.c_str());
    olen = open2.size();
  }
  if (!st) return nullptr;
  std::string close = std::string("</") + tag + ">";
  const char* en = std::strstr(st, close.c_str());
  if (!en) return nullptr;
  const char* cs = st + olen;
  // One past the '<' of the closing tag, so a search resumed here cannot find the same element
  // again. It is set for an empty element too, although that returns null.
  if (sss) *sss = en + 1;
  if (en <= cs) return nullptr;
  return strndup(cs, (size_t)(en - cs));
}

int linkrbrain_XML_simple_report(const char* fname, int corr_type) {
  ENTRY("linkrbrain_XML_simple_report");
  FILE* fp = fname ? std::fopen(fname, "r") : nullptr;
  if (!fp) {
    std::printf("No response from %s\n", linkrbrain_site());
    RETURN(1);
  }
  char buf[2049];
  // At most 2048 bytes are examined, leaving one for the terminator. An element whose closing tag
  // lies beyond them is not found, which ends the table.
  size_t n = std::fread(buf, 1, 2048, fp);
  std::fclose(fp);
  buf[n] = '\0';
  if (n == 0) {
    std::printf("Response from %s is zero length\n", linkrbrain_site());
    RETURN(1);
  }
  std::printf("%-25s %-7s\n", corr_type == 0 ? "Task type" : "Gene", "Correlation");
  std::printf("--------------------------------------\n");
  bool found = false;
  const char* pos = buf;
  for (;;) {
    const char* next = pos;
    char* el = xml_element_text(pos, "correlation", &next);
    if (!el) break;
    bool go_on = false;
    const char* ps = std::strstr(el, "preset=");
    if (ps) {
      ps += 7;
      std::string name;
      const char* q1 = std::strchr(ps, '"');
      if (!q1) {
        name = ps;
      } else {
        const char* q2 = std::strchr(q1 + 1, '"');
        name = q2 ? std::string(q1 + 1, q2) : std::string(q1 + 1);
      }
      const char* os = std::strstr(ps, "overall score=");
      float score = 0.0f;
      // "overall score=" has 14 characters, so os[14] is the opening quote and the number starts
      // at os + 15: overall score="0.25" reads as 0.25. Testing os[14] first keeps os + 15 within
      // the string.
      if (os && os[14] != '\0' && std::sscanf(os + 15, "%f", &score) == 1) {
        std::printf("%-25s  %5.5f\n", name.c_str(), score);
        // Only a score above 0 and up to 1 counts as a match and lets the loop go on. A score of 0
        // is still printed, but it ends the table.
        if (score > 0.0f && score <= 1.0f) {
          found = true;
          go_on = true;
        }
      }
    }
    std::free(el);
    if (!go_on) break;
    pos = next;
  }
  if (!found) std::printf("Didn't find any matches in %s's databases\n", linkrbrain_site());
  std::printf("\nFor more information, please visit %s\n", linkrbrain_site());
  // 0 means a reply was read, even if it held no match; 1 is kept for a missing or empty file.
  RETURN(0);
}

void wami_query_web(ATLAS_COORD ac) {
  ENTRY("wami_query_web");
  (void)ac;
  (void)atlas_debug_level();
  (void)get_wami_max_search_rad();  // fills the radius from the environment when unset
  EXRETURN;
}

char* url_encode_text(const char* s) {
  if (!s) return nullptr;
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // Bytes are taken as unsigned because isalnum is undefined for negative values and the shift
  // must give an index from 0 to 15. A blank (0x20) becomes %20 and '/' becomes %2F.
  for (const unsigned char* c = (const unsigned char*)s; *c; ++c) {
    if (std::isalnum(*c) || std::strchr("-_.~", *c)) {
      out += (char)*c;
    } else {
      out += '%';
      out += hex[*c >> 4];
      out += hex[*c & 15];
    }
  }
  return strdup(out.c_str());
}

char* atlas_label_webpage(ATLAS* atlas, const char* label) {
  if (!atlas) return nullptr;
  return label_page(atlas->supp_web_info, atlas->supp_web_type, label);
}

char* atlas_label_connpage(ATLAS* atlas, const char* label) {
  if (!atlas) return nullptr;
  return label_page(atlas->supp_conn_info, atlas->supp_conn_type, label);
}

void set_wami_web_mode(int mode) { wami_web_mode = mode; }
int get_wami_web_mode(void) { return wami_web_mode; }
void set_wami_webpage(const char* url) { wami_webpage = url ? url : ""; }
// The pointer is good only until the next set_wami_webpage call.
const char* get_wami_webpage(void) { return wami_webpage.c_str(); }

void open_wami_webpage(void) {
  if (!wami_webpage.empty()) {
    // A copy keeps the address valid should wami_webpage be reassigned during the call.
    std::string u = wami_webpage;
    (void)open_url_in_browser(u.c_str());
  }
}

// An available web view takes precedence over the browser. Returns -1 for a null or empty address,
// and 0 also when no browser is set, so 0 does not prove that a page was shown.
int open_url_in_browser(const char* url) {
  if (!url || !*url) return -1;
  if (web_view_available()) {
    web_view_show(url);
    return 0;
  }
  if (!chosen_browser && !browser_tried) {
    chosen_browser = GetOrnuWebBrowser();
    if (!chosen_browser)
      ERROR_message(
          "Have no browser set. Specify one by adding the environment variable ORNU_WEB_BROWSER to\nyour "
          "~/.ornurc. For example:  ORNU_WEB_BROWSER firefox\nOn a MAC you can also do: ORNU_WEB_BROWSER "
          "open\n");
    browser_tried = true;
  }
  if (!chosen_browser) return 0;
  if (atlas_debug_level()) std::printf("system command to send to browser is:\n%s %s\n", chosen_browser, url);
  return THD_launch_program(chosen_browser, {url});
}

// Puts a backslash before each '&' and ';' and copies all other characters unchanged: a&b becomes
// a\&b.
char* escape_shell_specials(const char* s) {
  if (!s) return nullptr;
  std::string out;
  for (const char* c = s; *c; ++c) {
    if (*c == '&' || *c == ';') out += '\\';
    out += *c;
  }
  return strdup(out.c_str());
}

// Kept in the environment, unlike the web mode above; any nonzero val means YES.
int set_webby_wami(int val) { return ORNU_setenv(val ? "ORNU_WEBBY_WAMI=YES" : "ORNU_WEBBY_WAMI=NO"); }
