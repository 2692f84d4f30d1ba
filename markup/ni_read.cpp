#include "markup/ni_read.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_columns_io.h"
#include "markup/ni_do.h"
#include "markup/ni_kept_record.h"
#include "runtime/trace.h"
#include "runtime/whole_file_read.h"

namespace {
thread_local int read_header_only = 0;  // settings of the reads on this thread
thread_local int skip_procins = 0;
char empty_value[1] = "";

bool header_sep(char c) { return isspace((unsigned char)c) || c == '#'; }

void add_attr(header_stuff *hs, char *lhs, char *rhs) {
  hs->lhs = NI_realloc(hs->lhs, char *, sizeof(char *) * (hs->nattr + 1));
  hs->rhs = NI_realloc(hs->rhs, char *, sizeof(char *) * (hs->nattr + 1));
  hs->lhs[hs->nattr] = lhs;
  hs->rhs[hs->nattr] = rhs;
  hs->nattr++;
}

bool was_quoted(const char *text, NI_intpair ss) {
  return ss.i > 0 && (text[ss.i - 1] == '"' || text[ss.i - 1] == '\'');
}

const char *attr_value(const NI_element *nel, const char *name) {
  for (int i = 0; i < nel->attr_num; i++)
    if (strcmp(nel->attr_name[i], name) == 0) return nel->attr_value[i];
  return nullptr;
}

// The rows a header declares and what one row takes in memory and, at
// least, on the wire.  False when the rows cannot be held at all.
struct declared_shape {
  long long rows = 0, rowbytes = 0, wirebytes = 0, parts = 0;
};
bool declared_rows(const header_stuff *hs, declared_shape *d) {
  const char *dimen = header_find_value(hs, "ni_dimen");
  if (dimen == nullptr || *dimen == '\0') return true;
  NI_int_array *dims = NI_scan_int_list(dimen);
  if (dims == nullptr) return true;
  long long rows = 1;
  bool overflow = false;
  for (int i = 0; i < dims->num; i++) {
    rows *= dims->ar[i];
    if (rows > 2147483647LL || dims->ar[i] < 0) {
      overflow = true;
      break;
    }
  }
  NI_delete_int_array(dims);
  if (overflow) return false;
  const char *types = header_find_value(hs, "ni_type");
  NI_int_array *codes = (types && *types) ? NI_decode_type_list(types) : nullptr;
  long long rowbytes = 0, wirebytes = 0, parts = 0;
  if (codes == nullptr) {
    rowbytes = wirebytes = parts = 1;  // one byte column
  } else {
    for (int i = 0; i < codes->num; i++) {
      NI_rowtype *rt = NI_rowtype_by_code(codes->ar[i]);
      if (rt == nullptr) continue;
      rowbytes += rt->size;
      for (int p = 0; p < rt->part_num; p++) {
        if (rt->part_dim[p] >= 0) continue;
        parts++;
        if (rt->part_typ[p] != NI_STRING) wirebytes += rt->part_siz[p];
      }
    }
    NI_delete_int_array(codes);
  }
  *d = {rows, rowbytes, wirebytes, parts};
  return true;
}

// Storage granted whatever the input: a short or truncated data part then
// simply fills fewer rows.
long long modest_storage_bytes() { return std::min(1LL << 26, NI_max_element_bytes()); }

bool declared_storage_is_large(const header_stuff *hs) {
  declared_shape d;
  return !hs->empty && declared_rows(hs, &d) && d.rows * d.rowbytes > modest_storage_bytes();
}

// Columns above this count are granted only as the input's bytes back them.
constexpr long long kModestColumns = 65536;

// True when the stream's buffer has room for more input: a full one is
// doubled, up to 1e9 bytes or the storage limit of one element when that
// is less (a record kept unfinished holds at most one buffer's worth
// more, taken in for its follower: NI_read_element_within).
bool room_for_input(NI_stream ns) {
  const long long cap = std::min<long long>(1000000000, NI_max_element_bytes());
  return ns->nbuf < ns->bufsize ||
         (ns->bufsize < cap && NI_stream_setbufsize(ns, (int)std::min<long long>(2LL * ns->bufsize, cap)) >= 0);
}

// Waits (at most msec) until `need` bytes of input are in the stream's
// buffer, growing it only as bytes arrive.
bool bytes_arrive(NI_stream ns, long long need, int msec) {
  const long long t0 = NI_clock_time();
  while ((long long)(ns->nbuf - ns->read_pos) < need) {
    if (ns->read_pos > 0) compact_buffer(ns);
    if (!room_for_input(ns)) return false;
    const long long wait = msec - (NI_clock_time() - t0);
    if (wait <= 0 || NI_stream_fillbuf(ns, 1, (int)wait) <= 0) return false;
  }
  return true;
}

// Every column costs storage of its own (its type code, its pointer, its
// array) whatever the rows: a count beyond kModestColumns is granted only
// when the input holds at least one byte per column, known from the
// input's length or, where that is unknown (a socket), from the bytes that
// arrive within msec.
bool declared_columns_ok(NI_stream ns, const header_stuff *hs, int msec) {
  const long long cols = NI_type_list_count(header_find_value(hs, "ni_type"));
  if (cols <= kModestColumns) return true;  // a count out of range is refused by the type check
  const long long left = NI_stream_bytes_left(ns);
  if (left >= 0 ? cols <= left : bytes_arrive(ns, cols, msec)) return true;
  if (NI_stream_bound_cut(ns)) return false;  // kept for the next read
  fprintf(stderr, "** ERROR: ZARL element '%s': ni_type declares %lld columns, more than the %lld bytes of input %s\n",
          hs->name, cols, left >= 0 ? left : (long long)(ns->nbuf - ns->read_pos),
          left >= 0 ? "that follow can hold" : "that arrived can hold");
  return false;
}

// Check the column types an element header declares, and the storage it
// declares against what the input can really deliver, before any of it is
// allocated.
// The checks of a header that need no input: its column types, its row
// count and the storage limit.  False when one refuses it; with ns given,
// after the message.
bool declaration_ok(NI_stream ns, const header_stuff *hs, declared_shape *d) {
  // A type list naming a type that does not exist would otherwise read the
  // data as bytes (or drop the column): the element is refused instead.
  std::string why;
  if (!NI_type_list_check(header_find_value(hs, "ni_type"), &why)) {
    if (ns != nullptr)
      fprintf(stderr, "** ERROR: ZARL stream '%s', element '%s': ni_type '%.64s' %s\n", ns->name, hs->name,
              header_find_value(hs, "ni_type"), why.c_str());
    return false;
  }
  if (!declared_rows(hs, d)) {
    if (ns != nullptr)
      fprintf(stderr, "** ERROR: ZARL element '%s': ni_dimen '%.64s' declares more rows than can be held\n",
              hs->name, header_find_value(hs, "ni_dimen"));
    return false;
  }
  if (d->rows * d->rowbytes > NI_max_element_bytes()) {
    if (ns != nullptr)
      fprintf(stderr, "** ERROR: ZARL element '%s': %lld rows of %lld bytes exceed the limit of %lld bytes\n",
              hs->name, d->rows, d->rowbytes, NI_max_element_bytes());
    return false;
  }
  return true;
}

bool declared_size_ok(NI_stream ns, const header_stuff *hs, int msec) {
  if (hs->empty) return true;
  if (!declared_columns_ok(ns, hs, msec)) return false;
  declared_shape d;
  if (!declaration_ok(ns, hs, &d)) return false;
  const long long rows = d.rows, rowbytes = d.rowbytes, wirebytes = d.wirebytes, parts = d.parts;
  if (rows == 0) return true;
  // Modest storage is always granted; a large request must be backed by
  // input where its length is known (elsewhere storage grows as rows come).
  if (rows * rowbytes <= modest_storage_bytes()) return true;
  long long left = NI_stream_bytes_left(ns);
  if (left < 0) return true;
  const char *form = header_find_value(hs, "ni_form");
  bool packed = form && (strstr(form, "binary") || strstr(form, "base64"));
  long long need = packed ? rows * wirebytes : rows * parts;  // text: at least one byte per value
  if (packed && strstr(form, "binary") == nullptr) need = need / 4 * 3;
  if (need > left) {
    fprintf(stderr, "** ERROR: ZARL element '%s': ni_dimen declares %lld rows, more than the %lld bytes that follow can hold\n",
            hs->name, rows, left);
    return false;
  }
  return true;
}
}  // namespace

