// Writing polygon files: the handle for a new file or an open stream, the
// element and property descriptions, comments, the header and the items.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/formats/polygon_files.h"
#include "surface/formats/polygon_files_internal.h"

using namespace polygon_files_internal;

namespace {

// Writes the value in file type t in the handle's storage format; false
// after a message.
bool write_value(PLY_HANDLE *ply, int t, const Value &v) {
  // Both writers receive the three forms and pick one by t: d for floating types, u for unsigned
  // ones, i for the rest. Conversion is therefore by value, not by reinterpreting bytes.
  if (ply->file_type == PLY_ASCII) return write_ascii_item(ply->fp, v.i, v.u, v.d, t) == 0;
  return write_binary_item(ply, v.i, v.u, v.d, t) == 0;
}

}  // namespace

// Builds the handle but writes nothing to fp. Counts and properties have to be set next, then
// ply_header_complete writes the header, and after that ply_put_element_setup and ply_put_element
// write the items.
PLY_HANDLE *ply_write_to_stream(std::FILE *fp, int nelems, const char *const *elem_names, int file_type) {
  if (!fp || nelems < 0 || (nelems > 0 && !elem_names)) return nullptr;
  auto *ply = static_cast<PLY_HANDLE *>(std::calloc(1, sizeof(PLY_HANDLE)));
  if (!ply) return nullptr;
  ply->fp = fp;
  ply->file_type = file_type;
  ply->version = 1.0f;
  ply->file_name = copy_text("(polygon-file stream)");
  // Asks for at least one slot, because calloc may return null for a zero size and that would look
  // like a failed allocation.
  ply->elems = static_cast<PLY_ELEMENT **>(std::calloc(nelems ? nelems : 1, sizeof(PLY_ELEMENT *)));
  for (int k = 0; ply->elems && k < nelems; ++k) {
    ply->elems[k] = new_element(elem_names[k]);
    if (ply->elems[k]) ++ply->nelems;
  }
  return ply;
}

PLY_HANDLE *ply_open_for_writing(const char *fname, int nelems, const char *const *elem_names, int file_type,
                                 float *version) {
  if (!fname || nelems < 0 || (nelems > 0 && !elem_names)) return nullptr;
  const std::string name = with_extension(fname);
  // Binary formats need "b": in text mode some platforms expand a value byte of 10 into two bytes,
  // which would shift everything after it.
  std::FILE *fp = std::fopen(name.c_str(), file_type == PLY_ASCII ? "w" : "wb");
  if (!fp) return nullptr;
  PLY_HANDLE *ply = ply_write_to_stream(fp, nelems, elem_names, file_type);
  // The stream was opened here and no handle has taken it over, so it must be closed here.
  if (!ply) {
    std::fclose(fp);
    return nullptr;
  }
  // Replaces the placeholder name set by ply_write_to_stream, so that messages from
  // ply_put_element name the real file.
  std::free(ply->file_name);
  ply->file_name = copy_text(name.c_str());
  if (version) *version = ply->version;
  return ply;
}

int ply_element_count(PLY_HANDLE *ply, const char *elem_name, int nelems) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) {
    std::fprintf(stderr, "ply_element_count: can't find element '%s'\n", elem_name);
    return -1;
  }
  // The number goes into the header's element line. ply_put_element does not compare against it,
  // so the caller must put exactly this many items.
  e->num = nelems;
  return 0;
}

int ply_describe_property(PLY_HANDLE *ply, const char *elem_name, const PLY_PROPERTY *prop) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) {
    std::fprintf(stderr, "ply_describe_property: can't find element '%s'\n", elem_name);
    return -1;
  }
  // The flag 1 makes ply_put_element take the value from the caller's record; 0 would make it look
  // in the pass-through block.
  return append_property(e, prop, 1) ? 0 : -1;
}

int ply_describe_element(PLY_HANDLE *ply, const char *elem_name, int nelems, int nprops,
                         const PLY_PROPERTY *prop_list) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) {
    std::fprintf(stderr, "ply_describe_element: can't find element '%s'\n", elem_name);
    return -1;
  }
  if (nprops < 0 || (nprops > 0 && !prop_list)) return -1;
  // The old list is dropped and both pointers and the count are reset before appending, since
  // append_property reallocates from these fields. If an append fails, the properties added before
  // it stay in place.
  free_property_list(e->props, e->nprops);
  std::free(e->store_prop);
  e->props = nullptr;
  e->store_prop = nullptr;
  e->nprops = 0;
  e->num = nelems;
  for (int k = 0; k < nprops; ++k)
    if (!append_property(e, prop_list + k, 1)) return -1;
  return 0;
}

void ply_put_comment(PLY_HANDLE *ply, const char *comment) {
  (void)append_text(ply->comments, ply->num_comments, comment);
}

void ply_put_obj_info(PLY_HANDLE *ply, const char *obj_info) {
  (void)append_text(ply->obj_info, ply->num_obj_info, obj_info);
}

