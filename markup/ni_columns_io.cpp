/*
 * Moves columns of row-type values between memory and a stream in three modes: 0 is text, 1 is
 * packed binary and 2 is base64. Writing walks the rows, turns each column's value into text or
 * packed bytes, and sends the result in large pieces. Reading picks one row reader by mode and
 * calls it for each column of each row. A lone column whose values need no unpacking is moved in
 * bulk instead, except in text mode and when writing base64. A value may hold pointers to arrays
 * whose length is another part of the same value, so counts must be in place before their arrays
 * are handled. Byte swapping waits until the rows are in.
 */
#include "markup/ni_columns_io.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/ni_memory.h"
#include "markup/ni_read.h"
#include "markup/ni_strings.h"

namespace {
const char b64_letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives back -1 after printing, so a caller can report and leave in one return statement.
int write_error(const char *code) {
  fprintf(stderr, "ZARL write data error %s\n", code);
  return -1;
}

int abort_error(const char *code) {
  fprintf(stderr, "ZARL:: write abort!\n");
  return write_error(code);
}

// A variable-length array count read from the data is checked before it
// sizes an allocation: it must fit the element limit and, where the input
// length is known, the bytes that follow (wire = bytes per element on the
// wire, at least 1 for text).
bool vardim_ok(NI_stream ns, const NI_rowtype *rt, int n, int elem_size, int wire) {
  // A zero or negative count passes because the readers store a null pointer for it and allocate
  // nothing.
  if (n <= 0) return true;
  long long left = NI_stream_bytes_left(ns);
  // The products are taken in long long so that a huge count cannot wrap round and pass. For
  // example, 1000 elements of 4 wire bytes need 4000 bytes and are refused when 3000 are left; a
  // negative left means the length is unknown and skips that test.
  if (n > NI_MAX_VARDIM || (long long)n * elem_size > NI_max_element_bytes() ||
      (left >= 0 && (long long)n * wire > left)) {
    fprintf(stderr, "** ERROR: ZARL data: array count %d in a '%s' value is too large for the data\n", n, rt->name);
    return false;
  }
  return true;
}

// Pointers inside a value are reached by memcpy, which asks for no particular alignment at the
// part's offset.
char *get_ptr(const char *at) {
  char *p;
  memcpy(&p, at, sizeof p);
  return p;
}
void set_ptr(char *at, const void *p) { memcpy(at, &p, sizeof p); }

// Release the variable parts allocated so far for one value.
void release_value_arrays(const NI_rowtype *rt, char *dpt) {
  // Each pointer is reset to null once freed, so a later pass over the same value finds nothing to
  // free twice. Parts that were not reached yet must already be null, which is why the storage is
  // zeroed before rows are read.
  for (int p = 0; p < rt->part_num; p++) {
    if (rt->part_dim[p] >= 0 || rt->part_typ[p] == NI_STRING) {
      NI_free(get_ptr(dpt + rt->part_off[p]));
      set_ptr(dpt + rt->part_off[p], nullptr);
    }
  }
}

// Pack one value (binary form) onto the end of out.
void pack_value(const NI_rowtype *rt, const char *dpt, std::string &out) {
  // Equal sizes mean the value in memory is already its wire form, with no padding and no
  // pointers, so it is copied whole.
  if (rt->size == rt->psiz) {
    out.append(dpt, rt->size);
    return;
  }
  for (int p = 0; p < rt->part_num; p++) {
    const char *pd = dpt + rt->part_off[p];
    if (rt->part_dim[p] < 0) {
      out.append(pd, rt->part_siz[p]);
    } else {
      // The count comes from the value itself. A value with an int count of 3 and an array of 3
      // floats packs to 4 + 12 = 16 bytes; the pointer itself is not sent.
      int n = NI_rowtype_vdim(rt, dpt, p);
      const char *arr = get_ptr(pd);
      if (n > 0 && arr != nullptr) {
        const NI_rowtype *pt = rt->part_rowtype[p];
        // Steps through memory by the full element size but copies just the packed bytes, so
        // padding between elements is left out.
        for (int k = 0; k < n; k++) out.append(arr + (size_t)k * pt->size, pt->psiz);
      }
    }
  }
}

// Text form of one value onto the end of out.
void text_value(const NI_rowtype *rt, const char *dpt, std::string &out) {
  std::vector<char> big;
  // Numbers go through a fixed buffer, while strings get one sized from their length, since their
  // text has no upper limit.
  auto append_one = [&](const NI_rowtype *t, const char *d) {
    if (t->code != NI_STRING) {
      char wb[256];  // the longest numeric value text is far shorter
      wb[0] = '\0';
      NI_append_value_text(t, d, wb);
      out += wb;
      return;
    }
    // Leaves room for six output characters per input character plus 128 spare: a string of 10
    // characters gets 188 bytes. The buffer is cleared first because the text is appended to what
    // it holds.
    big.assign(128 + 6 * (size_t)NI_strlen(get_ptr(d)), '\0');
    NI_append_value_text(t, d, big.data());
    out += big.data();
  };
  // Basic types are written directly; types with higher codes are walked part by part.
  if (rt->code <= NI_STRING) {
    append_one(rt, dpt);
    return;
  }
  for (int p = 0; p < rt->part_num; p++) {
    const NI_rowtype *pt = rt->part_rowtype[p];
    const char *pd = dpt + rt->part_off[p];
    if (rt->part_dim[p] < 0) {
      append_one(pt, pd);
    } else {
      int n = NI_rowtype_vdim(rt, dpt, p);
      const char *arr = get_ptr(pd);
      if (n > 0 && arr != nullptr)
        for (int k = 0; k < n; k++) append_one(pt, arr + (size_t)k * pt->size);
    }
  }
}

int write_all(NI_stream ns, const std::string &s) { return NI_stream_write(ns, s.data(), (int)s.size()); }
}  // namespace