bool NI_header_declared_rows(const header_stuff *hs, long long *rows, long long *wirebytes) {
  declared_shape d;
  if (!declared_rows(hs, &d)) return false;
  *rows = d.rows;
  *wirebytes = d.wirebytes;
  return true;
}

bool NI_header_may_be_refused(const header_stuff *hs) {
  declared_shape d;
  return !hs->empty && !declaration_ok(nullptr, hs, &d);
}

long long NI_header_columns_waited(const header_stuff *hs) {
  if (hs->empty) return 0;
  const long long cols = NI_type_list_count(header_find_value(hs, "ni_type"));
  return cols > kModestColumns ? cols : 0;
}

long long NI_max_element_bytes(void) {
  const char *v = getenv("ORNU_ZARL_MAXBYTES");
  if (v != nullptr) {
    double d = strtod(v, nullptr);
    if (d >= 1024.0) return (long long)d;
  }
  return 4LL * 1024 * 1024 * 1024;
}

void NI_set_read_header_only(int ff) { read_header_only = ff; }
int NI_get_read_header_only(void) { return read_header_only; }
void NI_set_skip_procins(int ff) { skip_procins = ff; }

void destroy_header_stuff(header_stuff *hs) {
  if (hs == nullptr) return;
  NI_free(hs->name);
  for (int i = 0; i < hs->nattr; i++) {
    if (hs->lhs) NI_free(hs->lhs[i]);
    if (hs->rhs) NI_free(hs->rhs[i]);
  }
  NI_free(hs->lhs);
  NI_free(hs->rhs);
  NI_free(hs);
}

const char *header_find_value(const header_stuff *hs, const char *name) {
  if (hs == nullptr || name == nullptr) return nullptr;
  for (int i = 0; i < hs->nattr; i++)
    if (hs->lhs[i] && strcmp(hs->lhs[i], name) == 0) return hs->rhs[i] ? hs->rhs[i] : empty_value;
  return nullptr;
}

