#include "markup/ni_kept_record.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "markup/ni_columns_io.h"
#include "markup/ni_rowtype.h"
#include "runtime/ni_memory.h"

namespace {

// What the reader does at the follower's place.
enum Mode {
  kHeadSearch = 0,  // looks for the record's header (tags it cannot take are skipped)
  kGroupLevel,      // between a group's parts: a closing tag ends the group
  kPartSearch,      // looks for a part's header after a tag it could not take
  kTag,             // inside a tag (to its first '>'), or a comment (to "-->")
  kClosingSearch,   // after an element's data: the first closing tag ends it
  kTextValues,      // text data holding strings, read value by value
  kBinaryRows,      // binary rows of variable size, read piece by piece
  kBlock,           // a binary block of known length
  kNoEnd,           // no byte ends the record that the follower can tell
  kEndWhenBytes,    // the record ends once the buffer holds wait_for bytes
};

// Where the reader stands in text data read value by value.
enum TextLex {
  kBetween = 0,   // before a token: blanks, a '#' comment, or the '<' that ends the data
  kComment,       // in a comment, to the line's end (a '<' ends the data)
  kNumber,        // in a number's token, to a blank or a '<'
  kStringStart,   // before a string's token, over bytes that end none
  kUnquoted,      // in a string's token without quotes
  kQuoted,        // in a quoted string, to its closing quote
};

// The reader skips this many tags, at most, in its search for an
// element's closing tag (and then takes the element as ended).
constexpr int kClosingTries = 98;
// Groups nest at most this deep in the reader.
constexpr int kGroupDepths = 256;
// A number's token longer than this is not followed (the reader's own
// tokens of numbers are far shorter).
constexpr size_t kLongestNumber = 4096;

// What an element's data are, as the reader reads them.
enum DataKind { kNoData, kFixedBlock, kRowsOfVariableSize, kUntilStreamEnds, kTextOnly, kTextWithStrings };

DataKind data_kind(const header_stuff *hs, long long *block) {
  if (hs->empty || hs->name[0] == '!') return kNoData;
  const char *form = header_find_value(hs, "ni_form");
  const bool binary = form != nullptr && strstr(form, "binary") != nullptr;
  const bool base64 = form != nullptr && !binary && strstr(form, "base64") != nullptr;
  const char *types = header_find_value(hs, "ni_type");
  bool strings = false, varsize = false;
  if (NI_int_array *codes = (types != nullptr && *types) ? NI_decode_type_list(types) : nullptr) {
    for (int i = 0; i < codes->num; i++) {
      const NI_rowtype *rt = NI_rowtype_by_code(codes->ar[i]);
      if (rt == nullptr) continue;
      strings = strings || NI_rowtype_has_string(rt);
      varsize = varsize || ROWTYPE_is_varsize(rt);
    }
    NI_delete_int_array(codes);
  }
  if (binary) {
    // Strings are not read in binary form: the reader goes to the closing
    // tag at once.  Without a row count it reads rows until the stream ends.
    if (strings) return kTextOnly;
    long long rows = 0, wirebytes = 0;
    if (!NI_header_declared_rows(hs, &rows, &wirebytes) || rows <= 0) return kUntilStreamEnds;
    if (varsize) return kRowsOfVariableSize;
    *block = rows * wirebytes;
    return kFixedBlock;
  }
  return (strings && !base64) ? kTextWithStrings : kTextOnly;
}

// What the follower of a stream keeps besides its record of plain fields:
// the column types of the element whose data it reads value by value, the
// counts read in the current value, and a number's token that has begun.
struct DataWalk {
  std::vector<int> cols;
  std::vector<int> dims;
  std::string token;
};
std::mutex walks_lock;
std::unordered_map<NI_stream, DataWalk> walks;

void forget_walk(NI_stream ns) {
  std::lock_guard<std::mutex> hold(walks_lock);
  walks.erase(ns);
}

DataWalk &walk_of(NI_stream ns) {
  static std::once_flag watching;
  std::call_once(watching, [] { NI_stream_on_release(forget_walk); });
  std::lock_guard<std::mutex> hold(walks_lock);
  return walks[ns];
}

inline bool blank_or_ctrl(unsigned char c) { return isspace(c) || iscntrl(c); }
// A byte that ends (or cannot start) a string's token without quotes.
inline bool token_end(unsigned char c) {
  return c > 127 || !isgraph(c) || isspace(c) || c == '/' || c == '<' || c == '=' || c == '>';
}
// Tokens of one value of a basic type in text.
int tokens_of(int code) {
  switch (code) {
    case NI_COMPLEX: return 2;
    case NI_RGB: return 3;
    case NI_RGBA: return 4;
    default: return 1;
  }
}
// The reader's int of a number's text (NaN 0, clamped to the int range).
int int_of(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return (int)v;
}

struct Follower {
  NI_stream ns;
  NI_kept_follow &f;
  DataWalk &w;

