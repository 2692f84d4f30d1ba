/*
 * Turns a finished query into the report text, either plain or as a web page. The focus point is
 * carried into the template spaces and written as a block or a table, then the labels follow:
 * modes 1 to 3 walk the atlas list and pick labels by atlas name, modes 4 to 6 walk the zones.
 * Lines are collected first and joined at the end, where the page frame is added. Several helpers
 * return static buffers, so their results are formatted into strings before the same helper runs
 * again.
 */
#include "atlas/where_am_i_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "atlas/atlas_labels.h"
#include "atlas/atlas_zarl.h"
#include "atlas/web_queries.h"
#include "atlas/where_am_i_coords.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/number_text.h"
#include "runtime/program_settings.h"
#include "runtime/trace.h"

namespace {

int wami_report_mode = 1;
// Follows the last mode set through set_wami_report_mode, not the mode passed to the report
// function.
int wami_report_tabbed = 0;

const char kNeurosynthBase[] = "https://neurosynth.org";
const char kSumsdbBase[] = "https://sumsdb.wustl.edu";

// The pieces put around headings (hs, he) and lines (ls, le), plus separators. In plain text the
// surrounding pieces are empty, so many of the format strings serve both kinds of output.
struct Markup {
  bool web;
  const char *hs, *he, *ls, *le, *sep, *andind, *title;
};

Markup choose_markup() {
  if (!wami_web_output_on()) return {false, "", "", "", "", " ", "  ", ""};
  const char* fs = std::getenv("ORNU_TTATLAS_FONTSIZE");
  // The atlas-specific variable wins; the general one counts when the first is unset. A value
  // starting with B or b picks the larger headings.
  if (!fs) fs = std::getenv("ORNU_FONTSIZE");
  bool big = fs && (fs[0] == 'B' || fs[0] == 'b');
  if (big) return {true, "     <h2><b>", "</b><br>", "      <h3>", "<br>", " &nbsp; ", " &nbsp;&nbsp; ", "h1"};
  return {true, "     <h4><b>", "</b><br>", "      <h5>", "<br>", " &nbsp; ", " &nbsp;&nbsp; ", "h3"};
}

__attribute__((format(printf, 1, 2))) std::string fmt(const char* f, ...) {
  va_list ap;
  va_start(ap, f);
  // Measuring with the first vsnprintf uses up ap, so the second pass needs its own copy. The
  // string is made one longer for the closing zero and cut back afterwards.
  va_list aq;
  va_copy(aq, ap);
  int n = std::vsnprintf(nullptr, 0, f, ap);
  va_end(ap);
  std::string s;
  if (n > 0) {
    s.resize((size_t)n + 1);
    std::vsnprintf(s.data(), s.size(), f, aq);
    s.resize((size_t)n);
  }
  va_end(aq);
  return s;
}

bool nonempty(const char* s) { return s && *s; }

}  // namespace

// Makes one pass over the input, so the ampersands it writes are not escaped again. Single quotes
// stay as they are, which means attribute values must stand in double quotes, as in the links
// here. Null gives an empty string.
std::string wami_html_escape(const char* s) {
  std::string out;
  for (const char* c = s ? s : ""; *c; ++c) {
    switch (*c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += *c;
    }
  }
  return out;
}

int wami_web_output_on(void) {
  if (ORNU_yesenv("ORNU_DONT_USE_HTMLWIN")) return 0;
  if (ORNU_noenv("ORNU_WEBBY_WAMI")) return 0;
  return 1;
}

int wami_dec_places(void) {
  const char* v = my_getenv("ORNU_WHEREAMI_DEC_PLACES");
  if (!v) return 0;
  char* end = nullptr;
  long d = std::strtol(v, &end, 10);
  // No digits, a negative number or more than 10 falls back to 0; 3x still gives 3, as trailing
  // text is not checked.
  if (end == v || d < 0 || d > 10) return 0;
  return (int)d;
}

