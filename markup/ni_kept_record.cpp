#include "markup/ni_kept_record.h"

#include <algorithm>
#include <cstring>

#include "markup/ni_rowtype.h"

namespace {

// What the reader does at the follower's place.
enum Mode {
  kHeadSearch = 0,  // looks for the record's header (tags it cannot take are skipped)
  kGroupLevel,      // between a group's parts: a closing tag ends the group
  kPartSearch,      // looks for a part's header after a tag it could not take
  kTag,             // inside a tag (to its first '>'), or a comment (to "-->")
  kClosingSearch,   // after an element's data: the first closing tag ends it
  kQuotedText,      // text data that may hold quoted strings, where a '<' may be data
  kBlock,           // a binary block of known length
  kAnyEnd,          // unknown: any '>' could end the record
};

// Lexing states of kQuotedText: a '<' inside a tag starts another, so a
// '<' that the reader takes for a tag's start is never missed.
enum QuotedLex { kOutside = 0, kAfterLt, kInTag, kInClosingTag };

// The reader skips this many tags, at most, in its search for an
// element's closing tag (and then takes the element as ended).
constexpr int kClosingTries = 98;
// Groups nest at most this deep in the reader.
constexpr int kGroupDepths = 256;

// What an element's data are, as the reader reads them.
enum DataKind { kNoData, kFixedBlock, kOpenBlock, kTextOnly, kTextWithStrings };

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
    long long rows = 0, wirebytes = 0;
    if (strings || varsize || !NI_header_declared_rows(hs, &rows, &wirebytes) || rows <= 0) return kOpenBlock;
    *block = rows * wirebytes;
    return kFixedBlock;
  }
  return (strings && !base64) ? kTextWithStrings : kTextOnly;
}

struct Follower {
  NI_stream ns;
  NI_kept_follow &f;

  // The record is done at byte e: an end, unless the reader read past it
  // (the follower then no longer knows where the reader stands).
  bool record_done(int e) {
    if (e >= f.not_before) return true;
    f.mode = kAnyEnd;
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
      f.instruction = strcmp(hs->name, "ni_do") == 0;
      long long block = 0;
      f.tries = 0;
      switch (data_kind(hs, &block)) {
        case kNoData: end = element_done(e); break;
        case kFixedBlock: f.mode = kBlock, f.block_left = block; break;
        case kOpenBlock: f.mode = kAnyEnd, f.not_before = std::max(f.not_before, e + 1); break;
        case kTextOnly: f.mode = kClosingSearch; break;
        case kTextWithStrings: f.mode = kQuotedText, f.lex = kOutside; break;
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
  // Byte i of the buffer; true when the record could end there.
  bool byte(int i) {
    const char c = ns->buf[i];
    switch (f.mode) {
      case kTag: return c == '>' && tag_end(i);
      case kAnyEnd: return c == '>' && i >= f.not_before;
      case kQuotedText:
        switch (f.lex) {
          case kOutside: if (c == '<') f.lex = kAfterLt; break;
          case kAfterLt: f.lex = c == '/' ? kInClosingTag : c == '<' ? kAfterLt : c == '>' ? kOutside : kInTag; break;
          case kInTag: f.lex = c == '<' ? kAfterLt : c == '>' ? kOutside : kInTag; break;
          default:
            if (c == '>') return element_done(i);
        }
        return false;
      default:
        if (c == '<') {
          f.outer = f.mode;
          f.mode = kTag;
          f.tag_start = i;
        }
        return false;
    }
  }
};

}  // namespace

void NI_kept_record_follow(NI_stream ns, int64_t cut_at) {
  ns->kept_scan = 0;
  ns->kept_follow = NI_kept_follow{};
  ns->kept_follow.not_before = cut_at < 0 ? 0 : (int)std::min<int64_t>(cut_at, ns->nbuf);
}

bool NI_kept_record_may_end(NI_stream ns) {
  Follower fw{ns, ns->kept_follow};
  int i = std::max(ns->kept_scan, 0);
  while (i < ns->nbuf) {
    if (fw.f.mode == kBlock) {
      // the block's bytes are data, whatever they hold
      const long long take = std::min<long long>(fw.f.block_left, ns->nbuf - i);
      i += (int)take;
      fw.f.block_left -= take;
      if (fw.f.block_left == 0) fw.f.mode = kClosingSearch;
      continue;
    }
    // Outside a tag only a '<' matters, inside one only a '>'.
    const int m = fw.f.mode;
    const char wanted = m == kTag || m == kAnyEnd ? '>' : m == kQuotedText ? 0 : '<';
    if (m == kAnyEnd) i = std::max(i, fw.f.not_before);
    if (wanted != 0 && i < ns->nbuf) {
      const void *hit = memchr(ns->buf + i, wanted, (size_t)(ns->nbuf - i));
      if (hit == nullptr) break;
      i = (int)(static_cast<const char *>(hit) - ns->buf);
    }
    if (i >= ns->nbuf) break;
    if (fw.byte(i++)) {
      ns->kept_scan = i;
      return true;
    }
  }
  ns->kept_scan = ns->nbuf;
  return false;
}
