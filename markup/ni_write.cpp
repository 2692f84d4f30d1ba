/*
 * Turns elements, groups and processing instructions into markup on a stream, in a file or in a
 * malloc'ed string. NI_write_element does the main work: it settles the output form, picks a
 * Layout, sends the header in pieces through a Writer, and then passes the columns to
 * NI_write_columns or calls itself for the parts of a group. The file and string functions open a
 * stream around that call and deal with its result. Writing can change the data: a group is given
 * an ni_form attribute, and its out_mode may be copied into its parts.
 */
#include "markup/ni_write.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_columns_io.h"
#include "markup/ni_output_file.h"
#include "markup/ni_rowtype.h"
#include "runtime/trace.h"

namespace {
// Attributes of these names stored on a data element are not copied out, because the header
// derives such values from the element's own fields and a stored copy could repeat or contradict
// them. Groups are not filtered this way.
const char *reserved_attrs[] = {"ni_form",  "ni_type",   "ni_dimen", "ni_veclen", "ni_vecnum",
                                "ni_delta", "ni_origin", "ni_units", "ni_axes",   "ni_datasize"};

bool is_reserved(const char *nm) {
  for (const char *r : reserved_attrs)
    if (strcmp(nm, r) == 0) return true;
  return false;
}

// Plain layout gives name="v" on an indented line; commented layout gives name = "v" on a line
// starting with '#', so that the header reads as comment lines.
struct Layout {
  const char *att_prefix;  // before each attribute
  const char *att_equals;  // between name and value
  const char *att_trail;   // before the final ">" or "/>"
  const char *tag_prefix;  // before "<" of the opening tag and before "</"
};

// Writes pieces, counting bytes; the first failure is remembered.
struct Writer {
  NI_stream ns;
  long total = 0;
  bool failed = false;
  // Once a write has failed, later calls do nothing, so callers can ignore the result and test
  // failed once at the end. The code only tells in the abort message which piece it was.
  bool put(const std::string &s, const char *code) {
    if (failed) return false;
    if (s.empty()) return true;
    int n = NI_stream_writestring(ns, s.c_str());
    if (n < 0) {
      fprintf(stderr, "ZARL: write abort %s nout=%ld\n", code, (long)n);
      failed = true;
      return false;
    }
    total += n;
    return true;
  }
};

// A name that fails NI_is_name, such as one with a blank in it, is written in quotes so that it
// remains a single token. The text is copied into a std::string so that the NI allocation can be
// freed here.
std::string attr_name_text(const char *nm) {
  if (NI_is_name(nm)) return nm;
  char *q = quote_string(nm);
  std::string s = q;
  NI_free(q);
  return s;
}

std::string quoted(const char *v) {
  char *q = quote_string(v);
  std::string s = q;
  NI_free(q);
  return s;
}
}  // namespace

int NI_write_procins(NI_stream ns, const char *str) {
  if (!NI_stream_writeable(ns) || str == nullptr) return -1;
  unsigned char c = (unsigned char)str[0];
  // The same set as token_end in the string helpers: the first character must be able to start a
  // token. An empty string fails too, as NUL is not a graphic character.
  if (c > 127 || !isgraph(c) || isspace(c) || c == '/' || c == '<' || c == '=' || c == '>') return -1;
  if (ns->state != 0) {
    int jj = NI_stream_goodcheck(ns, 666);
    // A zero from the check is passed on as it is, so a caller can get 0 with nothing written.
    if (jj <= 0) return jj;
  } else {
    int jj = NI_stream_writecheck(ns, 666);
    if (jj < 0) return jj;
  }
  std::string s = std::string("<?") + str + " ?>\n";
  return NI_stream_writestring(ns, s.c_str());
}

