/*
 * Builds the joined picture of a montage and hands it on to be displayed. ISQ_make_montage has
 * every tile made by ISQ_manufacture_one, joins the tiles into seq->image_shown and
 * seq->overlay_image, and then places the plots. Both joined images stay in seq between calls and
 * are made again only when null. Tiles count from the top left along each row, at offsets from
 * seq->current_index that put the current image in the centre tile. The underlay has to come
 * first, since it sets first_nx and first_ny, which placing the plots depends on.
 */
#include "widgets/imseq/montage.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/image_tiling.h"
#include "image/mri_rgb.h"
#include "plot/memplot.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "widgets/button_box.h"
#include "widgets/imseq/image_fetch.h"
#include "widgets/imseq/image_processing.h"
#include "widgets/imseq/overlay_label.h"
#include "widgets/overlay_blending.h"
#include "widgets/x_images.h"

namespace {

// Returns a reference, so callers can also assign to the slot.
int &mont(KDX_imseq *seq, int slot) { return seq->montage[slot]; }

// Tells the getter which offset the following fetches are for; whoever sends a nonzero d must send
// 0 when done.
void tell_offset(KDX_imseq *seq, int d) {
  if (seq->getter != nullptr) seq->getter(d, ISQ_GET_TILE_NOTICE, seq->getter_data);
}

// The image number of tile offset d, reduced with wrap; -1 outside.
int tile_number(const KDX_imseq *seq, int n) {
  const int total = seq->status != nullptr ? seq->status->image_count : 0;
  if (total < 1) return -1;
  if (seq->montage[ISQ_MONT_WRAP]) {
    n %= total;
    // A negative n leaves a remainder that is negative or zero: image -3 of 10 gives -3, then 7.
    if (n < 0) n += total;
    return n;
  }
  return (n < 0 || n >= total) ? -1 : n;
}

// Takes over im: it is freed once converted, or handed back unchanged when the conversion fails.
// The caller must go on with the returned pointer.
MRI_IMAGE *to_rgb(KDX_imseq *seq, MRI_IMAGE *im, int overlay) {
  MRI_IMAGE *r = im->kind == MRI_short ? ISQ_short_to_rgb(seq->context, overlay, im) : mri_to_rgb(im);
  if (r == nullptr) return im;
  mri_free(im);
  return r;
}

// Fits a tile's plot into its place in the joined image.
void fit_into_tile(KDX_imseq *seq, memplot_record *p, int t) {
  const int cols = mont(seq, ISQ_MONT_COLS), rows = mont(seq, ISQ_MONT_ROWS), gap = mont(seq, ISQ_MONT_GAP);
  const float Nx = static_cast<float>(seq->image_shown->nx), Ny = static_cast<float>(seq->image_shown->ny);
  const int i = t % cols, j = t / cols;
  const float ax = seq->first_nx / Nx, bx = i * (seq->first_nx + gap) / Nx;
  // Plot rows count from the bottom, hence rows - j - 1. With 3 x 2 tiles and no gap, tile 4 has i
  // = 1, j = 1 and gets bx = 1/3, by = 0, while tile 1 above it gets by = 1/2.
  const float ay = seq->first_ny / Ny, by = (rows - j - 1) * (seq->first_ny + gap) / Ny;
  memplot_scale(p, ax, bx, ay, by, std::sqrt(ax * ay));
}

// Takes over p, which is either merged and deleted or becomes the shown plot; the caller must not
// use it afterwards.
void add_plot(KDX_imseq *seq, memplot_record *p) {
  if (p == nullptr) return;
  if (seq->shown.plot != nullptr) {
    memplot_append(seq->shown.plot, p);
    memplot_delete(p);
  } else {
    seq->shown.plot = p;
  }
}

// Joins the tiles; a tile that could not be made shows the border value.
MRI_IMAGE *join(int cols, int rows, int gap, const void *gap_value, MRI_IMARR *arr) {
  MRI_IMAGE *out = mri_cat2D(cols, rows, gap, gap_value, arr);
  if (out == nullptr) return nullptr;
  int nx = 0, ny = 0;
  // The first tile that was made gives the size of every cell.
  for (int t = 0; t < arr->num && nx == 0; ++t)
    if (arr->imarr[t] != nullptr) {
      nx = arr->imarr[t]->nx;
      ny = arr->imarr[t]->ny;
    }
  const int size = out->pixel_size;
  auto *base = static_cast<uint8_t *>(mri_data_pointer(out));
  // Paints the cells of missing tiles. gap_value is copied pixel by pixel, so it must point to a
  // value of the joined image's own kind. With 3 columns, nx = 64 and gap = 2, tile 4 starts at x0
  // = 66, y0 = ny + 2.
  for (int t = 0; t < cols * rows; ++t) {
    if (t < arr->num && arr->imarr[t] != nullptr) continue;
    const int x0 = (t % cols) * (nx + gap), y0 = (t / cols) * (ny + gap);
    for (int y = y0; y < y0 + ny && y < out->ny; ++y)
      for (int x = x0; x < x0 + nx && x < out->nx; ++x)
        std::memcpy(base + (static_cast<size_t>(y) * out->nx + x) * size, gap_value, static_cast<size_t>(size));
  }
  return out;
}

}  // namespace