// Returns the number of bytes sent, capped at 2000000000 to fit an int, 0 when there is nothing to
// write or the stream is not ready yet, and a negative value on error. The columns are only read,
// so the caller keeps their ownership.
int NI_write_columns(NI_stream ns, int col_num, const int *col_typ, int col_len, void *const *col_dpt, int tmode) {
  if (col_num <= 0 || col_len <= 0) return 0;
  if (col_typ == nullptr || col_dpt == nullptr) return write_error("a");
  if (!NI_stream_writeable(ns)) return write_error("b");
  if (ns->state != 0) {
    int jj = NI_stream_goodcheck(ns, 666);
    if (jj < 0) {
      write_error("c");
      return jj;
    }
    if (jj == 0) return 0;
  }
  int jj = NI_stream_writecheck(ns, 666);
  if (jj < 0) {
    write_error("d");
    return jj;
  }
  // Text is forced for string streams, for a string in one of the columns and for an unknown mode.
  // One string column therefore turns the whole element to text, not just that column.
  if (ns->kind == NI_STRING_TYPE) tmode = 0;
  std::vector<const NI_rowtype *> rt(col_num);
  for (int c = 0; c < col_num; c++) {
    rt[c] = (col_typ[c] < 0) ? nullptr : NI_rowtype_by_code(col_typ[c]);
    if (rt[c] == nullptr) return write_error("e");
    if (col_dpt[c] == nullptr) return write_error("e'");
    if (NI_rowtype_has_string(rt[c])) tmode = 0;
  }
  if (tmode != 0 && tmode != 1 && tmode != 2) tmode = 0;

  // With one column in wire form the array is already the exact byte sequence to send, so it goes
  // out without being copied row by row.
  if (col_num == 1 && tmode == 1 && rt[0]->size == rt[0]->psiz) {
    long long nb = (long long)col_len * rt[0]->size;
    if (nb > 2000000000LL) {
      // Too large for one call: send it in pieces.
      long long done = 0;
      const char *d = (const char *)col_dpt[0];
      while (done < nb) {
        // A call takes an int length, so each piece is at most 1 << 30 bytes. A column of
        // 2500000000 bytes goes out as two full pieces and one of 352516352.
        int piece = (int)std::min<long long>(nb - done, 1 << 30);
        int nw = NI_stream_write(ns, d + done, piece);
        if (nw < 0) {
          write_error("f");
          return nw;
        }
        done += nw;
        // A short write ends the loop, and the bytes sent so far are returned.
        if (nw < piece) break;
      }
      return (int)std::min<long long>(done, 2000000000LL);
    }
    int nw = NI_stream_write(ns, col_dpt[0], (int)nb);
    if (nw < 0) {
      write_error("f");
      return nw;
    }
    return nw;
  }

  // Rows are gathered into pieces of about 1 MB before they are written:
  // the bytes on the wire are the same as row by row, with far fewer calls.
  const size_t kPiece = 1 << 20;
  long long ntot = 0;
  std::string row, carry, pending;
  int linepos = 0;  // base64 groups on the current line
  const char *abort_code = (tmode == 0) ? "A" : (tmode == 1) ? "B" : "C";
  // Sends what has been gathered and adds the bytes the stream took to the total. Returns false on
  // a write error, leaving the choice of abort code to the caller.
  auto flush = [&]() -> bool {
    if (pending.empty()) return true;
    int nw = write_all(ns, pending);
    if (tmode == 1 && nw < (int)pending.size())
      NI_debug_print("NI_write_columns: col#%d sends %d bytes; nout=%d\n", col_num, (int)pending.size(), nw);
    if (nw < 0) return false;
    ntot += nw;
    pending.clear();
    return true;
  };
  for (int r = 0; r < col_len; r++) {
    row.clear();
    for (int c = 0; c < col_num; c++) {
      const char *dpt = (const char *)col_dpt[c] + (size_t)r * rt[c]->size;
      if (tmode == 0)
        text_value(rt[c], dpt, row);
      else
        pack_value(rt[c], dpt, row);
    }
    if (tmode == 0) {
      pending += row;
      pending += '\n';
    } else if (tmode == 1) {
      pending += row;
    } else {
      // Base64 turns 3 bytes into 4 letters, so bytes that do not fill a group wait here for the
      // next row. With rows of 4 bytes, 1 byte is left after the first row, 2 after the second and
      // none after the third.
      carry += row;
      if (carry.size() >= 3) {
        size_t ng = carry.size() / 3;
        for (size_t g = 0; g < ng; g++) {
          const unsigned char *b = (const unsigned char *)carry.data() + 3 * g;
          // The 24 bits are cut into four 6-bit indexes. Bytes 77, 97, 110 give 19, 22, 5, 46,
          // which are the letters TWFu.
          pending += b64_letters[b[0] >> 2];
          pending += b64_letters[((b[0] & 3) << 4) | (b[1] >> 4)];
          pending += b64_letters[((b[1] & 15) << 2) | (b[2] >> 6)];
          pending += b64_letters[b[2] & 63];
          // A line holds 17 groups, which is 68 letters. The count runs on across rows and
          // flushes, so line breaks do not depend on the row size.
          if (++linepos == 17) {
            pending += '\n';
            linepos = 0;
          }
        }
        carry.erase(0, 3 * ng);
      }
    }
    // Tested once per row, so a piece may pass 1 MB by up to the output of one row.
    if (pending.size() >= kPiece && !flush()) return abort_error(abort_code);
  }
  if (!flush()) return abort_error(abort_code);
  if (tmode == 2) {
    // No bytes are left over, but a partly filled line still needs its newline. After exactly 17
    // groups the newline is already there and none is added.
    if (carry.empty()) {
      if (linepos > 0) {
        int nw = NI_stream_write(ns, "\n", 1);
        if (nw < 0) return abort_error("E");
        ntot += nw;
      }
    } else {
      const unsigned char *b = (const unsigned char *)carry.data();
      char fin[6];
      fin[0] = b64_letters[b[0] >> 2];
      // Two left-over bytes give three letters and one '='; a single byte gives two letters and
      // two. Byte 77 alone ends as TQ==.
      if (carry.size() == 2) {
        fin[1] = b64_letters[((b[0] & 3) << 4) | (b[1] >> 4)];
        fin[2] = b64_letters[(b[1] & 15) << 2];
      } else {
        fin[1] = b64_letters[(b[0] & 3) << 4];
        fin[2] = '=';
      }
      fin[3] = '=';
      fin[4] = '\n';
      int nw = NI_stream_write(ns, fin, 5);
      if (nw < 0) return abort_error("D");
      ntot += nw;
    }
  }
  return (int)std::min<long long>(ntot, 2000000000LL);
}

