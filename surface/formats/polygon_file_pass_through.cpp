// The pass-through of polygon files: the properties and elements a reader
// did not request, kept in blocks and lists and written back by a writer.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "surface/formats/polygon_files.h"
#include "surface/formats/polygon_files_internal.h"

using namespace polygon_files_internal;

namespace {

// Lays the unrequested properties of e out in a block, each value aligned
// to its own size (pointers first, then 4-, 2- and 1-byte values); gives the
// block size.
int layout_other_properties(PLY_ELEMENT *e) {
  // A pass-through value keeps the type it has in the file, so the block holds it in that type.
  // Requested properties are left alone, which is why every ply_get_property call for the element
  // must come before this layout.
  for (int j = 0; j < e->nprops; ++j)
    if (!e->store_prop[j]) {
      e->props[j]->internal_type = e->props[j]->external_type;
      e->props[j]->count_internal = e->props[j]->count_external;
    }
  int size = 0;
  // Going from the largest size to the smallest needs no padding, as the running size is always a
  // multiple of the current pass. For a uchar a, a list b with uchar count and a float c, the
  // pointer of b lands at 0, c at 8, a at 12 and the count of b at 13, giving 14 bytes.
  for (const int pass : {8, 4, 2, 1})
    for (int j = 0; j < e->nprops; ++j) {
      if (e->store_prop[j]) continue;
      PLY_PROPERTY *p = e->props[j];
      if (p->is_list) {
        if (pass == 8) {
          p->offset = size;
          size += 8;
        }
        // A list takes two places, the pointer to its items and its count. A type of size 0
        // (unsupported) matches no pass and gets no place; read_element refuses such a property.
        if (pass == ply_type_size(p->count_internal)) {
          p->count_offset = size;
          size += pass;
        }
      } else if (pass == ply_type_size(p->internal_type)) {
        p->offset = size;
        size += pass;
      }
    }
  return size;
}

// Releases what o points to but not o itself, which is a local variable in ply_get_other_element.
// It also accepts a half-built element, whose unread slots are null.
void free_other_element(PLY_OTHER_ELEMENT *o) {
  if (o->other_data) {
    for (int k = 0; k < o->elem_count; ++k)
      if (o->other_data[k]) {
        // The block goes before other_props is released, because the property records tell where
        // its list pointers lie.
        ply_free_other_block(o->other_props, o->other_data[k]->other_props);
        std::free(o->other_data[k]);
      }
    std::free(o->other_data);
  }
  ply_free_other_props(o->other_props);
  std::free(o->elem_name);
}

}  // namespace

// Turns pass-through on for the element: from here on read_element puts a new block of unrequested
// values into each record and stores its pointer at offset. The returned description is a separate
// copy, released with ply_free_other_props.
PLY_OTHER_PROPS *ply_get_other_properties(PLY_HANDLE *ply, const char *elem_name, int offset) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) {
    std::fprintf(stderr, "ply_get_other_properties: Can't find element '%s'\n", elem_name);
    return nullptr;
  }
  auto *other = static_cast<PLY_OTHER_PROPS *>(std::calloc(1, sizeof(PLY_OTHER_PROPS)));
  if (!other) return nullptr;
  other->name = copy_text(elem_name);
  // ply_get_element reads items of which_elem, so this call also selects the element for the reads
  // that follow.
  ply->which_elem = e;
  e->other_offset = offset;
  e->other_size = layout_other_properties(e);
  other->size = e->other_size;
  int n = 0;
  for (int j = 0; j < e->nprops; ++j) n += e->store_prop[j] ? 0 : 1;
  // At least one slot is allocated, so a null result means only a lack of memory.
  other->props = static_cast<PLY_PROPERTY **>(std::calloc(n ? n : 1, sizeof(PLY_PROPERTY *)));
  if (!other->name || !other->props) {
    ply_free_other_props(other);
    // A negative offset turns pass-through off again; otherwise read_element would go on making
    // blocks that the caller has no description for.
    e->other_offset = -1;
    return nullptr;
  }
  for (int j = 0; j < e->nprops; ++j)
    if (!e->store_prop[j]) {
      other->props[other->nprops] = copy_property(e->props[j]);
      if (!other->props[other->nprops]) {
        ply_free_other_props(other);
        e->other_offset = -1;
        return nullptr;
      }
      // Counted only after the copy succeeded, so a release after a failure visits filled slots
      // only.
      ++other->nprops;
    }
  // With nothing left to pass through, no block is made and the record's pointer is not written.
  if (other->nprops == 0) e->other_offset = -1;
  return other;
}

void ply_free_other_props(PLY_OTHER_PROPS *other) {
  if (!other) return;
  if (other->props) free_property_list(other->props, other->nprops);
  std::free(other->name);
  std::free(other);
}

// Frees the item arrays of the lists first, then the block. The description must be the one the
// block was laid out with, since its offsets locate the pointers; an empty list holds null, which
// free accepts.
void ply_free_other_block(const PLY_OTHER_PROPS *other, void *block) {
  if (!block) return;
  auto *b = static_cast<unsigned char *>(block);
  for (int j = 0; other && j < other->nprops; ++j)
    if (other->props[j]->is_list) {
      void *items;
      // Copied out byte by byte because the block is raw memory, not an object with a pointer
      // member.
      std::memcpy(&items, b + other->props[j]->offset, sizeof items);
      std::free(items);
    }
  std::free(block);
}