header_stuff *parse_header_stuff(int ndat, const char *dat, int *nused) {
  if (ndat < 2 || dat == nullptr) return nullptr;
  NI_debug_print("ENTER parse_header_stuff: %.*s\n", ndat, dat);
  int id = 0;
  while (id < ndat && dat[id] != '<') id++;
  if (id >= ndat - 1) return nullptr;
  NI_intpair ss = find_string(id + 1, ndat, dat);
  if (ss.i < 0 || ss.j <= ss.i) return nullptr;
  header_stuff *hs = NI_new(header_stuff);
  hs->name = NI_strdup_len(dat + ss.i, ss.j - ss.i);
  NI_debug_print("   parse_header_stuff: name = %s\n", hs->name);
  id = ss.j;
  if (was_quoted(dat, ss) && id < ndat) id++;
  while (true) {
    while (id < ndat && header_sep(dat[id])) id++;
    if (id >= ndat) break;
    NI_debug_print("   parse_header_stuff: scan start at id=%d\n", id);
    if (dat[id] == '/' || dat[id] == '?') {
      hs->empty = 1;
      if (id < ndat - 1) id++;
      break;
    }
    if (dat[id] == '>') break;
    ss = find_string(id, ndat, dat);
    if (ss.i < 0 || ss.j <= ss.i) break;
    NI_debug_print("   parse_header_stuff: next string = %.*s\n", ss.j - ss.i, dat + ss.i);
    char *lhs = NI_strdup_len(dat + ss.i, ss.j - ss.i);
    unescape_inplace(lhs);
    id = ss.j;
    if (was_quoted(dat, ss) && id < ndat) id++;
    while (id < ndat && header_sep(dat[id])) id++;
    if (id >= ndat) {
      NI_free(lhs);
      break;
    }
    if (dat[id] != '=') {
      add_attr(hs, lhs, nullptr);
      continue;
    }
    id++;
    while (id < ndat && header_sep(dat[id])) id++;
    if (id >= ndat) {
      NI_free(lhs);
      break;
    }
    ss = find_string(id, ndat, dat);
    if (ss.i < 0) {
      NI_free(lhs);
      break;
    }
    if (ss.j <= ss.i) {
      // An empty quoted value ("") is kept as an empty value rather than
      // ending the scan and dropping every later attribute.
      if (was_quoted(dat, ss) && ss.j < ndat && dat[ss.j] == dat[ss.i - 1]) {
        add_attr(hs, lhs, NI_strdup(""));
        id = ss.j + 1;
        continue;
      }
      NI_free(lhs);
      break;
    }
    char *rhs = NI_strdup_len(dat + ss.i, ss.j - ss.i);
    unescape_inplace(rhs);
    add_attr(hs, lhs, rhs);
    id = ss.j;
    if (was_quoted(dat, ss) && id < ndat) id++;
  }
  if (nused) *nused = (id < ndat - 1 ? id : ndat - 1) + 1;
  return hs;
}

// Set when a scan dropped a header longer than the buffer may grow.
static thread_local bool header_dropped = false;

static void say_header_dropped(NI_stream ns, int bytes) {
  fprintf(stderr, "** ERROR: ZARL stream '%s': a record whose header is longer than the %d bytes a record may fill "
          "in the stream's buffer is dropped\n", ns->name, bytes);
}

int scan_for_angles(NI_stream ns, int msec) {
  if (ns == nullptr) return -1;
  NI_debug_print("ENTER scan_for_angles\n");
  int t0 = NI_clock_time();
  if (ns->buf == nullptr || ns->state == MARKED_FOR_DEATH) return -1;
  msec = NI_stream_bound_wait(ns, msec);
  int epos = ns->read_pos;
  char goal = '<';
  bool filled = false;
  int num_restart = 0;
  while (true) {
    int remaining = t0 + msec - NI_clock_time();
    if (num_restart >= 3 && remaining <= 0 && !filled) {
      compact_buffer(ns);
      return -1;
    }
    num_restart++;
    filled = false;
    NI_debug_print("  scan_for_angles at restart=%d epos=%d bufsize=%d", num_restart, epos, ns->nbuf);
    int e = epos;
    while (e < ns->nbuf && ns->buf[e] != goal) e++;
    if (e >= ns->nbuf) {
      int nask;
      if (goal == '<') {
        NI_debug_print("  scan_for_angles failed to find goal '<' in buffer of size %d", ns->nbuf);
        ns->nbuf = ns->read_pos = 0;
        nask = 4;
        epos = 0;
      } else if (ns->nbuf < ns->bufsize || ns->read_pos > 0) {
        NI_debug_print("  scan_for_angles failed to find goal '>' -- retry");
        if (ns->read_pos > 0) compact_buffer(ns);
        epos = ns->nbuf;
        nask = 1;
      } else {
        NI_debug_print("  scan_for_angles failed to find goal '>' -- expand buffer and retry");
        epos = ns->nbuf;
        // Never past the cap a kept record may fill: a header longer than
        // that is dropped here, as it could never be kept whole.  (A
        // bounded read says so once it knows it cannot put it back.)
        if (!room_for_input(ns)) {
          if (!NI_stream_bounded(ns)) say_header_dropped(ns, ns->bufsize);
          header_dropped = true;
          ns->nbuf = ns->read_pos = 0;
          return -1;
        }
        nask = 1;
      }
      NI_debug_print("  scan_for_angles calling NI_stream_fillbuf");
      int ii = NI_stream_fillbuf(ns, nask, remaining > 0 ? remaining : 3);
      if (ii < 0) {
        NI_debug_print("  scan_for_angles stream failed :(");
        ns->nbuf = ns->read_pos = 0;
        return -1;
      }
      // Only data that really arrived keeps the scan going past its time.
      if (ii >= nask) filled = true;
      continue;
    }
    NI_debug_print("  scan_for_angles found goal '%c' at epos=%d", goal, e);
    if (goal == '<') {
      ns->read_pos = e;
      goal = '>';
      filled = true;
      epos = e;
      continue;
    }
    int tlen = e - ns->read_pos;
    if (tlen < 4 || strncmp(ns->buf + ns->read_pos, "<!--", 4) != 0) return e + 1;
    if (!(ns->buf[e - 1] == '-' && ns->buf[e - 2] == '-')) {
      epos = e + 1;
      filled = true;
      continue;
    }
    ns->read_pos = e + 1;
    compact_buffer(ns);
    goal = '<';
    epos = 0;
    filled = true;
  }
}

