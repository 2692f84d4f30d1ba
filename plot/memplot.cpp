/*
 * Keeps a list of plots, each a growing array of six-float elements, and sends what is drawn to
 * the one at active_index. The drawing functions pack the current attributes into an element and
 * hand it to write_element, which overwrites the insert position or grows the array. Copies are
 * made through memplot_create, so a copy becomes the active plot as a side effect. The list owns
 * its records: deleting one frees it and adjusts active_index, and pointers to it held elsewhere
 * go stale.
 */
#include "plot/memplot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plot/plotpak.h"
#include "runtime/messages.h"

namespace {

// active_index is a position in this list, or -1 for none, so code that erases an entry must also
// correct the index.
std::vector<memplot_record *> plot_list;
int active_index = -1;

// White: 255*65536 + 255*256 + 255. Packed colours stay below 2^24, so a float holds them exactly.
float current_colour = 16777215.0f;
float current_thick = 0.0f;
float current_opacity = 1.0f;

memplot_element *alloc_elements(int64_t n) {
  // At least one element is requested, because malloc(0) may return null and would then be taken
  // for lack of memory.
  auto *p = static_cast<memplot_element *>(std::malloc(sizeof(memplot_element) * (n > 0 ? n : 1)));
  if (p == nullptr) ORNU_fatal_stop("memplot", "out of memory for %lld plot elements", (long long)n);
  return p;
}

bool name_taken(const char *name) {
  for (const memplot_record *mp : plot_list)
    if (std::strcmp(mp->name, name) == 0) return true;
  return false;
}

int index_of(const memplot_record *mp) {
  for (size_t i = 0; i < plot_list.size(); ++i)
    if (plot_list[i] == mp) return (int)i;
  return -1;
}

void free_record(memplot_record *mp) {
  std::free(mp->elements);
  std::free(mp);
}

// Appends or overwrites one element in the plot (the growth rule below).
void write_element(memplot_record *mp, const memplot_element &e) {
  // The insert position does not advance: successive writes replace the same element until it is
  // changed. A position outside the present elements means append.
  if (mp->insert_position >= 0 && mp->insert_position < mp->element_count) {
    mp->elements[mp->insert_position] = e;
    return;
  }
  if (mp->element_count == mp->element_capacity) {
    // Growing by a fifth plus 64 keeps reallocations rare and works from a small capacity too: 64
    // becomes 140.
    const int64_t cap = (int64_t)(mp->element_capacity * 1.2 + 64);
    if (cap > INT32_MAX) ORNU_fatal_stop("memplot", "in memory plot too large");
    auto *p = static_cast<memplot_element *>(std::realloc(mp->elements, sizeof(memplot_element) * cap));
    if (p == nullptr) ORNU_fatal_stop("memplot", "out of memory for %lld plot elements", (long long)cap);
    mp->elements = p;
    mp->element_capacity = (int32_t)cap;
    if (cap >= 1000000) {
      const double l = std::log10((double)cap);
      // The fraction of log10 is below 0.08 just above a power of ten (up to about 1.2 times it),
      // so with growth by 1.2 the warning comes about once per decade and not at each
      // reallocation.
      if (l - std::floor(l) < 0.08)
        std::fprintf(stderr, "** WARNING: in memory plot exceeds %d elements!\n", (int)cap);
    }
  }
  mp->elements[mp->element_count++] = e;
}

void write_active(const memplot_element &e) {
  memplot_record *mp = memplot_get_active();
  if (mp != nullptr) write_element(mp, e);
}

float pack_colour(float r, float g, float b) {
  // One channel above 1 puts all three on the 0..255 scale, so 255,1,0 gives a green of 1/255.
  if (r > 1.0f || g > 1.0f || b > 1.0f) {
    r /= 255.0f;
    g /= 255.0f;
    b /= 255.0f;
  }
  auto chan = [](float v) {
    // Written as a negation so that a NaN also becomes 0 before the conversion to int.
    if (!(v >= 0.0f)) v = 0.0f;
    if (v > 1.0f) v = 1.0f;
    // The factor just under 256 lets 1.0 reach 255 without overflowing into the next channel; 0.5
    // gives 127.
    return (int)(v * 255.99f);
  };
  return (float)(chan(r) * 65536 + chan(g) * 256 + chan(b));
}


}  // namespace

