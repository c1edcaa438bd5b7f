#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <tuple>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <glib.h>

#include "KeyFileStore.h"
#include "KeyFileText.h"

using gtkb::KeyFileStore;
using gtkb::KeyFileText;

// A differential test of the line-by-line editor against GLib's own key file
// parser: random and mutated key files go through a save of both values, and
// GLib must then read the new values, every other key as before, and every
// line the save did not touch must be there byte for byte. Seeded, so that a
// failure names a case that can be run again.
namespace {

const std::string Group = "Software\\Brackle\\VelkTime";
const std::string Bom = "\xEF\xBB\xBF";

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// What GLib reads from the text (a byte-order mark skipped, as the store
// does), or false when it cannot parse it.
bool Parse(const std::string& Text, Values& Out) {
    std::size_t body = Text.compare(0, Bom.size(), Bom) == 0 ? Bom.size() : 0;
    GKeyFile* file = g_key_file_new();
    bool ok = g_key_file_load_from_data(file, Text.data() + body, Text.size() - body, G_KEY_FILE_NONE, nullptr);
    Out.clear();
    if (ok) {
        gchar** groups = g_key_file_get_groups(file, nullptr);
        for (gchar** g = groups; *g; ++g) {
            gchar** keys = g_key_file_get_keys(file, *g, nullptr, nullptr);
            for (gchar** k = keys; k && *k; ++k) {
                gchar* v = g_key_file_get_value(file, *g, *k, nullptr);
                Out[{*g, *k}] = v ? v : "";
                g_free(v);
            }
            g_strfreev(keys);
        }
        g_strfreev(groups);
    }
    g_key_file_free(file);
    return ok;
}

// The lines of a text as GLib's parser sees them: split at line feeds, one
// carriage return before a line feed dropped; the last line, with no line
// feed after it, is kept whole.
std::vector<std::string> Lines(std::string Text) {
    if (Text.compare(0, Bom.size(), Bom) == 0) Text.erase(0, Bom.size());
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < Text.size()) {
        std::size_t nl = Text.find('\n', at);
        if (nl == std::string::npos) {
            lines.push_back(Text.substr(at));
            break;
        }
        std::size_t end = nl > at && Text[nl - 1] == '\r' ? nl - 1 : nl;
        lines.push_back(Text.substr(at, end - at));
        at = nl + 1;
    }
    return lines;
}

// Without the blanks in front, as GLib's parser skips them.
std::string Trimmed(const std::string& S) {
    std::size_t b = S.find_first_not_of(" \t\n\v\f\r");
    return b == std::string::npos ? std::string() : S.substr(b);
}

// A line that sets Key (the only ones a save may rewrite).
bool IsEntryOf(const std::string& Line, const std::string& Key) {
    std::string t = Trimmed(Line);
    if (t.compare(0, Key.size(), Key) != 0) return false;
    std::string rest = Trimmed(t.substr(Key.size()));
    return !rest.empty() && rest[0] == '=';
}

class Generator {
public:
    explicit Generator(std::uint32_t Seed) : rng_(Seed) {}

    int Below(int N) { return std::uniform_int_distribution<int>(0, N - 1)(rng_); }
    template <class T>
    const T& Pick(const std::vector<T>& From) { return From[Below(static_cast<int>(From.size()))]; }

    std::string File() {
        static const std::vector<std::string> groups = {"[" + Group + "]", "[Other]", "[Desktop Entry]", "[a b]"};
        static const std::vector<std::string> keys = {"MPInterval", "RBInterval", "Name", "Name[de]", "k", "x y"};
        static const std::vector<std::string> values = {"180", "3000", "", "x", " 1800 ", "a=b", "é", "\\s"};
        static const std::vector<std::string> breaks = {"\n", "\n", "\r\n", "\r\n", "\r\r\n"};
        static const std::vector<std::string> blanks = {"", " ", "\t", "  "};
        std::string text = Below(8) == 0 ? Bom : "";
        int count = Below(10);
        for (int i = 0; i < count; ++i) {
            switch (Below(6)) {
            case 0: text += Pick(groups); break;
            case 1: text += "#" + Pick(values); break;
            case 2: text += Pick(blanks); break;
            default: text += Pick(blanks) + Pick(keys) + Pick(blanks) + "=" + Pick(blanks) + Pick(values); break;
            }
            // The last line may end in a carriage return alone, or nothing.
            if (i + 1 < count || Below(3) == 0) text += Pick(breaks);
            else if (Below(2) == 0) text += "\r";
        }
        return text;
    }

    std::string Mutated(std::string Text) {
        static const std::string alphabet = "\r\n[]=# \tab\xEF";
        int edits = 1 + Below(3);
        for (int e = 0; e < edits; ++e) {
            std::size_t at = Text.empty() ? 0 : static_cast<std::size_t>(Below(static_cast<int>(Text.size()) + 1));
            char c = alphabet[Below(static_cast<int>(alphabet.size()))];
            switch (Below(3)) {
            case 0: Text.insert(at, 1, c); break;
            case 1: if (at < Text.size()) Text.erase(at, 1); break;
            default: if (at < Text.size()) Text[at] = c; break;
            }
        }
        return Text;
    }