// Reads all elem_count items of an element nobody requested and appends them to the handle's list.
// The stream must stand at the first item of that element.
PLY_OTHER_ELEMENTS *ply_get_other_element(PLY_HANDLE *ply, const char *elem_name, int elem_count) {
  PLY_ELEMENT *e = find_element(ply, elem_name);
  if (!e) {
    std::fprintf(stderr, "ply_get_other_element: can't find element '%s'\n", elem_name);
    return nullptr;
  }
  // A negative count would turn into a huge size in calloc.
  if (elem_count < 0) {
    std::fprintf(stderr, "** ERROR: ply_get_other_element: %s: negative item count %d for element '%s'\n",
                 ply->file_name, elem_count, elem_name);
    return nullptr;
  }
  PLY_OTHER_ELEMENT o{};
  o.elem_name = copy_text(elem_name);
  o.other_props = ply_get_other_properties(ply, elem_name, 0);
  o.other_data = static_cast<PLY_OTHER_DATA **>(std::calloc(elem_count ? elem_count : 1, sizeof(PLY_OTHER_DATA *)));
  bool ok = o.elem_name && o.other_props && o.other_data;
  // Set before the reading starts, so a failure at item k still lets free_other_element visit the
  // k items already filled.
  if (ok) o.elem_count = elem_count;
  for (int k = 0; ok && k < elem_count; ++k) {
    o.other_data[k] = static_cast<PLY_OTHER_DATA *>(std::calloc(1, sizeof(PLY_OTHER_DATA)));
    ok = o.other_data[k] && ply_get_element(ply, o.other_data[k]) == 0;
  }
  bool created = false;
  if (ok && !ply->other_elems) {
    ply->other_elems = static_cast<PLY_OTHER_ELEMENTS *>(std::calloc(1, sizeof(PLY_OTHER_ELEMENTS)));
    ok = ply->other_elems != nullptr;
    created = ok;
  }
  if (ok) {
    PLY_OTHER_ELEMENTS *list = ply->other_elems;
    auto *grown = static_cast<PLY_OTHER_ELEMENT *>(
        std::realloc(list->other_list, sizeof(PLY_OTHER_ELEMENT) * (list->num_elems + 1)));
    // The old array stays valid when realloc fails, so elements gathered by earlier calls survive.
    ok = grown != nullptr;
    if (ok) {
      list->other_list = grown;
      // The struct is copied with its pointers, and from here the list owns them; o must not be
      // released on this path.
      list->other_list[list->num_elems++] = o;
      return list;
    }
  }
  // Only a list made by this very call is withdrawn; one from an earlier call still holds its
  // elements.
  if (created) {
    std::free(ply->other_elems);
    ply->other_elems = nullptr;
  }
  free_other_element(&o);
  return nullptr;
}

int ply_describe_other_properties(PLY_HANDLE *ply, const PLY_OTHER_PROPS *other, int offset) {
  if (!other) return -1;
  PLY_ELEMENT *e = find_element(ply, other->name);
  if (!e) {
    std::fprintf(stderr, "ply_describe_other_properties: can't find element '%s'\n", other->name);
    return -1;
  }
  // Added with store 0, which marks the values as coming from the block and not from the caller's
  // record. The property records are copied, so other remains the caller's.
  for (int j = 0; j < other->nprops; ++j)
    if (!append_property(e, other->props[j], 0)) return -1;
  e->other_size = other->size;
  e->other_offset = offset;
  return 0;
}

int ply_describe_other_elements(PLY_HANDLE *ply, PLY_OTHER_ELEMENTS *other_elems) {
  if (!other_elems) return 0;
  // The handle keeps the pointer and not a copy, so the list has to live until
  // ply_put_other_elements is done.
  ply->other_elems = other_elems;
  for (int k = 0; k < other_elems->num_elems; ++k) {
    const PLY_OTHER_ELEMENT *o = other_elems->other_list + k;
    if (ply_element_count(ply, o->elem_name, o->elem_count) != 0) return -1;
    if (ply_describe_other_properties(ply, o->other_props, 0) != 0) return -1;
  }
  return 0;
}

// Writes the elements in the order in which ply_describe_other_elements declared them, each set up
// before its items; the first failure ends the writing.
int ply_put_other_elements(PLY_HANDLE *ply) {
  if (!ply->other_elems) return 0;
  for (int k = 0; k < ply->other_elems->num_elems; ++k) {
    const PLY_OTHER_ELEMENT *o = ply->other_elems->other_list + k;
    if (ply_put_element_setup(ply, o->elem_name) != 0) return -1;
    for (int j = 0; j < o->elem_count; ++j)
      if (ply_put_element(ply, o->other_data[j]) != 0) return -1;
  }
  return 0;
}

void ply_free_other_elements(PLY_OTHER_ELEMENTS *) {}