int memplot_element_code(const memplot_element &e) {
  const float t = e.thick;
  // Lines, NaN and values below -6 leave here, so the cast to int below stays in range. Truncation
  // is towards zero: -5.5 gives 5, while -0.5 gives 0.
  if (!(t < 0.0f) || t < -6.0f) return 0;
  const int c = -(int)t;
  return (c >= 1 && c <= 5) ? c : 0;
}

memplot_record *memplot_find(const char *name) {
  if (plot_list.empty()) return nullptr;
  if (name == nullptr || name[0] == '\0') return memplot_get_active();
  for (memplot_record *mp : plot_list)
    if (std::strcmp(mp->name, name) == 0) return mp;
  return nullptr;
}

int memplot_create(const char *name, float aspect) {
  if (name == nullptr) return 1;
  if (name[0] == '\0') {
    if (memplot_get_active() != nullptr) return 1;
  } else if (memplot_find(name) != nullptr) {
    return 1;
  }
  auto *mp = static_cast<memplot_record *>(std::calloc(1, sizeof(memplot_record)));
  if (mp == nullptr) ORNU_fatal_stop("memplot_create", "out of memory");
  mp->element_capacity = 64;
  mp->elements = alloc_elements(64);
  // A new plot starts with an opacity element of 1, so its count is 1 and not 0, and a renderer
  // starts from a known opacity.
  mp->elements[0] = memplot_element{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, MEMPLOT_OPACITY};
  mp->element_count = 1;
  mp->aspect = aspect > 0.0f ? aspect : 1.3f;
  std::snprintf(mp->name, sizeof(mp->name), "%.255s", name);
  mp->insert_position = -1;
  plot_list.push_back(mp);
  active_index = (int)plot_list.size() - 1;
  // The address of a local copy is passed, so the call cannot change the record's own aspect.
  float a = mp->aspect;
  memplt_(&a);
  return 0;
}

void memplot_create_unique(const char *name, float aspect) {
  if (aspect <= 0.0f) aspect = 1.0f;
  const bool have = name != nullptr && name[0] != '\0';
  if (have && !name_taken(name) && memplot_create(name, aspect) == 0) return;
  const char *base = have ? name : "TovanWalksTheEarth";
  char buf[300];
  for (int k = 0;; ++k) {
    // Cutting the base to 240 characters leaves room for the suffix within the 255 that
    // memplot_create stores; otherwise the number could be cut off and the names would coincide.
    std::snprintf(buf, sizeof(buf), "%.240s_%d", base, k);
    if (!name_taken(buf) && memplot_create(buf, aspect) == 0) return;
  }
}

int memplot_select(const char *name) {
  if (name == nullptr || name[0] == '\0' || plot_list.empty()) return 1;
  for (size_t i = 0; i < plot_list.size(); ++i) {
    if (std::strcmp(plot_list[i]->name, name) == 0) {
      // Only a match changes the active plot; a failed search leaves the previous one active.
      active_index = (int)i;
      float a = plot_list[i]->aspect;
      memplt_(&a);
      return 0;
    }
  }
  return 1;
}

memplot_record *memplot_get_active(void) {
  if (active_index < 0 || active_index >= (int)plot_list.size()) return nullptr;
  return plot_list[active_index];
}

int memplot_active_count(void) {
  const memplot_record *mp = memplot_get_active();
  return mp != nullptr ? mp->element_count : 0;
}

int memplot_list_count(void) { return (int)plot_list.size(); }

void memplot_set_color(float r, float g, float b) { current_colour = pack_colour(r, g, b); }
void zzmpcol_(float *r, float *g, float *b) { memplot_set_color(*r, *g, *b); }
float memplot_get_color(void) { return current_colour; }

