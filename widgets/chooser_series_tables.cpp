// The time-series and table choosers: one item from an array of images
// (each row a series) or of tables, listed by name and size.
#include <Xm/List.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/mri_image.h"
#include "markup/ni_columns.h"
#include "runtime/environ.h"
#include "runtime/upcall_defaults.h"
#include "widgets/chooser_frame.h"
#include "widgets/choosers.h"
#include "widgets/context_help.h"
#include "widgets/display_context.h"
#include "widgets/plot_rgb_window.h"
#include "widgets/plot_x11.h"
#include "widgets/popup_message.h"
#include "widgets/tsplot_windows.h"

namespace {

using namespace chooser_frame;

// Lists images or tables by name and size and lets the user pick one, with an extra button that
// previews the selection. Both entry points turn their array into Entry values through entries_of
// and pass them to build, which makes the dialog and fills the record of that chooser. The preview
// callbacks find the selected row with first_selected and use it as an index into the array kept
// in the record, so list rows and array elements must stay in step. Plotting goes through g_hooks,
// which can be replaced while the program runs.
KDX_chooser_record series_record, table_record;
// The series in a plot window of their own (the window owns the plot).
void plot_series_in_window(Display *dpy, int points, int series, float **rows, const char *x_label, const char *title) {
  // The window draws through the kit's RGB-image renderer; without a display context for this
  // display that renderer could draw nothing, so the plain X11 drawing stays.
  const KDX_DC *dc = DC_first_context();
  if (dc != nullptr && dc->display == dpy) memplot_set_X11_drawfunc(memplot_to_window_CB);
  plot_ts_window(dpy, points, nullptr, series, rows, x_label, nullptr, title, nullptr, nullptr);
}

// The defaults stay constant so that KDX_install_chooser_hooks can fill members left null from
// them at a later time.
const KDX_ChooserHooks kOwn = {.plot_series = plot_series_in_window};
KDX_ChooserHooks g_hooks = kOwn;

constexpr const char *kNoName = "** NO NAME ??";

// One list row. While present is false the name and sizes have no meaning, and the row shows the
// chooser's text for a missing item.
struct Entry {
  bool present = false;
  std::string name;
  int a = 0, b = 0;
};

// Counts characters, so a minus sign is included: 128 gives 3 and -5 gives 2.
int digits(int v) { return static_cast<int>(std::to_string(v).size()); }

// Shared by both choosers: entries (name and two sizes, or a missing item).
void build(Widget caller, const char *label, int which, KDX_chooser_record *rec, int kind, void *items,
           const std::vector<Entry> &entries, const char *missing, const char *extra_button, int initial,
           KDX_choose_callback cb, void *data) {
  Widget *shell = shell_slot(which);
  // The row limit is read once and then kept, so it is asked for here with the caller's display,
  // before the list is built, to let that display's X resource count.
  KDX_chooser_list_limit(caller != nullptr ? XtDisplay(caller) : nullptr);
  close_shell(shell);
  rec->shell = nullptr;
  // An empty array still closes the previous chooser, since this test comes after close_shell.
  if (entries.empty()) return;
  Widget rc = new_shell(caller, shell, kMoveAndClose);
  std::string title = "----Choose One----";
  if (label != nullptr) title += std::string("\n") + label;
  Widget title_widget = title_label(rc, title.c_str(), true);
  separator(rc, true);

  // The widest name and numbers set the columns. With "run1" 64 x 3 and "resting" 128 x 36 the
  // widths are 7, 3 and 2, giving "run1    [ 64 x  3]" above "resting [128 x 36]".
  int name_width = 1, a_width = 1, b_width = 1;
  for (const Entry &e : entries) {
    const int n = static_cast<int>((e.present ? e.name : std::string(missing)).size());
    if (n > name_width) name_width = n;
    if (e.present && digits(e.a) > a_width) a_width = digits(e.a);
    if (e.present && digits(e.b) > b_width) b_width = digits(e.b);
  }
  std::vector<std::string> texts;
  for (const Entry &e : entries)
    texts.push_back(e.present ? KDX_chooser_entry_text(e.name.c_str(), e.a, e.b, name_width, a_width, b_width)
                              : std::string(missing));
  // The pointers are taken once texts is complete; adding a string later could move the others and
  // leave these dangling.
  std::vector<const char *> ptrs;
  for (const std::string &t : texts) ptrs.push_back(t.c_str());
  const int count = static_cast<int>(entries.size());
  Widget list = scrolled_list(rc, count, ptrs.data(), KDX_LIST_SINGLE);
  // Motif counts list positions from 1, and False keeps the selection from calling callbacks. With
  // 40 entries, 25 visible rows and initial 30, position 31 becomes the bottom row, so rows 7 to
  // 31 show. An index out of range selects nothing.
  if (initial >= 0 && initial < count) {
    XmListSelectPos(list, initial + 1, False);
    if (initial >= KDX_chooser_visible_rows(count)) XmListSetBottomPos(list, initial + 1);
  }
  XtAddCallback(list, XmNdefaultActionCallback, KDX_choose_CB, rec);
  KDX_register_help(list, kSingleHelp);
  KDX_register_help(title_widget, kSingleHelp);

  start_record(rec, kind, *shell, caller, cb, data);
  rec->choice_widget = list;
  // This is the caller's array, not a copy. Plot and View read it when pressed, so it has to live
  // as long as the chooser.
  rec->items = items;
  const char *const actions[] = {"Quit", extra_button, "Apply", "Set"};
  action_row(rc, actions, 4, KDX_choose_CB, rec, kind == KDX_CHOOSE_TCSV ? Hints::Table : Hints::Lists);
  int x = 0, y = 0;
  caller_point(caller, 5, &x, &y);
  pop_up(*shell, rc, x, y);
}

// The first selected 0-based position of the record's list, or -1.
int first_selected(KDX_chooser_record *rec) {
  // Motif allocates the position array and the caller frees it. Starting from null lets XtFree run
  // harmlessly when nothing was selected.
  int *positions = nullptr;
  int count = 0;
  int first = -1;
  if (rec->choice_widget != nullptr && XmListGetSelectedPos(rec->choice_widget, &positions, &count) && count > 0)
    first = positions[0] - 1;
  XtFree(reinterpret_cast<char *>(positions));
  return first;
}

}  // namespace