int ply_header_complete(PLY_HANDLE *ply) {
  std::FILE *fp = ply->fp;
  // This test also guards the index into the format names below, and it comes before any output,
  // so a bad type leaves the stream untouched.
  if (ply->file_type != PLY_ASCII && ply->file_type != PLY_BINARY_BE && ply->file_type != PLY_BINARY_LE) {
    std::fprintf(stderr, "ply_header_complete: bad file type = %d\n", ply->file_type);
    return -1;
  }
  std::fprintf(fp, "ply\n");
  static const char *const formats[] = {"", "ascii", "binary_big_endian", "binary_little_endian"};
  std::fprintf(fp, "format %s 1.0\n", formats[ply->file_type]);
  for (int k = 0; k < ply->num_comments; ++k) std::fprintf(fp, "comment %s\n", ply->comments[k]);
  for (int k = 0; k < ply->num_obj_info; ++k) std::fprintf(fp, "obj_info %s\n", ply->obj_info[k]);
  for (int k = 0; k < ply->nelems; ++k) {
    const PLY_ELEMENT *e = ply->elems[k];
    std::fprintf(fp, "element %s %d\n", e->name, e->num);
    for (int j = 0; j < e->nprops; ++j) {
      const PLY_PROPERTY *p = e->props[j];
      // Both codes index the name table below, so they are checked first. The count type matters
      // for lists alone. Returning here leaves the lines already written in the stream.
      if ((p->is_list && !type_ok(p->count_external)) || !type_ok(p->external_type)) {
        std::fprintf(stderr, "write_scalar_type: bad data code = %d\n",
                     type_ok(p->external_type) ? p->count_external : p->external_type);
        return -1;
      }
      // A list named vertex_indices with a uchar count and int items gives "property list uchar
      // int vertex_indices".
      if (p->is_list)
        std::fprintf(fp, "property list %s %s %s\n", kTypeNames[p->count_external], kTypeNames[p->external_type],
                     p->name);
      else
        std::fprintf(fp, "property %s %s\n", kTypeNames[p->external_type], p->name);
    }
  }
  std::fprintf(fp, "end_header\n");
  // The stream's error flag stays set once raised, so one test covers the writes above.
  return std::ferror(fp) ? -1 : 0;
}

int ply_put_element_setup(PLY_HANDLE *ply, const char *elem_name) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) {
    std::fprintf(stderr, "ply_elements_setup: can't find element '%s'\n", elem_name);
    return -1;
  }
  ply->which_elem = e;
  return 0;
}

int ply_put_element(PLY_HANDLE *ply, const void *elem_ptr) {
  const PLY_ELEMENT *e = ply->which_elem;
  if (!e || !elem_ptr) return -1;
  const auto *rec = static_cast<const unsigned char *>(elem_ptr);
  const unsigned char *block = nullptr;
  // The record holds a pointer to the block, not the block itself. Copying it out bytewise puts no
  // alignment demand on the offset.
  if (e->other_offset >= 0) std::memcpy(&block, rec + e->other_offset, sizeof block);
  for (int j = 0; j < e->nprops; ++j) {
    const PLY_PROPERTY *p = e->props[j];
    const unsigned char *src = e->store_prop[j] ? rec : block;
    if (!src) {
      std::fprintf(stderr, "** ERROR: ply_put_element: %s: an item of element '%s' has no pass-through data for '%s'\n",
                   ply->file_name, e->name, p->name);
      return -1;
    }
    // decode discards the error result of get_stored_item, so bad memory types have to be stopped
    // before it is called.
    if (!type_ok(p->internal_type) || (p->is_list && !type_ok(p->count_internal))) {
      std::fprintf(stderr, "get_stored_item: bad type = %d\n", p->internal_type);
      return -1;
    }
    if (!p->is_list) {
      if (!write_value(ply, p->external_type, decode(src + p->offset, p->internal_type))) return -1;
      continue;
    }
    const Value count = decode(src + p->count_offset, p->count_internal);
    if (!write_value(ply, p->count_external, count)) return -1;
    // A count of -1 in a signed type has u = 4294967295, which turns back into -1 here, so no
    // items are read for it.
    const int n = static_cast<int>(count.u);
    if (n <= 0) continue;
    const unsigned char *items;
    std::memcpy(&items, src + p->offset, sizeof items);
    if (!items) {
      std::fprintf(stderr, "** ERROR: ply_put_element: %s: list '%s' of element '%s' has a count but no items\n",
                   ply->file_name, p->name, e->name);
      return -1;
    }
    const int size = kTypeSizes[p->internal_type];
    for (int k = 0; k < n; ++k)
      if (!write_value(ply, p->external_type, decode(items + static_cast<size_t>(k) * size, p->internal_type)))
        return -1;
  }
  // The ASCII reader takes one line as one item, so this line feed is what separates items.
  if (ply->file_type == PLY_ASCII) std::fputc('\n', ply->fp);
  return std::ferror(ply->fp) ? -1 : 0;
}