// Negative values are raised to 0 because a negative sixth value in an element is read as an
// element code, not as a thickness.
void memplot_set_thick(float thick) { current_thick = thick < 0.0f ? 0.0f : thick; }
float memplot_get_thick(void) { return current_thick; }

void memplot_set_opacity(float opacity) {
  if (!(opacity >= 0.0f)) opacity = 0.0f;
  if (opacity > 1.0f) opacity = 1.0f;
  // The value is stored even with no active plot, but it reaches a drawing only through the
  // element written here; a plot created later starts at opacity 1.
  current_opacity = opacity;
  write_active(memplot_element{opacity, 0.0f, 0.0f, 0.0f, 0.0f, MEMPLOT_OPACITY});
}
float memplot_get_opacity(void) { return current_opacity; }

void memplot_line(float x1, float y1, float x2, float y2) {
  // Colour and thickness are copied into the element now, so later attribute changes do not affect
  // lines already drawn.
  write_active(memplot_element{x1, y1, x2, y2, current_colour, current_thick});
}
void zzmpli_(float *x1, float *y1, float *x2, float *y2) { memplot_line(*x1, *y1, *x2, *y2); }
void memplot_box(float x1, float y1, float x2, float y2) {
  write_active(memplot_element{x1, y1, x2, y2, current_colour, MEMPLOT_BOX});
}
void memplot_fill_box(float x1, float y1, float x2, float y2) {
  write_active(memplot_element{x1, y1, x2, y2, current_colour, MEMPLOT_FILL_BOX});
}
void memplot_circle(float x, float y, float radius) {
  // The third value holds the radius, not a second x. Code that moves elements must tell circles
  // apart by their code.
  write_active(memplot_element{x, y, radius, 0.0f, current_colour, MEMPLOT_CIRCLE});
}
void memplot_fill_circle(float x, float y, float radius) {
  write_active(memplot_element{x, y, radius, 0.0f, current_colour, MEMPLOT_FILL_CIRCLE});
}

void memplot_set_insert(int position, memplot_record *mp) {
  // The position is stored unchecked; write_element compares it with the element count at each
  // write.
  if (mp != nullptr) mp->insert_position = position;
}

void memplot_cut(int first, int last, memplot_record *mp) {
  if (mp == nullptr || first < 0 || last >= mp->element_count || last < first) return;
  // A range reaching the last element only needs a lower count. Otherwise the tail moves down:
  // cutting 2..4 out of 10 moves 5 elements to index 2 and leaves 7.
  if (last == mp->element_count - 1) {
    mp->element_count = first;
    return;
  }
  // Source and destination can overlap, which memmove allows and memcpy does not.
  std::memmove(mp->elements + first, mp->elements + last + 1,
               sizeof(memplot_element) * (mp->element_count - last - 1));
  mp->element_count -= last - first + 1;
}

void memplot_append(memplot_record *dest, const memplot_record *src) {
  if (dest == nullptr || src == nullptr || src->element_count <= 0) return;
  const int64_t n = (int64_t)dest->element_count + src->element_count;
  if (n > INT32_MAX) ORNU_fatal_stop("memplot_append", "in memory plot too large");
  auto *p = static_cast<memplot_element *>(std::realloc(dest->elements, sizeof(memplot_element) * n));
  if (p == nullptr) ORNU_fatal_stop("memplot_append", "out of memory");
  // src may be dest itself: copy from the reallocated block.
  const memplot_element *from = (src == dest) ? p : src->elements;
  std::memcpy(p + dest->element_count, from, sizeof(memplot_element) * src->element_count);
  dest->elements = p;
  // The counts change only after the copy, which needs the old dest count as its offset, and the
  // old src count when both are the same plot. Capacity is now exactly full, so the next appended
  // element reallocates.
  dest->element_count = dest->element_capacity = (int32_t)n;
}

