// The viewer's display pipeline against an independent numpy version: grey
// scaling of every range mode, orientation, zero colour, complex parts,
// colour gamma, montage layout and overlay blending, as one table of cases;
// then the window's pixels after a montage with overlay and label.
// clang-format off
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/env_guard.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include "image/mri_image.h"
#include "plot/memplot.h"
#include "widgets/arrow_value.h"
#include "widgets/imseq/image_fetch.h"
#include "widgets/imseq/image_processing.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/montage.h"
#include "widgets/x_images.h"
#include "widgets/imseq/tests/gui/viewer_support.h"
// clang-format on

namespace {

using namespace imseq_test;

// The synthetic images, written the same way in the numpy script below.
float pattern(int x, int y, int n) { return static_cast<float>((x * 7 + y * 13 + n * 5) % 31) + 0.25f * x - 0.5f * y; }
// The weight of y and the offset differ for each channel, so swapped channels show up as wrong
// values.
uint8_t channel(int x, int y, int n, int c) { return static_cast<uint8_t>((x * 11 + y * (5 + c) + n * 17 + 40 * c) % 256); }

// A caller of 12 images of any kind, with an optional rgb overlay.
struct source {
  KDX_imseq_info info{};
  // The size is repeated as 24 and 20 in the case files, so both places must change together. The
  // kind selects the branch of image() that fills the pixels.
  int nx = 24, ny = 20, kind = MRI_float;
  bool overlay = false;
  const char *label = nullptr;
  source() {
    info.image_count = info.series_count = 12;
  }
  // Returns a new image on each call. It is static and takes the source, so a test can build the
  // very image the viewer would be given and use it as direct input.
  static MRI_IMAGE *image(const source &s, int n) {
    MRI_IMAGE *im = mri_new(s.nx, s.ny, s.kind);
    for (int y = 0; y < s.ny; ++y)
      for (int x = 0; x < s.nx; ++x) {
        const int i = x + y * s.nx;
        const float v = pattern(x, y, n);
        switch (s.kind) {
          // The pattern moves in quarters and may miss 0, so one pixel is set to exactly 0 for the
          // zero-colour case to find.
          case MRI_float: mri_float_ptr(im)[i] = (x == 3 && y == 2) ? 0.0f : v; break;
          // The pattern is a multiple of 0.25, so four times it is whole and the cast loses
          // nothing.
          case MRI_short: mri_short_ptr(im)[i] = static_cast<int16_t>(v * 4); break;
          case MRI_complex: {
            auto *c = static_cast<complex *>(mri_data_pointer(im));
            // The first pixel is 0 in both parts, where an argument has no natural value; the
            // script expects 0 there.
            c[i].r = (x == 0 && y == 0) ? 0.0f : v - 10.0f;
            c[i].i = (x == 0 && y == 0) ? 0.0f : static_cast<float>(y) - 7.0f;
          } break;
          case MRI_rgb:
            // The black 2 x 2 corner is what the zero colour replaces in rgb images.
            for (int k = 0; k < 3; ++k) mri_rgb_bytes(im)[3 * i + k] = (x < 2 && y < 2) ? 0 : channel(x, y, n, k);
            break;
          default: break;
        }
      }
    return im;
  }
  // Answers the viewer's requests. The data pointer is the source handed over in open_source, so
  // that source must outlive the viewer. Requests not listed get null.
  static void *get(int n, int request, void *data) {
    auto *s = static_cast<source *>(data);
    switch (request) {
      case ISQ_GET_STATUS: return &s->info;
      case ISQ_GET_IMAGE:
      case ISQ_GET_SIZING_IMAGE:
      case ISQ_GET_UNDERLAY_MIX: return image(*s, n);
      // The overlay is the pattern three images further on, so it differs from the underlay at the
      // same index. The pattern is a formula, so n + 3 may pass 11 without harm; the script does
      // the same.
      case ISQ_GET_OVERLAY_MIX: return image(*s, n + 3);
      case ISQ_GET_OVERLAY: {
        if (!s->overlay) return nullptr;
        // A green square in the lower right quarter of every tile.
        MRI_IMAGE *o = mri_new(s->nx, s->ny, MRI_rgb);
        // Only the green byte is set. The script treats a pixel with all three channels 0 as
        // uncovered, so the tile stays visible there.
        for (int y = s->ny / 2; y < s->ny; ++y)
          for (int x = s->nx / 2; x < s->nx; ++x) mri_rgb_bytes(o)[3 * (x + y * s->nx) + 1] = 200;
        return o;
      }
      // Each request gets its own heap copy, so the string the source points to is never handed
      // out.
      case ISQ_GET_LABEL: return s->label != nullptr ? strdup(s->label) : nullptr;
      default: return nullptr;
    }
  }
};

// Opens a viewer on the source and returns once it has drawn. The window has to be realized and
// visible before the redisplay, so that the settings a test changes afterwards start from a
// complete picture. Returns null if the viewer cannot be opened, which callers must check.
KDX_imseq *open_source(source &s) {
  KDX_imseq *seq = open_KDX_imseq(connection().dc, source::get, &s);
  if (seq == nullptr) return nullptr;
  drive_KDX_imseq(seq, ISQ_DRIVE_REALIZE, nullptr);
  wait_for([&] { return KDX_widget_visible(seq->image_area); });
  ISQ_drive_int(seq, ISQ_DRIVE_REDISPLAY, -1);
  pump();
  return seq;
}

// Has to match the script's "negate" step, which changes the sign before the range is measured.
void negate_values(int n, float *v) {
  for (int i = 0; i < n; ++i) v[i] = -v[i];
}

struct pipeline_case {
  const char *name;
  int kind;                                   // of the caller's images
  // Runs on an open viewer whose range mode has already been set to 1. An ASSERT inside leaves
  // only this function: the failure is recorded and the case goes on.
  std::function<void(KDX_imseq *, EnvGuard &)> set;  // viewer settings
  bool screen;                                // compare the X image (else the processed image)
  // Above 0, it also brings in a limit on how many values may differ.
  int tolerance;                              // largest difference allowed
};

// The numpy version: argv = case file directory, then one line per case.
const char *const kNumpy = R"PY(
import sys, json, numpy as np
d = sys.argv[1]
cases = json.load(open(d + '/cases.json'))
f32 = np.float32
def pattern(nx, ny, n):
    y, x = np.mgrid[0:ny, 0:nx]
    return (((x*7 + y*13 + n*5) % 31) + f32(0.25)*x - f32(0.5)*y).astype(f32)
def rgb(nx, ny, n):
    y, x = np.mgrid[0:ny, 0:nx]
    out = np.stack([((x*11 + y*(5+c) + n*17 + 40*c) % 256) for c in range(3)], -1).astype(np.uint8)
    out[:2, :2] = 0
    return out
def image(c, n):
    nx, ny = c['nx'], c['ny']
    k = c['kind']
    v = pattern(nx, ny, n)
    if k == 'float':
        v[2, 3] = 0
        return v
    if k == 'short':
        return (v*4).astype(np.int16).astype(f32)
    if k == 'complex':
        re = v - f32(10); im = np.mgrid[0:ny, 0:nx][0].astype(f32) - f32(7)
        re[0, 0] = 0; im[0, 0] = 0
        mode = c['complex_mode']
        if mode == 2:
            out = np.arctan2(im, re).astype(f32); out[(re == 0) & (im == 0)] = 0; return out
        if mode == 4: return re
        if mode == 8: return im
        return np.hypot(re, im).astype(f32)
    return rgb(nx, ny, n)
def perpoints(bot, top, h):
    c = np.cumsum(h); total = int(c[-1])
    n2 = int(0.02*total); n98 = int(0.98*total); w = f32((top - bot)/f32(500))
    def point(start, target):
        i = start
        while i < 500 and c[i] < target: i += 1
        if i >= 500: i = 499
        p = f32(c[i-1]) if i > 0 else f32(0)
        dd = f32(c[i]) if c[i] > p else f32(1.01)*p + 1
        return i, f32(bot + w*(f32(i) + (f32(target) - p)/(dd - p)))
    i, lo = point(0, n2)
    lo = max(lo, bot)
    j, hi = point(i, n98)
    hi = min(hi, top)
    return f32(lo), f32(hi)
def scale(G, lo, hi):
    return f32((f32(G) - f32(0.49))/f32(hi - lo)) if hi > lo else f32(1)
def grey(c, v):
    G = c['G']; mode = c['range']
    if c.get('user'):
        lo, hi = [f32(t) for t in c['user']]
    elif mode == 4:
        lo, hi = f32(c['clipbot'])*f32(c['clip_level']), f32(c['cliptop'])*f32(c['clip_level'])
    else:
        lo, hi = f32(v.min()), f32(v.max())
        if mode == 2 and not c.get('uniform'):
            h, _ = np.histogram(v, bins=500, range=(float(lo), float(hi)))
            lo, hi = perpoints(lo, hi, h)
    s = scale(G, lo, hi)
    w = ((v - lo)*s).astype(f32)
    w = np.rint(w) if c['kind'] == 'short' else np.trunc(w)
    return np.clip(w, 0, G - 1).astype(np.int32)
def orient(c, a):
    r = c.get('rotation', 1)
    a = np.rot90(a, {1: 0, 2: 1, 4: 2, 8: 3}[r])
    if c.get('mirror'): a = a[:, ::-1]
    return a
def gamma(c, a):
    g = c['gamma']; off = min(max(c['offset'], -0.9), 0.9)
    a = a.astype(np.float64)
    m = a.max(-1)
    out = a.copy()
    nz = m > 0
    aa = np.where(nz, off*255.0/np.where(nz, m, 1), 0)
    ch = 255.0*(a/255.0)**g + aa[..., None]*a
    big = ch.max(-1)
    ch = np.where((big > 255)[..., None], ch*(255.0/np.where(big > 0, big, 1))[..., None], ch)
    ch = np.floor(np.clip(ch, 0, 255) + 0.5)
    out[nz] = ch[nz]
    return out.astype(np.int32)
def blended(c, n):
    u = image(c, n).astype(np.int32); o = image(c, n + 3).astype(np.int32)
    if c['blend'] == 1:
        b = c['block']
        y, x = np.mgrid[0:c['ny'], 0:c['nx']]
        pick = ((x // b) % 2) == ((y // b) % 2)
        return np.where(pick[..., None], u, o)
    w = f32(c['fraction'])
    return np.trunc((f32(1) - w)*u.astype(f32) + w*o.astype(f32) + f32(0.49)).astype(np.int32)
def processed(c, n):
    if 'blend' in c: return blended(c, n)
    v = image(c, n)
    if c['kind'] == 'rgb':
        out = gamma(c, v) if 'gamma' in c else v.astype(np.int32)
        if c.get('zero_rgb'):
            black = (v == 0).all(-1)
            out[black] = c['zero_rgb']
        return orient(c, out)
    if c.get('negate'): v = -v
    out = grey(c, v)
    if c.get('zero_colour'):
        out[v == 0] = -c['zero_colour']
    return orient(c, out)
def montage(c):
    cols, rows, skip, gap = c['cols'], c['rows'], c['skip'], c['gap']
    nx, ny = c['nx'], c['ny']
    centre = cols//2 + cols*(rows//2)
    W, H = nx*cols + gap*(cols-1), ny*rows + gap*(rows-1)
    out = np.zeros((H, W, 3), np.int32); out[:] = c['gap_rgb']
    for t in range(cols*rows):
        n = c['current'] + (skip + 1)*(t - centre)
        if c.get('wrap', 1): n %= 12
        if not (0 <= n < 12): continue
        tile = processed(c, n)
        if c.get('overlay'):
            o = np.zeros((ny, nx, 3), np.float32); o[ny//2:, nx//2:, 1] = 200
            cov = o.any(-1)
            a = f32(c['opacity'])
            mix = np.trunc(o*a + tile.astype(f32)*(f32(1) - a)).astype(np.int32)
            tile = np.where(cov[..., None], mix, tile)
        i, j = t % cols, t // cols
        out[j*(ny+gap):j*(ny+gap)+ny, i*(nx+gap):i*(nx+gap)+nx] = tile
    return out
if len(sys.argv) > 2 and sys.argv[2] == 'window':
    # The window's pixels at the centre of every image pixel, outside the
    # label box, against the montage scaled to the window.
    c = cases[0]
    H, W = c['window']
    got = np.fromfile(d + '/window.raw', dtype=np.int32).reshape(H, W, 3)
    want = montage(c)
    h, w = want.shape[:2]
    ys = ((np.arange(h) + 0.5)*H/h).astype(int); xs = ((np.arange(w) + 0.5)*W/w).astype(int)
    diff = np.abs(got[ys][:, xs] - want)
    print('window', int(diff.max()), int((diff > 0).sum()))
    sys.exit(0)
for c in cases:
    got = np.fromfile(d + '/' + c['name'] + '.raw', dtype=np.int32).reshape(c['shape'])
    want = montage(c) if 'cols' in c else processed(c, c['current'])
    if want.shape != got.shape:
        print(c['name'], 'shape', want.shape, got.shape); continue
    diff = np.abs(want.astype(np.int64) - got)
    print(c['name'], int(diff.max()), int((diff > 0).sum()))
    if diff.max() > 1:
        base = montage(dict(c, rotation=1, mirror=0)) if 'cols' in c else processed(dict(c, rotation=1, mirror=0), c['current'])
        for k in range(4):
            for m in (0, 1):
                a = np.rot90(base, k)
                if m: a = a[:, ::-1]
                if a.shape == got.shape and (a == got).all(): print('  seen match rot', k, 'mirror', m)
        print('  seen got', got[:3, :6].tolist()); print('  seen want', want[:3, :6].tolist())
)PY";

// Wraps fields that are already JSON text, such as "range": 1, in braces. Nothing is escaped, so
// names and values must not need it.
std::string json_text(const std::vector<std::string> &fields) {
  std::string s = "{";
  for (size_t i = 0; i < fields.size(); ++i) s += (i ? ", " : "") + fields[i];
  return s + "}";
}

// Runs in two stages. Each row opens its own viewer, applies its settings and writes the resulting
// pixels and a description of the case to the directory. Then one Python run computes every case
// from its description and prints a line for each with the largest difference and the number of
// differing values.
TEST(ImseqDisplay, PipelineAgreesWithNumpyOnSyntheticImages) {
  ORNU_REQUIRE_DISPLAY();
  toolkit &t = connection();
  ASSERT_NE(t.dc, nullptr);
  ornu_test::TempDir dir{"imseq_pipeline"};
  ASSERT_TRUE(dir.ok());
  // The number of grey levels belongs to the display in use, so it is passed to the script instead
  // of being fixed there.
  const int G = t.dc->image_color_count;
  // Overlay colour 1 is red in the harness's context.
  const char *red = "[255, 0, 0]";

  struct row {
    pipeline_case c;
    std::vector<std::string> fields;  // what the numpy side needs besides the kind
  };
  // Builds a setting that switches the viewer to a montage. The viewer takes the step between
  // images where the script takes the number skipped, hence skip + 1: a skip of 1 shows every
  // second image.
  auto mont = [](int cols, int rows, int skip, int gap, int colour) {
    return [=](KDX_imseq *seq) {
      int32_t m[5] = {cols, rows, skip + 1, gap, colour};
      ASSERT_TRUE(drive_KDX_imseq(seq, ISQ_DRIVE_MONTAGE, m));
    };
  };
  // The order matters where one name ends another: the result is found by the first match of the
  // name in the output, so "two_to_98" has to come before "short_two_to_98" and
  // "transformed_two_to_98". A name containing "overlay" also turns the source's overlay on.
  std::vector<row> rows = {
      {{"min_to_max", MRI_float, [](KDX_imseq *s, EnvGuard &) { s->options.scaling_range = 1; }, false, 0},
       {"\"range\": 1"}},
      {{"two_to_98", MRI_float, [](KDX_imseq *s, EnvGuard &) { s->options.scaling_range = 2; }, false, 1},
       {"\"range\": 2"}},
      {{"short_two_to_98", MRI_short, [](KDX_imseq *s, EnvGuard &) { s->options.scaling_range = 2; }, false, 1},
       {"\"range\": 2"}},
      {{"user_range", MRI_float,
        [](KDX_imseq *s, EnvGuard &) {
          // A range set by the user wins over the range mode, in the script as well.
          s->display_bottom = 5;
          s->display_top = 20;
        },
        false, 0},
       {"\"range\": 1", "\"user\": [5, 20]"}},
      {{"clipped", MRI_float,
        [](KDX_imseq *s, EnvGuard &e) {
          // The factors multiply the clip level, so the greys span 0.1 * 20 = 2 to 1.5 * 20 = 30.
          e.set("ORNU_IMAGE_CLIPBOT", "0.1");
          e.set("ORNU_IMAGE_CLIPTOP", "1.5");
          s->clip_level = 20;
          s->options.scaling_range = 4;
        },
        false, 0},
       {"\"range\": 4", "\"clipbot\": 0.1", "\"cliptop\": 1.5", "\"clip_level\": 20"}},
      {{"clip_factors_out_of_range", MRI_float,
        [](KDX_imseq *s, EnvGuard &e) {
          // Neither factor is accepted here, and the script is given 0.25 and 1.0 in their place:
          // with a level of 30 the greys span 7.5 to 30.
          e.set("ORNU_IMAGE_CLIPBOT", "0.7");
          e.set("ORNU_IMAGE_CLIPTOP", "0.5");
          s->clip_level = 30;
          s->options.scaling_range = 4;
        },
        false, 0},
       {"\"range\": 4", "\"clipbot\": 0.25", "\"cliptop\": 1.0", "\"clip_level\": 30"}},
      {{"transformed_two_to_98", MRI_float,
        [](KDX_imseq *s, EnvGuard &) {
          // The percentiles have to be taken from the negated values; a range measured before the
          // transform would have the wrong sign.
          s->shown.transform0d = negate_values;
          s->options.scaling_range = 2;
        },
        false, 1},
       {"\"range\": 2", "\"negate\": 1"}},
      {{"transformed_clipped_without_level", MRI_float,
        [](KDX_imseq *s, EnvGuard &) {
          // With a level of 0 both ends of the range are 0 and the scale falls back to 1. A
          // transformed value of 3.75 then becomes grey 3, and values below 0 become 0.
          s->shown.transform0d = negate_values;
          s->clip_level = 0;
          s->options.scaling_range = 4;
        },
        false, 0},
       {"\"range\": 4", "\"negate\": 1", "\"clipbot\": 0.25", "\"cliptop\": 1.0", "\"clip_level\": 0"}},
      {{"turned_and_mirrored", MRI_float,
        [](KDX_imseq *s, EnvGuard &) {
          // The quarter turn comes first and the mirror after it. The result is 20 wide and 24
          // high, so a missing turn already fails on the shape.
          s->options.rotation = 2;
          s->options.flip_lr = 1;
        },
        false, 0},
       {"\"range\": 1", "\"rotation\": 2", "\"mirror\": 1"}},
      {{"half_turn_zero_colour", MRI_float,
        [](KDX_imseq *s, EnvGuard &) {
          // The grey output marks a zero pixel with the negated colour index, here -2. The half
          // turn moves the zero at (3, 2) to (20, 17).
          s->options.rotation = 4;
          s->zero_colour = 2;
        },
        false, 0},
       {"\"range\": 1", "\"rotation\": 4", "\"zero_colour\": 2"}},
      {{"complex_argument", MRI_complex, [](KDX_imseq *s, EnvGuard &) { s->options.complex_mode = 2; }, false, 1},
       {"\"range\": 1", "\"complex_mode\": 2"}},
      {{"complex_magnitude", MRI_complex, [](KDX_imseq *s, EnvGuard &) { s->options.complex_mode = 1; }, false, 1},
       {"\"range\": 1", "\"complex_mode\": 1"}},
      {{"rgb_gamma_offset_zero_colour", MRI_rgb,
        [](KDX_imseq *s, EnvGuard &) {
          // The zero colour is chosen by the input pixel being black and is written after gamma
          // and shift, so the red itself is not changed by them.
          s->colour_gamma = 0.7f;
          s->colour_shift = 0.3f;
          s->zero_colour = 1;
        },
        false, 0},
       {"\"gamma\": 0.7", "\"offset\": 0.3", std::string("\"zero_rgb\": ") + red}},
      {{"checkerboard_blocks_of_4", MRI_rgb,
        [](KDX_imseq *s, EnvGuard &) {
          // The menu's value is the block side in pixels. Pixels 0 to 3 of the first row come from
          // the underlay, 4 to 7 from the overlay, and the next four rows start with the overlay.
          ASSERT_NE(s->checker_menu, nullptr);
          AV_assign_ival(s->checker_menu, 4);
          s->mix_mode = 1;
        },
        false, 0},
       {"\"blend\": 1", "\"block\": 4"}},
      {{"mix_three_tenths", MRI_rgb,
        [](KDX_imseq *s, EnvGuard &) {
          // The fraction is the overlay's share, and 0.49 is added before cutting to a whole
          // number: 0.7 * 100 + 0.3 * 200 + 0.49 gives 130.
          s->mix_mode = 5;
          s->mix_fraction = 0.3f;
        },
        false, 0},
       {"\"blend\": 5", "\"fraction\": 0.3"}},
      {{"rgb_montage_3x2_gap_red", MRI_rgb,
        [&](KDX_imseq *s, EnvGuard &) {
          // The current image sits in tile 4, so the tiles run from current - 8 to current + 2 in
          // steps of 2. Without wrapping, tiles outside 0 to 11 stay in the gap colour. The
          // picture is 3 * 24 + 2 * 2 = 76 wide and 42 high.
          s->montage[ISQ_MONT_WRAP] = 0;
          mont(3, 2, 1, 2, 1)(s);
        },
        true, 0},
       {"\"wrap\": 0", "\"cols\": 3", "\"rows\": 2", "\"skip\": 1", "\"gap\": 2", std::string("\"gap_rgb\": ") + red}},
      {{"rgb_montage_overlay_at_edge", MRI_rgb,
        [&](KDX_imseq *s, EnvGuard &) {
          // In a 2 x 2 montage the current image is the last tile, so index 11 shows images 8 to
          // 11 and nothing wraps.
          s->current_index = 11;  // a caller without notices moves the viewer itself
          s->overlay_opacity = 0.6f;
          mont(2, 2, 0, 1, 0)(s);
        },
        true, 0},
       {"\"cols\": 2", "\"rows\": 2", "\"skip\": 0", "\"gap\": 1", "\"gap_rgb\": [0, 0, 0]", "\"overlay\": 1",
        "\"opacity\": 0.6", "\"current\": 11"}},
  };

  std::string manifest = "[";
  for (size_t k = 0; k < rows.size(); ++k) {
    const pipeline_case &pc = rows[k].c;
    SCOPED_TRACE(pc.name);
    source s;
    s.kind = pc.kind;
    s.overlay = std::strstr(pc.name, "overlay") != nullptr;
    KDX_imseq *seq = open_source(s);
    ASSERT_NE(seq, nullptr);
    EnvGuard env;
    // Set before the case's own settings, so a case that does not touch the range is scaled from
    // minimum to maximum, as its description says.
    seq->options.scaling_range = 1;
    pc.set(seq, env);
    // Both bytes and the negative colour marks fit in int32, so the script can read every file
    // with one type.
    std::vector<int32_t> values;
    std::vector<int> shape;
    if (pc.screen) {
      ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
      ASSERT_NE(seq->given_ximage, nullptr);
      // This is the montage before it is fitted to the window, one pixel for each image pixel, so
      // its size can be compared directly with numpy's.
      MRI_IMAGE *im = XImage_to_mri(t.dc, seq->given_ximage, 3);
      ASSERT_NE(im, nullptr);
      ASSERT_EQ(im->kind, MRI_rgb);
      shape = {im->ny, im->nx, 3};
      for (int64_t i = 0; i < 3 * im->nvox; ++i) values.push_back(mri_rgb_bytes(im)[i]);
      mri_free(im);
    } else {
      MRI_IMAGE *out = nullptr;
      // The mixing modes need two images, which the viewer requests from the source itself.
      // Otherwise the image is built here, passed in directly and still has to be freed here.
      if (seq->mix_mode != 0) {
        out = ISQ_getchecked(seq->current_index, seq);
      } else {
        MRI_IMAGE *in = source::image(s, seq->current_index);
        out = ISQ_process_mri(seq->current_index, seq, in, 0);
        mri_free(in);
      }
      ASSERT_NE(out, nullptr);
      if (out->kind == MRI_rgb) {
        shape = {out->ny, out->nx, 3};
        for (int64_t i = 0; i < 3 * out->nvox; ++i) values.push_back(mri_rgb_bytes(out)[i]);
      } else {
        ASSERT_EQ(out->kind, MRI_short);
        shape = {out->ny, out->nx};
        for (int64_t i = 0; i < out->nvox; ++i) values.push_back(mri_short_ptr(out)[i]);
      }
      mri_free(out);
    }
    std::string raw(reinterpret_cast<const char *>(values.data()), values.size() * sizeof(int32_t));
    dir.write(std::string(pc.name) + ".raw", raw);
    // Indexed by the image's kind, so the order must follow the values of the MRI_ constants. The
    // script has branches for float, short and complex and draws anything else as rgb.
    static const char *kinds[] = {"byte", "short", "int", "float", "double", "complex", "rgb"};
    std::vector<std::string> f = rows[k].fields;
    f.push_back(std::string("\"name\": \"") + pc.name + "\"");
    f.push_back(std::string("\"kind\": \"") + kinds[pc.kind] + "\"");
    f.push_back("\"nx\": 24");
    f.push_back("\"ny\": 20");
    f.push_back("\"G\": " + std::to_string(G));
    // A row may state its own current index; only the others get the viewer's, so the key appears
    // once.
    bool has_current = false;
    for (const std::string &x : f) has_current |= x.rfind("\"current\"", 0) == 0;
    if (!has_current) f.push_back("\"current\": " + std::to_string(seq->current_index));
    std::string sh = "\"shape\": [";
    for (size_t i = 0; i < shape.size(); ++i) sh += (i ? ", " : "") + std::to_string(shape[i]);
    f.push_back(sh + "]");
    manifest += (k ? ", " : "") + json_text(f);
    // Has to happen while the source is alive, since the viewer holds a pointer to it.
    close_viewer(seq);
  }
  dir.write("cases.json", manifest + "]");
  // Errors are merged into the output, so a Python traceback appears in the failure message.
  const ornu_test::RunResult r = ornu_test::run_python(kNumpy, {dir.path()}, ornu_test::error_to(ornu_test::ErrorStream::merge));
  ASSERT_TRUE(r.ok()) << r.out;
  for (const row &rw : rows) {
    const std::string name = rw.c.name;
    const size_t at = r.out.find(name + " ");
    ASSERT_NE(at, std::string::npos) << name << "\n" << r.out;
    const std::vector<double> v = ornu_test::parse_numbers(r.out.substr(at + name.size() + 1));
    ASSERT_GE(v.size(), 2u) << name << ": " << r.out.substr(at, 80);
    EXPECT_LE(v[0], rw.c.tolerance) << name << " differs from numpy in " << v[1] << " values\n" << r.out;
    // The percentile and complex cases may round differently at a few pixels. A limit on the size
    // alone would let a whole image be off by one.
    if (rw.c.tolerance > 0) {
      EXPECT_LE(v[1], 3) << name;
    }
  }
}

// The window after a montage with an overlay: every image pixel shows what
// numpy expects; a label then changes only pixels of its own box, each to
// the label colour.
TEST(ImseqDisplay, WindowShowsMontageOverlayAndLabel) {
  ORNU_REQUIRE_DISPLAY();
  toolkit &t = connection();
  ASSERT_NE(t.dc, nullptr);
  ornu_test::TempDir dir{"imseq_window"};
  source s;
  s.kind = MRI_rgb;
  s.overlay = true;
  s.label = "Slice";
  KDX_imseq *seq = open_source(s);
  ASSERT_NE(seq, nullptr);
  // The third entry is the step, so 2 here corresponds to "skip": 1 in the case file below.
  int32_t m[5] = {2, 2, 2, 1, 0};
  ASSERT_TRUE(drive_KDX_imseq(seq, ISQ_DRIVE_MONTAGE, m));
  pump();
  int W = 0, H = 0;
  KDX_widget_geom(seq->image_area, &W, &H, nullptr, nullptr);
  // Reads the window back from the server as r, g, b triples. The shifts assume pixels with red in
  // bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Pending drawing must be finished first,
  // hence the pump before each use.
  auto grab = [&] {
    XImage *xi = XGetImage(t.dpy, XtWindow(seq->image_area), 0, 0, W, H, AllPlanes, ZPixmap);
    std::vector<int32_t> px(static_cast<size_t>(3) * W * H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const unsigned long p = XGetPixel(xi, x, y);
        const size_t i = 3 * (static_cast<size_t>(y) * W + x);
        px[i] = static_cast<int32_t>((p >> 16) & 0xff);
        px[i + 1] = static_cast<int32_t>((p >> 8) & 0xff);
        px[i + 2] = static_cast<int32_t>(p & 0xff);
      }
    XDestroyImage(xi);
    return px;
  };
  const std::vector<int32_t> plain = grab();
  dir.write("window.raw", std::string(reinterpret_cast<const char *>(plain.data()), plain.size() * sizeof(int32_t)));
  // The opacity is not set on the viewer in this test, so the entry relies on it opening at 1.0.
  // Covered pixels are then pure overlay.
  dir.write("cases.json", "[{\"name\": \"window\", \"kind\": \"rgb\", \"nx\": 24, \"ny\": 20, \"cols\": 2, "
                          "\"rows\": 2, \"skip\": 1, \"gap\": 1, \"gap_rgb\": [0, 0, 0], \"overlay\": 1, "
                          "\"opacity\": 1.0, \"current\": " + std::to_string(seq->current_index) +
                          ", \"window\": [" + std::to_string(H) + ", " + std::to_string(W) + "]}]");
  // The extra argument selects the script's window mode, which samples the window at the centre of
  // each of the 49 x 41 image pixels. In a window 490 wide, image column 0 is read at x = 5, away
  // from the edges where scaling could go either way.
  const ornu_test::RunResult r =
      ornu_test::run_python(kNumpy, {dir.path(), "window"}, ornu_test::error_to(ornu_test::ErrorStream::merge));
  ASSERT_TRUE(r.ok()) << r.out;
  const std::vector<double> v = ornu_test::parse_numbers(r.out.substr(r.out.find("window ") + 7));
  ASSERT_GE(v.size(), 2u) << r.out;
  EXPECT_EQ(v[0], 0) << "window pixels differ from numpy in " << v[1] << " values";

  // The label, upper left: only pixels in the top left part change, and
  // each becomes the label colour (1, 1, 0.7).
  AV_assign_ival(seq->label_mode_menu, 1);
  AV_assign_ival(seq->label_size_menu, 3);
  // Redraws with the new label settings, so that the second grab differs from the first by the
  // label alone.
  ISQ_redisplay(seq, -1, ISQ_DRIVE_REDISPLAY);
  pump();
  const std::vector<int32_t> labelled = grab();
  // Every tile has its own label in its upper left part.
  const double w = 2 * 24 + 1, h = 2 * 20 + 1;
  int per_tile[4] = {0, 0, 0, 0}, outside = 0, off_colour = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const size_t i = 3 * (static_cast<size_t>(y) * W + x);
      // Only changed pixels are judged; a label pixel that falls on its own colour goes unnoticed.
      if (labelled[i] == plain[i] && labelled[i + 1] == plain[i + 1] && labelled[i + 2] == plain[i + 2]) continue;
      // Lines are drawn in window coordinates: a pixel in the border just
      // left of (or above) a tile may take its edge.
      const int ix = static_cast<int>(x * w / W) + 1, iy = static_cast<int>(y * h / H) + 1;
      // A tile and its gap span 25 columns and 21 rows. Because of the added 1, image column 24,
      // the gap, gives ix = 25 and counts as column 0 of the second tile.
      const int tx = ix % 25, ty = iy % 21;
      // The label may use tx 0 to 13 and ty 0 to 7. The last two tests also keep the index into
      // per_tile within its four entries.
      if (tx > 24 / 2 + 1 || ty > 20 / 3 + 1 || ix / 25 > 1 || iy / 21 > 1)
        ++outside;
      else
        ++per_tile[ix / 25 + 2 * (iy / 21)];
      // The blue part is 0.7 * 255 = 178.5, which may be rounded either way, so one step of
      // difference is allowed.
      if (labelled[i] != 255 || labelled[i + 1] != 255 || std::abs(labelled[i + 2] - 178) > 1) ++off_colour;
    }
  // Without this, a label that was never drawn would pass the two checks that follow.
  for (int k = 0; k < 4; ++k) EXPECT_GT(per_tile[k], 5) << "tile " << k;
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(off_colour, 0);
  close_viewer(seq);
}

}  // namespace