// The array may move, so the caller must keep the returned pointer. The text is copied, and a null
// array starts a new list by setting the count to 0. A failed allocation leaves the count as it
// was.
char** add_unique_string(char** words, int* N_words, const char* str) {
  if (!str || !N_words) return words;
  if (!words) *N_words = 0;
  for (int i = 0; i < *N_words; ++i)
    if (words[i] && std::strcmp(words[i], str) == 0) return words;
  char** p = static_cast<char**>(std::realloc(words, sizeof(char*) * (size_t)(*N_words + 1)));
  if (!p) return words;
  char* c = strdup(str);
  if (!c) return p;
  p[(*N_words)++] = c;
  return p;
}

int find_coord_space_index(ATLAS_COORD* acl, int N_acl, const char* space_name) {
  if (N_acl <= 0 || !acl || !space_name) return -1;
  for (int i = 0; i < N_acl; ++i)
    if (std::strcmp(acl[i].space_name, space_name) == 0) return i;
  return -1;
}

char* wami_sumsdb_url(float x, float y, float z) {
  static char buf[512];
  float rad = get_wami_max_search_rad();
  std::snprintf(buf, sizeof buf,
                "%s/sums/celldatasearch.do?type=sumsdb_cell_data&xcoord=%d&ycoord=%d&zcoord=%d&distance=%.1f",
                kSumsdbBase, (int)x, (int)y, (int)z, rad);
  return buf;
}

char* wami_neurosynth_url(float x, float y, float z) {
  static char buf[256];
  std::snprintf(buf, sizeof buf, "%s/locations/%d_%d_%d", kNeurosynthBase, (int)x, (int)y, (int)z);
  return buf;
}

int is_atlas_named(ATLAS* atlas, const char* name) {
  return atlas && name && std::strcmp(Atlas_Name(atlas), name) == 0;
}

// -1 is what the probabilistic search stores when it gets no label name. The static buffer holds
// one result at a time, so use it once per formatting call.
char* wami_prob_string(float p) {
  static char buf[32];
  if (p == -2.0f)
    std::snprintf(buf, sizeof buf, " MPM");
  else if (p == -1.0f)
    std::snprintf(buf, sizeof buf, " ---");
  else
    std::snprintf(buf, sizeof buf, "%.2f", p);
  return buf;
}

void set_wami_report_mode(int mode) {
  wami_report_mode = mode;
  // An unknown mode is replaced by mode 1 without tabs, so the stored mode stays within 1 to 6.
  if (mode < 1 || mode > 6) {
    WARNING_message("Mode not supported.Using Default.");
    wami_report_mode = 1;
    wami_report_tabbed = 0;
    return;
  }
  wami_report_tabbed = (mode == 2 || mode == 3 || mode == 5 || mode == 6) ? 1 : 0;
}

int get_wami_report_mode(void) { return wami_report_mode; }