void memplot_scale(memplot_record *mp, float ax, float bx, float ay, float by, float tf) {
  if (mp == nullptr) return;
  for (int i = 0; i < mp->element_count; ++i) {
    memplot_element &e = mp->elements[i];
    // The x1 of this element is an opacity, not a coordinate, so scaling it would change how later
    // elements are drawn.
    if (e.thick == MEMPLOT_OPACITY) continue;
    e.x1 = e.x1 * ax + bx;
    e.x2 = e.x2 * ax + bx;
    e.y1 = e.y1 * ay + by;
    e.y2 = e.y2 * ay + by;
    // Only positive thicknesses are scaled; multiplying a negative value would turn one element
    // kind into another.
    if (e.thick > 0.0f) e.thick *= tf;
  }
}

void memplot_flip(int rotation, int mirror, memplot_record *mp) {
  if (mp == nullptr) return;
  if (rotation != 1 && rotation != 2 && rotation != 4 && rotation != 8) return;
  if (rotation == 1 && mirror == 0) return;
  const float A = mp->aspect;
  auto map = [&](float &x, float &y) {
    // x and y refer to the element itself, so both old values are saved before either is
    // overwritten. Rotation 2 without mirror takes (0.2, 0.3) to (0.7, 0.2).
    const float ox = x, oy = y;
    switch (rotation) {
      case 1: x = A - ox; y = oy; break;
      case 2: if (mirror) { x = oy; y = ox; } else { x = 1.0f - oy; y = ox; } break;
      case 4: if (mirror) { x = ox; y = 1.0f - oy; } else { x = A - ox; y = 1.0f - oy; } break;
      case 8: if (mirror) { x = 1.0f - oy; y = A - ox; } else { x = oy; y = A - ox; } break;
    }
  };
  for (int i = 0; i < mp->element_count; ++i) {
    memplot_element &e = mp->elements[i];
    const int code = (int)e.thick;
    if (code == -3) continue;
    map(e.x1, e.y1);
    // For circles only the centre is mapped, since x2 is a radius and must keep its value.
    if (code != -2 && code != -4) map(e.x2, e.y2);
  }
}

memplot_record *memplot_copy(const memplot_record *mp) {
  if (mp == nullptr) return nullptr;
  char buf[300];
  int n = 1;
  for (; n <= 9999; ++n) {
    std::snprintf(buf, sizeof(buf), "%.240sCopy%04d", mp->name, n);
    if (!name_taken(buf)) break;
  }
  if (n == 1000 || n > 9999) return nullptr;
  if (memplot_create(buf, mp->aspect) != 0) return nullptr;
  // memplot_create has just made the new plot active, which is how its record is found. Its
  // initial block is then replaced by one sized for the source, whose own opacity elements come
  // along.
  memplot_record *cp = memplot_get_active();
  memplot_element *p = alloc_elements(mp->element_count);
  if (mp->element_count > 0) std::memcpy(p, mp->elements, sizeof(memplot_element) * mp->element_count);
  std::free(cp->elements);
  cp->elements = p;
  cp->element_count = cp->element_capacity = mp->element_count;
  // Matches alloc_elements, which allots one element even for a count of 0.
  if (cp->element_capacity < 1) cp->element_capacity = 1;
  return cp;
}