// Returns the bytes written, parts and columns included, or -1 on failure; a stream that fails its
// check gives back that check's own result. The text may already be partly on the stream when -1
// is returned.
int NI_write_element(NI_stream ns, void *nini, int tmode) {
  ENTRY("NI_write_element");
  int tt = NI_element_type(nini);
  if (tt < 0) RETURN(-1);
  NI_debug_print("ENTER NI_write_element\n");
  if (!NI_stream_writeable(ns)) RETURN(-1);
  if (ns->state != 0) {
    NI_debug_print("NI_write_element: write socket not connected\n");
    int jj = NI_stream_goodcheck(ns, 666);
    if (jj < 1) RETURN(jj);
    NI_debug_print("NI_write_element: write socket now connected\n");
  } else {
    int jj = NI_stream_writecheck(ns, 666);
    if (jj < 0) RETURN(jj);
  }

  // An out_mode of 0 or more stored in the element or group overrides the caller's tmode. This has
  // to come before the form and flags are taken from tmode.
  if (tt == NI_ELEMENT_TYPE && ((NI_element *)nini)->out_mode >= 0) tmode = ((NI_element *)nini)->out_mode;
  if (tt == NI_GROUP_TYPE && ((NI_group *)nini)->out_mode >= 0) tmode = ((NI_group *)nini)->out_mode;
  if (tt == NI_PROCINS_TYPE) tmode = 0;
  // The low byte is the form: 0 text, 1 binary, 2 base64. Other values end up as text below.
  int form = tmode & 255;
  bool header_only = (tmode & NI_HEADERONLY_FLAG) != 0;
  bool commented = (form == 0) && (tmode & NI_HEADERSHARP_FLAG) != 0;
  // A string stream always gets text, even if an out_mode has just asked for binary. The commented
  // flag was settled before this, so it is set only when text was what the mode asked for.
  if (ns->kind == NI_STRING_TYPE) form = 0;
  if (form != 1 && form != 2) form = 0;
  Layout L = commented ? Layout{"\n#  ", " = ", "\n# ", "# "} : Layout{"\n  ", "=", " ", ""};
  Writer w{ns};

  if (tt == NI_PROCINS_TYPE) {
    NI_procinst *npi = (NI_procinst *)nini;
    w.put("<?", "b");
    w.put(npi->name ? npi->name : "", "c");
    for (int i = 0; i < npi->attr_num; i++) {
      const char *nm = npi->attr_name[i];
      if (nm == nullptr || *nm == '\0') continue;
      w.put(" ", "d");
      w.put(attr_name_text(nm), "e");
      const char *v = npi->attr_value[i];
      if (v != nullptr && *v != '\0') {
        w.put("=", "f");
        w.put(quoted(v), "g");
      }
    }
    w.put(" ?>\n", "h");
    RETURN(w.failed ? -1 : (int)w.total);
  }

  if (tt == NI_GROUP_TYPE) {
    NI_group *ngr = (NI_group *)nini;
    std::string gname = (ngr->name && *ngr->name) ? ngr->name : "ni_group";
    w.put(L.tag_prefix, "i");
    w.put("<", "j");
    w.put(gname, "k");
    // Stored in the group itself before the loop, so it goes out with the other attributes and
    // stays on the caller's group afterwards.
    NI_set_attribute(ngr, "ni_form", "ni_group");
    for (int i = 0; i < ngr->attr_num; i++) {
      const char *nm = ngr->attr_name[i];
      if (nm == nullptr || *nm == '\0') continue;
      w.put(L.att_prefix, "m");
      w.put(attr_name_text(nm), "n");
      const char *v = ngr->attr_value[i];
      if (v != nullptr && *v != '\0') {
        w.put(L.att_equals, "o");
        w.put(quoted(v), "p");
      }
    }
    w.put(L.att_trail, "q");
    w.put(">\n", "r");
    for (int i = 0; i < ngr->part_num && !w.failed; i++) {
      void *part = ngr->part[i];
      int pt = NI_element_type(part);
      // A part's own out_mode would win over the tmode passed down, so the group's mode is written
      // into the part. The change remains after the call.
      if (ngr->out_mode >= 0) {
        if (pt == NI_ELEMENT_TYPE) ((NI_element *)part)->out_mode = ngr->out_mode;
        if (pt == NI_GROUP_TYPE) ((NI_group *)part)->out_mode = ngr->out_mode;
      }
      int n = NI_write_element(ns, part, tmode);
      if (n < 0) {
        fprintf(stderr, "ZARL: write abort %s nout=%ld\n", "s", (long)n);
        RETURN(-1);
      }
      // The nested call writes to the stream with its own Writer, so its bytes have to be added
      // here.
      w.total += n;
    }
    w.put(L.tag_prefix, "t");
    w.put("</", "u");
    w.put(gname, "v");
    w.put(">\n", "w");
    RETURN(w.failed ? -1 : (int)w.total);
  }

  NI_element *nel = (NI_element *)nini;
  if (nel->name == nullptr || *nel->name == '\0') RETURN(-1);
  // The form holds for the whole element, so one column with a string in it turns all columns to
  // text. This must happen before the header, where ni_form is written from the form. The layout
  // is already chosen, so such an element keeps the plain one.
  if (form != 0 && nel->vec_num > 0 && nel->vec_type != nullptr) {
    for (int i = 0; i < nel->vec_num; i++)
      if (NI_rowtype_has_string(NI_rowtype_by_code(nel->vec_type[i]))) form = 0;
  }
  // Comes before the attribute loop, so that an attribute set here is written with the others.
  if (nel->vec_label != nullptr) NI_set_veclab_attribute(nel, nullptr);
  w.put(L.tag_prefix, "y");
  w.put(std::string("<") + nel->name, "z");

  // qval must arrive already quoted and escaped, and nm is written as it is, so this serves only
  // the fixed names below.
  auto put_attr = [&](const char *nm, const std::string &qval, const char *code) {
    w.put(std::string(L.att_prefix) + nm + L.att_equals + qval, code);
  };
  if (nel->vec_len > 0 && nel->vec_num > 0) {
    // Text has no ni_form; binary on a little-endian machine gives "binary.lsbfirst", which
    // records the byte order of the data.
    if (form == 1 || form == 2) {
      std::string f = std::string(form == 1 ? "binary" : "base64") + "." +
                      (NI_byteorder() == NI_LSB_FIRST ? "lsbfirst" : "msbfirst");
      put_attr("ni_form", "\"" + f + "\"", "A");
    }
    put_attr("ni_type", "\"" + NI_type_list_text(nel->vec_num, nel->vec_type) + "\"", "B");
    // Two axes of 64 and 32 give "64,32"; with fewer than two axes, or no axis lengths, the column
    // length alone is written.
    if (nel->vec_rank >= 2 && nel->vec_axis_len != nullptr) {
      char *q = quote_int_list(nel->vec_rank, nel->vec_axis_len, ',');
      put_attr("ni_dimen", q, "C");
      NI_free(q);
    } else {
      put_attr("ni_dimen", "\"" + std::to_string(nel->vec_len) + "\"", "C");
    }
    // Each axis array that is present is read for vec_rank entries, so it must hold at least that
    // many.
    if (nel->vec_rank > 0) {
      if (nel->vec_axis_delta != nullptr) {
        char *q = quote_float_list(nel->vec_rank, nel->vec_axis_delta, ',');
        put_attr("ni_delta", q, "G");
        NI_free(q);
      }
      if (nel->vec_axis_origin != nullptr) {
        char *q = quote_float_list(nel->vec_rank, nel->vec_axis_origin, ',');
        put_attr("ni_origin", q, "H");
        NI_free(q);
      }
      if (nel->vec_axis_unit != nullptr) {
        char *q = quote_string_list(nel->vec_rank, nel->vec_axis_unit, ',');
        put_attr("ni_units", q, "I");
        NI_free(q);
      }
      if (nel->vec_axis_label != nullptr) {
        char *q = quote_string_list(nel->vec_rank, nel->vec_axis_label, ',');
        put_attr("ni_axes", q, "J");
        NI_free(q);
      }
    }
  }
  for (int i = 0; i < nel->attr_num; i++) {
    const char *nm = nel->attr_name[i];
    if (nm == nullptr || *nm == '\0' || is_reserved(nm)) continue;
    const char *v = nel->attr_value[i];
    std::string piece = std::string(L.att_prefix) + attr_name_text(nm);
    // An attribute with a null or empty value is written as its name alone.
    if (v != nullptr && *v != '\0') piece += L.att_equals + quoted(v);
    w.put(piece, "K");
  }
  if (nel->vec_len > 0 && nel->vec_num > 0 && nel->vec_type != nullptr && nel->vec != nullptr) {
    w.put(L.att_trail, "N");
    // Binary data start directly after the '>', so no newline may come between them.
    w.put(form == 1 ? ">" : ">\n", "O");
    // Only the data are left out; the closing tag is still written.
    if (header_only) {
      NI_debug_print("NI_write_element: header_only case\n");
    } else if (!w.failed) {
      int n = NI_write_columns(ns, nel->vec_num, nel->vec_type, nel->vec_len, nel->vec, form);
      if (n < 0) {
        fprintf(stderr, "ZARL: write abort %s nout=%ld\n", "DATA", (long)n);
        RETURN(-1);
      }
      w.total += n;
    }
    w.put(L.tag_prefix, "Q");
    w.put("</", "R");
    w.put(nel->name, "S");
    w.put(">\n\n", "T");
    NI_debug_print("NI_write_element: data element '%s' had %ld total bytes\n", nel->name, w.total);
  } else {
    w.put(L.att_trail, "L");
    w.put("/>\n", "M");
    NI_debug_print("NI_write_element: empty element '%s' had %ld total bytes\n", nel->name, w.total);
  }
  if (w.failed) RETURN(-1);
  // The count is capped so that a very large total does not overflow the int result.
  RETURN(w.total > 2000000000L ? 2000000000 : (int)w.total);
}