// Halves round down: 3 x 3 gives tile 4, the true middle, and 4 columns by 2 rows gives 2 + 4 * 1
// = 6, the third tile of the lower row.
int ISQ_montage_centre(int cols, int rows) { return cols / 2 + cols * (rows / 2); }

// skip counts the images left out between neighbours, so the step is skip + 1. In a 3 x 3 montage
// with skip 1, tile 0 is at 2 * (0 - 4) = -8 and tile 5 at +2.
int ISQ_montage_offset(int t, int cols, int rows, int skip) {
  return (skip + 1) * (t - ISQ_montage_centre(cols, rows));
}

bool ISQ_montage_fits(const KDX_imseq *seq, int cols, int rows, int gap) {
  if (cols < 1 || rows < 1 || cols > ISQ_MONTAGE_MAX || rows > ISQ_MONTAGE_MAX) {
    std::fprintf(stderr, "** ERROR: a montage of %d x %d images is outside 1..%d each way\n", cols, rows,
                 ISQ_MONTAGE_MAX);
    return false;
  }
  // Before any image has set the tile size, a tile counts as at least 1 x 1 pixel.
  const double nx = std::max(seq->first_nx, 1), ny = std::max(seq->first_ny, 1);
  const double w = nx * cols + std::max(gap, 0) * (cols - 1.0), h = ny * rows + std::max(gap, 0) * (rows - 1.0);
  // The joined underlay and overlay (at most 4 bytes a pixel each), the
  // tiles while they are joined, the blended image and the X image.
  const double need = w * h * 4.0 * 5.0;
  const long pages = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  // When the system does not report its free pages, have is 0 and only the pixel limit below
  // applies.
  const double have = (pages > 0 && page > 0) ? static_cast<double>(pages) * page : 0.0;
  // The joined image must keep its pixel count within a 32-bit int and use no more than half of
  // the free memory. For 10 x 10 tiles of 256 x 256 without border, need is 2560 * 2560 * 20 bytes
  // = 125 MB, so 250 MB must be free.
  if (w * h > 2147483647.0 || (have > 0 && need > 0.5 * have)) {
    std::fprintf(stderr,
                 "** ERROR: a montage of %d x %d images of %.0f x %.0f pixels needs %.0f MB; too much for "
                 "the memory available\n",
                 cols, rows, nx, ny, need / 1048576.0);
    return false;
  }
  return true;
}

// The caller owns the returned image. An image number outside the sequence gives null unless
// wrapping is on, and an overlay request gives null while overlays are hidden.
MRI_IMAGE *ISQ_manufacture_one(int n, int overlay, KDX_imseq *seq) {
  if (seq == nullptr || seq->live_state <= 0) return nullptr;
  n = tile_number(seq, n);
  if (n < 0) return nullptr;
  if (!overlay) {
    // Mix modes 1 to 7 take their image from ISQ_getchecked and do not pass through the processing
    // below.
    if (seq->mix_mode >= 1 && seq->mix_mode <= 7) return ISQ_getchecked(n, seq);
    MRI_IMAGE *im = ISQ_getimage(n, seq);
    if (im == nullptr) return nullptr;
    MRI_IMAGE *out = ISQ_process_mri(n, seq, im, 0);
    mri_free(im);
    return out;
  }
  if (!ISQ_overlays_shown(seq)) return nullptr;
  return ISQ_flipped_overlay(seq, ISQ_getoverlay(n, seq));
}