// Passes the type on by its code, so the row type must be one that NI_rowtype_by_code can find
// again.
int NI_write_one_column(NI_stream ns, const NI_rowtype *rt, int col_len, void *dpt, int tmode) {
  if (rt == nullptr) return -1;
  void *cols[1] = {dpt};
  int code = rt->code;
  return NI_write_columns(ns, 1, &code, col_len, cols, tmode);
}

// ---- reading ---------------------------------------------------------------

namespace {
// Text numbers come from outside: convert to int without undefined
// behaviour (NaN gives 0; values beyond the int range are clamped).
inline int trunc_to_int(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  // The smallest int is written as a subtraction because 2147483648 does not fit an int as a
  // literal.
  if (v <= -2147483648.0) return -2147483647 - 1;
  return (int)v;
}

// Control bytes, NUL among them, separate tokens just as blanks do. The argument is unsigned
// because isspace and iscntrl are undefined for negative values other than EOF.
inline bool blank_or_ctrl(unsigned char c) { return isspace(c) || iscntrl(c); }

// Skip blanks and (with ltend) "#" comments.  Returns 1 when a token may
// start at read_pos, 0 when the data part is over ("<"), 2 when the buffer
// ran out (in_comment tells whether a comment is still open).
int skip_blanks(NI_stream ns, int ltend, bool &in_comment) {
  // The position moves past what is skipped, and in_comment belongs to the caller, so a comment
  // cut by the end of the buffer is still open after a refill.
  while (ns->read_pos < ns->nbuf) {
    unsigned char c = (unsigned char)ns->buf[ns->read_pos];
    if (in_comment) {
      if (c == '\n' || c == '\r') {
        in_comment = false;
      } else if (c == '<') {
        // A '<' closes the data part even inside a comment, and it is left unread for whoever
        // parses the tag.
        return 0;
      }
      ns->read_pos++;
      continue;
    }
    if (blank_or_ctrl(c)) {
      ns->read_pos++;
      continue;
    }
    if (ltend && c == '#') {
      in_comment = true;
      ns->read_pos++;
      continue;
    }
    if (ltend && c == '<') return 0;
    return 1;
  }
  return 2;
}
}  // namespace