NI_element *make_empty_data_element(header_stuff *hs, bool with_storage) {
  if (hs == nullptr || hs->name == nullptr) return nullptr;
  NI_debug_print("ENTER make_empty_data_element\n");
  NI_element *nel = NI_new(NI_element);
  nel->type = NI_ELEMENT_TYPE;
  nel->out_mode = -1;
  nel->name = hs->name;
  hs->name = nullptr;
  nel->attr_num = hs->nattr;
  nel->attr_name = hs->lhs;
  nel->attr_value = hs->rhs;
  hs->nattr = 0;
  hs->lhs = hs->rhs = nullptr;
  if (hs->empty) return nel;

  const char *v = attr_value(nel, "ni_type");
  if (v != nullptr) {
    NI_int_array *codes = NI_decode_type_list(v);
    if (codes != nullptr) {
      nel->vec_num = codes->num;
      nel->vec_type = codes->ar;
      NI_free(codes);
    }
  }
  v = attr_value(nel, "ni_dimen");
  if (v != nullptr) {
    NI_int_array *dims = NI_scan_int_list(v);
    if (dims != nullptr && dims->num > 0) {
      long long prod = 1;
      for (int i = 0; i < dims->num; i++) {
        prod *= dims->ar[i];
        if (prod > 2147483647LL) prod = 0;  // cannot be held: treated as no rows
      }
      nel->vec_rank = dims->num;
      nel->vec_axis_len = dims->ar;
      nel->vec_len = (int)prod;
      if (prod == 0) nel->vec_rank = 1;
      NI_free(dims);
    } else {
      NI_delete_int_array(dims);
    }
  }
  if (nel->vec_rank > 0) {
    auto floats = [&](const char *an, float **dst) {
      const char *val = attr_value(nel, an);
      if (val == nullptr) return;
      NI_str_array *sar = NI_decode_string_list(val, nullptr);
      if (sar != nullptr && sar->num > 0) {
        *dst = NI_malloc(float, sizeof(float) * nel->vec_rank);
        for (int i = 0; i < nel->vec_rank && i < sar->num; i++) (*dst)[i] = (float)strtod(sar->str[i], nullptr);
      }
      NI_delete_str_array(sar);
    };
    auto texts = [&](const char *an, char ***dst) {
      const char *val = attr_value(nel, an);
      if (val == nullptr) return;
      NI_str_array *sar = NI_decode_string_list(val, nullptr);
      if (sar != nullptr && sar->num > 0) {
        *dst = NI_malloc(char *, sizeof(char *) * nel->vec_rank);
        for (int i = 0; i < nel->vec_rank && i < sar->num; i++) (*dst)[i] = NI_strdup(sar->str[i]);
      }
      NI_delete_str_array(sar);
    };
    floats("ni_delta", &nel->vec_axis_delta);
    floats("ni_origin", &nel->vec_axis_origin);
    texts("ni_units", &nel->vec_axis_unit);
    texts("ni_axes", &nel->vec_axis_label);
  }
  v = attr_value(nel, "ni_veclab");
  if (v != nullptr && nel->vec_num > 0) NI_labels_from_veclab(nel, v);
  if (nel->vec_num == 0) {
    nel->vec_num = 1;
    nel->vec_type = NI_malloc(int, sizeof(int));
    nel->vec_type[0] = NI_BYTE;
  }
  if (nel->vec_rank == 0) {
    nel->vec_len = 0;
    nel->vec_rank = 1;
    nel->vec_axis_len = NI_malloc(int, sizeof(int));
    nel->vec_axis_len[0] = 1;
  }
  nel->vec = NI_malloc(void *, sizeof(void *) * nel->vec_num);
  if (nel->vec_len > 0 && with_storage) {
    for (int i = 0; i < nel->vec_num; i++) {
      int sz = NI_rowtype_code_to_size(nel->vec_type[i]);
      nel->vec[i] = NI_malloc(char, (size_t)nel->vec_len * (sz > 0 ? sz : 0));
    }
  }
  return nel;
}

NI_group *make_empty_group_element(header_stuff *hs) {
  if (hs == nullptr || hs->name == nullptr) return nullptr;
  NI_group *ngr = NI_new(NI_group);
  ngr->type = NI_GROUP_TYPE;
  ngr->out_mode = -1;
  ngr->name = hs->name;
  hs->name = nullptr;
  ngr->attr_num = hs->nattr;
  ngr->attr_name = hs->lhs;
  ngr->attr_value = hs->rhs;
  hs->nattr = 0;
  hs->lhs = hs->rhs = nullptr;
  return ngr;
}