  // The record is done at byte e: an end, unless the reader read past it
  // (the follower then no longer knows where the reader stands).
  bool record_done(int e) {
    if (e >= f.not_before) return true;
    f.mode = kNoEnd;
    return false;
  }
  // A part (or, outside any group, the record) is done at byte e.
  bool part_done(int e) {
    if (f.depth == 0) return record_done(e);
    f.mode = kGroupLevel;
    return false;
  }
  // An element's data and closing tag are done at byte e.  An instruction
  // is carried out there: outside a group the reader goes on to the next
  // record; inside one the record can no longer be read again from its
  // start, so it is read at once.
  bool element_done(int e) {
    if (f.instruction) {
      f.instruction = 0;
      if (f.depth > 0) return true;
      f.mode = kHeadSearch;
      return false;
    }
    return part_done(e);
  }

  // ---- the walk over an element's values, row by row and column by column

  const NI_rowtype *column_type() const { return NI_rowtype_by_code(w.cols[(size_t)f.col]); }
  // The basic type of the value at the walk's place.
  int basic_code() const {
    const NI_rowtype *rt = column_type();
    return rt->code <= NI_STRING ? rt->code : rt->part_typ[f.part];
  }
  // The data are over: the reader searches for the closing tag from here.
  void data_over() {
    f.mode = kClosingSearch;
    f.tries = 0;
  }
  // The walk enters part f.part of the column's type: an array part takes
  // its count from the part before it that holds it; a count the reader
  // refuses ends the data, an array of none is passed over.
  void enter_part() {
    const NI_rowtype *rt = column_type();
    for (; f.part < rt->part_num; f.part++) {
      f.rep = 0;
      f.reps = 1;
      const int d = rt->part_dim[f.part];
      if (d < 0) return;
      const int n = w.dims[(size_t)d];
      const NI_rowtype *pt = rt->part_rowtype[f.part];
      if (n > NI_MAX_VARDIM || (long long)n * pt->size > NI_max_element_bytes()) {
        data_over();
        return;
      }
      if (n >= 1) {
        f.reps = n;
        return;
      }
    }
    next_column();
  }
  void enter_value() {
    const NI_rowtype *rt = column_type();
    f.part = f.rep = f.tok = f.in_piece = 0;
    f.reps = 1;
    if (rt == nullptr) {
      f.mode = kNoEnd;
      return;
    }
    if (rt->code <= NI_STRING) return;
    w.dims.assign((size_t)rt->part_num, 0);
    enter_part();
  }
  void next_column() {
    if ((size_t)++f.col == w.cols.size()) {
      f.col = 0;
      if (++f.row == f.rows && f.rows > 0) {
        data_over();
        return;
      }
    }
    enter_value();
  }
  // A basic value is done; an int of a compound value is kept as a count.
  void value_done(int as_int) {
    const NI_rowtype *rt = column_type();
    if (rt->code <= NI_STRING) {
      next_column();
      return;
    }
    if (rt->part_dim[f.part] < 0 && rt->part_typ[f.part] == NI_INT) w.dims[(size_t)f.part] = as_int;
    if (++f.rep < f.reps) return;
    f.part++;
    enter_part();
  }
  // Starts following an element's values, of the header's column types.
  void begin_values(const header_stuff *hs, int mode) {
    w.cols.clear();
    const char *types = header_find_value(hs, "ni_type");
    if (NI_int_array *codes = NI_decode_type_list(types)) {
      w.cols.assign(codes->ar, codes->ar + codes->num);
      NI_delete_int_array(codes);
    }
    long long rows = 0, wirebytes = 0;
    (void)NI_header_declared_rows(hs, &rows, &wirebytes);
    const char *form = header_find_value(hs, "ni_form");
    const int order = form != nullptr && strstr(form, "lsb") != nullptr ? NI_LSB_FIRST : NI_MSB_FIRST;
    f.swap = order != NI_byteorder();
    f.rows = (int)rows;
    f.row = f.col = 0;
    f.lex = kBetween;
    w.token.clear();
    f.mode = mode;
    if (w.cols.empty()) {
      f.mode = kNoEnd;
      return;
    }
    enter_value();
  }

  // ---- text data holding strings: byte i, true when the reader looks at
  // the same byte again in the state it has now