namespace {
// Tells a bad word from the normal end of the data, since read_text_number returns 0 for both.
// Kept per thread, so readers on different threads do not see each other's faults.
thread_local bool text_number_fault = false;
}  // namespace

// Reading the flag clears it, so each fault is reported once.
bool NI_take_text_number_fault(void) {
  bool f = text_number_fault;
  text_number_fault = false;
  return f;
}

int read_text_number(NI_stream ns, double *val, int ltend) {
  if (ns == nullptr || ns->buf == nullptr) return 0;
  bool in_comment = false;
  // Each pass either settles a token or refills the buffer and looks again; the limit stops a
  // stream that keeps sending blanks or tiny fragments from holding the loop forever.
  for (int attempt = 0; attempt < 19; attempt++) {
    NI_debug_print(" {restart: npos=%d nbuf=%d}", ns->read_pos, ns->nbuf);
    int sk = skip_blanks(ns, ltend, in_comment);
    if (sk == 0) return 0;
    NI_debug_print(" {buf=%.*s}", std::min(19, ns->nbuf - ns->read_pos), ns->buf + ns->read_pos);
    int tstart = -1, tend = -1;
    // At least two bytes are needed: one for the token and one for the blank or '<' that proves it
    // has ended.
    if (sk == 1 && ns->nbuf - ns->read_pos >= 2) {
      int j = ns->read_pos;
      while (j < ns->nbuf) {
        unsigned char c = (unsigned char)ns->buf[j];
        if (c == '<' || blank_or_ctrl(c)) break;
        j++;
      }
      // A token touching the end of the buffer may be cut, as when 12 has arrived of 123, so it is
      // accepted only after a refill shows its end or the input stops.
      if (j < ns->nbuf) {
        tstart = ns->read_pos;
        tend = j;
      } else {
        NI_debug_print(" {eob}");
        // No sensible number runs to 128 characters, so the buffer is dropped and reading ends.
        if (ns->nbuf - ns->read_pos >= 128) {
          ns->nbuf = ns->read_pos = 0;
          return 0;
        }
      }
    }
    if (tstart < 0) {
      compact_buffer(ns);
      NI_debug_print(" {fill buf}");
      int got = NI_stream_fillbuf(ns, 1, 666);
      if (got <= 0) {
        // (a token cut by a bounded read's deadline is read again whole later)
        if (ns->nbuf - ns->read_pos <= 0 || in_comment || NI_stream_bound_cut(ns)) return 0;
        // Nothing more is coming, so the rest of the buffer is taken as the last token; this is
        // how a final 42 with no blank after it is still read.
        tstart = ns->read_pos;
        tend = ns->nbuf;
        // the token still must not run into a tag or blank
        for (int j = tstart; j < tend; j++) {
          unsigned char c = (unsigned char)ns->buf[j];
          if (c == '<' || blank_or_ctrl(c)) {
            tend = j;
            break;
          }
        }
        if (tend == tstart) return 0;
      } else {
        continue;
      }
    }
    // The whole token must be a number: a word (or a number with letters
    // after it) ends the data part as an error, never a value of 0.
    std::string tok(ns->buf + tstart, (size_t)(tend - tstart));
    char *endp = nullptr;
    double v = strtod(tok.c_str(), &endp);
    if (endp != tok.c_str() + tok.size()) {
      fprintf(stderr, "** ERROR: ZARL stream '%s': '%.40s' in the text data is not a number\n", ns->name,
              tok.c_str());
      text_number_fault = true;
      return 0;
    }
    *val = v;
    // The position moves only once the number is accepted, and it stops on the delimiter, so a '<'
    // right after the number is still seen by the next call.
    ns->read_pos = tend;
    return 1;
  }
  return 0;
}

