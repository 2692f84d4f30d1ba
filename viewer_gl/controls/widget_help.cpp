/*
 * Keeps two process-wide maps: help texts by name, and help names by live widget.
 * PLIV_Register_Widget_Help is the one writer of entries; the arrow-field routine derives part
 * names and calls it for each part. Lookup by name, the text dump and the widget-to-name search
 * then read the maps. Widget destruction removes the widget's name but leaves its entry, so the
 * help text outlives the window. Nothing here locks the maps.
 */
#include "viewer_gl/controls/widget_help.h"

#include <X11/StringDefs.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>

#include "widgets/context_help.h"

namespace {

struct Entry {
  int kind = 0;
  std::string hint;
  bool has_hint = false;
  std::string help;
  bool has_help = false;
};

// Built on first call, so registration works whatever the order of static initialization. The
// map's sorted keys give the text dump its name order.
std::map<std::string, Entry> &registry() {
  static std::map<std::string, Entry> r;
  return r;
}

// The help name each widget was registered under, while it lives.
std::map<Widget, std::string> &names() {
  static std::map<Widget, std::string> m;
  return m;
}
// Without this, a new widget allocated at a freed address would inherit the old one's name.
void forget_name_CB(Widget w, XtPointer, XtPointer) { names().erase(w); }

}  // namespace

bool PLIV_Register_Widget_Help(Widget w, int kind, const char *name, const char *hint, const char *help) {
  if (name == nullptr) return false;
  Entry e;
  e.kind = kind;
  e.has_hint = hint != nullptr;
  if (hint != nullptr) e.hint = hint;
  e.has_help = help != nullptr;
  if (help != nullptr) e.help = help;  // copied: callers may pass texts built for the call
  // Replaces the whole entry: registering again with a null hint drops the stored hint too.
  registry()[name] = e;
  if (w != nullptr) {
    // Only a widget's first registration adds the destroy callback; later ones just change its
    // name.
    if (names().find(w) == names().end()) XtAddCallback(w, XtNdestroyCallback, forget_name_CB, nullptr);
    names()[w] = name;
  }
  if (w != nullptr && hint != nullptr) KDX_register_hint(w, hint);
  if (w != nullptr && help != nullptr) KDX_register_help(w, help);
  return true;
}

void PLIV_Register_ArrowField_Help(const char *name, Widget label, Widget up, Widget down, Widget text, int type,
                                   const char *hint, const char *help) {
  if (name == nullptr || (hint == nullptr && help == nullptr)) return;
  const char *part_help = help != nullptr ? help : hint;
  // The base name is cut to 240 characters before the suffix, so longer names that agree up to
  // there share their part entries.
  auto part = [name](const char *what) { return std::string(name).substr(0, 240) + "->" + what; };
  PLIV_Register_Widget_Help(label, label != nullptr ? PLIV_HELP_WIDGET : PLIV_HELP_CONTAINER, part("label").c_str(),
                            nullptr, part_help);
  PLIV_Register_Widget_Help(up, PLIV_HELP_WIDGET, part("up").c_str(), nullptr, part_help);
  PLIV_Register_Widget_Help(down, PLIV_HELP_WIDGET, part("down").c_str(), nullptr, part_help);
  std::string field_help = part_help;
  // A field with only a hint gets no wheel note, even when numeric.
  if (help != nullptr && (type == 2 || type == 3))
    field_help += ":LR:\nFor numeric arrow fields, you can also change values by scrollingwith the pointer over the "
                  "text field.";
  PLIV_Register_Widget_Help(text, PLIV_HELP_WIDGET, part("val").c_str(), nullptr, field_help.c_str());
}

bool PLIV_Widget_Help_Entry(const char *name, int *kind, const char **hint, const char **help) {
  if (name == nullptr) return false;
  auto it = registry().find(name);
  if (it == registry().end()) return false;
  if (kind != nullptr) *kind = it->second.kind;
  if (hint != nullptr) *hint = it->second.has_hint ? it->second.hint.c_str() : nullptr;
  if (help != nullptr) *help = it->second.has_help ? it->second.help.c_str() : nullptr;
  return true;
}

std::string PLIV_Widget_Help_Text(const char *prefix, int format) {
  const std::string p = prefix != nullptr ? prefix : "";
  const bool rst = format == 3 || format == 4;
  std::string out;
  for (const auto &kv : registry()) {
    // An empty prefix matches every entry; a name shorter than the prefix never matches.
    if (kv.first.compare(0, p.size(), p) != 0) continue;
    out += kv.first + "\n";
    if (rst) out += std::string(kv.first.size(), '-') + "\n";
    if (kv.second.has_hint) out += (rst ? "*" + kv.second.hint + "*" : kv.second.hint) + "\n";
    if (kv.second.has_help) out += kv.second.help + "\n";
    out += "\n";
  }
  return out;
}

std::string PLIV_WebHelpAddress(const char *name) {
  const char *server = std::getenv("PLIV_WebHelpServer");
  std::string url = std::string(server != nullptr && *server ? server : "https://localhost") +
                    "/pub/dist/doc/htmldoc/PLIV/Controllers.html";
  if (name == nullptr || *name == '\0') return url;
  std::string anchor;
  for (const char *p = name; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    const bool keep = std::isalnum(c) != 0 || c == '_';
    if (keep)
      anchor += static_cast<char>(c);
    else if (anchor.empty() || anchor.back() != '_')
      anchor += '_';
  }
  return url + "#" + anchor;
}

const char *PLIV_Widget_Help_Name(Widget w) {
  // Starts at w itself, so its own name wins over an ancestor's.
  for (; w != nullptr; w = XtParent(w)) {
    auto it = names().find(w);
    if (it != names().end()) return it->second.c_str();
  }
  return nullptr;
}
