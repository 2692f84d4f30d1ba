// Reading polygon files: the header of a file or an open stream, the
// element descriptions, the requested properties and the items of ascii and
// binary files.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/formats/polygon_files.h"
#include "surface/formats/polygon_files_internal.h"
#include "surface/log/plain_report.h"

using namespace polygon_files_internal;

namespace {

int find_property(PLY_ELEMENT *e, const char *name) {
  int k = -1;
  (void)ply_find_property(e, name, &k);
  return k;
}

// One line of the stream without its line feed; false at the end.  Read whole, not in 4,096-byte pieces:
// the rest of a longer line would be parsed as a header line (or an ascii item) of its own.
bool read_line(std::FILE *fp, std::string &line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(fp)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  return any;
}

std::vector<std::string> split_words(const std::string &line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    const size_t s = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    words.push_back(line.substr(s, i - s));
  }
  return words;
}

// The text after the keyword (of length skip) with leading blanks removed.
std::string text_after(const std::string &line, size_t skip) {
  std::string t = line.size() > skip ? line.substr(skip) : std::string();
  for (char &c : t)
    if (c == '\t') c = ' ';
  const size_t s = t.find_first_not_of(' ');
  return s == std::string::npos ? std::string() : t.substr(s);
}

// The leading decimal integer of w, 0 when it has none; false when it lies
// outside long.
bool leading_integer(const std::string &w, long &v) {
  errno = 0;
  v = std::strtol(w.c_str(), nullptr, 10);
  return errno != ERANGE;
}

// The three forms of the next value of file type t (already checked), from
// the next of the line's words for the ascii format (words not null) or from
// the stream; false after a message naming the file.
bool read_value(PLY_HANDLE *ply, int t, const std::vector<std::string> *words, size_t *next, Value &v) {
  if (!type_ok(t)) {
    std::fprintf(stderr, "** ERROR: ply_get_element: %s: element '%s' has a property of unsupported type.\n",
                 ply->file_name, ply->which_elem->name);
    return false;
  }
  if (!words) {
    if (ply->bytes_left < kTypeSizes[t] || get_binary_item(ply, t, &v.i, &v.u, &v.d) != 0) {
      std::fprintf(stderr, "** ERROR: ply_get_element: %s: the file ends inside element '%s' (truncated).\n",
                   ply->file_name, ply->which_elem->name);
      return false;
    }
    ply->bytes_left -= kTypeSizes[t];
    return true;
  }
  if (*next >= words->size()) {
    std::fprintf(stderr, "** ERROR: ply_get_element: %s: an item of element '%s' has too few values.\n",
                 ply->file_name, ply->which_elem->name);
    return false;
  }
  const std::string &w = (*words)[(*next)++];
  if (get_ascii_item(w.c_str(), t, &v.i, &v.u, &v.d) != 0) {
    std::fprintf(stderr, "** ERROR: ply_get_element: %s: '%s' in element '%s' is not a number.\n", ply->file_name,
                 w.c_str(), ply->which_elem->name);
    return false;
  }
  return true;
}

// Reports a failed allocation at a line of this file.
void allocation_bombed(int line) {
  std::fprintf(stderr, "Memory allocation bombed on line %d in %s\n", line, PLIV_source_file_name(__FILE__));
}