// On success *str is a new string that the caller owns. It follows the same refill loop as
// read_text_number, but may enlarge the buffer because a string can be longer than it.
int read_text_string(NI_stream ns, char **str, int ltend) {
  static int nerr = 0;
  if (ns == nullptr || ns->buf == nullptr || str == nullptr) return 0;
  bool in_comment = false, incomplete = false;
  for (int attempt = 0; attempt < 19; attempt++) {
    NI_debug_print(" {restart: npos=%d nbuf=%d}", ns->read_pos, ns->nbuf);
    int sk = skip_blanks(ns, ltend, in_comment);
    if (sk == 0) return 0;
    if (sk == 1 && ns->nbuf - ns->read_pos >= 2) {
      NI_intpair tp = find_string(ns->read_pos, ns->nbuf, ns->buf);
      // An end inside the buffer proves the string is complete; one that reaches nbuf may go on in
      // bytes not yet read.
      if (tp.i >= 0 && tp.j < ns->nbuf) {
        *str = NI_strdup_len(ns->buf + tp.i, tp.j - tp.i);
        ns->read_pos = tp.j;
        if (tp.i > 0 && (ns->buf[tp.i - 1] == '"' || ns->buf[tp.i - 1] == '\'') && ns->buf[tp.j] == ns->buf[tp.i - 1])
          ns->read_pos++;  // step over the closing quote
        return 1;
      }
      incomplete = (tp.i >= 0);
    } else {
      incomplete = false;
    }
    compact_buffer(ns);
    // From the third pass on, a string that has begun but not ended doubles the buffer, since
    // refilling alone cannot make it fit. String and remote streams are left at their size.
    if (attempt >= 2 && incomplete) {
      int bs = NI_stream_getbufsize(ns);
      if (ns->kind != NI_STRING_TYPE && ns->kind != NI_REMOTE_TYPE) {
        if (bs <= 0 || bs > 1000000000 || NI_stream_setbufsize(ns, 2 * bs) < 0) return 0;
      }
    }
    int got = NI_stream_fillbuf(ns, 1, 666);
    if (got <= 0) {
      if (ns->nbuf - ns->read_pos <= 0 || in_comment) return 0;
      NI_intpair tp = find_string(ns->read_pos, ns->nbuf, ns->buf);
      // The input has ended, so what is left becomes the string even without a closing quote.
      int a = (tp.i >= 0) ? tp.i : ns->read_pos;
      *str = NI_strdup_len(ns->buf + a, ns->nbuf - a);
      ns->read_pos = ns->nbuf;
      return 1;
    }
  }
  // The message is limited to six per process, so damaged input does not flood the error output.
  if (incomplete && nerr < 6) {
    nerr++;
    fprintf(stderr, "** ERROR: String runs past end of ZARL buffer\n");
  }
  return 0;
}

