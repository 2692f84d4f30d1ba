/*
 * Keeps a fixed, process-wide stack of formatted conditions, with an optional callback told of
 * each push. Pushing formats the caller's own text; the message table is a separate lookup that
 * the push does not consult. Popping, peeking, walking and copying start from the newest entry,
 * while printing runs from the oldest and then empties the stack. The state is plain static data
 * without locking, so threads that share it must be serialised by the callers.
 */
#include "image/dicom/dicom_conditions.h"

#include <cstdarg>
#include <cstring>

#include "image/dicom/dicom_dump.h"

namespace {

constexpr int kStackSize = 100;
DCM_Condition g_stack[kStackSize];
// Index of the newest entry, -1 when the stack is empty; slots above it hold stale data.
int g_top = -1;
void (*g_callback)(DCM_CONDITION, const char *) = nullptr;

struct MessageEntry {
  DCM_CONDITION code;
  const char *text;
};

// The row with a null text ends the table, and both loops over it stop there, so new rows go
// before it. Some codes, such as DCM_STREAM_COMPLETE and DCM_NO_MORE_ELEMENTS, have no row.
const MessageEntry kMessages[] = {
    {DCM_OK, "Normal return from DCM routine"},
    {DCM_ERR_FILE_OPEN, "DCM failed to open file: %s in %s"},
    {DCM_ERR_FILE_ACCESS, "DCM failed to access file: %s in %s"},
    {DCM_ERR_OBJECT_CREATE, "DCM failed to create object in %s"},
    {DCM_ERR_NULL_OBJECT, "NULL object passed to routine %s"},
    {DCM_ERR_ILLEGAL_OBJECT, "Illegal object passed to routine %s"},
    {DCM_ERR_ELEMENT_NOT_FOUND, "Requested element (%x %x) not found in %s"},
    {DCM_ERR_STREAM_LENGTH, "DCM Illegal Stream Length (%ld) (Not enough data to define a full element) in %s"},
    {DCM_ERR_ELEMENT_CREATE, "DCM failed to create element in %s (%04x %04x %d)"},
    {DCM_WARN_UNKNOWN_GROUP, "DCM unrecognized group: %04x in %s"},
    {DCM_WARN_UNKNOWN_ELEMENT, "DCM unrecognized element: (%04x %04x) in %s"},
    {DCM_ERR_ORDER, "DCM group/element out of order (%04x %04x) in %s"},
    {DCM_ERR_LIST, "DCM routine failed on list operation in %s"},
    {DCM_ERR_STREAM_OPTION, "DCM illegal stream option: %s"},
    {DCM_ERR_ILLEGAL_ELEMENT, "DCM attempt to add illegal element: %x %x in %s"},
    {DCM_WARN_INCOMPLETE, "DCM Get Element incomplete in %s"},
    {DCM_ERR_ILLEGAL_CONTEXT, "DCM Illegal context value in %s"},
    {DCM_ERR_ILLEGAL_REPRESENTATION, "DCM Caller specified illegal representation for element (%04x %04x) in %s"},
    {DCM_ERR_ODD_LENGTH, "DCM attempt to add data element (%x %x) with uneven length (%ld)  in %s"},
    {DCM_ERR_ELEMENT_TOO_LONG,
     "DCM Data Element (%04x %04x) longer (%ld) than remaining length (%ld) of data in stream or file in %s"},
    {DCM_ERR_GROUP_NOT_FOUND, "Requested group (%x) not found in %s"},
    {DCM_ERR_FILE_CREATE, "DCM failed to create file %s (%s)"},
    {DCM_ERR_FILE_IO, "DCM io error on file %s (%s)"},
    {DCM_ERR_INSERT, "DCM failed to insert new element (%04x %04x) in %s"},
    {DCM_ERR_SEQUENCE_VALUE, "DCM Cannot retrieve value of element with SQ representation (%08x) in (%s)"},
    {DCM_ERR_FILE_DELETE, "DCM Failed to delete file %s in %s"},
    {DCM_ERR_MALLOC, "DCM Failed to malloc %ld bytes in %s"},
    {DCM_ERR_NULL_ADDRESS, "DCM NULL address passed to routine %s"},
    {DCM_ERR_UNEXPECTED_REPRESENTATION, "DCM Routine %s expected %s representation for element %04x %04x"},
    {DCM_ERR_BAD_ELEMENT_IN_GROUP, "DCM Bad element (%04x %04x) found in group %04x in %s"},
    {DCM_WARN_CALLBACK_ABORTED, "DCM Callback aborted by user in %s"},
    {DCM_ERR_STREAM_READ, "DCM Failed to read stream in %s"},
    {DCM_ERR_UNKNOWN_VR, "DCM Unrecognized VR code (%s) in %s"},
    {DCM_ERR_INCORRECT_VR, "DCM Incorrect VR (%s) for attribute with tag %08x"},
    {DCM_ERR_EXPORT_BUFFER, "DCM Caller's export buffer length (%d) is too short in %s"},
    {DCM_ERR_OFFSET, "DCM Offset value (%d) larger than attribute length (%d) in %s"},
    {DCM_ERR_OFFSET_LENGTH, "DCM Combination of offset, length (%d %d) is longer than element length (%d) in %s"},
    {DCM_ERR_NOT_SEQUENCE, "DCM Attempt to perform sequence operation on element (%04x %04x) not a sequence in %s"},
    {DCM_WARN_GENERAL, "DCM General warning in %s: %s"},
    {DCM_ERR_ODD_FRAGMENT, "DCM attempt to add fragment with uneven length (%ld) in %s"},
    {0, nullptr},
};

void print_all(FILE *out) {
  // Prints nothing when g_top is -1. The mask and cast fit the code to %x where unsigned long is
  // 64 bits wide.
  for (int i = 0; i <= g_top; i++)
    fprintf(out, "%8x %s\n", static_cast<unsigned>(g_stack[i].code & 0xFFFFFFFFUL), g_stack[i].text);
}

}  // namespace