namespace {
bool stream_gone(NI_stream ns) { return ns->state == MARKED_FOR_DEATH || ns->buf == nullptr; }

// Groups nest at most this deep; a deeper group fails the whole read (the
// reader recurses once per level).
constexpr int kMaxGroupDepth = 256;
thread_local int group_depth = 0;
// Set when a part of a group is refused (too deep, a bad header, data that
// are not what the header declares): the whole group read then fails, so a
// group is never returned as if whole without that part.
thread_local bool part_refused = false;

void *read_group(NI_stream ns, header_stuff *hs) {
  read_header_only = 0;
  int empty = hs->empty;
  if (group_depth >= kMaxGroupDepth) {
    if (!part_refused)
      fprintf(stderr, "** ERROR: ZARL stream '%s': groups nest deeper than %d levels\n", ns->name, kMaxGroupDepth);
    part_refused = true;
    destroy_header_stuff(hs);
    return nullptr;
  }
  NI_group *ngr = make_empty_group_element(hs);
  destroy_header_stuff(hs);
  if (empty) return ngr;
  struct depth_guard {
    depth_guard() { ++group_depth; }
    ~depth_guard() { --group_depth; }
  } guard;
  // A group whose closing tag never comes (the input ends, the stream
  // goes, or the wait runs out) may lack parts: it is refused, not returned
  // as if whole.
  auto unclosed = [&]() -> void * {
    if (group_depth == 1)
      fprintf(stderr, "** ERROR: ZARL stream '%s': group '%s' is refused: its closing tag never came\n", ns->name,
              ngr->name);
    part_refused = true;
    NI_free_element(ngr);
    return nullptr;
  };
  // A bounded read whose wait ran out leaves the group for the next read:
  // nothing is said, and the read is undone.
  auto cut = [&]() -> void * {
    part_refused = true;
    NI_free_element(ngr);
    return nullptr;
  };
  int start = NI_clock_time(), nretry = 0;
  while (true) {
    NI_debug_print("NI_read_element: ni_group scan_for_angles; num_restart=%d\n", nretry);
    int nn = scan_for_angles(ns, 10);
    int remaining = start + 9999 - NI_clock_time();
    if (nn < 0) {
      if (NI_stream_bound_cut(ns)) return cut();
      if (NI_stream_readcheck(ns, 0) < 0) return unclosed();
      if (nretry < 2 || remaining > 0) {
        nretry++;
        continue;
      }
      return unclosed();
    }
    if (ns->buf[ns->read_pos + 1] == '/') {
      ns->read_pos = nn;
      return ngr;
    }
    void *part = NI_read_element(ns, remaining > 0 ? remaining : 0);
    if (NI_stream_bound_cut(ns)) {
      if (part != nullptr) NI_free_element(part);
      return cut();
    }
    if (part_refused) {
      if (part != nullptr) NI_free_element(part);
      if (group_depth == 1)
        fprintf(stderr, "** ERROR: ZARL stream '%s': group '%s' is refused: one of its parts could not be read\n",
                ns->name, ngr->name);
      NI_free_element(ngr);
      return nullptr;
    }
    if (part != nullptr) {
      NI_add_to_group(ngr, part);
      start = NI_clock_time();
      nretry = 0;
      continue;
    }
    if (stream_gone(ns) || NI_stream_readcheck(ns, 0) < 0) return unclosed();
    if (nretry >= 2 && NI_clock_time() - start >= 9999) return unclosed();
    nretry++;
  }
}

// After a binary block of its declared size, the element's own closing tag
// must come next (white space allowed before it): a block shorter than
// declared has otherwise taken the markup after it as data.  Nothing is
// consumed but the white space.
bool closing_tag_follows(NI_stream ns, const char *name, int msec) {
  const std::string want = std::string("</") + name;
  const size_t need = want.size() + 1;  // and the '>' or white space after the name
  auto fill = [&](size_t have) {
    if (ns->read_pos > 0) compact_buffer(ns);
    return static_cast<size_t>(ns->nbuf - ns->read_pos) >= have || NI_stream_fillbuf(ns, 1, msec) > 0;
  };
  while (true) {
    if (ns->read_pos >= ns->nbuf && !fill(1)) return false;
    if (ns->read_pos >= ns->nbuf) continue;
    if (!isspace(static_cast<unsigned char>(ns->buf[ns->read_pos]))) break;
    ns->read_pos++;
  }
  while (static_cast<size_t>(ns->nbuf - ns->read_pos) < need)
    if (!fill(need)) return false;
  if (memcmp(ns->buf + ns->read_pos, want.data(), want.size()) != 0) return false;
  const char after = ns->buf[ns->read_pos + want.size()];
  return after == '>' || isspace(static_cast<unsigned char>(after));
}

// The instructions that one read carries out take at most this long
// together (ms), or the read's own time when that is longer: a move request
// waits for its peer to join, and a peer's many of them in one write would
// otherwise hold the reader (the viewer's loop) for each in turn.
constexpr int kInstructionTime = 100;
thread_local long long instruction_ms = 0;      // spent in this read's instructions
thread_local long long instruction_budget = 0;  // what they may take
thread_local long long given_budget = -1;       // what a bounded read's caller gives them (-1: the rule above)

// Carries out an instruction read from ns and releases it.  A bounded read
// does not repeat it: at the top level what came before is done with; inside
// a group the group can no longer be read again from its start.  False when
// the read must stop: the stream is gone, or this read's instructions have
// taken their time (a text in memory is read whole whatever the time).  What
// follows is then left unread for the next read at the top level; inside a
// group the group is refused, as it cannot be taken up again where it stood.
bool done_instruction(NI_stream ns, NI_element *nel) {
  const long long t0 = NI_clock_time();
  NI_handle_do(ns, nel);
  NI_free_element(nel);
  instruction_ms += NI_clock_time() - t0;
  if (group_depth == 0)
    NI_stream_bound_restart(ns);
  else
    NI_stream_bound_forget(ns);
  if (stream_gone(ns)) return false;
  const bool in_memory = ns->kind == NI_STRING_TYPE || ns->kind == NI_REMOTE_TYPE;
  if (in_memory || instruction_ms < instruction_budget) return true;
  if (group_depth > 0) part_refused = true;
  return false;
}

void read_closing_tag(NI_stream ns) {
  for (int tries = 0; tries < 98; tries++) {
    NI_debug_print("NI_read_element: TailRestart scan_for_angles; num_restart=%d\n", tries);
    int nn = scan_for_angles(ns, 99);
    if (nn < 0) {
      if (NI_stream_bound_cut(ns) || NI_stream_readcheck(ns, 0) < 0) return;
      continue;
    }
    bool closing = ns->buf[ns->read_pos + 1] == '/';
    ns->read_pos = nn;
    if (closing) return;
    compact_buffer(ns);
  }
}
}  // namespace