// Fills one value from text, calling itself for the parts of a compound type. Returns 1 when the
// value is complete; on failure in a compound type the arrays and strings read so far are
// released.
int read_text_row(NI_stream ns, const NI_rowtype *rt, char *dpt, int ltend) {
  if (rt == nullptr || dpt == nullptr) return 0;
  double v[4];
  switch (rt->code) {
    case NI_BYTE:
      if (!read_text_number(ns, v, ltend)) return 0;
      *(unsigned char *)dpt = (unsigned char)trunc_to_int(v[0]);
      return 1;
    case NI_SHORT: {
      if (!read_text_number(ns, v, ltend)) return 0;
      short s = (short)trunc_to_int(v[0]);
      memcpy(dpt, &s, 2);
      return 1;
    }
    case NI_INT: {
      if (!read_text_number(ns, v, ltend)) return 0;
      int s = trunc_to_int(v[0]);
      memcpy(dpt, &s, 4);
      return 1;
    }
    case NI_FLOAT: {
      if (!read_text_number(ns, v, ltend)) return 0;
      float f = (float)v[0];
      memcpy(dpt, &f, 4);
      return 1;
    }
    case NI_DOUBLE:
      if (!read_text_number(ns, v, ltend)) return 0;
      memcpy(dpt, v, 8);
      return 1;
    case NI_COMPLEX: {
      if (!read_text_number(ns, v, ltend) || !read_text_number(ns, v + 1, ltend)) return 0;
      float f[2] = {(float)v[0], (float)v[1]};
      memcpy(dpt, f, 8);
      return 1;
    }
    case NI_RGB:
    case NI_RGBA: {
      int nc = (rt->code == NI_RGB) ? 3 : 4;
      for (int k = 0; k < nc; k++) {
        if (!read_text_number(ns, v + k, ltend)) return 0;
        dpt[k] = (char)(unsigned char)trunc_to_int(v[k]);
      }
      return 1;
    }
    case NI_STRING: {
      char *s = nullptr;
      if (!read_text_string(ns, &s, ltend)) return 0;
      unescape_inplace(s);
      set_ptr(dpt, s);
      return 1;
    }
  }
  for (int p = 0; p < rt->part_num; p++) {
    const NI_rowtype *pt = rt->part_rowtype[p];
    char *pd = dpt + rt->part_off[p];
    if (rt->part_dim[p] < 0) {
      if (!read_text_row(ns, pt, pd, ltend)) {
        release_value_arrays(rt, dpt);
        return 0;
      }
    } else {
      // The count is read back from the value being filled, so the part holding it must come
      // before the array in the row type.
      int n = NI_rowtype_vdim(rt, dpt, p);
      if (!vardim_ok(ns, rt, n, pt->size, 1)) {
        release_value_arrays(rt, dpt);
        return 0;
      }
      if (n < 1) {
        set_ptr(pd, nullptr);
        continue;
      }
      char *arr = NI_malloc(char, (size_t)n * pt->size);
      // Stored before the elements are read, so that a failure part way lets release_value_arrays
      // find and free the block.
      set_ptr(pd, arr);
      for (int k = 0; k < n; k++) {
        if (!read_text_row(ns, pt, arr + (size_t)k * pt->size, ltend)) {
          release_value_arrays(rt, dpt);
          return 0;
        }
      }
    }
  }
  return 1;
}

namespace {
typedef int (*reader_fn)(NI_stream, void *, int);

// Shared by the binary and base64 readers, which differ just in the stream function passed as rd.
// Strings are refused, as they have no packed form here.
int read_packed_row(NI_stream ns, const NI_rowtype *rt, char *dpt, int swap, reader_fn rd) {
  if (rt == nullptr || dpt == nullptr || rt->code == NI_STRING) return 0;
  if (rt->size == rt->psiz) return rd(ns, dpt, rt->size) == rt->size ? 1 : 0;
  for (int p = 0; p < rt->part_num; p++) {
    const NI_rowtype *pt = rt->part_rowtype[p];
    char *pd = dpt + rt->part_off[p];
    if (pt->code == NI_STRING) {
      release_value_arrays(rt, dpt);
      return 0;
    }
    if (rt->part_dim[p] < 0) {
      if (!read_packed_row(ns, pt, pd, 0, rd)) {
        release_value_arrays(rt, dpt);
        return 0;
      }
    } else {
      int n;
      memcpy(&n, dpt + rt->part_off[rt->part_dim[p]], sizeof n);
      // Only this local copy is swapped, to size the array. The stored count keeps the sender's
      // order until swap_column_bytes turns it with the rest; swapping it here too would undo
      // that. A count of 3 in the other byte order arrives as 50331648.
      if (swap) NI_swap4(1, &n);
      if (!vardim_ok(ns, rt, n, pt->size, pt->psiz)) {
        release_value_arrays(rt, dpt);
        return 0;
      }
      if (n < 1) {
        set_ptr(pd, nullptr);
        continue;
      }
      char *arr = NI_malloc(char, (size_t)n * pt->size);
      set_ptr(pd, arr);
      int want = n * pt->size;
      if (rd(ns, arr, want) != want) {
        release_value_arrays(rt, dpt);
        return 0;
      }
    }
  }
  return 1;
}
}  // namespace

int read_binary_row(NI_stream ns, const NI_rowtype *rt, char *dpt, int swap) {
  return read_packed_row(ns, rt, dpt, swap, NI_stream_readbuf);
}

int read_base64_row(NI_stream ns, const NI_rowtype *rt, char *dpt, int swap) {
  return read_packed_row(ns, rt, dpt, swap, NI_stream_readbuf64);
}

