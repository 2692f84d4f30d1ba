// Reading and writing the header attribute file (text form) and printing
// one attribute; the process-wide write switches.
#include "dataset/attributes.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "dataset/zero_blocks.h"
#include "dataset/disk_internal.h"
#include "dataset/file_system.h"
#include "runtime/environ.h"
#include "runtime/internal_error.h"
#include "runtime/messages.h"
#include "runtime/number_text.h"
#include "runtime/trace.h"

namespace {

// These are shared by the whole process and reached only through the accessors at the end of this
// file. The writers below neither count their failures here nor look at the two flags, so a caller
// that wants a failure counted must call THD_add_write_error_count itself.
int write_error_count = 0;
int write_as_3D = 0;
int write_as_nifti = 0;

void zblock(int n, char *s) { THD_zblock(n, s); }
void unzblock(int n, char *s) { THD_unzblock(n, s); }

// Null for every type other than the three written ones. The stream writer relies on this to pass
// over erased slots.
const char *type_word(int t) {
  switch (t) {
    case ATR_STRING_TYPE: return "string-attribute";
    case ATR_FLOAT_TYPE: return "float-attribute";
    case ATR_INT_TYPE: return "integer-attribute";
  }
  return nullptr;
}

// Compares only the tail of the name, and case matters. The compressed form needs its own test
// because the last four characters of "scan.nii.gz" are "i.gz", which matches none of the short
// endings.
bool foreign_header_name(const char *nm) {
  size_t n = strlen(nm);
  if (n >= 4) {
    for (const char *e : {".mnc", ".nii", ".mri", ".ctf", ".hdr", ".mpg"})
      if (strcmp(nm + n - 4, e) == 0) return true;
  }
  return n >= 7 && strcmp(nm + n - 7, ".nii.gz") == 0;
}

// Appends a new slot at the end of the list (growing by 8), without
// looking for duplicates, as the reader does.
THD_ATR *append_slot(THD_DATABLOCK *blk) {
  // The array grows only when full, from 0 to 8 to 16 slots and so on. Growth may move it, so a
  // slot pointer obtained earlier must not be used after another append. If realloc fails, the old
  // array and both counts are still intact.
  if (blk->natr == blk->natr_alloc) {
    int nalloc = blk->natr_alloc + 8;
    auto *na = static_cast<THD_ATR *>(realloc(blk->atr, sizeof(THD_ATR) * static_cast<size_t>(nalloc)));
    if (na == nullptr) return nullptr;
    for (int i = blk->natr_alloc; i < nalloc; i++) {
      na[i].type = ATR_ERASED_TYPE;
      na[i].name = nullptr;
      na[i].nin = 0;
      na[i].vals = nullptr;
    }
    blk->atr = na;
    blk->natr_alloc = nalloc;
  }
  return &blk->atr[blk->natr++];
}

// Reads one white-space separated token of at most 255 characters.
bool read_token(FILE *fp, char *buf) { return fscanf(fp, "%255s", buf) == 1; }

}  // namespace