void *NI_read_element(NI_stream ns, int msec) {
  ENTRY("NI_read_element");
  if (group_depth == 0) part_refused = false;
  int t0 = NI_clock_time();
  if (ns == nullptr || stream_gone(ns)) RETURN(nullptr);
  NI_debug_print("ENTER NI_read_element\n");
  if (msec < 0) msec = 999999999;
  if (group_depth == 0) {
    instruction_ms = 0;
    instruction_budget = given_budget >= 0 ? given_budget : std::max(msec, kInstructionTime);
    given_budget = -1;
  }
  if (ns->state != 0 && NI_stream_goodcheck(ns, msec) <= 0) RETURN(nullptr);
  long long deadline = (long long)t0 + msec;

  for (int num_restart = 1;; num_restart++) {
    NI_debug_print("NI_read_element: HeadRestart scan_for_angles; num_restart=%d\n", num_restart);
    int nn = scan_for_angles(ns, 0);
    if (nn < 0) {
      NI_debug_print("NI_read_element: scan_for_angles() returns %d", nn);
      if (NI_stream_readcheck(ns, 1) < 0 || NI_stream_bound_cut(ns)) RETURN(nullptr);
      NI_debug_print("                 trying again");
      NI_sleep(2);
    } else {
      NI_debug_print("NI_read_element: found '<'\n");
      int span = nn - ns->read_pos;
      if (span < 3 || ns->buf[ns->read_pos + 1] == '/') {
        NI_debug_print("NI_read_element: illegal header found? skipping\n");
        ns->read_pos = nn;
        compact_buffer(ns);
      } else {
        NI_debug_print("NI_read_element: parsing putative header\n");
        header_stuff *hs = parse_header_stuff(span, ns->buf + ns->read_pos, nullptr);
        if (hs == nullptr) {
          fprintf(stderr, "NI_read_element: bad element header found!\n");
          ns->read_pos = nn;
          compact_buffer(ns);
        } else {
          NI_debug_print("NI_read_element: header parsed successfully\n");
          ns->read_pos = nn;
          if (hs->name[0] == '?') {
            if (strcmp(hs->name, "?ni_do") == 0) {
              // An instruction carries attributes only: whatever columns its
              // header declares are not made (nor their storage asked for).
              hs->empty = 1;
              NI_element *nel = make_empty_data_element(hs);
              destroy_header_stuff(hs);
              if (!done_instruction(ns, nel)) RETURN(nullptr);
              num_restart = 0;
              continue;
            }
            if (skip_procins) {
              destroy_header_stuff(hs);
              num_restart = 0;
              continue;
            }
            NI_procinst *npi = NI_new(NI_procinst);
            npi->type = NI_PROCINS_TYPE;
            npi->name = NI_strdup(hs->name + 1);
            npi->attr_num = hs->nattr;
            npi->attr_name = hs->lhs;
            npi->attr_value = hs->rhs;
            hs->nattr = 0;
            hs->lhs = hs->rhs = nullptr;
            destroy_header_stuff(hs);
            RETURN(npi);
          }
          const char *form = header_find_value(hs, "ni_form");
          if (strcmp(hs->name, "ni_group") == 0 || (form != nullptr && strcmp(form, "ni_group") == 0))
            RETURN(read_group(ns, hs));

          const long long wait = deadline - NI_clock_time();
          if (!declared_size_ok(ns, hs, (int)std::max(1000LL, std::min(wait, 999999999LL)))) {
            destroy_header_stuff(hs);
            part_refused = true;
            RETURN(nullptr);
          }
          // Where the input's length is unknown (a socket), a large declared
          // storage is not granted up front: the columns grow with the rows
          // that actually arrive.
          const bool grow = declared_storage_is_large(hs) && NI_stream_bytes_left(ns) < 0;
          NI_element *nel = make_empty_data_element(hs, !grow);
          destroy_header_stuff(hs);
          if (nel->vec_rank != 0 && nel->vec_num != 0 && nel->vec_type != nullptr && nel->vec != nullptr &&
              nel->name[0] != '!' && !read_header_only) {
            const char *fv = attr_value(nel, "ni_form");
            int tmode = 0, swap = NI_LTEND_MASK;
            if (fv != nullptr && strstr(fv, "binary") != nullptr) {
              tmode = 1;
            } else if (fv != nullptr && strstr(fv, "base64") != nullptr) {
              tmode = 2;
              ns->b64_left_count = 0;
            }
            if (tmode != 0) {
              int order = strstr(fv, "lsb") != nullptr ? NI_LSB_FIRST : NI_MSB_FIRST;
              swap = (order != NI_byteorder()) ? NI_SWAP_MASK : 0;
            }
            (void)NI_take_text_number_fault();
            // Binary data without "ni_dimen" cannot be read to the closing tag
            // as text data are: its bytes may be anything, "</name>" among them,
            // so only a row count tells where a block ends.  Such a block takes
            // rows until the input stops (over a link that stays open, until
            // the peer closes), and what came after it is read as its rows;
            // the element writer always sends the count.
            const int declared_rows = nel->vec_len;
            int nrow = NI_read_columns(ns, nel->vec_num, nel->vec_type, nel->vec_len, nel->vec, tmode,
                                       swap | (grow ? NI_GROW_MASK : 0));
            const bool not_numbers = NI_take_text_number_fault();
            nel->vec_filled = nrow < 0 ? 0 : nrow;
            if (grow && nel->vec_filled < nel->vec_len) {
              // the element holds what came, and says so
              nel->vec_len = nel->vec_filled;
              nel->vec_rank = 1;
              nel->vec_axis_len[0] = nel->vec_len;
            }
            if (nel->vec_len == 0) {
              nel->vec_len = nel->vec_filled;
              if (nel->vec_axis_len == nullptr) nel->vec_axis_len = NI_malloc(int, sizeof(int));
              nel->vec_axis_len[0] = nel->vec_filled;
              nel->vec_rank = 1;
              if (nel->vec_len == 0) {
                // nothing arrived: no storage stands behind the columns
                for (int i = 0; i < nel->vec_num; i++) {
                  NI_free(nel->vec[i]);
                  nel->vec[i] = nullptr;
                }
              }
            }
            if (tmode == 1 && declared_rows > 0 && nrow == declared_rows) {
              const long long left = deadline - NI_clock_time();
              if (!closing_tag_follows(ns, nel->name, left > 0 ? static_cast<int>(std::min(left, 999999999LL)) : 0)) {
                if (!NI_stream_bound_cut(ns))
                  fprintf(stderr,
                        "** ERROR: ZARL stream '%s', element '%s': the binary data do not end at the element's "
                        "closing tag (the block is shorter or longer than ni_type and ni_dimen declare)\n",
                        ns->name, nel->name);
                NI_free_element(nel);
                part_refused = true;
                RETURN(nullptr);
              }
            }
            read_closing_tag(ns);
            if (not_numbers) {
              // a word among numbers: the element is refused, not filled with 0
              NI_free_element(nel);
              part_refused = true;
              RETURN(nullptr);
            }
            if (strcmp(nel->name, "ni_do") == 0) {
              if (!done_instruction(ns, nel)) RETURN(nullptr);
              num_restart = 0;
              continue;
            }
            NI_debug_print("NI_read_element: returning filled data element\n");
            RETURN(nel);
          }
          if (strcmp(nel->name, "ni_do") == 0) {
            if (!done_instruction(ns, nel)) RETURN(nullptr);
            num_restart = 0;
            continue;
          }
          if (read_header_only && nel->vec != nullptr) {
            for (int i = 0; i < nel->vec_num; i++)
              release_column(NI_rowtype_by_code(nel->vec_type[i]), nel->vec_len, nel->vec[i]);
            NI_free(nel->vec);
            nel->vec = nullptr;
          }
          NI_debug_print("NI_read_element: returning empty element\n");
          RETURN(nel);
        }
      }
    }
    // A text held in memory is read to its end whatever the time limit, so
    // the result never depends on the speed of the machine.
    bool in_memory = (ns->kind == NI_STRING_TYPE || ns->kind == NI_REMOTE_TYPE) && ns->read_pos < ns->nbuf;
    if (num_restart > 0 && !in_memory && NI_clock_time() >= deadline) RETURN(nullptr);
  }
}

