#include "KeyFileText.h"

#include <glib.h>

namespace gtkb {

namespace {

const std::string Bom = "\xEF\xBB\xBF";

bool Blank(char c) { return g_ascii_isspace(c); }

// One line of the text: [Begin, End) without its line break, Next where the
// following line starts.
struct Line {
    std::size_t Begin, End, Next;
    bool Broken;  // ends with a line break
    bool EndsInCr;  // its text (not its break) ends in a carriage return
    // The break that ends it, or that a line added after it starts with.
    // A carriage return is dropped only before a line feed, so one that ends
    // the last line is its text: followed by a bare line feed it would
    // become part of the break, and the line would read differently.
    std::string Eol() const {
        if (Broken) return End < Next - 1 ? "\r\n" : "\n";
        return EndsInCr ? "\r\n" : "\n";
    }
};

Line LineAt(const std::string& Text, std::size_t Begin) {
    std::size_t nl = Text.find('\n', Begin);
    bool broken = nl != std::string::npos;
    std::size_t end = broken ? nl : Text.size();
    std::size_t next = broken ? nl + 1 : Text.size();
    // As GLib's parser: a carriage return before the line feed belongs to
    // the break, one at the very end of the text to the line.
    if (broken && end > Begin && Text[end - 1] == '\r') --end;
    return {Begin, end, next, broken, end > Begin && Text[end - 1] == '\r'};
}

}  // namespace

struct KeyFileText::Found {
    bool Group = false;
    std::optional<Line> Entry;        // the line of the key that counts
    std::optional<Line> LastOfGroup;  // where a missing key goes after
    std::string Eol = "\n";           // the first line's break, for added lines
    bool EndsBlank = true;            // the last line is blank (or there is none)
};

KeyFileText::KeyFileText(std::string Text) : text_(std::move(Text)) {
    if (text_.compare(0, Bom.size(), Bom) == 0) body_ = Bom.size();
}

bool KeyFileText::Parses() const {
    GKeyFile* file = g_key_file_new();
    bool ok = g_key_file_load_from_data(file, text_.data() + body_, text_.size() - body_, G_KEY_FILE_NONE, nullptr);
    g_key_file_free(file);
    return ok;
}

KeyFileText::Found KeyFileText::Find(const std::string& Group, const std::string& Key) const {
    Found found;
    bool inGroup = false, first = true;
    for (std::size_t at = body_; at < text_.size();) {
        Line line = LineAt(text_, at);
        at = line.Next;
        if (first) found.Eol = line.Eol();
        first = false;
        std::size_t p = line.Begin;
        while (p < line.End && Blank(text_[p])) ++p;
        found.EndsBlank = p == line.End;
        if (p == line.End || text_[p] == '#') continue;
        if (text_[p] == '[') {
            std::size_t close = text_.find(']', p);
            inGroup = close < line.End && text_.compare(p + 1, close - p - 1, Group) == 0;
            if (inGroup) {
                found.Group = true;
                found.LastOfGroup = line;
            }
            continue;
        }
        if (!inGroup) continue;
        found.LastOfGroup = line;
        std::size_t eq = text_.find('=', p);
        if (eq >= line.End) continue;
        std::size_t keyEnd = eq;
        while (keyEnd > p && Blank(text_[keyEnd - 1])) --keyEnd;
        if (text_.compare(p, keyEnd - p, Key) == 0) found.Entry = line;
    }
    return found;
}

bool KeyFileText::HasGroup(const std::string& Group) const { return Find(Group, {}).Group; }

std::optional<std::string> KeyFileText::Value(const std::string& Group, const std::string& Key) const {
    Found found = Find(Group, Key);
    if (!found.Entry) return std::nullopt;
    std::size_t p = text_.find('=', found.Entry->Begin) + 1;
    while (p < found.Entry->End && Blank(text_[p])) ++p;
    return text_.substr(p, found.Entry->End - p);
}

void KeyFileText::Set(const std::string& Group, const std::string& Key, const std::string& Value) {
    Found found = Find(Group, Key);
    std::string entry = Key + "=" + Value;
    if (found.Entry) {
        text_.replace(found.Entry->Begin, found.Entry->End - found.Entry->Begin, entry);
    } else if (found.LastOfGroup) {
        const Line& after = *found.LastOfGroup;
        // A last line without a break gets one, so the entry starts a line.
        text_.insert(after.Next, after.Broken ? entry + after.Eol() : after.Eol() + entry);
    } else {
        std::string added;
        if (text_.size() > body_ && text_.back() != '\n') added += text_.back() == '\r' ? "\r\n" : found.Eol;
        if (!found.EndsBlank) added += found.Eol;  // a blank line between groups
        text_ += added + "[" + Group + "]" + found.Eol + entry + found.Eol;
    }
}

}  // namespace gtkb