// Decides by content which reader applies: a "<ORNU_" tag near the start hands the file to the
// markup reader, anything else is parsed here as text. Parsing ends at the first heading or value
// that does not fit, and whatever was stored up to then stays in the list.
void THD_read_all_atr(const char *headername, THD_DATABLOCK *blk) {
  ENTRY("THD_read_all_atr");
  if (!ISVALID_DATABLOCK(blk)) ORNU_fatal_stop_internal("Illegal datablock type in THD_read_all_atr");
  blk->natr = 0;
  blk->natr_alloc = 0;
  blk->atr = nullptr;
  if (headername == nullptr) EXRETURN;
  if (foreign_header_name(headername)) EXRETURN;

  FILE *fp = fopen(headername, "rb");
  if (fp == nullptr) EXRETURN;
  {
    char first[1024];
    size_t nr = fread(first, 1, 1023, fp);
    first[nr] = '\0';
    // the search must see past NUL bytes too
    bool zarl = false;
    // The bound keeps the six-byte compare inside what was read: with 1023 bytes in hand, the last
    // start tried is 1017.
    for (size_t i = 0; i + 6 <= nr && !zarl; i++) zarl = memcmp(first + i, "<ORNU_", 6) == 0;
    if (nr > 0 && zarl) {
      // The markup reader opens the file again by name, so this handle is closed first.
      fclose(fp);
      THD_read_zarl_atr(headername, blk);
      EXRETURN;
    }
  }
  // The look at the start consumed up to 1023 bytes, and the text parse has to begin at the first
  // heading again.
  rewind(fp);
  // No count can exceed the file's size: each value takes at least a byte.
  const int64_t fsize = THD_filesize(headername);

  char aname[1024], atypestr[64];
  while (true) {
    int acount = 0;
    // Blanks in the format match any run of white space, so both "type = " and the "type  = "
    // written for floats are accepted. The widths 63 and 1023 leave room for the terminator in the
    // two buffers. The normal end of the file also shows up here, as a result other than 3.
    int nsc = fscanf(fp, " type = %63s name = %1023s count = %d", atypestr, aname, &acount);
    if (nsc != 3) break;
    // Checked before anything is allocated, so a damaged count cannot ask for more than four bytes
    // per byte of file.
    if (acount < 0 || acount > fsize) break;
    int atype;
    if (strcmp(atypestr, "string-attribute") == 0) atype = ATR_STRING_TYPE;
    else if (strcmp(atypestr, "float-attribute") == 0) atype = ATR_FLOAT_TYPE;
    else if (strcmp(atypestr, "integer-attribute") == 0) atype = ATR_INT_TYPE;
    else break;
    // An empty attribute takes no slot; parsing goes on with the next heading.
    if (acount == 0) continue;

    // From here on the slot is counted in natr, so every way out must leave it either filled or
    // marked erased.
    THD_ATR *a = append_slot(blk);
    if (a == nullptr) break;
    size_t nb = atype == ATR_STRING_TYPE ? static_cast<size_t>(acount) : 4u * static_cast<size_t>(acount);
    a->type = atype;
    a->name = strdup(aname);
    a->nin = acount;
    // Zeroed memory means that numbers missing from a truncated file read as 0.
    a->vals = calloc(nb, 1);
    if (a->name == nullptr || a->vals == nullptr) {
      // Only one of the two allocations may have failed, and free accepts null. The erased type
      // makes searches and the writer skip this slot although it stays counted.
      free(a->name);
      free(a->vals);
      a->name = nullptr;
      a->vals = nullptr;
      a->type = ATR_ERASED_TYPE;
      break;
    }
    bool complete = true;
    switch (atype) {
      case ATR_STRING_TYPE: {
        int c;
        // Skips the line end after the count and swallows one opening quote. Any other character
        // already belongs to the value and is pushed back. The value is then taken by length, not
        // up to a closing quote, because it may itself contain quotes and white space.
        do c = fgetc(fp);
        while (c != EOF && isspace(c));
        if (c != '\'' && c != EOF) ungetc(c, fp);
        size_t got = (c == EOF) ? 0 : fread(a->ch, 1, static_cast<size_t>(acount), fp);
        complete = got == static_cast<size_t>(acount);
        unzblock(acount, a->ch);
        break;
      }
      case ATR_INT_TYPE:
        for (int i = 0; i < acount; i++) {
          if (fscanf(fp, "%d", &a->in[i]) != 1) {
            complete = false;
            break;
          }
        }
        break;
      case ATR_FLOAT_TYPE: {
        char tok[256];
        for (int i = 0; i < acount; i++) {
          if (!read_token(fp, tok)) {
            complete = false;
            break;
          }
          // Going through a token keeps the file position moving even when the text is no number:
          // strtof then yields 0 and the next value is still read from its own place.
          a->fl[i] = strtof(tok, nullptr);
        }
        break;
      }
    }
    // Ownership passes to the datablock even for an incomplete attribute, which stays in the list.
    // Reading stops after it, since the position in the file can no longer be trusted to be at a
    // heading.
    THD_kill_add(&blk->kill_list, a->name);
    THD_kill_add(&blk->kill_list, a->vals);
    if (!complete) break;
  }
  fclose(fp);
  EXRETURN;
}