namespace {
// Takes in what has come after the record that the last bounded read kept
// (one read, into a buffer grown as needed) and tells whether the record
// still waits: no byte that could end it has come, and its bytes have not
// doubled since it was last read (also true for the pass that drops a
// record grown past the buffer's cap).  So each byte that arrives is looked at
// once (a reading that keeps the record again leaves the follower where it
// stood), and reading the record again costs at most twice its bytes in
// all, however its rest trickles in.
bool kept_record_waits(NI_stream ns) {
  if (ns->kept_bytes <= 0 || ns->read_pos != 0 || ns->nbuf != ns->kept_bytes) return false;
  if (NI_kept_record_may_end(ns)) return false;  // what came after the cut, during that read
  // A full buffer that cannot grow holds nothing the follower has not
  // looked at.  A byte waiting behind it is no new input for the record
  // until the follower has seen it: up to one buffer's worth past the cap
  // is taken in for the follower alone, and the record is read again only
  // when a byte that could end it is there (reading again a record of 1e9
  // bytes holds the caller for seconds).  One longer than that can never
  // be kept whole, and is dropped without being read again.  (A header
  // that fills the buffer is read again at once: the reader drops it.)
  const long long cap = std::min<long long>(1000000000, NI_max_element_bytes());
  if (!room_for_input(ns)) {
    const int waiting = NI_stream_readcheck(ns, 0);
    if (waiting < 0) return false;  // the peer has gone: the record ends as it stands
    if (waiting == 0) return true;
    if (ns->bufsize <= cap && NI_kept_record_in_header(ns)) return false;
    const long long past_cap = cap + NI_BUFSIZE;
    if (ns->bufsize >= past_cap || NI_stream_setbufsize(ns, (int)past_cap) < 0) {
      fprintf(stderr, "** ERROR: ZARL stream '%s': a record longer than the %d bytes a record may fill in the "
              "stream's buffer is dropped\n", ns->name, ns->bufsize);
      ns->nbuf = ns->read_pos = 0;
      ns->kept_bytes = 0;
      return true;  // what follows is read by the next pass
    }
  }
  if (NI_stream_fillbuf(ns, 0, 0) < 0) return false;  // the peer has gone: the record ends as it stands
  ns->kept_bytes = ns->nbuf;
  if (NI_kept_record_may_end(ns)) return false;
  // Past the cap the record can no longer be kept: only a byte that could
  // end it has it read again, not its bytes' doubling.
  return ns->bufsize > cap || (long long)ns->nbuf < 2LL * ns->kept_tried;
}
}  // namespace

