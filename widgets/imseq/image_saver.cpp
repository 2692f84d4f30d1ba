/*
 * Writes the viewer's images to disk, either from the save dialogs or from direct calls that take
 * a file name. On the dialog side, ISQ_save_format_CB records the output kind in seq->options,
 * ISQ_but_save_CB opens a chooser whose fields depend on it, and ISQ_saver_CB checks the answers
 * and hands over to save_one or save_range. Those two read the prefix from seq->aux.saver_prefix,
 * so it has to be set before they run and freed only after they return. The direct calls get their
 * names as arguments and leave that field alone. Output that needs a filter goes through
 * ISQ_write_picture or ISQ_save_range, while PNM and raw files are written from here.
 */
#include "widgets/imseq/image_saver.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "image/files/mri_write.h"
#include "image/histogram_square_size.h"
#include "image/mri_warp2D.h"
#include "image/image_tiling.h"
#include "image/quarter_turns.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "widgets/choosers.h"
#include "widgets/imseq/image_fetch.h"
#include "widgets/imseq/montage.h"
#include "widgets/imseq/range_saver.h"
#include "widgets/imseq/save_frames.h"
#include "widgets/overlay_blending.h"
#include "widgets/popup_message.h"
#include "widgets/widget_helpers.h"

namespace {

bool live(const KDX_imseq *seq) { return seq != nullptr && seq->live_state >= 2; }
void bell(KDX_imseq *seq) { XBell(seq->context->display, 100); }

// Walks backwards from both ends, so only the last tail.size() characters of s are compared. The
// length test must come first, or the walk would run off the front of a shorter s.
bool ends_with_nocase(const std::string &s, const std::string &tail) {
  if (tail.size() > s.size()) return false;
  return std::equal(tail.rbegin(), tail.rend(), s.rbegin(), [](char a, char b) {
    // tolower is undefined for negative values other than EOF, and a plain char above 127 may be
    // negative, hence the casts.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

// Starts the image editor on the file in the background, with an argument
// vector; the grandchild is left to init so nothing waits for it.
void launch_editor(const std::string &program, const std::string &file) {
  // The first child exits as soon as it has forked again, so the waitpid below returns almost at
  // once and reaps it, while the editor runs on as an orphan.
  const pid_t pid = fork();
  if (pid == 0) {
    if (fork() == 0) {
      // A session of its own keeps the editor clear of terminal signals, such as Ctrl-C, meant for
      // the viewer.
      setsid();
      const char *argv[] = {program.c_str(), file.c_str(), nullptr};
      // execv does no PATH search, so program has to be a usable path. It returns only on failure,
      // and _exit then ends the process without flushing stdio buffers copied from the parent,
      // which would print their text twice.
      execv(argv[0], const_cast<char *const *>(argv));
      _exit(127);
    }
    _exit(0);
  }
  if (pid > 0) waitpid(pid, nullptr, 0);
}

// Frees the saver's prefix.
void drop_prefix(KDX_imseq *seq) {
  // XtFree accepts null, so this may be called with no prefix set. Clearing the pointer matters
  // because both the button and the chooser callback call this, and the second call must not free
  // the same block again.
  XtFree(seq->aux.saver_prefix);
  seq->aux.saver_prefix = nullptr;
}

void popdown_saver() {
  if (Widget s = KDX_stuff_shell()) XtPopdown(s);
}

// Save One: the picture the window shows.
void save_one(KDX_imseq *seq, const char *editor_answer) {
  const ISQ_save_table *t = ISQ_save_filters();
  const int f = seq->options.save_format;
  // A save_format outside the table, such as the -1 that ISQ_save_format_CB stores for choice 0,
  // leaves filter null, and null means a plain PNM file throughout this function.
  const ISQ_save_filter *filter = (f >= 0 && f < static_cast<int>(t->filters.size())) ? &t->filters[f] : nullptr;
  reload_DC_colordef(seq->context);
  MRI_IMAGE *im = ISQ_window_picture(seq, filter != nullptr ? 3 : 1);
  if (im == nullptr) {
    bell(seq);
    return;
  }
  const std::string prefix = seq->aux.saver_prefix;
  const std::string file = ISQ_single_save_name(prefix, filter != nullptr ? filter->suffix.c_str() : nullptr);
  bool ok = false;
  if (filter == nullptr) {
    INFO_message("Writing one %dx%d PNM image to file %s", im->nx, im->ny, file.c_str());
    // Permission is asked before the write, so a refused name never reaches mri_write_pnm and
    // leaves an existing file untouched.
    ok = ISQ_output_allowed(file) && mri_write_pnm(file.c_str(), im) == 1;
    if (!ok) ERROR_message("%s was not written", file.c_str());
  } else {
    INFO_message("Writing one %dx%d image to file %s", im->nx, im->ny, file.c_str());
    ok = ISQ_write_picture(*filter, file, im);
    if (!ok) popdown_saver();
  }
  mri_free(im);
  // One flag for the whole process, not one per viewer: the warning appears once, after the first
  // successful save on such a display.
  static bool warned = false;
  // Such visuals commonly give red, green and blue 5, 6 and 5 bits, so a grey level can round
  // differently in green than in the other two.
  if (ok && !warned && seq->context->visual_class == KDX_TRUE_COLOR && seq->context->depth == 16) {
    warned = true;
    std::fputs(
        "\n*** WARNING: Save One with X11 TrueColor depth=16 can ***\n"
        "***          result in gray pixels not having R=G=B.  ***\n",
        stderr);
  }
  // editor_answer is null when the chooser had no yes/no field. The file is checked on disk as
  // well, so the editor is not started on something that is not there.
  if (ok && filter != nullptr && editor_answer != nullptr && editor_answer[0] == 'Y' && !t->editor.empty() &&
      THD_is_file(file.c_str()))
    launch_editor(t->editor, file);
}

// A colour image whose pixels are all grey becomes a byte image (a PGM
// file then); any other image is returned as it is.
MRI_IMAGE *grey_if_grey(MRI_IMAGE *im) {
  // Takes over im: when a byte image is returned, im has been freed, so the caller must go on with
  // the result only. Null passes straight through.
  if (im == nullptr || im->kind != MRI_rgb) return im;
  const uint8_t *p = mri_rgb_bytes(im);
  const int64_t n = im->nvox;
  // One unequal pixel, say (10, 10, 11), is enough to keep the image in colour.
  for (int64_t i = 0; i < n; ++i)
    if (p[3 * i] != p[3 * i + 1] || p[3 * i] != p[3 * i + 2]) return im;
  MRI_IMAGE *g = mri_new(im->nx, im->ny, MRI_byte);
  uint8_t *o = mri_byte_ptr(g);
  for (int64_t i = 0; i < n; ++i) o[i] = p[3 * i];
  mri_free(im);
  return g;
}

// Range saves without a filter or animation, by what is saved: colour
// images as PNM, the displayed colours as PNM (PGM when all grey), or the
// caller's data as they are (power-of-2 sizes when asked).  The number of
// files written.
int save_background(KDX_imseq *seq, int first, int last, Widget meter) {
  int written = 0;
  const std::string prefix = seq->aux.saver_prefix;
  // Starting at -1 makes the first pass set the meter even though its value is 0; later passes
  // touch it only when the whole percentage changes.
  int percent = -1;
  bool first_image = true;
  for (int k = first; k <= last; ++k) {
    if (meter != nullptr && last > first) {
      // For 0 to 20, image 10 gives 50.45, cut to 50, and image 20 gives 100.9, cut to 100. The
      // last > first test above keeps the divisor from being zero.
      const int p = static_cast<int>((k - first) * 100.9 / (last - first));
      if (p != percent) {
        ISQ_imsave_debug("  set meter to %d\n", p);
        KDX_set_meter(meter, percent = p);
      }
    }
    MRI_IMAGE *raw = ISQ_getimage(k, seq);
    // A missing image is passed over without stopping the loop. It is not counted either, which is
    // how save_range finds out that the save was partial.
    if (raw == nullptr) continue;
    MRI_IMAGE *out = nullptr;
    char num[16];
    // Four digits is a minimum, not a limit: with prefix "brain." image 7 becomes "brain.0007" and
    // image 12345 becomes "brain.12345".
    std::snprintf(num, sizeof num, "%04d", k);
    std::string name = prefix + num;
    int what = 0;  // 0 the caller's data, 1 colour images, 2 the displayed colours
    bool palette_colours = false;
    if (raw->kind == MRI_rgb) {
      // raw was fetched here only to learn its kind. The picture is made afresh from the index k,
      // so raw is freed first and the two are not held together.
      mri_free(raw);
      out = ISQ_processed_picture(seq, k, false);
      what = 1;
      name += ".pnm";
    } else if (seq->options.save_colour) {
      mri_free(raw);
      out = ISQ_processed_picture(seq, k, true);
      // A short image holds ramp levels and overlay indices, not colours, so it has to go through
      // the viewer's palette before it can be a PNM file. If the conversion gives null, the test
      // for a null out below skips the image.
      if (out != nullptr && out->kind == MRI_short) {
        MRI_IMAGE *rgb = ISQ_short_to_rgb(seq->context, 0, out);
        mri_free(out);
        out = rgb;
        palette_colours = true;
      }
      what = 2;
      name += ".pnm";
    } else {
      if (seq->options.save_natural) {
        MRI_IMAGE *sized = mri_nsize(raw);
        // Only a new image replaces raw; on null or the same pointer the data keep their own size.
        if (sized != nullptr && sized != raw) {
          mri_free(raw);
          raw = sized;
        }
      }
      out = mri_flippo(seq->options.rotation, seq->options.flip_lr, raw);
      // mri_flippo may hand back the image it was given, and freeing raw then would destroy out as
      // well.
      if (out != raw) mri_free(raw);
      // Other kinds keep the bare prefix and number as their name and are written by mri_write
      // instead of as PNM.
      if (out != nullptr && out->kind == MRI_byte) name += ".pnm";
    }
    if (out == nullptr) continue;
    if (first_image && what == 1) std::printf("writing %d x %d RGB images", out->nx, out->ny);
    else if (first_image && what == 2) std::printf("writing %d x %d PNM files", out->nx, out->ny);
    else if (first_image) std::printf("writing %d x %d images", out->nx, out->ny);
    first_image = false;
    std::fflush(stdout);
    // Palette colours that are all grey make a PGM file, as the display's
    // own colours.
    if (palette_colours) out = grey_if_grey(out);
    bool allowed = true;
    if (palette_colours) {
      allowed = !THD_name_exists(name.c_str()) || THD_overwrite_allowed();
      if (!allowed) std::fprintf(stderr, "(FAILED) attempt to overwrite file %s\n", name.c_str());
    } else {
      allowed = ISQ_output_allowed(name);
    }
    const bool pnm = out->kind == MRI_rgb || out->kind == MRI_byte;
    // Reads as allowed and (write result is not 1). A refused file therefore enters neither
    // branch: it is not counted, and no second message follows the refusal.
    if (allowed && (pnm ? mri_write_pnm(name.c_str(), out) : mri_write(name.c_str(), out)) != 1) {
      if (palette_colours)
        std::fprintf(stderr, "couldn't open output file %s\n", name.c_str());
      else
        ERROR_message("%s was not written", name.c_str());
    } else if (allowed) {
      ++written;
    }
    mri_free(out);
  }
  return written;
}

void save_range(KDX_imseq *seq, int first, int last) {
  const int n = seq->status->image_count;
  // Both ends must lie in 0 to n - 1. This comes before the meter is created, so the early return
  // has nothing to take down.
  if (first < 0 || first >= n || last < 0 || last >= n) {
    bell(seq);
    return;
  }
  // The ends may be given in either order: from 9 to 3 saves images 3 to 9.
  if (last < first) std::swap(first, last);
  seq->aux.saver_from = first;
  seq->aux.saver_to = last;
  // The meter appears from 21 images up: 0 to 20 gets one, 0 to 19 does not.
  Widget meter = last - first >= 20 ? KDX_popup_meter(seq->shell, 4) : nullptr;
  const ISQ_save_table *t = ISQ_save_filters();
  const KDX_imseq_options &o = seq->options;
  ISQ_range_job job;
  job.first = first;
  job.last = last;
  job.meter = meter;
  job.voice = ISQ_pipe_voice::range_frame;
  const std::string prefix = seq->aux.saver_prefix;
  const int images = last - first + 1;
  int written = 0;
  bool animation = false, whole = false;
  // The animation flags are tested before save_format, which may still hold the filter chosen
  // earlier.
  if (o.save_gif_anim || o.save_movie) {
    job.kind = o.save_gif_anim ? ISQ_range_kind::agif : ISQ_range_kind::mpeg;
    job.refuse_missing_last = true;
    job.saver_lines = true;
    animation = true;
    whole = ISQ_save_range(seq, prefix, job);
  } else if (o.save_format >= 0 && o.save_format < static_cast<int>(t->filters.size())) {
    job.filter = &t->filters[o.save_format];
    job.digits = 4;
    job.saver_lines = true;
    // The job keeps a pointer to this local, so written must stay in scope until ISQ_save_range
    // returns. Success is then judged by the count, so a single missing image makes the save
    // partial.
    job.written = &written;
    ISQ_save_range(seq, prefix, job);
    whole = written == images;
  } else {
    written = save_background(seq, first, last, meter);
    whole = written == images;
  }
  // Departs from ending every save with "**DONE**": a save that wrote
  // nothing or part said so too, after its errors.
  if (whole) {
    std::printf(". **DONE**\n");
    std::fflush(stdout);
  } else {
    std::printf("\n");
    std::fflush(stdout);
    if (animation)
      ERROR_message("no animation saved for %s", prefix.c_str());
    else
      ERROR_message("%d of %d images saved for %s; %d not saved", written, images, prefix.c_str(), images - written);
  }
  if (meter != nullptr) KDX_popdown_meter(meter);
}

}  // namespace

// Expects a prefix ending in a dot. With suffix jpg, "brain." gives "brain.jpg", and "brain.jpg."
// just loses its last dot, so the suffix is not doubled. Filter suffixes match in any case, but
// pnm must match exactly: "brain.PNM." gives "brain.PNM.pnm". A null or empty suffix means PNM.
std::string ISQ_single_save_name(const std::string &prefix, const char *suffix) {
  const bool filter = suffix != nullptr && suffix[0] != '\0';
  const std::string tail = filter ? "." + std::string(suffix) + "." : ".pnm.";
  const bool has_tail = filter ? ends_with_nocase(prefix, tail) : prefix.ends_with(tail);
  return has_tail ? prefix.substr(0, prefix.size() - 1) : prefix + (filter ? suffix : "pnm");
}

// Takes the suffix with or without its dot: "scan" with "jpg" or ".jpg" gives "scan.jpg", while
// "scan.JPG" stays as it is.
std::string ISQ_suffixed_name(const std::string &name, const char *suffix) {
  if (suffix == nullptr || suffix[0] == '\0') return name;
  const std::string suf = suffix[0] == '.' ? std::string(suffix) : "." + std::string(suffix);
  return ends_with_nocase(name, suf) ? name : name + suf;
}

// Negative numbers count from the end, and a last of 0 means the final image. With 10 images, -3
// to -1 becomes 7 to 9, 2 to 0 becomes 2 to 9, and a first of -20 is held at 0. The resolved ends
// are stored even when the result is false, so a caller's error message shows those. A single
// image is refused only for an animation.
bool ISQ_anim_range(int count, int *first, int *last, bool animation) {
  int a = *first, b = *last;
  if (a < 0) a = std::max(a + count, 0);
  if (b < 0) b += count;
  if (b == 0 || b >= count) b = count - 1;
  *first = a;
  *last = b;
  return !(a > b || (a == b && animation));
}

void ISQ_but_save_CB(Widget w, XtPointer s, XtPointer) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (!live(seq) || w == nullptr || !XtIsWidget(w)) return;
  drop_prefix(seq);
  seq->aux.saver_from = seq->aux.saver_to = -1;
  // Offers the blowup used last time, or 1 if the stored value is outside the 1 to 8 the chooser
  // allows.
  const int blow = (seq->aux.saver_blowup >= 1 && seq->aux.saver_blowup <= 8) ? seq->aux.saver_blowup : 1;
  const KDX_imseq_options &o = seq->options;
  const int last = seq->status->image_count - 1;
  if (o.save_single == 0 || o.save_gif_anim || o.save_movie) {
    // The number of fields is a contract with ISQ_saver_CB: four values mean a range, three a
    // single save with the editor question, two a single save without it. Changing the fields or
    // their order here means changing how values is read there.
    KDX_choose_stuff(w, "Image Saver (Multiple)", ISQ_saver_CB, seq, KDX_STUFF_TEXT, "Prefix", KDX_STUFF_INTEGER,
                     "Blowup ", 1, 8, blow, KDX_STUFF_INTEGER, "From:  ", 0, last, 0, KDX_STUFF_INTEGER, "To:    ", 0,
                     last, last, 0);
    return;
  }
  const ISQ_save_table *t = ISQ_save_filters();
  const int f = o.save_format;
  const bool editor = f >= 0 && f < static_cast<int>(t->filters.size()) && t->filters[f].editor_flag != 0;
  if (editor)
    KDX_choose_stuff(w, "Image Saver (One)", ISQ_saver_CB, seq, KDX_STUFF_TEXT, "Prefix", KDX_STUFF_INTEGER, "Blowup ",
                     1, 8, blow, KDX_STUFF_YESNO, "Open in Gimp?", 0);
  else
    KDX_choose_stuff(w, "Image Saver (One)", ISQ_saver_CB, seq, KDX_STUFF_TEXT, "Prefix", KDX_STUFF_INTEGER, "Blowup ",
                     1, 8, blow, 0);
}

void ISQ_saver_CB(Widget, void *s, int count, void **values) {
  auto *seq = static_cast<KDX_imseq *>(s);
  char *text = (count >= 1 && values != nullptr) ? static_cast<char *>(values[0]) : nullptr;
  const std::string given = text != nullptr ? text : "";
  // The text is copied and freed before any check, so none of the early returns below leaks it.
  XtFree(text);
  if (!live(seq) || count < 2 || count > 4 || given.empty() || given.size() > 32) return;
  ISQ_set_imsave_debug(ORNU_yesenv("ORNU_IMSAVE_DEBUG") != 0);
  ISQ_imsave_debug("IMSAVE: got prefix '%s'\n", given.c_str());
  const ISQ_save_table *t = ISQ_save_filters();
  KDX_imseq_options &o = seq->options;
  // An animation may be selected while the table has no command for it. Only the flag at fault is
  // cleared, and the save stops before a prefix is stored.
  if ((o.save_gif_anim && t->agif.empty()) || (o.save_movie && t->mpeg.empty())) {
    const bool gif = o.save_gif_anim && t->agif.empty();
    KDX_popup_message(seq->save_button,
                      gif ? " \n Animated GIF ORNU logic error!\n Please report this to the ORNU developers.\n "
                          : " \n MPEG-1 ORNU logic error!\n Please report this to the ORNU developers.\n ",
                      KDX_POPUP_CLICK_CLOSES | KDX_POPUP_TIMER_SHORT);
    (gif ? o.save_gif_anim : o.save_movie) = 0;
    return;
  }
  std::string prefix = given;
  // The rest of the saver relies on the closing dot: "brain" becomes "brain.", and a prefix that
  // already ends in one is not given another.
  if (prefix.back() != '.') prefix += '.';
  const bool blank_or_control =
      std::any_of(prefix.begin(), prefix.end(), [](char c) { return std::isspace((unsigned char)c) || std::iscntrl((unsigned char)c); });
  // A lone "." has length 1 and is refused, as is any prefix with a blank or control character in
  // it.
  if (prefix.size() < 2 || prefix.size() > 240 || blank_or_control) {
    bell(seq);
    return;
  }
  seq->aux.saver_prefix = XtNewString(prefix.c_str());
  // Integer answers travel inside the pointer itself, so the value is cast back and never
  // dereferenced.
  seq->aux.saver_blowup = static_cast<int>(reinterpret_cast<intptr_t>(values[1]));
  if (count < 4)
    save_one(seq, count == 3 ? static_cast<const char *>(values[2]) : nullptr);
  else
    save_range(seq, static_cast<int>(reinterpret_cast<intptr_t>(values[2])),
               static_cast<int>(reinterpret_cast<intptr_t>(values[3])));
  drop_prefix(seq);
}

void ISQ_save_format_CB(Widget, void *s, KDX_choose_cbs *cbs) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (!live(seq) || cbs == nullptr || cbs->reason != KDX_CHOOSE_STRLIST - KDX_REASON_OFFSET ||
      (seq->dialog != nullptr && seq->dialog_kind == 0)) {
    // This branch is also reached with a null or dead viewer, so the pointers the bell needs are
    // tested again.
    if (seq != nullptr && seq->context != nullptr) bell(seq);
    KDX_choose_strlist(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
    return;
  }
  const ISQ_save_table *t = ISQ_save_filters();
  const int n = std::max(t->count, 0);
  const int choice = cbs->int_value;
  KDX_imseq_options &o = seq->options;
  // All four are cleared first, so that no more than one of them is on after a choice.
  o.save_natural = o.save_colour = 0;
  o.save_gif_anim = o.save_movie = 0;
  if (choice == 0) {
    o.save_format = -1;
  } else if (choice <= n) {
    // Menu entry 0 is the background save, so entry 1 is filter 0. With three filters, entries 1
    // to 3 give save_format 0 to 2.
    o.save_format = choice - 1;
  } else {
    // The animation entries follow the filters and exist only when their command does. With three
    // filters, GIF is entry 4 and MPEG entry 5, but without GIF, MPEG moves up to 4. This has to
    // match the order in which the menu was built. save_format keeps its old value here.
    int next = n + 1;
    if (!t->agif.empty()) {
      if (choice == next) o.save_gif_anim = 1;
      ++next;
    }
    if (!t->mpeg.empty() && choice == next) o.save_movie = 1;
  }
  KDX_set_widget_label(seq->save_button,
                       o.save_format < 0 && !o.save_gif_anim && !o.save_movie ? "Save:bkg" : ISQ_save_label(&o));
}

bool ISQ_save_raw(KDX_imseq *seq, const char *name) {
  if (!live(seq)) return false;
  const std::string file = (name != nullptr && name[0] != '\0') ? name : "image.raw";
  // Takes the image as fetched, without the display processing that window pictures go through.
  MRI_IMAGE *im = ISQ_getimage(seq->current_index, seq);
  if (im == nullptr) return false;
  INFO_message("Writing one %dx%d raw image (type=%s bytes=%d) to file '%s'", im->nx, im->ny, mri_kind_name(im->kind),
               static_cast<int>(im->pixel_size * im->nvox), file.c_str());
  const bool ok = ISQ_output_allowed(file) && mri_write_raw(file.c_str(), im) == 1;
  if (!ok) ERROR_message("%s was not written", file.c_str());
  mri_free(im);
  return ok;
}

bool ISQ_save_raw_montage(KDX_imseq *seq, const char *name) {
  if (!live(seq)) return false;
  const int cols = std::max(seq->montage[0], 1), rows = std::max(seq->montage[1], 1);
  // A montage of one cell is just the current image. The caller's name is passed on unchanged, so
  // an empty one takes the default of ISQ_save_raw.
  if (cols * rows < 2) {
    INFO_message("save_rawmont: montage not turned on");
    return ISQ_save_raw(seq, name);
  }
  const std::string file = (name != nullptr && name[0] != '\0') ? name : "image_montage.raw";
  const int skip = std::max(seq->montage[2], 0);
  MRI_IMARR *arr = mri_imarr_new();
  int found = 0;
  for (int k = 0; k < cols * rows; ++k) {
    const int n = seq->current_index + ISQ_montage_offset(k, cols, rows, skip);
    MRI_IMAGE *im = nullptr;
    if (n >= 0 && n < seq->status->image_count)
      im = ISQ_getimage(n, seq);
    if (im != nullptr) ++found;
    // Nulls are added too, for numbers out of range or images that could not be fetched, so that
    // every later image keeps its place in the grid.
    mri_imarr_add(arr, im);
  }
  bool ok = false;
  if (found == 0) {
    ERROR_message("Raw montage error: no images found!");
  } else if (MRI_IMAGE *tiled = mri_cat2D(cols, rows, 0, nullptr, arr)) {
    INFO_message("Writing one %dx%d raw image (type=%s bytes=%d) to file '%s'", tiled->nx, tiled->ny,
                 mri_kind_name(tiled->kind), static_cast<int>(tiled->pixel_size * tiled->nvox), file.c_str());
    ok = ISQ_output_allowed(file) && mri_write_raw(file.c_str(), tiled) == 1;
    if (!ok) ERROR_message("%s was not written", file.c_str());
    mri_free(tiled);
  } else {
    ERROR_message("Can't make raw montage for some reason!");
  }
  mri_imarr_destroy(arr);
  return ok;
}

bool ISQ_save_image(KDX_imseq *seq, const char *name, const ISQ_save_filter *filter, const char *suffix) {
  // The filter needs at least one stage because the message below prints the first word of stage
  // 0. These refusals are silent; the caller sees only false.
  if (!live(seq) || filter == nullptr || filter->stages.empty()) return false;
  if (name == nullptr || name[0] == '\0' || std::strlen(name) > 255) return false;
  const std::string file = ISQ_suffixed_name(name, suffix);
  reload_DC_colordef(seq->context);
  MRI_IMAGE *im = ISQ_window_picture(seq, 3);
  if (im == nullptr) return false;
  INFO_message("Writing one %dx%d image to filter '%s'", im->nx, im->ny, filter->stages[0][0].c_str());
  const bool ok = ISQ_write_picture(*filter, file, im, ISQ_pipe_voice::save_routine);
  mri_free(im);
  return ok;
}

bool ISQ_save_image_jpg(KDX_imseq *seq, const char *name) {
  return ISQ_save_image(seq, name, &ISQ_save_filters()->jpeg, ".jpg");
}
bool ISQ_save_image_png(KDX_imseq *seq, const char *name) {
  return ISQ_save_image(seq, name, &ISQ_save_filters()->png, ".png");
}

bool ISQ_save_anim(KDX_imseq *seq, const char *prefix_in, int first, int last, int mode) {
  if (!live(seq)) return false;
  const ISQ_save_table *t = ISQ_save_filters();
  static const char *what[] = {"", "AGIF", "MPEG", "JPEG", "PNG"};
  // Must come before what[mode] is used. Modes 1 to 4 are GIF animation, MPEG animation, JPEG
  // files and PNG files; slot 0 of the names is only a filler.
  if (mode < 1 || mode > 4) return false;
  // An animation needs two things, the command that joins the frames and the filter table's entry
  // for making them (gif_map or ppm); the still modes need just their own filter.
  const bool missing = (mode == 1 && (t->agif.empty() || t->gif_map.stages.empty())) ||
                       (mode == 2 && (t->mpeg.empty() || t->ppm.stages.empty())) ||
                       (mode == 3 && t->jpeg.stages.empty()) || (mode == 4 && t->png.stages.empty());
  if (missing) {
    ERROR_message("Can't save %s - missing filter!\a", what[mode]);
    return false;
  }
  const bool animation = mode <= 2;
  if (!ISQ_anim_range(seq->status->image_count, &first, &last, animation)) {
    ERROR_message("Can't save image range %d..%d!\a", first, last);
    return false;
  }
  std::string prefix = (prefix_in != nullptr && prefix_in[0] != '\0') ? prefix_in : "Anim";
  // Checked after the default name is filled in, so prefix.back() below always has a character to
  // look at.
  if (!THD_filename_is_safe(prefix.c_str())) {
    ERROR_message("Bad image save filename '%s'\a", prefix.c_str());
    return false;
  }
  if (prefix.back() != '.') prefix += '.';
  ISQ_range_job job;
  job.first = first;
  job.last = last;
  job.kind = mode == 1 ? ISQ_range_kind::agif : mode == 2 ? ISQ_range_kind::mpeg : ISQ_range_kind::numbered;
  // Null for both animations, which ISQ_save_range recognises by kind instead.
  job.filter = mode == 3 ? &t->jpeg : mode == 4 ? &t->png : nullptr;
  job.digits = 5;
  job.say_no_frames = false;
  return ISQ_save_range(seq, prefix, job);
}