std::string KDX_chooser_entry_text(const char *name, int a, int b, int name_width, int a_width, int b_width) {
  // A name of 253 characters and two numbers of 11 make 281 characters with the punctuation, so
  // entries from build fit.
  char buf[400];
  std::snprintf(buf, sizeof(buf), "%-*.253s [%*d x %*d]", name_width, name != nullptr ? name : kNoName, a_width, a,
                b_width, b);
  return buf;
}

void KDX_install_chooser_hooks(const KDX_ChooserHooks &hooks) { g_hooks = ORNU_with_defaults(hooks, kOwn); }
const KDX_ChooserHooks &KDX_chooser_hooks(void) { return g_hooks; }

namespace {

// The entries of n items, item(i) giving (name, a, b) of a present item.
template <typename Item, typename Sizes>
std::vector<Entry> entries_of(int n, Item item, Sizes sizes) {
  std::vector<Entry> entries;
  for (int i = 0; i < n; ++i) {
    Entry e;
    if (const auto *it = item(i); it != nullptr) {
      const char *name = nullptr;
      sizes(it, &name, &e.a, &e.b);
      e.present = true;
      // Cut to the same 253 characters that KDX_chooser_entry_text prints; otherwise one very long
      // name would pad the other rows beyond what is shown of it.
      e.name = std::string(name != nullptr ? name : kNoName).substr(0, 253);
    }
    // A missing item gets a row too, because the list position serves as the array index later on.
    entries.push_back(e);
  }
  return entries;
}

// A null caller closes the chooser; an unrealized one is refused.
bool closed_or_refused(Widget caller, int which, KDX_chooser_record *rec, const char *illegal) {
  if (caller == nullptr) {
    close_shell(shell_slot(which));
    rec->shell = nullptr;
    return true;
  }
  // True tells the chooser to return at once, before build, so a refused request leaves an open
  // chooser as it was.
  return refuse_unrealized(caller, illegal);
}

}  // namespace