  bool number_done() {
    char *endp = nullptr;
    const double v = strtod(w.token.c_str(), &endp);
    const bool number = !w.token.empty() && endp == w.token.c_str() + w.token.size();
    w.token.clear();
    f.lex = kBetween;
    if (!number) {
      data_over();  // a word among numbers: the reader refuses the element at its closing tag
      return true;
    }
    if (++f.tok < tokens_of(basic_code())) return true;
    f.tok = 0;
    value_done(int_of(v));
    return true;
  }
  bool text_byte(int i) {
    const unsigned char c = (unsigned char)ns->buf[i];
    switch (f.lex) {
      case kBetween:
        if (blank_or_ctrl(c)) return false;
        if (c == '#') {
          f.lex = kComment;
          return false;
        }
        if (c == '<') {
          data_over();
          return true;
        }
        if (basic_code() != NI_STRING) {
          f.lex = kNumber;
          w.token.assign(1, (char)c);
        } else if (c == '"' || c == '\'') {
          f.lex = kQuoted, f.quote = c;
        } else {
          f.lex = token_end(c) ? kStringStart : kUnquoted;
        }
        return false;
      case kComment:
        if (c == '\n' || c == '\r') f.lex = kBetween;
        if (c != '<') return false;
        data_over();
        return true;
      case kNumber:
        if (c == '<' || blank_or_ctrl(c)) return number_done();
        if (w.token.size() >= kLongestNumber) {
          f.mode = kNoEnd;
          return false;
        }
        w.token += (char)c;
        return false;
      case kStringStart:
        if (token_end(c)) return false;
        if (c == '"' || c == '\'')
          f.lex = kQuoted, f.quote = c;
        else
          f.lex = kUnquoted;
        return false;
      case kUnquoted:
        if (!token_end(c)) return false;
        f.lex = kBetween;
        value_done(0);
        return true;
      default:  // kQuoted
        if (c != f.quote) return false;
        f.lex = kBetween;
        value_done(0);
        return false;
    }
  }

  // ---- binary rows of variable size: the piece at byte *i; false when
  // the buffer ends inside it (*i then stands at the buffer's end, or at a
  // count that has not all come)
  bool binary_piece(int *i) {
    const NI_rowtype *rt = column_type();
    if (!f.in_piece) {
      const int p = f.part;
      if (!ROWTYPE_is_varsize(rt)) {
        f.block_left = rt->psiz;
      } else if (rt->part_dim[p] >= 0) {
        f.block_left = (long long)f.reps * rt->part_rowtype[p]->size;
      } else {
        f.block_left = rt->part_siz[p];
        if (rt->part_typ[p] == NI_INT) {
          if (ns->nbuf - *i < 4) return false;  // a count: read when its bytes are all here
          int n;
          memcpy(&n, ns->buf + *i, sizeof n);
          if (f.swap) NI_swap4(1, &n);
          w.dims[(size_t)p] = n;
        }
      }
      f.in_piece = 1;
    }
    const long long take = std::min<long long>(f.block_left, ns->nbuf - *i);
    *i += (int)take;
    f.block_left -= take;
    if (f.block_left > 0) return false;
    f.in_piece = 0;
    if (!ROWTYPE_is_varsize(rt)) {
      next_column();
    } else {
      f.part++;
      enter_part();
    }
    return true;
  }

  // ---- headers and tags

  // The header tag at [ts, e] of a record or of a group's part.
  bool header(int ts, int e, int after_bad) {
    header_stuff *hs = parse_header_stuff(e + 1 - ts, ns->buf + ts, nullptr);
    if (hs == nullptr) {
      f.mode = after_bad;
      return false;
    }
    bool end = false;
    const char *form = header_find_value(hs, "ni_form");
    if (hs->name[0] == '?') {
      if (strcmp(hs->name, "?ni_do") == 0) {
        f.instruction = 1;
        end = element_done(e);
      } else {
        end = part_done(e);
      }
    } else if (strcmp(hs->name, "ni_group") == 0 || (form != nullptr && strcmp(form, "ni_group") == 0)) {
      if (hs->empty) {
        end = part_done(e);
      } else if (++f.depth > kGroupDepths) {
        end = true;  // refused: nested too deep
      } else {
        f.mode = kGroupLevel;
      }
    } else if (NI_header_may_be_refused(hs)) {
      end = true;
    } else {
      // The reader waits until the bytes that back the columns are here.  A
      // cut before they had all come was at that wait, right after this
      // header: the record may then end anywhere after it, as soon as they
      // have come.
      if (const long long cols = NI_header_columns_waited(hs)) {
        if (f.not_before < e + 1 + cols) f.not_before = std::min(f.not_before, e + 1);
        f.wait_for = std::max(f.wait_for, e + 1 + cols);
      }
      f.instruction = strcmp(hs->name, "ni_do") == 0;
      long long block = 0;
      f.tries = 0;
      switch (data_kind(hs, &block)) {
        case kNoData: end = element_done(e); break;
        case kFixedBlock: f.mode = kBlock, f.block_left = block; break;
        case kRowsOfVariableSize: begin_values(hs, kBinaryRows); break;
        case kUntilStreamEnds: f.mode = kNoEnd; break;
        case kTextOnly: f.mode = kClosingSearch; break;
        case kTextWithStrings: begin_values(hs, kTextValues); break;
      }
    }
    destroy_header_stuff(hs);
    return end;
  }
  // A tag (or comment) ends at byte e.
  bool tag_end(int e) {
    const int ts = f.tag_start;
    if (e - ts >= 4 && memcmp(ns->buf + ts, "<!--", 4) == 0) {
      if (ns->buf[e - 1] == '-' && ns->buf[e - 2] == '-') f.mode = f.outer;
      return false;
    }
    const bool closing = ns->buf[ts + 1] == '/';
    const bool takeable = e + 1 - ts >= 3 && !closing;
    f.mode = f.outer;
    switch (f.outer) {
      case kClosingSearch:
        if (closing || ++f.tries >= kClosingTries) return element_done(e);
        return false;
      case kGroupLevel:
        if (closing) {
          if (--f.depth == 0) return record_done(e);
          return false;
        }
        if (!takeable) {
          f.mode = kPartSearch;
          return false;
        }
        return header(ts, e, kPartSearch);
      default:  // a search for a header
        return takeable ? header(ts, e, f.outer) : false;
    }
  }
  // Byte i of the buffer outside data; true when the record could end there.
  bool byte(int i) {
    const char c = ns->buf[i];
    if (f.mode == kTag) return c == '>' && tag_end(i);
    if (c == '<') {
      f.outer = f.mode;
      f.mode = kTag;
      f.tag_start = i;
    }
    return false;
  }