    std::int32_t Interval() { return Pick(std::vector<std::int32_t>{180, 240, 300, 360, 1800, 2400, 3000, 3600}); }

private:
    std::mt19937 rng_;
};

std::string Escaped(const std::string& S) {
    gchar* e = g_strescape(S.c_str(), nullptr);
    std::string r = e;
    g_free(e);
    return r;
}

// Why After is not Before with the two values saved, or "" when it is.
std::string Check(const std::string& Before, const std::string& After, std::int32_t MP, std::int32_t RB) {
    Values old, now;
    Parse(Before, old);
    if (!Parse(After, now)) return "GLib cannot parse the saved text";
    if ((Before.compare(0, Bom.size(), Bom) == 0) != (After.compare(0, Bom.size(), Bom) == 0))
        return "the byte-order mark was lost or gained";
    Values expected = old;
    expected[{Group, "MPInterval"}] = std::to_string(MP);
    expected[{Group, "RBInterval"}] = std::to_string(RB);
    for (const auto& [where, value] : expected) {
        auto it = now.find(where);
        if (it == now.end()) return "[" + where.first + "] " + where.second + " is gone";
        if (it->second != value)
            return "[" + where.first + "] " + where.second + " reads \"" + Escaped(it->second) + "\", not \"" + Escaped(value) + "\"";
    }
    if (now.size() != expected.size()) return "the save added a key";

    // Every old line is in the new text, in order, but for a rewritten entry
    // of a saved value; every new line is an old one or one the save adds.
    std::vector<std::string> was = Lines(Before), is = Lines(After);
    std::set<std::string> added = {"MPInterval=" + std::to_string(MP), "RBInterval=" + std::to_string(RB),
                                   "[" + Group + "]", ""};
    // Whether was[i..] becomes is[j..] by keeping lines, dropping at most
    // Left entries of a saved value and adding lines a save adds.
    std::map<std::tuple<std::size_t, std::size_t, int>, bool> memo;
    std::function<bool(std::size_t, std::size_t, int)> fits = [&](std::size_t i, std::size_t j, int Left) {
        if (i == was.size() && j == is.size()) return true;
        auto at = std::make_tuple(i, j, Left);
        if (auto it = memo.find(at); it != memo.end()) return it->second;
        bool ok = (i < was.size() && j < is.size() && was[i] == is[j] && fits(i + 1, j + 1, Left)) ||
                  (j < is.size() && added.count(is[j]) && fits(i, j + 1, Left)) ||
                  (i < was.size() && Left > 0 && (IsEntryOf(was[i], "MPInterval") || IsEntryOf(was[i], "RBInterval")) &&
                   fits(i + 1, j, Left - 1));
        return memo[at] = ok;
    };
    if (!fits(0, 0, 2)) return "a line the save did not write changed, went or came";
    return "";
}

}  // namespace

TEST(KeyFileTextFuzz, ASaveOfRandomAndMutatedFilesChangesOnlyItsValuesAsGLibReadsThem) {
    const std::uint32_t seed = 18;
    Generator gen(seed);
    gchar* dir = g_dir_make_tmp("velk-fuzz-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    std::string file = std::string(dir) + "/settings.ini";
    int tried = 0, failures = 0;
    for (int n = 0; n < 60000 && failures < 5; ++n) {
        std::string before = gen.File();
        if (gen.Below(2)) before = gen.Mutated(before);
        Values ignored;
        if (!Parse(before, ignored)) continue;  // the store never rewrites such a file
        ++tried;
        std::int32_t mp = gen.Interval(), rb = gen.Interval();
        std::string after;
        if (n % 100 == 0) {
            // Now and then through the store itself, file and all.
            std::ofstream(file, std::ios::binary | std::ios::trunc) << before;
            auto key = KeyFileStore(file).Open(Group, true);
            ASSERT_TRUE(key && key->WriteInteger("MPInterval", mp) && key->WriteInteger("RBInterval", rb) &&
                        key->Close());
            std::ifstream in(file, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            after = ss.str();
        } else {
            KeyFileText text(before);
            text.Set(Group, "MPInterval", std::to_string(mp));
            text.Set(Group, "RBInterval", std::to_string(rb));
            after = text.Text();
        }
        std::string why = Check(before, after, mp, rb);
        if (!why.empty()) {
            ++failures;
            ADD_FAILURE() << "seed " << seed << ", case " << n << ": " << why << "\n  before: \"" << Escaped(before)
                          << "\"\n  after:  \"" << Escaped(after) << "\"";
        }
    }
    EXPECT_GT(tried, 10000) << "too few cases parse to test anything";
    std::string cmd = std::string("rm -rf '") + dir + "'";
    g_free(dir);
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}