// The text is a strdup copy that the caller frees; the query stays the caller's as well. A null
// query or list, or a mode outside 1 to 6, gives null.
char* genx_Atlas_Query_to_String(ATLAS_QUERY* wami, ATLAS_COORD ac, int mode, ATLAS_LIST* atlas_alist) {
  ENTRY("genx_Atlas_Query_to_String");
  int dbg = atlas_debug_level();
  if (!wami) {
    ERROR_message("NULL wami");
    RETURN((char*)nullptr);
  }
  if (!atlas_alist) {
    ERROR_message("NULL atlas list");
    RETURN((char*)nullptr);
  }
  Markup m = choose_markup();
  if (dbg) {
    INFO_message("whereami_ornu in web output mode");
    INFO_message("start characters %s to %s", m.ls, m.le);
  }
  // Differs from writing atlas texts as they are: a "<", "&" or quote in one would break or inject the page's markup.
  auto esc = [&](const char* s) { return m.web ? wami_html_escape(s) : std::string(s ? s : ""); };
  int nreq = 0;
  char** req = env_template_space_list(&nreq);
  int d = wami_dec_places();
  int nsp = 0;
  char** spaces = nullptr;
  if (req) {
    // add_unique_string copies the names, so the originals can be freed. A space listed twice
    // appears once, and the query's own space goes last unless already named.
    for (int i = 0; i < nreq; ++i) spaces = add_unique_string(spaces, &nsp, req[i]);
    for (int i = 0; i < nreq; ++i) std::free(req[i]);
    std::free(req);
  } else {
    spaces = add_unique_string(spaces, &nsp, "TLRC");
    spaces = add_unique_string(spaces, &nsp, "MNI");
  }
  spaces = add_unique_string(spaces, &nsp, ac.space_name);
  // Has to run on each exit until the coordinate texts are built; after that the names are gone
  // and acl carries its own copies.
  auto free_spaces = [&] {
    for (int i = 0; i < nsp; ++i) std::free(spaces[i]);
    std::free(spaces);
  };
  if (nsp > 50) {
    ERROR_message("Too many spaces for fixed allocation variables");
    free_spaces();
    RETURN((char*)nullptr);
  }
  std::vector<ATLAS_COORD> acl((size_t)nsp);
  if (!transform_atlas_coords(ac, spaces, nsp, acl.data(), "RAI")) {
    ERROR_message("Failed to transform coords");
    free_spaces();
    RETURN((char*)nullptr);
  }
  if (dbg >= 2) {
    INFO_message("Original Coordinates \n");
    print_atlas_coord(ac);
    for (int i = 0; i < nsp; ++i) {
      INFO_message("Coordinate xformed to %s\n", spaces[i]);
      print_atlas_coord(acl[(size_t)i]);
    }
  }
  std::vector<std::string> lines;
  lines.push_back("+++++++ nearby Atlas structures +++++++\n");
  lines.push_back(fmt("Original input data coordinates in %s space\n", ac.space_name));

  // With 0 decimals this gives %4.0f, with 2 it gives %6.2f.
  std::string numfmt = fmt("%%%d.%df", d + 4, d);
  std::vector<std::string> xs, ys, zs, labs;
  for (int i = 0; i < nsp; ++i) {
    const ATLAS_COORD& c = acl[(size_t)i];
    // RAI counts upward toward left and posterior, so x and y change sign for the LPI text: an x
    // of -30 prints as 30 with R. A value of 0 gets L, P or S.
    xs.push_back(fmt("%s mm [%c]", format_value_by_mode(6, numfmt.data(), -c.x), c.x < 0 ? 'R' : 'L'));
    ys.push_back(fmt("%s mm [%c]", format_value_by_mode(6, numfmt.data(), -c.y), c.y < 0 ? 'A' : 'P'));
    zs.push_back(fmt("%s mm [%c]", format_value_by_mode(6, numfmt.data(), (double)c.z), c.z < 0 ? 'I' : 'S'));
    std::string lab = fmt("{%s}", c.space_name);
    if (!std::strcmp(c.space_name, "MNI") && m.web && (wami_neurosynth_enabled() || wami_sumsdb_enabled())) {
      std::string ns, sd;
      if (wami_neurosynth_enabled())
        ns = fmt("%s <a href=\"%s\">NeuroSynth</a>", m.sep, wami_neurosynth_url(-c.x, -c.y, c.z));
      if (wami_sumsdb_enabled())
        sd = fmt("%s <a href=\"%s\">SumsDB</a>", m.sep, wami_sumsdb_url(-c.x, -c.y, c.z));
      lab = fmt("{MNI} %s %s", ns.c_str(), sd.c_str());
    }
    labs.push_back(lab);
  }
  free_spaces();

  if (mode < 1 || mode > 6) {
    ERROR_message("Bad mode %d", mode);
    RETURN((char*)nullptr);
  }
  if (mode == 2 || mode == 3 || mode == 5 || mode == 6) {
    lines.push_back(fmt("%-36s\t%-12s", "Focus point (LPI)", "Coord.Space"));
    for (int i = 0; i < nsp; ++i) {
      std::string xyz = xs[(size_t)i] + ", " + ys[(size_t)i] + ", " + zs[(size_t)i];
      lines.push_back(fmt("%-36s\t%-64s", xyz.c_str(), labs[(size_t)i].c_str()));
    }
  } else {
    char endc = wami_report_tabbed ? '\t' : '\n';
    std::string l = m.web ? fmt("%s<b>Focus point (LPI) = %c</b>%s", m.hs, endc, m.he)
                          : fmt("Focus point (LPI)=%c", endc);
    for (int i = 0; i < nsp; ++i) {
      // Spaces without a route were filled with zeros, so their line would show a point that was
      // not computed.
      if (labs[(size_t)i] == "{Unknown}") continue;
      std::string piece = fmt("%s   %s, %s, %s %s%s%c", m.ls, xs[(size_t)i].c_str(), ys[(size_t)i].c_str(),
                              zs[(size_t)i].c_str(), labs[(size_t)i].c_str(), m.le, endc);
      // The block is held to 1023 characters: at 1000, just the first 23 of the next piece are
      // added.
      if (l.size() < 1023) l += piece.substr(0, 1023 - l.size());
    }
    lines.push_back(l);
  }
  if (m.web) lines.push_back("<hr><p>\n");

  int listed = 0;
  // Escaping comes after cleaning, so the cleaner sees the label as stored and not the escape
  // marks.
  auto cleaned = [&](const char* lb) { return esc(Clean_Atlas_Label(lb)); };
  if (mode == 1) {
    for (int ia = 0; ia < atlas_alist->natlases; ++ia) {
      ATLAS* atlas = atlas_alist->atlas + ia;
      std::string aname = Atlas_Name(atlas);
      int per_atlas = 0;
      for (int iz = 0; iz < wami->N_zone; ++iz) {
        ATLAS_ZONE* zn = wami->zone[iz];
        if (!zn || zn->N_label == 0) continue;
        // Reset for each zone, so its first label of this atlas gets the distance and the
        // following ones get -AND-.
        bool first = true;
        for (int il = 0; il < zn->N_label; ++il) {
          if (!zn->atname[il] || aname != zn->atname[il]) continue;
          // The heading waits for the first match, so an atlas without findings gets none.
          if (per_atlas == 0)
            lines.push_back(fmt("%sAtlas %s: %s%s", m.hs, esc(atlas->atlas_name ? atlas->atlas_name : "None").c_str(),
                                esc(atlas->description ? atlas->description : "None").c_str(), m.he));
          std::string conn = nonempty(zn->connection[il])
                                 ? fmt("%s <a href=\"%s\">connections</a>", m.sep, esc(zn->connection[il]).c_str())
                                 : std::string(" ");
          bool link = m.web && nonempty(zn->webpage[il]);
          std::string lab = cleaned(zn->label[il]);
          std::string web = link ? esc(zn->webpage[il]) : "";
          std::string l;
          // Radius 0 is the focus point itself; otherwise the radius is cut to whole millimetres,
          // 2.9 showing as 2.
          if (first && zn->radius[il] == 0.0f) {
            l = link ? fmt("%s   Focus point: %s <a href=\"%s\">%s</a>  %s%s", m.ls, m.sep, web.c_str(), lab.c_str(),
                           conn.c_str(), m.le)
                     : fmt("%s   Focus point: %s%s%s", m.ls, m.sep, lab.c_str(), m.le);
          } else if (first) {
            int r = (int)zn->radius[il];
            l = link ? fmt("%s * Within %1d mm: %s <a href=\"%s\">%s</a>  %s%s", m.ls, r, m.sep, web.c_str(),
                           lab.c_str(), conn.c_str(), m.le)
                     : fmt("%s * Within %1d mm: %s%s", m.ls, r, lab.c_str(), m.le);
          } else {
            l = link ? fmt("%s%s      -AND-%s <a href=\"%s\">%s</a>  %s%s", m.ls, m.andind, m.sep, web.c_str(),
                           lab.c_str(), conn.c_str(), m.le)
                     : fmt("%s%s          -AND-%s %s%s", m.ls, m.andind, m.sep, lab.c_str(), m.le);
          }
          // The markers -1 and -2 are not probabilities and so add nothing here.
          if (zn->prob[il] > 0.0f) l += fmt("%s   (p = %.2f)%s", m.ls, zn->prob[il], m.le);
          lines.push_back(l);
          ++per_atlas;
          ++listed;
          first = false;
        }
      }
      if (per_atlas > 0) {
        lines.push_back("");
        if (m.web) lines.push_back("<hr><p>\n");
      }
    }
  } else if (mode == 2 || mode == 3) {
    lines.push_back(fmt("%-15s\t%-3s\t%-32s\t%-3s\t%-3s", "Atlas", "Within", "Label", "Prob.", "Code"));
    for (int ia = 0; ia < atlas_alist->natlases; ++ia) {
      std::string aname = Atlas_Name(atlas_alist->atlas + ia);
      for (int iz = 0; iz < wami->N_zone; ++iz) {
        ATLAS_ZONE* zn = wami->zone[iz];
        for (int il = 0; zn && il < zn->N_label; ++il) {
          if (!zn->atname[il] || aname != zn->atname[il]) continue;
          // The temporary strings live until the whole statement ends, so their c_str() pointers
          // stay valid during the formatting.
          lines.push_back(fmt("%-15s\t%-3s\t%-32s\t%-3s\t%-3d", esc(zn->atname[il]).c_str(),
                              fmt("%.1f", zn->radius[il]).c_str(), cleaned(zn->label[il]).c_str(),
                              wami_prob_string(zn->prob[il]), zn->code[il]));
          ++listed;
        }
      }
    }
  } else if (mode == 4) {
    for (int iz = 0; iz < wami->N_zone; ++iz) {
      ATLAS_ZONE* zn = wami->zone[iz];
      if (!zn) continue;
      // Mode 4 takes its heading from the zone's level and does not consult the atlas list, so
      // labels of atlases outside the list are shown too.
      lines.push_back(zn->level != 0 ? fmt("%s * Within %1d mm:%s%s", m.ls, zn->level, m.sep, m.le)
                                     : fmt("%sFocus point:%s", m.ls, m.le));
      for (int il = 0; il < zn->N_label; ++il) {
        std::string l = fmt("%s   %-32s, Atlas %-15s", m.ls, cleaned(zn->label[il]).c_str(),
                            esc(zn->atname[il] ? zn->atname[il] : "").c_str());
        if (zn->prob[il] > 0.0f) l += fmt(", prob. = %-3s", fmt("%.2f", zn->prob[il]).c_str());
        l += m.le;
        lines.push_back(l);
      }
      listed += zn->N_label;
    }
  } else {
    lines.push_back(fmt("%-3s\t%-15s\t%-32s\t%-3s\t%-3s", "Within", "Atlas", "Label", "Prob.", "Code"));
    for (int iz = 0; iz < wami->N_zone; ++iz) {
      ATLAS_ZONE* zn = wami->zone[iz];
      if (!zn) continue;
      for (int il = 0; il < zn->N_label; ++il)
        lines.push_back(fmt("%-3s\t%-15s\t%-32s\t%-3s\t%-3d", fmt("%.1f", zn->radius[il]).c_str(),
                            esc(zn->atname[il] ? zn->atname[il] : "").c_str(), cleaned(zn->label[il]).c_str(),
                            wami_prob_string(zn->prob[il]), zn->code[il]));
      listed += zn->N_label;
    }
  }
  // In modes 1 to 3 a query whose labels match no atlas of the list also ends up here, since just
  // the written labels were counted.
  if (listed == 0) lines.push_back("***** Not near any region stored in databases *****\n");
  if (!m.web && !ORNU_noenv("ORNU_TTATLAS_CAUTION"))
    lines.push_back(
        "\n******** Please use results with caution! ********\n******** Brain anatomy is quite variable! "
        "********\n******** The database may contain errors! ********");
  std::string out;
  if (!m.web) {
    for (const auto& l : lines) out += l + "\n";
  } else {
    out = fmt("<head>\n<center><title><%s>ORNU whereami_ornu</%s></title></center>\n</head>\n<body>\n<hr><p>\n",
              m.title, m.title);
    // The opening line is recognised by its leading plus signs and centred; lines without them go
    // out unchanged.
    for (const auto& l : lines) out += (l.compare(0, 6, "++++++") == 0) ? fmt("<p><center>%s\n</center>\n", l.c_str())
                                                                         : l + "\n";
    out += "</body>\n</html>\n";
  }
  if (dbg >= 2) INFO_message("Have:\n%s\n", out.c_str());
  RETURN(strdup(out.c_str()));
}