// A failed attribute does not stop the others; the failure is only remembered in the result. Slots
// that are erased, empty or without name or values are left out and do not count as failures.
bool THD_write_atr_stream(THD_DATABLOCK *blk, FILE *fp) {
  bool all_ok = true;
  for (int i = 0; i < blk->natr; i++) {
    THD_ATR *a = &blk->atr[i];
    const char *tw = type_word(a->type);
    if (tw == nullptr || a->nin < 1 || a->name == nullptr || a->vals == nullptr) continue;
    int code;
    if (a->type == ATR_FLOAT_TYPE)
      code = fprintf(fp, "\ntype  = %s\nname  = %s\ncount = %d\n", tw, a->name, a->nin);
    else
      code = fprintf(fp, "\ntype = %s\nname = %s\ncount = %d\n", tw, a->name, a->nin);
    if (code < 1) {
      all_ok = false;
      fputc('\n', fp);
      continue;
    }
    switch (a->type) {
      case ATR_FLOAT_TYPE:
        for (int j = 0; j < a->nin; j++) {
          code = fprintf(fp, " %14.7g", static_cast<double>(a->fl[j]));
          // Breaks the line after every fifth value except the last one, because a line end
          // follows the switch anyway: 5 values give one line, 6 give two.
          if (j % 5 == 4 && j < a->nin - 1) fputc('\n', fp);
        }
        break;
      case ATR_INT_TYPE:
        for (int j = 0; j < a->nin; j++) {
          code = fprintf(fp, " %d", a->in[j]);
          if (j % 5 == 4 && j < a->nin - 1) fputc('\n', fp);
        }
        break;
      case ATR_STRING_TYPE:
        fputc('\'', fp);
        // The conversion works in the attribute's own memory, so the reverse call must follow the
        // write on every path; otherwise the list in memory would keep the file form.
        zblock(a->nin, a->ch);
        code = static_cast<int>(fwrite(a->ch, 1, static_cast<size_t>(a->nin), fp)) == a->nin ? 1 : 0;
        unzblock(a->nin, a->ch);
        break;
    }
    if (code < 1) all_ok = false;
    fputc('\n', fp);
  }
  // The loops above keep only the result of their last print, so the stream's error flag is what
  // catches an earlier failure.
  if (ferror(fp)) all_ok = false;
  return all_ok;
}

// Looks at errno, so it must be called directly after the failed open, before any call that could
// change it.
bool THD_open_error_is_transient(void) {
  return errno == EDEADLK || errno == EAGAIN || errno == EWOULDBLOCK || errno == EBUSY;
}

// Creates the temporary header beside hname, retrying on transient errors.
static int open_header_temp(const std::string &hname, std::string &tmp) {
  int fd = thd_create_temp_beside(hname, tmp);
  if (fd < 0 && THD_open_error_is_transient()) {
    fprintf(stderr, "** E-xxx open failure for file %s, will nap and try %d more times\n", hname.c_str(), 6);
    // The naps last 2, 4, 8, 16, 32 and 64 seconds, which is the six tries announced above and up
    // to 126 seconds of blocking. An error of another kind ends the waiting early.
    for (int nap = 2; nap <= 64 && fd < 0; nap *= 2) {
      fprintf(stderr, "-- napping for %d s...\n", nap);
      sleep(static_cast<unsigned>(nap));
      fd = thd_create_temp_beside(hname, tmp);
      if (fd < 0 && !THD_open_error_is_transient()) break;
    }
  }
  if (fd < 0) {
    // Printing may change errno, so it is saved here and put back for the caller at the end.
    int e = errno;
    fprintf(stderr,
            "*** ERROR: failed (%d) to open file %s for attribute writing;\n"
            "         - Do you have permission to write to this disk?\n"
            "         - Is the disk full?\n",
            e, hname.c_str());
    if (e == ENAMETOOLONG)
      fprintf(stderr, "  ** NOTE: this file name is %d characters long,\n"
                      "           too long for the system library.\n",
              static_cast<int>(hname.size()));
    errno = e;
  }
  return fd;
}