// Parses the header of the open stream fp (named name in messages) into a
// new handle that reads from fp; null when it is not a sound header (the
// stream is then left open, to its owner).
PLY_HANDLE *read_header(std::FILE *fp, const std::string &name, int *nelems, char ***elem_names) {
  auto *ply = static_cast<PLY_HANDLE *>(std::calloc(1, sizeof(PLY_HANDLE)));
  if (!ply) return nullptr;
  ply->fp = fp;
  ply->file_name = copy_text(name.c_str());
  // A header that is not sound gives no handle and no message: the caller reports it.
  auto refuse = [&]() -> PLY_HANDLE * {
    ply->fp = nullptr;
    (void)ply_close(ply);
    return nullptr;
  };
  auto bombed = [&](int line) -> PLY_HANDLE * {
    allocation_bombed(line);
    return refuse();
  };
  std::string line;
  if (!read_line(fp, line)) return refuse();
  std::vector<std::string> words = split_words(line);
  if (words.empty() || words[0] != "ply") return refuse();
  bool have_format = false, ended = false;
  while (read_line(fp, line)) {
    words = split_words(line);
    if (words.empty()) continue;
    const std::string &key = words[0];
    if (key == "format") {
      if (words.size() != 3) return refuse();
      if (words[1] == "ascii")
        ply->file_type = PLY_ASCII;
      else if (words[1] == "binary_big_endian")
        ply->file_type = PLY_BINARY_BE;
      else if (words[1] == "binary_little_endian")
        ply->file_type = PLY_BINARY_LE;
      else
        return refuse();
      ply->version = static_cast<float>(std::atof(words[2].c_str()));
      have_format = true;
    } else if (key == "element") {
      long n = 0;
      // Refused: fewer than three words, a negative count (it would reach an allocation) and one above the
      // int range (it would wrap into another count).
      if (words.size() < 3 || !leading_integer(words[2], n) || n < 0 || n > INT32_MAX) return refuse();
      auto *elems = static_cast<PLY_ELEMENT **>(std::realloc(ply->elems, sizeof(PLY_ELEMENT *) * (ply->nelems + 1)));
      if (!elems) return bombed(__LINE__);
      ply->elems = elems;
      PLY_ELEMENT *e = new_element(words[1].c_str());
      if (!e) return bombed(__LINE__);
      e->num = static_cast<int>(n);
      ply->elems[ply->nelems++] = e;
    } else if (key == "property") {
      if (ply->nelems == 0) return refuse();
      PLY_PROPERTY p{};
      std::string pname;
      if (words.size() >= 2 && words[1] == "list") {
        if (words.size() < 5) return refuse();
        p.is_list = 1;
        p.count_external = ply_type_code(words[2].c_str());
        p.external_type = ply_type_code(words[3].c_str());
        pname = words[4];
      } else {
        if (words.size() < 3) return refuse();
        p.external_type = ply_type_code(words[1].c_str());
        pname = words[2];
      }
      p.name = pname.data();
      if (!append_property(ply->elems[ply->nelems - 1], &p, 0)) return bombed(__LINE__);
    } else if (key == "comment") {
      (void)append_text(ply->comments, ply->num_comments, text_after(line, 7).c_str());
    } else if (key == "obj_info") {
      (void)append_text(ply->obj_info, ply->num_obj_info, text_after(line, 8).c_str());
    } else if (key == "end_header") {
      ended = true;
      break;
    }
  }
  if (!have_format) return refuse();
  (void)ended;
  // The bytes after the header bound list counts; a stream that cannot
  // seek (a pipe) has no bound, and its reads stop at the end of the data.
  const long here = std::ftell(fp);
  long end = -1;
  if (here >= 0 && std::fseek(fp, 0, SEEK_END) == 0) {
    end = std::ftell(fp);
    if (std::fseek(fp, here, SEEK_SET) != 0) return refuse();
  }
  ply->bytes_left = (here >= 0 && end >= here) ? end - here : LONG_MAX;
  if (nelems) *nelems = ply->nelems;
  if (elem_names) {
    *elem_names = static_cast<char **>(std::calloc(ply->nelems ? ply->nelems : 1, sizeof(char *)));
    for (int k = 0; *elem_names && k < ply->nelems; ++k) (*elem_names)[k] = copy_text(ply->elems[k]->name);
  }
  return ply;
}

}  // namespace

PLY_HANDLE *ply_read_from_stream(std::FILE *fp, int *nelems, char ***elem_names) {
  if (!fp) return nullptr;
  return read_header(fp, "(polygon-file stream)", nelems, elem_names);
}

PLY_HANDLE *ply_open_for_reading(const char *fname, int *nelems, char ***elem_names, int *file_type, float *version) {
  if (!fname) return nullptr;
  const std::string name = with_extension(fname);
  std::FILE *fp = std::fopen(name.c_str(), "rb");
  if (!fp) return nullptr;
  PLY_HANDLE *ply = read_header(fp, name, nelems, elem_names);
  if (!ply) {
    std::fclose(fp);
    return nullptr;
  }
  if (file_type) *file_type = ply->file_type;
  if (version) *version = ply->version;
  return ply;
}

PLY_PROPERTY **ply_get_element_description(PLY_HANDLE *ply, const char *elem_name, int *nelems, int *nprops) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) return nullptr;
  auto **props = static_cast<PLY_PROPERTY **>(std::calloc(e->nprops ? e->nprops : 1, sizeof(PLY_PROPERTY *)));
  if (!props) return nullptr;
  for (int k = 0; k < e->nprops; ++k) props[k] = copy_property(e->props[k]);
  if (nelems) *nelems = e->num;
  if (nprops) *nprops = e->nprops;
  return props;
}

void ply_free_properties(PLY_PROPERTY **props, int nprops) {
  if (props) free_property_list(props, nprops);
}

int ply_get_property(PLY_HANDLE *ply, const char *elem_name, const PLY_PROPERTY *prop) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) return -1;
  ply->which_elem = e;
  const int k = find_property(e, prop->name);
  if (k < 0) {
    std::fprintf(stderr, "Warning:  Can't find property '%s' in element '%s'\n", prop->name, elem_name);
    return -1;
  }
  e->props[k]->internal_type = prop->internal_type;
  e->props[k]->offset = prop->offset;
  e->props[k]->count_internal = prop->count_internal;
  e->props[k]->count_offset = prop->count_offset;
  e->store_prop[k] = 1;
  return 0;
}

