// The overlay-colour, integer and vector choosers.
#include <Xm/Xm.h>

#include <cstdio>

#include "widgets/chooser_frame.h"
#include "widgets/choosers.h"
#include "widgets/context_help.h"
#include "widgets/display_context.h"
#include "widgets/option_menu.h"

namespace {

using namespace chooser_frame;

// Lets the user pick an overlay colour, an integer or a set of numbers, through one static record
// per kind. The entry points check the caller, open a new shell, free the controls left from the
// previous request, build new ones and store them in the record for KDX_choose_CB to read. Closing
// with a null caller leaves the controls in the record until the next request frees them.
KDX_chooser_record colour_record, integer_record, vector_record;
const char *const kActions[] = {"Quit", "Apply", "Set"};

// Resetting the pointer and the count makes a second call harmless, and the first request, when
// both are still zero, passes through without effect.
void free_vector_fields() {
  for (int i = 0; i < vector_record.vector_count; ++i) KDX_free_arrowval(vector_record.vector_fields[i]);
  XtFree(reinterpret_cast<char *>(vector_record.vector_fields));
  vector_record.vector_fields = nullptr;
  vector_record.vector_count = 0;
}

}  // namespace

void KDX_choose_ovcolor(Widget caller, KDX_DC *dc, int initial, KDX_choose_callback cb, void *data) {
  Widget *shell = shell_slot(KDX_SHELL_OVCOLOR);
  if (caller == nullptr) {
    close_shell(shell);
    return;
  }
  // A missing context or overlay table counts as 0 colours, so the test below refuses both cases.
  const int count = dc != nullptr && dc->overlays != nullptr ? dc->overlays->count : 0;
  if (!XtIsWidget(caller) || !XtIsRealized(caller) || count < 2) {
    std::fprintf(stderr, "\n*** illegal call to KDX_choose_ovcolor: %s %d\n", XtName(caller), count);
    return;
  }
  // As unsigned, -1 turns into a huge number, so one comparison catches both ends: with 7 colours,
  // -1 and 7 both become 1. Index 1 exists because fewer than two colours were refused above.
  if (static_cast<unsigned>(initial) >= static_cast<unsigned>(count)) initial = 1;
  Widget rc = new_shell(caller, shell, kMoveOnly);
  // On the first request value_field is still null, so KDX_free_arrowval has to accept null.
  KDX_free_arrowval(colour_record.value_field);
  KDX_arrowval *menu = new_KDX_colormenu(rc, "Color ", dc, 0, count - 1, initial, nullptr, nullptr);
  KDX_reghelp_children(menu->row_column, "Click this button\nto pop up a menu\nof overlay colors");
  KDX_reghint_children(menu->row_column, "Overlay colors");
  start_record(&colour_record, KDX_CHOOSE_OVCOLOR, *shell, caller, cb, data);
  colour_record.dc = dc;
  colour_record.value_field = menu;
  action_row(rc, kActions, 3, KDX_choose_CB, &colour_record);
  int x = 0, y = 0;
  caller_point(caller, 5, &x, &y);
  pop_up(*shell, rc, x, y);
}

void KDX_choose_integer(Widget caller, const char *label, int bottom, int top, int initial, KDX_choose_callback cb,
                        void *data) {
  Widget *shell = shell_slot(KDX_SHELL_INTEGER);
  if (caller == nullptr) {
    close_shell(shell);
    return;
  }
  if (refuse_unrealized(caller, "\n*** illegal call to KDX_choose_integer: %s\n")) return;
  Widget rc = new_shell(caller, shell, kMoveOnly);
  KDX_free_arrowval(integer_record.value_field);
  KDX_arrowval *av =
      new_KDX_arrowval(rc, label, 1, bottom, top, initial, AVTEXT_EDITABLE, 0, nullptr, nullptr, nullptr, nullptr);
  av->wrap_allowed = 1;
  KDX_reghelp_children(av->row_column, "Use arrows to\nsee what choices\nare available");
  KDX_reghint_children(av->row_column, "Pick value");
  // Integers share the string list's kind, 702, so the callback sees reason 202 and finds the
  // answer in int_value.
  start_record(&integer_record, KDX_CHOOSE_STRLIST, *shell, caller, cb, data);
  integer_record.value_field = av;
  action_row(rc, kActions, 3, KDX_choose_CB, &integer_record);
  int x = 0, y = 0;
  caller_point(caller, 5, &x, &y);
  pop_up(*shell, rc, x, y);
}

void KDX_choose_vector(Widget caller, const char *label, int count, const char *labels[], const float *initial,
                       KDX_choose_callback cb, void *data) {
  Widget *shell = shell_slot(KDX_SHELL_VECTOR);
  if (caller == nullptr || count <= 0) {
    close_shell(shell);
    return;
  }
  if (refuse_unrealized(caller, "\n*** illegal call to KDX_choose_vector: %s\n")) return;
  Widget rc = new_shell(caller, shell, kMoveOnly);
  // This has to come before the record takes the new count and array, since the loop inside relies
  // on the old ones.
  free_vector_fields();
  if (label != nullptr) {
    title_label(rc, label, false);
    separator(rc, true);
  }
  // Allocated with XtCalloc to match the XtFree in free_vector_fields.
  auto **fields = reinterpret_cast<KDX_arrowval **>(XtCalloc(static_cast<Cardinal>(count), sizeof(KDX_arrowval *)));
  for (int i = 0; i < count; ++i)
    fields[i] = new_KDX_arrowval(rc, labels != nullptr ? labels[i] : nullptr, 1, -99999, 99999, 0, AVTEXT_EDITABLE,
                                 0, nullptr, nullptr, nullptr, nullptr);
  start_record(&vector_record, KDX_CHOOSE_VECTOR, *shell, caller, cb, data);
  vector_record.vector_fields = fields;
  vector_record.vector_count = count;
  action_row(rc, kActions, 3, KDX_choose_CB, &vector_record);
  int x = 0, y = 0;
  caller_point(caller, 5, &x, &y);
  pop_up(*shell, rc, x, y);
  // The spinners start at 0 and take their float values here, so a fraction such as 2.5 need not
  // pass through an integer argument. A null array leaves them at 0.
  if (initial != nullptr)
    for (int i = 0; i < count; ++i) AV_assign_fval(fields[i], initial[i]);
}

// The array still belongs to the record: the next accepted vector request frees it, so callers
// must not free it or keep the pointer.
KDX_arrowval **KDX_choose_vector_fields(int *count) {
  if (count != nullptr) *count = vector_record.vector_count;
  return vector_record.vector_fields;
}