// Works in place, so a second call would restore the old order. Single-byte types and strings have
// no byte order and are left alone.
void swap_column_bytes(const NI_rowtype *rt, int nrow, void *dpt) {
  if (rt == nullptr || nrow <= 0 || dpt == nullptr) return;
  char *d = (char *)dpt;
  switch (rt->code) {
    case NI_BYTE: case NI_RGB: case NI_RGBA: case NI_STRING: return;
    case NI_SHORT: NI_swap2(nrow, d); return;
    case NI_INT: case NI_FLOAT: NI_swap4(nrow, d); return;
    case NI_DOUBLE: NI_swap8(nrow, d); return;
    // A complex value is two 4-byte floats, hence twice the count; the wider type keeps the
    // doubling from overflowing.
    case NI_COMPLEX: NI_swap4(2 * (int64_t)nrow, d); return;
  }
  for (int r = 0; r < nrow; r++) {
    char *val = d + (size_t)r * rt->size;
    // Counts are needed in host order to walk the arrays, so arrays are
    // swapped before the fixed parts that hold their counts.
    for (int p = 0; p < rt->part_num; p++) {
      if (rt->part_dim[p] < 0) continue;
      int n;
      memcpy(&n, val + rt->part_off[rt->part_dim[p]], sizeof n);
      NI_swap4(1, &n);
      char *arr = get_ptr(val + rt->part_off[p]);
      if (arr != nullptr && n > 0) swap_column_bytes(rt->part_rowtype[p], n, arr);
    }
    for (int p = 0; p < rt->part_num; p++)
      if (rt->part_dim[p] < 0) swap_column_bytes(rt->part_rowtype[p], 1, val + rt->part_off[p]);
  }
}