bool THD_write_atr(THD_DATABLOCK *blk) {
  ENTRY("THD_write_atr");
  if (!ISVALID_DATABLOCK(blk)) RETURN(false);
  THD_DISKPTR *dkptr = blk->diskptr;
  if (!ISVALID_DISKPTR(dkptr) || dkptr->header_name[0] == '\0') RETURN(false);
  // For these storage modes no attribute file is written, so a false result does not always mean
  // that an output error occurred.
  switch (dkptr->storage_mode) {
    case STORAGE_BY_MINC: case STORAGE_BY_ANALYZE: case STORAGE_BY_CTFMRI:
    case STORAGE_BY_CTFSAM: case STORAGE_BY_NIFTI: case STORAGE_BY_MPEG:
      RETURN(false);
    default: break;
  }
  if (ORNU_yesenv("ORNU_WRITE_ZARL")) RETURN(THD_write_zarlatr(blk));

  const std::string hname = dkptr->header_name;
  std::string tmp;
  int fd = open_header_temp(hname, tmp);
  if (fd < 0) RETURN(false);
  FILE *fp = fdopen(fd, "wb");
  // The stream owns the descriptor only once fdopen has succeeded; until then it has to be closed
  // by hand.
  if (fp == nullptr) {
    close(fd);
    thd_discard_temp(tmp);
    RETURN(false);
  }
  bool ok = THD_write_atr_stream(blk, fp);
  // Closing flushes the buffer, so a full disk may show up only here. The result must be known
  // before the temporary replaces the header.
  if (fclose(fp) != 0) ok = false;
  if (!ok) {
    fprintf(stderr, "*** WARNING: error in output to attribute file %s;\n           - Is the disk full?\n",
            hname.c_str());
    // Never replace a good header with a partial one.
    thd_discard_temp(tmp);
    RETURN(false);
  }
  if (!thd_commit_temp(tmp, hname)) {
    fprintf(stderr, "*** ERROR: failed (%d) to replace attribute file %s: %s\n", errno, hname.c_str(),
            strerror(errno));
    RETURN(false);
  }
  RETURN(true);
}

// A string value is a row of pieces, each ended by a NUL. With quote ' and no ssep, the four bytes
// a, NUL, b, NUL print as 'a'~'b'~, the separator following the last piece too. With ssep "NUM"
// the pieces are numbered instead: 0 'a' 1 'b'.
void THD_print_atr(THD_ATR *atr, const char *ssep, const char *spsep, char quote, int do_name) {
  if (atr == nullptr) return;
  if (ssep == nullptr) ssep = "~";
  switch (atr->type) {
    // An erased attribute ends up here as well, so callers must pass live ones only.
    default:
      ORNU_fatal_stop(nullptr, "Illegal attribute type found: %d", atr->type);
    case ATR_FLOAT_TYPE: {
      if (do_name) printf("%s = ", atr->name);
      for (int i = 0; i < atr->nin; i++) {
        printf("%s ", format_float_compact_static(atr->fl[i]));
      }
      printf("\n");
      break;
    }
    case ATR_INT_TYPE:
      if (do_name) printf("%s = ", atr->name);
      for (int i = 0; i < atr->nin; i++) printf("%d ", atr->in[i]);
      printf("\n");
      break;
    case ATR_STRING_TYPE: {
      std::string s(atr->ch, atr->ch + atr->nin);
      // The added NUL makes the test of the first character valid even when the count is 0. A
      // value that begins with NUL prints as (null), whatever follows it.
      s.push_back('\0');
      if (do_name) printf("%s = ", atr->name);
      if (s[0] == '\0') {
        printf("(null)\n");
        break;
      }
      bool num = strcmp(ssep, "NUM") == 0;
      int piece = 0;
      bool at_start = true;
      for (int i = 0; i < atr->nin; i++) {
        char c = s[static_cast<size_t>(i)];
        if (c == '\0') {
          if (quote != '\0') putchar(quote);
          piece++;
          if (!num) printf("%s", ssep);
          at_start = true;
          continue;
        }
        if (at_start) {
          if (num) printf(" %d ", piece);
          if (quote != '\0') putchar(quote);
          at_start = false;
        }
        if (c == ' ' && spsep != nullptr) printf("%s", spsep);
        else putchar(c);
      }
      printf("\n");
      break;
    }
  }
}

int THD_get_write_error_count(void) { return write_error_count; }
void THD_reset_write_error_count(void) { write_error_count = 0; }
void THD_add_write_error_count(void) { write_error_count++; }
void THD_set_write_as_3D(int flag) { write_as_3D = flag; }
int THD_get_write_as_3D(void) { return write_as_3D; }
void THD_set_write_as_nifti(int flag) { write_as_nifti = flag; }
int THD_get_write_as_nifti(void) { return write_as_nifti; }
