#include "FontStyle.h"

#include <fontconfig/fontconfig.h>

#include "Exception.h"

namespace gtkb {

namespace {

// Controls as compact as the layouts' sizes need: the theme's paddings are
// made for larger widgets than a 96-dpi layout has room for.
const char* const CompactControls = R"(
.velk-form button { padding: 0 4px; min-height: 0; min-width: 0; }
.velk-form radiobutton { padding: 0; min-height: 0; }
.velk-form radiobutton radio { margin: 0 4px 0 0; }
.velk-form menubar { padding: 0; min-height: 0; }
.velk-form menubar > menuitem { padding: 1px 6px; min-height: 0; }
.velk-form progressbar trough { min-height: 0; min-width: 0; border-radius: 0; }
.velk-form progressbar progress { min-height: 0; min-width: 0; border-radius: 0; }
.velk-form frame > border { border-radius: 0; }
)";

// A reminder that leaves the keyboard where it is stays unfocused until
// the user turns to it, and themes draw an unfocused window's text faded
// (Adwaita: grey at 2.8:1 on its background): the one text that has to be
// read at a glance would be the faintest on the screen.
const char* const UnfocusedReminderText = R"(
.velk-reminder label:backdrop { color: @theme_fg_color; }
)";

// The family fontconfig would draw Family with, or "" if it has none.
std::string MatchedFamily(const char* Family) {
    std::string result;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(Family));
    if (!pattern) return result;
    // For English text: fontconfig would otherwise rank the faces by the
    // locale's language and pick another face in, say, ar_EG.
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("en"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult status;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &status)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) result = reinterpret_cast<char*>(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
}

// Whether some installed font has Family among its names. A listing
// narrowed to the one family only compares names; a match would rank every
// installed font against the name, and do it once more for each name tried.
bool Installed(const std::string& Family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
    FcObjectSet* names = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, names);
    bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(names);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

void FontStyle::Load(double Scale) {
    scale_ = Scale;
    loaded_ = true;
    Reload();
}

std::string FontStyle::Families(const TFont& Font) const {
    // The layout's face where the system has it; otherwise the face
    // fontconfig puts in for Arial, which is metric-compatible where one is
    // installed and the default sans where not. A plain family list would
    // not do: fontconfig answers the first name of a list with its default
    // face and never looks at the next.
    auto it = families_.find(Font.Name);
    if (it != families_.end()) return it->second;
    std::string family;
    if (Installed(Font.Name)) family = Font.Name;
    else if (Font.Name == "MS Sans Serif" && Installed("Microsoft Sans Serif")) family = "Microsoft Sans Serif";
    else family = MatchedFamily("Arial");
    if (family.empty()) family = "sans-serif";
    families_[Font.Name] = family;
    return family;
}

double FontStyle::Pixels(const TFont& Font) const {
    // A negative height is the character height alone, which is the em size
    // a font size names; a positive one includes the internal leading.
    double px = Font.Height < 0 ? -Font.Height : Font.Height * 0.85;
    if (px <= 0) px = 11;
    return px * scale_;
}

std::string FontStyle::Class(const TFont& Font) {
    auto key = std::make_pair(Font.Name, Font.Height);
    if (auto it = classes_.find(key); it != classes_.end()) return it->second;
    std::string name = "velk-font-" + std::to_string(classes_.size());
    classes_[key] = name;
    Reload();
    return name;
}

void FontStyle::Reload() {
    if (!loaded_) return;
    std::string css = std::string(CompactControls) + UnfocusedReminderText;
    char size[G_ASCII_DTOSTR_BUF_SIZE];
    for (auto& [key, name] : classes_) {
        TFont font{key.first, key.second};
        // CSS takes a decimal point whatever the locale writes numbers with.
        g_ascii_formatd(size, sizeof size, "%.2f", Pixels(font));
        css += "." + name + " { font-family: \"" + Families(font) + "\"; font-size: " + size + "px; }\n";
    }
    if (!css_) {
        css_ = gtk_css_provider_new();
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css_),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    GError* error = nullptr;
    if (!gtk_css_provider_load_from_data(css_, css.c_str(), -1, &error)) {
        std::string why = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw Exception("Cannot load the program's style: " + why);
    }
}

}  // namespace gtkb