  // Looks at the buffer from byte i on; true when the record could end at
  // the byte before *at.
  bool look(int i, int *at) {
    while (i < ns->nbuf) {
      switch (f.mode) {
        case kNoEnd: i = ns->nbuf; continue;
        case kEndWhenBytes:
          if (ns->nbuf < f.wait_for) {
            i = ns->nbuf;
            continue;
          }
          *at = i;
          return true;
        case kBlock: {
          // the block's bytes are data, whatever they hold
          const long long take = std::min<long long>(f.block_left, ns->nbuf - i);
          i += (int)take;
          f.block_left -= take;
          if (f.block_left == 0) f.mode = kClosingSearch;
          continue;
        }
        case kBinaryRows:
          if (binary_piece(&i)) continue;
          *at = i;  // a count whose bytes have not all come is looked at again
          return false;
        case kTextValues:
          if (f.lex == kQuoted) {
            // only the closing quote matters inside a quoted string
            const void *q = memchr(ns->buf + i, f.quote, (size_t)(ns->nbuf - i));
            if (q == nullptr) {
              i = ns->nbuf;
              continue;
            }
            i = (int)(static_cast<const char *>(q) - ns->buf);
          }
          if (!text_byte(i)) i++;
          continue;
        default: break;
      }
      // Outside a tag only a '<' matters, inside one only a '>'.
      const char wanted = f.mode == kTag ? '>' : '<';
      const void *hit = memchr(ns->buf + i, wanted, (size_t)(ns->nbuf - i));
      if (hit == nullptr) break;
      i = (int)(static_cast<const char *>(hit) - ns->buf);
      if (byte(i++)) {
        if (ns->nbuf < f.wait_for) {
          f.mode = kEndWhenBytes;
          continue;
        }
        *at = i;
        return true;
      }
    }
    *at = ns->nbuf;
    return false;
  }
};

}  // namespace

void NI_kept_record_follow(NI_stream ns, int64_t cut_at) {
  ns->kept_scan = 0;
  ns->kept_follow = NI_kept_follow{};
  ns->kept_follow.not_before = cut_at < 0 ? 0 : (int)std::min<int64_t>(cut_at, ns->nbuf);
  DataWalk &w = walk_of(ns);
  w.cols.clear();
  w.dims.clear();
  w.token.clear();
}

void NI_kept_record_follow_on(NI_stream ns, int64_t cut_at) {
  NI_kept_follow &f = ns->kept_follow;
  if (cut_at >= 0) f.not_before = std::max(f.not_before, (int)std::min<int64_t>(cut_at, ns->nbuf));
  if (f.said_end) f.mode = kNoEnd;
  f.said_end = 0;
  ns->kept_scan = std::min(ns->kept_scan, ns->nbuf);
}

bool NI_kept_record_in_header(NI_stream ns) {
  const NI_kept_follow &f = ns->kept_follow;
  return f.mode == kTag && (f.outer == kHeadSearch || f.outer == kPartSearch || f.outer == kGroupLevel);
}

bool NI_kept_record_may_end(NI_stream ns) {
  Follower fw{ns, ns->kept_follow, walk_of(ns)};
  int at = 0;
  const bool end = fw.look(std::max(ns->kept_scan, 0), &at);
  ns->kept_scan = at;
  if (end) fw.f.said_end = 1;
  return end;
}
