// The element, property and text records of polygon files, their lookups
// and copies, and the handle's information and release.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/formats/polygon_files.h"
#include "surface/formats/polygon_files_internal.h"

using namespace polygon_files_internal;

namespace {

void free_element(PLY_ELEMENT *e) {
  if (!e) return;
  free_property_list(e->props, e->nprops);
  std::free(e->store_prop);
  std::free(e->name);
  std::free(e);
}

}  // namespace

namespace polygon_files_internal {

// The copy comes from malloc and belongs to the caller; null means out of memory. The source must
// not be null.
char *copy_text(const char *s) {
  const size_t n = std::strlen(s) + 1;
  char *c = static_cast<char *>(std::malloc(n));
  if (c) std::memcpy(c, s, n);
  return c;
}

PLY_PROPERTY *copy_property(const PLY_PROPERTY *src) {
  auto *p = static_cast<PLY_PROPERTY *>(std::malloc(sizeof(PLY_PROPERTY)));
  if (!p) return nullptr;
  ply_copy_property(p, src);
  // ply_copy_property returns nothing, so a null name is the only sign that its text copy failed.
  if (!p->name) {
    std::free(p);
    return nullptr;
  }
  return p;
}

// Null entries are accepted, as a description whose copies partly failed can contain them.
void free_property_list(PLY_PROPERTY **props, int nprops) {
  for (int k = 0; k < nprops; ++k) {
    if (props[k]) std::free(props[k]->name);
    std::free(props[k]);
  }
  std::free(props);
}

PLY_ELEMENT *new_element(const char *name) {
  auto *e = static_cast<PLY_ELEMENT *>(std::calloc(1, sizeof(PLY_ELEMENT)));
  if (!e) return nullptr;
  e->name = copy_text(name);
  // 0 is a valid offset (ply_get_other_element uses it), so "no pass-through" needs a negative
  // value.
  e->other_offset = -1;
  return e;
}

// The two arrays grow in step, slot k of store_prop belonging to slot k of props. Each new pointer
// is saved at once because realloc may have released the old array, and nprops rises last, so a
// failure leaves the element as it was apart from spare room.
bool append_property(PLY_ELEMENT *e, const PLY_PROPERTY *prop, char store) {
  auto *props = static_cast<PLY_PROPERTY **>(std::realloc(e->props, sizeof(PLY_PROPERTY *) * (e->nprops + 1)));
  if (!props) return false;
  e->props = props;
  auto *store_prop = static_cast<char *>(std::realloc(e->store_prop, e->nprops + 1));
  if (!store_prop) return false;
  e->store_prop = store_prop;
  PLY_PROPERTY *c = copy_property(prop);
  if (!c) return false;
  e->props[e->nprops] = c;
  e->store_prop[e->nprops] = store;
  ++e->nprops;
  return true;
}

bool append_text(char **&list, int &count, const char *text) {
  auto *grown = static_cast<char **>(std::realloc(list, sizeof(char *) * (count + 1)));
  if (!grown) return false;
  list = grown;
  list[count] = copy_text(text);
  ++count;
  return true;
}

PLY_ELEMENT *find_element(PLY_HANDLE *ply, const char *name) { return ply_find_element(ply, name); }

std::string with_extension(const char *fname) {
  std::string name = fname;
  // The size test comes first because size() - 4 would wrap for shorter names. "a" becomes "a.ply"
  // and "a.ply" stays, but the match is case-sensitive: "a.PLY" becomes "a.PLY.ply".
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ".ply") != 0) name += ".ply";
  return name;
}

}  // namespace polygon_files_internal

// With duplicate names the first element declared is found.
PLY_ELEMENT *ply_find_element(PLY_HANDLE *ply, const char *name) {
  if (!ply || !name) return nullptr;
  for (int k = 0; k < ply->nelems; ++k)
    if (std::strcmp(ply->elems[k]->name, name) == 0) return ply->elems[k];
  return nullptr;
}

PLY_PROPERTY *ply_find_property(PLY_ELEMENT *elem, const char *name, int *index) {
  // Set before any return, so a caller can rely on -1 for a missing property.
  if (index) *index = -1;
  if (!elem || !name) return nullptr;
  for (int k = 0; k < elem->nprops; ++k)
    if (std::strcmp(elem->props[k]->name, name) == 0) {
      if (index) *index = k;
      return elem->props[k];
    }
  return nullptr;
}

void ply_copy_property(PLY_PROPERTY *dest, const PLY_PROPERTY *src) {
  *dest = *src;
  // The struct copy shares the name pointer, so it is replaced by an own copy; otherwise both
  // records would free the same text. An old name in dest is overwritten, not freed.
  dest->name = copy_text(src->name ? src->name : "");
}

// Hands the list over to the caller, who must free each text and the array. The handle forgets it,
// so ply_close does not free it again and a second call gives null and 0.
char **ply_get_comments(PLY_HANDLE *ply, int *num_comments) {
  char **c = ply->comments;
  if (num_comments) *num_comments = ply->num_comments;
  ply->comments = nullptr;
  ply->num_comments = 0;
  return c;
}

char **ply_get_obj_info(PLY_HANDLE *ply, int *num_obj_info) {
  char **c = ply->obj_info;
  if (num_obj_info) *num_obj_info = ply->num_obj_info;
  ply->obj_info = nullptr;
  ply->num_obj_info = 0;
  return c;
}

void ply_get_info(PLY_HANDLE *ply, float *version, int *file_type) {
  if (!ply) return;
  if (version) *version = ply->version;
  if (file_type) *file_type = ply->file_type;
}

// Also closes a stream that came in through ply_read_from_stream. A null fp is skipped, which is
// how read_header drops a handle and leaves the stream to its owner. A failed fclose gives -1, yet
// everything is still released.
int ply_close(PLY_HANDLE *ply) {
  if (!ply) return 0;
  int rc = 0;
  if (ply->fp && std::fclose(ply->fp) != 0) rc = -1;
  for (int k = 0; k < ply->nelems; ++k) free_element(ply->elems[k]);
  std::free(ply->elems);
  for (int k = 0; k < ply->num_comments; ++k) std::free(ply->comments[k]);
  std::free(ply->comments);
  for (int k = 0; k < ply->num_obj_info; ++k) std::free(ply->obj_info[k]);
  std::free(ply->obj_info);
  std::free(ply->file_name);
  std::free(ply);
  return rc;
}