void ISQ_make_montage(KDX_imseq *seq) {
  if (seq == nullptr || seq->live_state < 1) return;
  ISQ_drop_ximages(seq);

  const int cols = mont(seq, ISQ_MONT_COLS), rows = mont(seq, ISQ_MONT_ROWS), skip = mont(seq, ISQ_MONT_SKIP);
  const int gap = mont(seq, ISQ_MONT_GAP), gap_colour = mont(seq, ISQ_MONT_GAP_COLOUR);
  const bool temporal = mont(seq, ISQ_MONT_TYPE) >= 1;
  const int tiles = cols * rows, centre = ISQ_montage_centre(cols, rows);
  const KDX_imseq_options &o = seq->options, &p = seq->previous_options;
  // These settings change the pixels or the number of the tiles, so a difference from the last
  // finished montage drops both joined images and forces a rebuild.
  if (o.rotation != p.rotation || o.flip_lr != p.flip_lr || o.scaling_scope != p.scaling_scope ||
      o.scaling_range != p.scaling_range || cols != mont(seq, ISQ_MONT_PREV) || rows != mont(seq, ISQ_MONT_PREV + 1) ||
      skip != mont(seq, ISQ_MONT_PREV + 2)) {
    mri_free(seq->image_shown);
    mri_free(seq->overlay_image);
    seq->image_shown = seq->overlay_image = nullptr;
  }
  // A layout too large for the free memory is refused with a message rather
  // than built until an allocation fails.
  if (seq->image_shown == nullptr && !ISQ_montage_fits(seq, cols, rows, gap)) return;
  ISQ_display_state &st = seq->shown;
  bool resized = false;
  if (seq->image_shown == nullptr) {
    const bool trace = ORNU_yesenv("TMONT");
    if (trace) INFO_message("Start Montagizing");
    MRI_IMARR *arr = mri_imarr_new();
    int made = 0, centre_nx = 0, centre_ny = 0;
    float centre_w = 0, centre_h = 0;
    bool any_rgb = false;
    for (int t = 0; t < tiles; ++t) {
      const int d = ISQ_montage_offset(t, cols, rows, skip);
      int n = seq->current_index + d;
      // A temporal montage shows the same image number in each tile; the offset goes to the getter
      // instead of into n.
      if (temporal) {
        if (trace) ININFO_message("set deltival=%d  nim=%d", d, seq->current_index);
        tell_offset(seq, d);
        n = seq->current_index;
      }
      // Only the centre tile has offset 0, so only it can make the float copy. The flag is lowered
      // again right after the tile is made.
      st.make_float_copy = (d == 0 && st.need_float_copy) ? 1 : 0;
      MRI_IMAGE *tile = ISQ_manufacture_one(n, 0, seq);
      st.make_float_copy = 0;
      // Null tiles are added too, so that the array index stays equal to the tile's place in the
      // grid.
      mri_imarr_add(arr, tile);
      if (tile == nullptr) continue;
      if (t == centre) {
        centre_nx = tile->nx;
        centre_ny = tile->ny;
        centre_w = tile->nx * (tile->dx > 0 ? tile->dx : 1.0f);
        centre_h = tile->ny * (tile->dy > 0 ? tile->dy : 1.0f);
        st.last_kind_known = 1;
        st.last_kind = tile->kind;
        // The clip range is copied while the centre tile is the latest one made, before the
        // remaining tiles are processed.
        st.bar_bot = st.clip_bot;
        st.bar_top = st.clip_top;
        ISQ_set_barhint(seq, "Focus");
        st.pixel_dx = std::fabs(tile->dx);
        st.pixel_dy = std::fabs(tile->dy);
      }
      ++made;
      if (tile->kind == MRI_rgb) any_rgb = true;
    }
    if (temporal) tell_offset(seq, 0);
    // Leaving here skips the bookkeeping at the end, so the next call still compares with the last
    // montage that was completed.
    if (made == 0) {
      std::fprintf(stderr, "** Montage error: no images found!\n");
      mri_imarr_destroy(arr);
      return;
    }
    uint8_t rgb_gap[3] = {0, 0, 0};
    // In a short image the border colour is stored as its negated index: colour 3 becomes -3.
    int16_t short_gap = static_cast<int16_t>(-gap_colour);
    const void *gap_value = &short_gap;
    if (any_rgb) {
      // The joined image has a single pixel kind, so one RGB tile turns all the others into RGB,
      // and the border colour into three bytes.
      for (int t = 0; t < arr->num; ++t)
        if (arr->imarr[t] != nullptr && arr->imarr[t]->kind != MRI_rgb) arr->imarr[t] = to_rgb(seq, arr->imarr[t], 0);
      if (gap_colour > 0 && seq->context->overlays != nullptr && gap_colour < seq->context->overlays->count)
        DC_pixel_to_rgb(seq->context, seq->context->overlays->pixels[gap_colour], &rgb_gap[0], &rgb_gap[1],
                        &rgb_gap[2]);
      gap_value = rgb_gap;
    } else if (gap_colour <= 0) {
      short_gap = 0;
    }
    seq->image_shown = join(cols, rows, gap, gap_value, arr);
    mri_imarr_destroy(arr);
    if (seq->image_shown == nullptr) return;
    seq->first_nx = centre_nx;
    seq->first_ny = centre_ny;
    // A missing centre tile gives no size: the window keeps its dimensions.
    if (centre_nx > 0 && centre_ny > 0) {
      const double W = static_cast<double>(centre_nx) * cols + gap * (cols - 1.0);
      const double H = static_cast<double>(centre_ny) * rows + gap * (rows - 1.0);
      // W / centre_nx and H / centre_ny say how much wider and higher the grid is than one tile.
      // Multiplying the width by s and dividing the height by it gives the grid's shape at an
      // unchanged area: 4 x 1 tiles without border give s = 2, so 100 x 100 becomes 200 x 50.
      const double s = std::sqrt((W / centre_nx) / (H / centre_ny));
      const float pw = static_cast<float>(centre_w * s), ph = static_cast<float>(centre_h / s);
      if (pw != seq->phys_width || ph != seq->phys_height) {
        ISQ_reset_dimen(seq, pw, ph);
        resized = true;
      }
    }
  }
  // Not repeated when the new size has already caused a reset above.
  if (!resized && o.any_aspect != p.any_aspect) ISQ_reset_dimen(seq, seq->phys_width, seq->phys_height);

  if (ISQ_overlays_shown(seq)) {
    if (seq->overlay_image == nullptr) {
      MRI_IMARR *arr = mri_imarr_new();
      int made = 0;
      bool any_rgb = false, any_rgba = false;
      for (int t = 0; t < tiles; ++t) {
        const int d = ISQ_montage_offset(t, cols, rows, skip);
        int n = seq->current_index + d;
        if (temporal) {
          tell_offset(seq, d);
          n = seq->current_index;
        }
        MRI_IMAGE *tile = ISQ_manufacture_one(n, 1, seq);
        mri_imarr_add(arr, tile);
        if (tile == nullptr) continue;
        ++made;
        if (tile->kind == MRI_rgb) any_rgb = true;
        if (tile->kind == MRI_rgba) any_rgba = true;
      }
      if (temporal) tell_offset(seq, 0);
      uint8_t zero[4] = {0, 0, 0, 0};
      int16_t short_zero = 0;
      const void *gap_value = &short_zero;
      // The tiles are raised to the richest kind present: one RGBA tile makes all RGBA, otherwise
      // one RGB tile makes all RGB. The four zero bytes serve as border for either pixel size.
      if (any_rgba || any_rgb) {
        for (int t = 0; t < arr->num; ++t) {
          MRI_IMAGE *&im = arr->imarr[t];
          if (im == nullptr) continue;
          if (im->kind != MRI_rgb && im->kind != MRI_rgba) im = to_rgb(seq, im, 1);
          if (any_rgba && im->kind != MRI_rgba) {
            MRI_IMAGE *a = mri_to_rgba(im);
            if (a != nullptr) {
              mri_free(im);
              im = a;
            }
          }
        }
        gap_value = zero;
      }
      seq->overlay_image = made > 0 ? join(cols, rows, gap, gap_value, arr) : nullptr;
      mri_imarr_destroy(arr);
    }
    // Plots are fetched on each call, even when both joined images are reused.
    if (seq->image_shown != nullptr) {
      for (int t = 0; t < tiles; ++t) {
        const int n = tile_number(seq, seq->current_index + ISQ_montage_offset(t, cols, rows, skip));
        if (n < 0) continue;
        if (memplot_record *mp = ISQ_image_plot(n, seq)) {
          fit_into_tile(seq, mp, t);
          add_plot(seq, mp);
        }
      }
    }
  } else {
    // Freed while hidden, so that showing overlays again makes them afresh.
    mri_free(seq->overlay_image);
    seq->overlay_image = nullptr;
  }
  seq->previous_options = seq->options;
  // The first five slots are kept as the layout that the next call compares with.
  for (int k = 0; k < 5; ++k) mont(seq, ISQ_MONT_PREV + k) = mont(seq, k);
  ISQ_finish_ximage(seq);
}