DCM_CONDITION PushCondition(DCM_CONDITION code, const char *format, ...) {
  // Formatted here first and copied afterwards, so an argument may point at text in the very slot
  // that is about to be overwritten. Longer messages are cut to 255 characters.
  char text[256];
  if (format == nullptr) {
    snprintf(text, sizeof text, "%s", "NULL Control string passedto PushCondition");
  } else {
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
  }
  g_top++;
  g_stack[g_top].code = code;
  memcpy(g_stack[g_top].text, text, sizeof text);
  // The entry is already on the stack when the callback runs, so the callback can peek at it; a
  // callback that pushes re-enters this function.
  if (g_callback != nullptr) g_callback(code, g_stack[g_top].text);
  // With 100 slots this fires when g_top reaches 98, the 99th entry. Everything is printed and
  // only slot 0 stays, so a pop after that returns the oldest condition, not the one just pushed.
  if (g_top >= kStackSize - 2) {
    print_all(stderr);
    fprintf(stderr, "CONDITION Stack overflow\n");
    g_top = 0;
  }
  return code;
}

DCM_CONDITION PopCondition(int clear) {
  DCM_CONDITION code = g_top < 0 ? DCM_COND_EMPTY : g_stack[g_top].code;
  // The code was read above, so clearing still returns the former top. Zero is included because
  // popping the last entry and popping an empty stack both end at -1.
  if (clear != 0 || g_top <= 0)
    g_top = -1;
  else
    g_top--;
  return code;
}

DCM_CONDITION PeekCondition(DCM_CONDITION *code, char *text, int length) {
  DCM_CONDITION top = g_top < 0 ? DCM_COND_EMPTY : g_stack[g_top].code;
  if (code != nullptr) *code = top;
  // Either output may be null; a length of 1 yields just the terminator.
  if (text != nullptr && length >= 1) {
    text[0] = '\0';
    if (g_top >= 0) snprintf(text, static_cast<size_t>(length), "%s", g_stack[g_top].text);
  }
  return top;
}

DCM_CONDITION ForEachCondition(int (*callback)(DCM_CONDITION, const char *)) {
  if (callback == nullptr) return DCM_COND_EMPTY;
  // The callback gets a pointer into the stack itself, so it must copy a text it wants to keep
  // beyond later pushes.
  for (int i = g_top; i >= 0; i--)
    if (callback(g_stack[i].code, g_stack[i].text) == 0) break;
  return DCM_COND_EMPTY;
}

DCM_CONDITION SetConditionCallback(void (*callback)(DCM_CONDITION, const char *)) {
  g_callback = callback;
  return DCM_COND_EMPTY;
}

void PrintConditions(void) { PrintConditionsTo(stderr); }

void PrintConditionsTo(FILE *out) {
  // A null `out` skips the printing but the stack is still emptied.
  if (out != nullptr) print_all(out);
  g_top = -1;
}

void CopyConditionText(char *buffer, int length) {
  if (buffer == nullptr || length < 1) return;
  buffer[0] = '\0';
  if (length < 3 || g_top < 0) return;
  char *at = buffer;
  int remaining = length;
  // Each round needs room for at least one character, a newline and the NUL. With length 10 and
  // texts "abcdef" and "xyz", the first takes 7 bytes and leaves 3, so the second is cut to "x"
  // and its newline, and the NUL fills the last byte.
  for (int i = g_top; i >= 0 && remaining >= 3; i--) {
    int n = static_cast<int>(strlen(g_stack[i].text));
    if (n > remaining - 2) n = remaining - 2;
    memcpy(at, g_stack[i].text, static_cast<size_t>(n));
    at[n] = '\n';
    at[n + 1] = '\0';
    // Steps over the newline but not the NUL, which the next text overwrites.
    at += n + 1;
    remaining -= n + 1;
  }
}

int DCM_ConditionDepth(void) { return g_top + 1; }

const char *DCM_MessageText(DCM_CONDITION code) {
  for (const MessageEntry *m = kMessages; m->text != nullptr; m++)
    if (m->code == code) return m->text;
  return nullptr;
}

void DCM_PrintMessageTable(void) {
  for (const MessageEntry *m = kMessages; m->text != nullptr; m++)
    XVQ_printf("%8lx %8ld %s\n", m->code, static_cast<long>(m->code), m->text);
}