void *NI_read_element_within(NI_stream ns, int msec, int instruction_msec) {
  if (ns == nullptr || stream_gone(ns) || msec < 0 ||
      (ns->kind != NI_TCP_TYPE && ns->kind != NI_SHM_TYPE && ns->kind != NI_FD_TYPE)) {
    given_budget = instruction_msec;
    void *nini = NI_read_element(ns, msec);
    given_budget = -1;
    return nini;
  }
  // An unfinished record kept by the last read is read again only once
  // input that could end it has come (or the peer has gone: it then ends as
  // it stands), also when that input came during the read that kept it,
  // after its cut: it is then read again at once, with a time of its own.
  if (kept_record_waits(ns)) return nullptr;
  // a record kept before, read again from the buffer's first byte
  const bool was_kept = ns->kept_bytes > 0 && ns->read_pos == 0;
  NI_stream_bound_begin(ns, (int64_t)NI_clock_time() + msec, NI_max_element_bytes());
  given_budget = instruction_msec;
  header_dropped = false;
  const int cap_bytes = ns->bufsize;
  void *nini = NI_read_element(ns, msec);
  given_budget = -1;
  const bool cut = NI_stream_bound_cut(ns) && !stream_gone(ns);
  const int64_t cut_at = NI_stream_bound_cut_offset(ns);
  if (cut && nini != nullptr) {
    NI_free_element(nini);
    nini = nullptr;
  }
  const bool moved = NI_stream_bound_restarted(ns);
  const bool kept = NI_stream_bound_end(ns, cut);
  if (cut && !kept) {
    fprintf(stderr, "** ERROR: ZARL stream '%s': a record that had not all arrived within %d ms is dropped\n",
            ns->name, msec);
    // What the buffer still holds is the unfinished record: left there, it
    // would be read again by every later read.
    if (!stream_gone(ns)) ns->nbuf = ns->read_pos = 0;
  } else if (header_dropped && !(cut && kept)) {
    say_header_dropped(ns, std::max(cap_bytes, ns->bufsize));
  }
  header_dropped = false;
  int skip = 0;
  if (cut && kept && !stream_gone(ns)) {
    // Bytes before the first tag are never part of a record (the reader
    // skips them): only the record that has begun is kept.
    const char *lt = static_cast<const char *>(memchr(ns->buf, '<', (size_t)ns->nbuf));
    skip = lt != nullptr ? (int)(lt - ns->buf) : ns->nbuf;
    if (skip > 0) {
      ns->read_pos = skip;
      compact_buffer(ns);
      if (ns->read_pos >= ns->nbuf) ns->nbuf = ns->read_pos = 0;
    }
  }
  ns->kept_bytes = (cut && kept && !stream_gone(ns)) ? ns->nbuf : 0;
  if (ns->kept_bytes > 0) {
    // The record ends after the byte where its input ran out.  A record
    // kept again from the same first byte is followed on from where the
    // follower stood; one that now starts elsewhere (an instruction before
    // it was carried out) is followed from its start, as the reader will.
    ns->kept_tried = ns->kept_bytes;
    const int64_t cut_here = cut_at < 0 ? -1 : std::max<int64_t>(cut_at - skip, 0);
    if (was_kept && !moved && skip == 0)
      NI_kept_record_follow_on(ns, cut_here);
    else
      NI_kept_record_follow(ns, cut_here);
  }
  return nini;
}

void *NI_read_element_header(NI_stream ns, int msec) {
  NI_set_read_header_only(1);
  void *nini = NI_read_element(ns, msec);
  NI_set_read_header_only(0);
  return nini;
}

void *NI_read_element_fromstring(const char *nstr) {
  if (nstr == nullptr || *nstr == '\0') return nullptr;
  NI_stream ns = NI_stream_open("str:", "r");
  if (ns == nullptr) return nullptr;
  NI_stream_setbuf(ns, nstr);
  void *nini = NI_read_element(ns, 1);
  NI_stream_close(ns);
  return nini;
}

void *NI_read_element_fromfile_within(const char *fname, size_t max_bytes) {
  if (fname == nullptr || *fname == '\0') return nullptr;
  std::string text, why;
  if (!ORNU_read_whole_file(fname, text, why, max_bytes)) {
    fprintf(stderr, "** ERROR: ZARL file '%s' is not read: it %s\n", fname, why.c_str());
    return nullptr;
  }
  NI_stream ns = NI_stream_open("str:", "r");
  if (ns == nullptr) return nullptr;
  NI_stream_setbuf(ns, text.data(), text.size());
  void *nini = NI_read_element(ns, 1);
  NI_stream_close(ns);
  if (nini == nullptr) fprintf(stderr, "** ERROR: ZARL file '%s' holds no whole record\n", fname);
  return nini;
}

void *NI_read_element_fromfile(const char *fname) {
  if (fname == nullptr || *fname == '\0') return nullptr;
  if (NI_is_fifo(fname)) {
    char *txt = NI_read_file_text(fname);
    if (txt == nullptr) return nullptr;
    void *nini = (*txt != '\0') ? NI_read_element_fromstring(txt) : nullptr;
    free(txt);
    return nini;
  }
  std::string sname = std::string("file:") + fname;
  NI_stream ns = NI_stream_open(sname.c_str(), "r");
  if (ns == nullptr) return nullptr;
  void *nini = NI_read_element(ns, 999);
  NI_stream_close(ns);
  return nini;
}