int NI_write_element_tofile(const char *fname, void *nel, int tmode) {
  if (fname == nullptr || *fname == '\0' || nel == nullptr) return -1;
  const bool to_stdout = strncmp(fname, "stdout:", 7) == 0 || strcmp(fname, "-") == 0;
  if (to_stdout || strncmp(fname, "stderr:", 7) == 0) {
    NI_stream ns = NI_stream_open(to_stdout ? "stdout:" : "stderr:", "w");
    if (ns == nullptr) {
      fprintf(stderr, "ZARL: fail to open file %s for writing\n", fname);
      return -1;
    }
    int n = NI_write_element(ns, nel, tmode);
    // A failed close also counts as a failed write, even if every piece was accepted.
    if (NI_stream_close(ns) != 0) n = -1;
    return n;
  }
  // A file is written beside its name and replaces it only when whole: a
  // failed write or close leaves what the name held.
  NI_OutputFile out;
  NI_stream ns = out.open(fname);
  if (ns == nullptr) {
    fprintf(stderr, "ZARL: fail to open file %s for writing\n", fname);
    return -1;
  }
  const int n = NI_write_element(ns, nel, tmode);
  // Returns before commit, so the named file keeps its old content. A count of 0 is not a failure
  // and does go on to commit.
  if (n < 0) return -1;
  return out.commit(true) ? n : -1;
}

// The result comes from malloc, so it is released with free and not NI_free.
char *NI_write_element_tostring(void *nel) {
  if (nel == nullptr) return nullptr;
  NI_stream ns = NI_stream_open("str:", "w");
  if (ns == nullptr) return nullptr;
  NI_write_element(ns, nel, NI_TEXT_MODE);
  const char *b = NI_stream_getbuf(ns);
  // Copied before the close, because the buffer belongs to the stream.
  std::string s = b ? b : "";
  NI_stream_close(ns);
  // Drops the line ends after the last tag, such as the two after a data element; at least one
  // character is kept.
  size_t e = s.size();
  while (e > 1 && isspace((unsigned char)s[e - 1])) e--;
  s.resize(e);
  char *out = (char *)malloc(s.size() + 1);
  if (out) memcpy(out, s.c_str(), s.size() + 1);
  return out;
}