int ply_get_element_setup(PLY_HANDLE *ply, const char *elem_name, int nprops, const PLY_PROPERTY *prop_list) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) return -1;
  ply->which_elem = e;
  int rc = 0;
  for (int k = 0; k < nprops; ++k)
    if (ply_get_property(ply, elem_name, prop_list + k) != 0) rc = -1;
  return rc;
}

namespace {

// Reads one item of the current element into the record, its values taken
// from the line's words (ascii) or from the stream (words null).
int read_element(PLY_HANDLE *ply, void *elem_ptr, const std::vector<std::string> *words) {
  const PLY_ELEMENT *e = ply->which_elem;
  auto *rec = static_cast<unsigned char *>(elem_ptr);
  size_t next = 0;
  // With pass-through on, the properties not requested go into a new block
  // whose pointer the record holds; on failure the block is released.
  unsigned char *block = nullptr;
  const bool other = rec && e->other_offset >= 0;
  if (other) {
    block = static_cast<unsigned char *>(std::calloc(1, e->other_size > 0 ? e->other_size : 1));
    if (!block) {
      allocation_bombed(__LINE__);
      return -1;
    }
  }
  auto fail = [&]() {
    if (block) {
      for (int j = 0; j < e->nprops; ++j)
        if (!e->store_prop[j] && e->props[j]->is_list) {
          void *items;
          std::memcpy(&items, block + e->props[j]->offset, sizeof items);
          std::free(items);
        }
      std::free(block);
    }
    return -1;
  };
  for (int j = 0; j < e->nprops; ++j) {
    const PLY_PROPERTY *p = e->props[j];
    unsigned char *dest = e->store_prop[j] ? rec : block;
    const bool store = dest != nullptr;
    if (store && (!type_ok(p->internal_type) || (p->is_list && !type_ok(p->count_internal)))) {
      if (dest == block)  // pass-through: the memory type is the file's own
        std::fprintf(stderr, "** ERROR: ply_get_element: %s: element '%s' has a property of unsupported type.\n",
                     ply->file_name, e->name);
      else
        std::fprintf(stderr, "store_item: bad type = %d\n", p->internal_type);
      return fail();
    }
    Value v;
    if (!p->is_list) {
      if (!read_value(ply, p->external_type, words, &next, v)) return fail();
      if (store) encode(dest + p->offset, p->internal_type, v);
      continue;
    }
    if (!read_value(ply, p->count_external, words, &next, v)) return fail();
    const int n = v.i;
    const int item_size = type_ok(p->external_type) ? kTypeSizes[p->external_type] : 1;
    const long room =
        words ? static_cast<long>(words->size() - next) : ply->bytes_left / item_size;
    if (n < 0 || n > room) {
      std::fprintf(stderr, "** ERROR: ply_get_element: %s: element '%s' holds a list count of %d %s.\n", ply->file_name,
                   e->name, n, n < 0 ? "(negative)" : "beyond the values that follow");
      return fail();
    }
    unsigned char *items = nullptr;
    if (store) {
      encode(dest + p->count_offset, p->count_internal, v);
      if (n > 0) {
        items = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(n) * kTypeSizes[p->internal_type]));
        if (!items) {
          allocation_bombed(__LINE__);
          return fail();
        }
      }
      std::memcpy(dest + p->offset, &items, sizeof items);
    }
    for (int k = 0; k < n; ++k) {
      Value item;
      if (!read_value(ply, p->external_type, words, &next, item)) {
        if (store && dest == rec) {
          std::free(items);
          items = nullptr;
          std::memcpy(rec + p->offset, &items, sizeof items);
        }
        return fail();
      }
      if (items) encode(items + static_cast<size_t>(k) * kTypeSizes[p->internal_type], p->internal_type, item);
    }
  }
  if (other) std::memcpy(rec + e->other_offset, &block, sizeof block);
  return 0;
}

// An item of an ascii file: the values of the next line.
int ply_get_ascii_element(PLY_HANDLE *ply, void *elem_ptr) {
  std::string line;
  if (!read_line(ply->fp, line)) {
    std::fprintf(stderr, "ply_get_element: unexpected end of file (%s)\n", ply->file_name);
    return -1;
  }
  const std::vector<std::string> words = split_words(line);
  return read_element(ply, elem_ptr, &words);
}

// An item of a binary file: the next bytes of the stream.
int ply_get_binary_element(PLY_HANDLE *ply, void *elem_ptr) { return read_element(ply, elem_ptr, nullptr); }

}  // namespace

int ply_get_element(PLY_HANDLE *ply, void *elem_ptr) {
  if (!ply->which_elem) return -1;
  return ply->file_type == PLY_ASCII ? ply_get_ascii_element(ply, elem_ptr) : ply_get_binary_element(ply, elem_ptr);
}
