#ifndef PLATFORM_GTK_CORE_KEYFILETEXT_H
#define PLATFORM_GTK_CORE_KEYFILETEXT_H

#include <optional>
#include <string>

namespace gtkb {

// The text of a key file, read and changed line by line: a change rewrites
// only the line of the entry it sets (or adds one), so every other line,
// comments, blank lines, other groups and translated keys included, stays
// byte for byte where it was. Lines are found as GLib's key file parser
// finds them: leading blanks skipped, a carriage return before the line feed
// dropped (one that ends the text is the last line's own), a
// group that appears twice is one group, and the last of two equal keys is
// the one that counts. A UTF-8 byte-order mark at the start is read as if
// it were absent and kept in front of the text.
class KeyFileText {
public:
    explicit KeyFileText(std::string Text = {});

    // What GLib's key file parser accepts. Only such a text is changed.
    bool Parses() const;
    bool HasGroup(const std::string& Group) const;
    // The entry's value as written after "=" and the blanks after it.
    std::optional<std::string> Value(const std::string& Group, const std::string& Key) const;
    // Rewrites the line of the entry that counts, or adds one after the
    // group's last entry, or the group at the end with the entry.
    void Set(const std::string& Group, const std::string& Key, const std::string& Value);

    const std::string& Text() const { return text_; }

private:
    struct Found;
    Found Find(const std::string& Group, const std::string& Key) const;

    std::string text_;
    std::size_t body_ = 0;  // where the text after a byte-order mark starts
};

}  // namespace gtkb

#endif