// Returns the number of complete rows, which may be less than col_len. A col_len of 0 means
// reading until the data ends. Null entries in col_dpt are allocated here and handed to the
// caller; others must have room for col_len rows.
int NI_read_columns(NI_stream ns, int col_num, const int *col_typ, int col_len, void **col_dpt, int tmode,
                    int flags) {
  if (col_num <= 0 || col_len < 0) return 0;
  if (col_typ == nullptr || col_dpt == nullptr || !NI_stream_readable(ns)) return -1;
  NI_debug_print("ENTER NI_read_columns\n");
  if (ns->state != 0) {
    int jj = NI_stream_goodcheck(ns, 666);
    if (jj <= 0) return jj;
  }
  int jj = NI_stream_hasinput(ns, 666);
  if (jj < 0) return jj;

  std::vector<const NI_rowtype *> rt(col_num);
  for (int c = 0; c < col_num; c++) {
    rt[c] = NI_rowtype_by_code(col_typ[c]);
    if (rt[c] == nullptr) return -1;
    if (tmode != 0 && NI_rowtype_has_string(rt[c])) return -1;
    // With no declared length the columns must be reallocated as rows arrive, which cannot be done
    // to storage the caller supplied.
    if (col_dpt[c] != nullptr && col_len == 0) return -1;
  }
  // Growing storage: the columns start small and are extended as rows
  // arrive, up to col_len, so a declared length nobody sends costs nothing.
  bool grow = (flags & NI_GROW_MASK) != 0 && col_len > 0;
  // One column supplied by the caller turns growth off for the whole set, because the columns
  // share a single capacity.
  for (int c = 0; c < col_num && grow; c++)
    if (col_dpt[c] != nullptr) grow = false;
  int cap = (col_len > 0) ? col_len : 1;
  if (grow) {
    long long rowbytes = 0;
    for (int c = 0; c < col_num; c++) rowbytes += rt[c]->size;
    // Starts with about 1 MB over all columns: rows of 12 bytes give 87381 rows, or col_len if
    // that is smaller. At least one row is kept even when a row is larger than 1 MB.
    cap = (int)std::min<long long>(col_len, std::max<long long>(1, (1LL << 20) / std::max<long long>(1, rowbytes)));
  }
  auto extend = [&](int ncap) {
    for (int c = 0; c < col_num; c++) {
      col_dpt[c] = NI_realloc(col_dpt[c], char, (size_t)ncap * rt[c]->size);
      // New rows are zeroed so that their pointers are null if a row fails before they are filled.
      // This uses the old capacity, so cap must be updated afterwards.
      memset((char *)col_dpt[c] + (size_t)cap * rt[c]->size, 0, (size_t)(ncap - cap) * rt[c]->size);
    }
    cap = ncap;
  };
  // Grows by a fifth plus 32 rows, so small columns grow fast: 1 becomes 33, then 71, then 117.
  auto next_cap = [&](long long limit) { return (int)std::min<long long>((long long)(1.2 * cap + 32), limit); };
  std::vector<bool> allocated(col_num, false);
  for (int c = 0; c < col_num; c++) {
    size_t nb = (size_t)(col_len > 0 ? cap : 1) * rt[c]->size;
    if (col_dpt[c] == nullptr) {
      col_dpt[c] = NI_malloc(char, nb);
      allocated[c] = true;
    } else {
      memset(col_dpt[c], 0, nb);
    }
  }
  bool swap = (flags & NI_SWAP_MASK) != 0;
  int ltend = (flags & NI_LTEND_MASK) ? 1 : 0;

  int nrow = 0;
  if (col_num == 1 && col_len > 0 && rt[0]->size == rt[0]->psiz && (tmode == 1 || tmode == 2)) {
    long long want = (long long)col_len * rt[0]->size;
    long long got = 0;
    char *d = (char *)col_dpt[0];
    int last = 0;
    while (got < want) {
      // The filled part has reached the capacity while more is expected. The column may move when
      // extended, so the local pointer is fetched again.
      if (got == (long long)cap * rt[0]->size) {
        extend(next_cap(col_len));
        d = (char *)col_dpt[0];
      }
      int piece = (int)std::min<long long>((long long)cap * rt[0]->size - got, 1 << 30);
      last = (tmode == 1) ? NI_stream_readbuf(ns, d + got, piece) : NI_stream_readbuf64(ns, d + got, piece);
      if (last <= 0) break;
      got += last;
      if (last < piece) break;
    }
    // Rounds down, so a partly received last value is not counted: 10 bytes of 4-byte ints give 2
    // rows.
    nrow = (int)(got / rt[0]->size);
    if (nrow == 0) {
      if (grow) {
        NI_free(col_dpt[0]);
        col_dpt[0] = nullptr;
      }
      return (last < 0) ? -1 : 0;
    }
  } else {
    typedef int (*row_fn)(NI_stream, const NI_rowtype *, char *, int);
    row_fn rd;
    // The last argument of a row reader depends on the mode: for text it says whether '<' ends the
    // data, for the others whether counts need swapping.
    int fl;
    switch (tmode) {
      case 0: rd = read_text_row; fl = ltend; break;
      case 1: rd = read_binary_row; fl = swap ? 1 : 0; break;
      case 2: rd = read_base64_row; fl = swap ? 1 : 0; break;
      default:
        fprintf(stderr, "\n** NI_read_columns: unknown input tmode=%d\n", tmode);
        for (int c = 0; c < col_num; c++)
          if (allocated[c]) {
            NI_free(col_dpt[c]);
            col_dpt[c] = nullptr;
          }
        return -1;
    }
    // An open-ended read still has a ceiling, which keeps the row number within an int.
    int nmax = (col_len > 0) ? col_len : 1999999999;
    for (int r = 0; r < nmax; r++) {
      NI_debug_print(" Starting row #%d\n", r);
      if (r >= cap) {
        NI_debug_print("  Extending column lengths!\n");
        extend(next_cap(nmax));
      }
      bool ok = true;
      for (int c = 0; c < col_num && ok; c++) {
        char *dpt = (char *)col_dpt[c] + (size_t)r * rt[c]->size;
        if (!rd(ns, rt[c], dpt, fl)) {
          ok = false;
          // the row is not counted: what its earlier columns own is dropped
          for (int k = 0; k < c; k++)
            if (ROWTYPE_is_varsize(rt[k])) release_value_arrays(rt[k], (char *)col_dpt[k] + (size_t)r * rt[k]->size);
        }
      }
      // The first incomplete row ends the read; the rows before it are kept and returned.
      if (!ok) break;
      nrow++;
    }
    if (nrow == 0) {
      if (col_len == 0 || grow)
        for (int c = 0; c < col_num; c++) {
          NI_free(col_dpt[c]);
          col_dpt[c] = nullptr;
        }
      return -1;
    }
  }
  // Gives back the spare capacity, so a column that grew ends up holding exactly the rows counted.
  if ((col_len == 0 || grow) && nrow < cap)
    for (int c = 0; c < col_num; c++) col_dpt[c] = NI_realloc(col_dpt[c], char, (size_t)nrow * rt[c]->size);
  // Done last and over counted rows only, since the row readers leave values in the sender's
  // order. Text has no byte order and is skipped.
  if (swap && tmode != 0)
    for (int c = 0; c < col_num; c++) swap_column_bytes(rt[c], nrow, col_dpt[c]);
  NI_debug_print("Leaving NI_read_columns\n");
  return nrow;
}
