/*
 * Holds one static table of X resource lines for each colour scheme and picks a table by scheme
 * code. A table is its own fonts and colours followed by the shared lines, whose last entry is the
 * null pointer that ends the list for the toolkit, so the shared macro has to stay last in each
 * table. Lines naming a part, such as *help*background, win over the general *background for
 * widgets under that part, whatever their order. The doubled backslash in the translation lines
 * leaves a backslash and an n in the string, which the resource parser turns into the line break
 * between two bindings.
 */
#include "viewer/session/fallback_resources.h"

#include "viewer/common_fields.h"

namespace {

// Lines of every scheme that keep hostile input from stopping the viewer.
// No window uses drag and drop, and with it on a button-2 drag over a text
// field can leave the event loop spinning inside the toolkit: both protocol
// styles are none.  Text fields take at most 16384 typed or pasted
// characters (a path fits four times): some 300,000 end the program with an
// X BadLength error when the field is drawn.
#define PLIV_SAFETY_RESOURCE_LINES                                                          \
  "*dragInitiatorProtocolStyle: XmDRAG_NONE", "*dragReceiverProtocolStyle: XmDRAG_NONE", \
      "*XmTextField.maxLength: 16384"

// The lines that differ between schemes, then the shared lines.
#define PLIV_SHARED_RESOURCE_LINES                                                                                  \
  "*glxarea*width: 300", "*glxarea*height: 300", "*frame*x: 20", "*frame*y: 20", "*frame*topOffset: 20",            \
      "*frame*bottomOffset: 20", "*frame*rightOffset: 20", "*frame*leftOffset: 20", "*frame*shadowType: SHADOW_IN", \
      "*font8*fontList: 8x13=charset1", "*font7*fontList: 7x13=charset1", "*font6*fontList: 6x10=charset1",         \
      "*pbar*fontList: 6x10=charset1", "*imseq*fontList: 7x13=charset1", "*borderWidth: 0",                         \
      "*XmLabel.translations: #override<Btn2Down>:", "*help*helpborder: False", "*help*waitPeriod: 1066",           \
      "*help*cancelWaitPeriod: 50",                                                                                 \
      "*XmList.translations: #override<Btn4Down>: ListPrevItem()\\n<Btn5Down>: ListNextItem()",                     \
      "*XmText.translations: #override<Btn4Down>: previous-line()\\n<Btn5Down>: next-line()",                       \
      "*XmScrollBar.translations: #override<Btn4Down>: IncrementUpOrLeft(0) IncrementUpOrLeft(1)\\n<Btn5Down>: "    \
      "IncrementDownOrRight(1) IncrementDownOrRight(0)",                                                            \
      PLIV_SAFETY_RESOURCE_LINES, nullptr

// White on black with gray70 menus. The general font is the regular 9x15 and only widgets under
// table get the bold one, so the separate table line is needed here. This is also the set used
// before the common fields exist.
const char *euro[] = {"*fontList: 9x15=charset1", "*table*fontList: 9x15bold=charset1",
                      "*background: black",       "*menu*background: gray70",
                      "*borderColor: gray70",     "*foreground: white",
                      "*troughColor: LightCyan2", "*help*background: black",
                      "*help*foreground: yellow", "*help*fontList: 9x15=charset1",
                      "*cluefont: 9x15",          "*hotcolor: blue2",
                      "*buthighlight: gray60",    PLIV_SHARED_RESOURCE_LINES};
// Yellow on gray30, with menus in the same gray. There is no line for table: those widgets fall
// under the general fontList, which is already the bold 9x15.
const char *ornu[] = {"*fontList: 9x15bold=charset1", "*background: gray30",      "*menu*background: gray30",
                      "*borderColor: gray30",         "*foreground: yellow",      "*troughColor: green",
                      "*help*background: black",      "*help*foreground: yellow", "*help*fontList: 9x15bold=charset1",
                      "*cluefont: 9x15bold",          "*hotcolor: blue2",         "*buthighlight: gray60",
                      PLIV_SHARED_RESOURCE_LINES};
// LightCyan2 on navy. The hot colour is azure where the other tables use blue2, which would be
// hard to tell from the navy background.
const char *redudez[] = {"*fontList: 9x15bold=charset1",
                         "*table*fontList: 9x15bold=charset1",
                         "*background: navy",
                         "*menu*background: gray30",
                         "*borderColor: gray30",
                         "*foreground: LightCyan2",
                         "*troughColor: green",
                         "*help*background: black",
                         "*help*foreground: yellow",
                         "*help*fontList: 9x15bold=charset1",
                         "*cluefont: 9x15bold",
                         "*hotcolor: azure",
                         "*buthighlight: gray20",
                         PLIV_SHARED_RESOURCE_LINES};
// Black on white, and the one table whose help windows have a white background as well. As in the
// other tables, cluefont names the same font as the general fontList but without the charset tag,
// so a font change has to be made in both lines, and in the help line too.
const char *print[] = {"*fontList: 9x15=charset1", "*table*fontList: 9x15bold=charset1",
                       "*background: white",       "*menu*background: gray10",
                       "*borderColor: gray10",     "*foreground: black",
                       "*troughColor: LightCyan2", "*help*background: white",
                       "*help*foreground: gray70", "*help*fontList: 9x15=charset1",
                       "*cluefont: 9x15",          "*hotcolor: blue2",
                       "*buthighlight: gray20",    PLIV_SHARED_RESOURCE_LINES};
// Black on gray50. Besides its own code this set serves any code without a case in the switch, so
// an edit here also changes what an unknown scheme looks like.
const char *defaults[] = {"*fontList: 9x15bold=charset1", "*table*fontList: 9x15bold=charset1",
                          "*background: gray50",          "*menu*background: gray30",
                          "*borderColor: gray30",         "*foreground: black",
                          "*troughColor: green",          "*help*background: black",
                          "*help*foreground: yellow",     "*help*fontList: 9x15bold=charset1",
                          "*cluefont: 9x15bold",          "*hotcolor: blue2",
                          "*buthighlight: gray60",        PLIV_SHARED_RESOURCE_LINES};

#undef PLIV_SHARED_RESOURCE_LINES
#undef PLIV_SAFETY_RESOURCE_LINES

}  // namespace

// The result is never null and points at the table itself, not a copy, so two calls with the same
// scheme give the same pointer.
char **PLIV_fallback_resources_of(int scheme) {
  // The toolkit takes the lines as modifiable strings and never writes them.
  switch (scheme) {
    case PLIV_CP_EURO: return const_cast<char **>(euro);
    case PLIV_CP_ORNU: return const_cast<char **>(ornu);
    case PLIV_CP_REDUDEZ: return const_cast<char **>(redudez);
    case PLIV_CP_PRINT: return const_cast<char **>(print);
    // Takes code 0 and strays alike: a scheme of 7 gets the same lines as 0.
    default: return const_cast<char **>(defaults);
  }
}

char **PLIV_get_fallbackResources(void) {
  // Both pointers are tested before the pattern is read, as X is a separate structure. The two
  // fallbacks differ: missing fields give EURO, while fields holding an unknown code give the
  // default table. The pattern is read afresh at each call, so a later change of scheme does not
  // alter a table already handed out.
  const int scheme = (PLIVg_CF != nullptr && PLIVg_CF->X != nullptr) ? PLIVg_CF->X->ColorPattern : PLIV_CP_EURO;
  return PLIV_fallback_resources_of(scheme);
}