void KDX_choose_timeseries(Widget caller, const char *label, MRI_IMARR *images, int initial, KDX_choose_callback cb,
                           void *data) {
  if (closed_or_refused(caller, KDX_SHELL_TIMESERIES, &series_record,
                        "\n*** illegal call to KDX_choose_timeseries %s\n"))
    return;
  // A null array counts as 0 items, which makes build close the old chooser and open none. An
  // image with nx 128 and ny 36 is 36 series of 128 points.
  const auto entries = entries_of(
      images != nullptr ? images->num : 0, [&](int i) { return images->imarr[i]; },
      [](const MRI_IMAGE *im, const char **name, int *a, int *b) {
        *name = im->name;
        *a = im->nx;
        *b = im->ny;
      });
  build(caller, label, KDX_SHELL_TIMESERIES, &series_record, KDX_CHOOSE_TIMESERIES, images, entries,
        "** NULL series ??", "Plot", initial, cb, data);
}

void KDX_choose_tcsv(Widget caller, const char *label, KDX_table_array *tables, int initial, KDX_choose_callback cb,
                     void *data) {
  if (closed_or_refused(caller, KDX_SHELL_TCSV, &table_record, "\n*** illegal call to KDX_choose_tcsv %s\n")) return;
  // A table is listed under its title, with vec_len and vec_num as the two sizes.
  const auto entries = entries_of(
      tables != nullptr ? tables->num : 0, [&](int i) { return tables->elements[i]; },
      [](const NI_element *nel, const char **name, int *a, int *b) {
        *name = nel->title;
        *a = nel->vec_len;
        *b = nel->vec_num;
      });
  build(caller, label, KDX_SHELL_TCSV, &table_record, KDX_CHOOSE_TCSV, tables, entries, "** NULL file ??", "View",
        initial, cb, data);
}

void KDX_chooser_plot_CB(Widget w, XtPointer client_data, XtPointer) {
  auto *rec = static_cast<KDX_chooser_record *>(client_data);
  if (rec == nullptr || rec->items == nullptr) return;
  const int p = first_selected(rec);
  if (p < 0) {
    XBell(XtDisplay(w), 100);
    return;
  }
  auto *images = static_cast<MRI_IMARR *>(rec->items);
  // The index is checked against the present count, as the caller's array may have shrunk since
  // the list was made.
  MRI_IMAGE *im = p < images->num ? images->imarr[p] : nullptr;
  if (im == nullptr) return;
  // The data is read through a float pointer below, so another pixel type would be misread.
  if (im->kind != MRI_float) {
    KDX_popup_message(w, "Can't plot\nnon-float data!", KDX_POPUP_CLICK_CLOSES | KDX_POPUP_TIMER_LONG);
    return;
  }
  auto *pixels = static_cast<float *>(mri_data_pointer(im));
  std::vector<float *> rows(static_cast<size_t>(im->ny));
  // Row j starts j * nx values into the image: with nx 128, row 2 starts at 256. The rows point
  // into the image's own data, and the vector of pointers ends with this callback. The size_t
  // product avoids int overflow on large images.
  for (int j = 0; j < im->ny; ++j) rows[static_cast<size_t>(j)] = pixels + static_cast<size_t>(j) * im->nx;
  g_hooks.plot_series(XtDisplay(w), im->nx, im->ny, rows.data(), "index", im->name);
}

void KDX_chooser_view_CB(Widget w, XtPointer client_data, XtPointer) {
  auto *rec = static_cast<KDX_chooser_record *>(client_data);
  if (rec == nullptr || rec->items == nullptr) return;
  const int p = first_selected(rec);
  if (p < 0) {
    XBell(XtDisplay(w), 100);
    return;
  }
  auto *tables = static_cast<KDX_table_array *>(rec->items);
  // A row that stands for a null table, or one past the present count, ends the callback without a
  // popup.
  NI_element *nel = p < tables->num ? tables->elements[p] : nullptr;
  if (nel == nullptr) return;
  // A setting that comes out below 1, such as 0, gives 4 rows.
  int rows = static_cast<int>(ORNU_numenv("ORNU_TCSV_VIEWNUM"));
  if (rows < 1) rows = 4;
  char *text = NI_element_table_text(nel, rows, nullptr);
  if (text != nullptr) {
    KDX_popup_message(w, text, KDX_POPUP_CLICK_CLOSES);
    std::free(text);
  }
}