memplot_record *memplot_clip_copy(const memplot_record *mp, float xbot, float ybot, float xtop,
                                  float ytop) {
  // The negated comparisons reject a NaN bound as well as an empty or reversed box.
  if (mp == nullptr || !(xbot < xtop) || !(ybot < ytop)) return nullptr;
  char buf[300];
  std::snprintf(buf, sizeof(buf), "%.240sCopy", mp->name);
  if (name_taken(buf)) {
    char base[300];
    std::snprintf(base, sizeof(base), "%s", buf);
    for (int k = 0;; ++k) {
      std::snprintf(buf, sizeof(buf), "%.240s_%d", base, k);
      if (!name_taken(buf)) break;
    }
  }
  // The copy keeps the source's aspect and coordinates; the box selects elements but does not
  // rescale them.
  if (memplot_create(buf, mp->aspect > 0.0f ? mp->aspect : 1.0f) != 0) return nullptr;
  memplot_record *cp = memplot_get_active();
  auto in_x = [&](float x) { return x >= xbot && x <= xtop; };
  auto in_y = [&](float y) { return y >= ybot && y <= ytop; };
  for (int i = 0; i < mp->element_count; ++i) {
    memplot_element e = mp->elements[i];
    const int code = (int)e.thick;
    // Opacity changes have no position and govern the elements after them, so they are kept
    // wherever the box lies.
    if (code == -3) {
      write_element(cp, e);
    } else if (code == -1 || code == -5) {
      if (in_x(e.x1) && in_x(e.x2) && in_y(e.y1) && in_y(e.y2)) write_element(cp, e);
    } else if (code == -2 || code == -4) {
      const float r = e.x2;
      if (in_x(e.x1) && in_y(e.y1) && in_x(e.x1 + r) && in_x(e.x1 - r) && in_y(e.y1 + r) &&
          in_y(e.y1 - r))
        write_element(cp, e);
    } else {
      float x1 = e.x1, y1 = e.y1, x2 = e.x2, y2 = e.y2;
      // A line with both ends beyond the same side cannot cross the box. Lines that pass may still
      // miss it near a corner, which the test after the x clipping catches.
      if (std::fmax(x1, x2) < xbot || std::fmin(x1, x2) > xtop || std::fmax(y1, y2) < ybot ||
          std::fmin(y1, y2) > ytop)
        continue;
      if (!(in_x(x1) && in_x(x2) && in_y(y1) && in_y(y2))) {
        // With the ends ordered by x, only the first can need moving to xbot and only the second
        // to xtop. In a box 0..1, (-0.5, 0)-(0.5, 1) has slope 1 and becomes (0, 0.5)-(0.5, 1).
        if (x1 > x2) {
          std::swap(x1, x2);
          std::swap(y1, y2);
        }
        // A vertical line has no finite slope; it needs no x clipping, since the test above
        // already placed its x within the box.
        if (x1 != x2) {
          const float slope = (y2 - y1) / (x2 - x1);
          if (x1 < xbot) {
            y1 = y1 + slope * (xbot - x1);
            x1 = xbot;
          }
          if (x2 > xtop) {
            // Measured from the first end, which may just have moved; it still lies on the same
            // line, so the slope holds.
            y2 = y1 + slope * (xtop - x1);
            x2 = xtop;
          }
        }
        if (std::fmax(y1, y2) < ybot || std::fmin(y1, y2) > ytop) continue;
        // The same steps with x and y exchanged. The swaps can leave a clipped line running
        // opposite to its source.
        if (y1 > y2) {
          std::swap(x1, x2);
          std::swap(y1, y2);
        }
        if (y1 != y2) {
          const float slope = (x2 - x1) / (y2 - y1);
          if (y1 < ybot) {
            x1 = x1 + slope * (ybot - y1);
            y1 = ybot;
          }
          if (y2 > ytop) {
            x2 = x1 + slope * (ytop - y1);
            y2 = ytop;
          }
        }
      }
      e.x1 = x1;
      e.y1 = y1;
      e.x2 = x2;
      e.y2 = y2;
      write_element(cp, e);
    }
  }
  return cp;
}

void memplot_delete_active(void) {
  memplot_record *mp = memplot_get_active();
  if (mp != nullptr) {
    plot_list.erase(plot_list.begin() + active_index);
    free_record(mp);
    if (plot_list.empty()) plot_list.shrink_to_fit();
  }
  active_index = -1;
}

void memplot_delete(memplot_record *mp) {
  if (mp == nullptr) return;
  const int i = index_of(mp);
  // A plot not in the list was made elsewhere or freed already: it is left alone, not freed twice.
  if (i < 0) return;
  plot_list.erase(plot_list.begin() + i);
  // Erasing shifts later entries down by one: with plot 3 active, deleting plot 1 makes the active
  // index 2, still the same plot.
  if (active_index == i)
    active_index = -1;
  else if (active_index > i)
    --active_index;
  free_record(mp);
}

void memplot_delete_all(void) {
  for (memplot_record *mp : plot_list) free_record(mp);
  plot_list.clear();
  plot_list.shrink_to_fit();
  active_index = -1;
  current_colour = 16777215.0f;
  current_thick = 0.0f;
  current_opacity = 1.0f;
}
