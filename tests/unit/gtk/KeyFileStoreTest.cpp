/*
 * Exercises a settings store that keeps a registry-like key as a group of a key file, using real
 * files in a temporary folder. Tests lay down raw text with Put(), go through the store with
 * Open(), Read() or Save(), and then look at the disk directly, so that the store is not its own
 * witness. A save opens a key, writes its values into a temporary file beside the target, and puts
 * that in the target's place on Close(). Cases that could block, die halfway or need another user
 * run in a forked child, which hands back only its exit status and what it left on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BoundedChild.h"
#include "KeyFileStore.h"

using gtkb::KeyFileStore;

namespace {

// The whole path is one group name, backslashes included; it is not split into nested groups.
const std::string Key = "Software\\Brackle\\VelkTime";

// The file as a save of these two values writes it from nothing.
std::string Pair(std::int32_t MP, std::int32_t RB) {
    return "[" + Key + "]\nMPInterval=" + std::to_string(MP) + "\nRBInterval=" + std::to_string(RB) + "\n";
}

// Gives each test its own temporary folder. The settings folder below it is not created here, so
// that a test can see whether the store creates it.
class KeyFileStoreTest : public ::testing::Test {
protected:
    std::string dir, folder, file;

    void SetUp() override {
        gchar* d = g_dir_make_tmp("velk-store-XXXXXX", nullptr);
        // Must come before the assignment, since a std::string cannot be made from a null pointer.
        ASSERT_NE(d, nullptr);
        dir = d;
        g_free(d);
        folder = dir + "/config/VelkTime";
        file = folder + "/settings.ini";
    }

    void TearDown() override {
        // rm removes a link itself and does not follow it, so links to places outside the folder,
        // such as /dev/zero, do no harm here.
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    // Writes the text in place and past the store, as an editor might. The unnamed stream closes
    // at the end of its statement, so the text is in the file when Put() returns. Binary mode is
    // there for the tests that count carriage returns.
    void Put(const std::string& Text) {
        g_mkdir_with_parents(folder.c_str(), 0700);
        std::ofstream(file, std::ios::binary) << Text;
    }

    // Reads the file anew at each call. A file that cannot be opened gives an empty string, so a
    // comparison fails with a readable difference.
    std::string Text() const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Opens a new key for each value, so it sees the file as it is now. A key that does not open
    // is reported as Missing too; tests that must tell the two apart call Open() themselves.
    TReadStatus Read(const std::string& Name, std::int32_t& Value) {
        auto key = KeyFileStore(file).Open(Key, false);
        return key ? key->ReadInteger(Name, Value) : TReadStatus::Missing;
    }

    // What SaveSettings does: one key, both values, closed. False at the
    // first step that fails.
    bool Save(std::int32_t MP, std::int32_t RB, const std::string& File = {}) {
        // The store is a temporary that is gone after this statement, so the key has to work
        // without it. Close() stands last because the file is replaced only there; after a failed
        // write the chain stops and the key is dropped unclosed.
        auto key = KeyFileStore(File.empty() ? file : File).Open(Key, true);
        return key && key->WriteInteger("MPInterval", MP) && key->WriteInteger("RBInterval", RB) && key->Close();
    }

    static std::string Slurp(const std::string& Path) {
        std::ifstream in(Path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Lists hidden files as well, since GLib leaves out only "." and "..", so a forgotten
    // temporary file shows up whatever its name. Sorted because a folder has no fixed order; a
    // folder that cannot be opened gives an empty list.
    static std::vector<std::string> Names(const std::string& Folder) {
        std::vector<std::string> names;
        if (GDir* d = g_dir_open(Folder.c_str(), 0, nullptr)) {
            while (const gchar* n = g_dir_read_name(d)) names.push_back(n);
            g_dir_close(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Gives the link's own text, not the path it finally leads to, and an empty string for
    // anything that is not a link.
    static std::string LinkOf(const std::string& Path) {
        gchar* l = g_file_read_link(Path.c_str(), nullptr);
        std::string r = l ? l : "";
        g_free(l);
        return r;
    }
};

}  // namespace

TEST_F(KeyFileStoreTest, AFirstSaveCreatesAPrivateFolderAndAGroupNamedByTheKeyPath) {
    KeyFileStore store(file);
    // Without the create flag a missing file gives no key at all. That is how a caller recognizes
    // a first run, as opposed to settings that exist but are bad.
    EXPECT_EQ(store.Open(Key, false), nullptr);
    auto key = store.Open(Key, true);
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS)) << "opening alone must not write";

    ASSERT_TRUE(key->WriteInteger("MPInterval", 180));
    ASSERT_TRUE(key->WriteInteger("RBInterval", 1800));
    ASSERT_TRUE(key->Close());
    EXPECT_EQ(Text(), "[Software\\Brackle\\VelkTime]\nMPInterval=180\nRBInterval=1800\n");
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::int32_t v = 0;
    ASSERT_NE(store.Open(Key, false), nullptr);
    EXPECT_EQ(Read("RBInterval", v), TReadStatus::Ok);
    EXPECT_EQ(v, 1800);
}

TEST_F(KeyFileStoreTest, OnlyADecimalSigned32BitNumberReadsAsAnInteger) {
    // E is one past the largest 32-bit number and must be refused, not wrapped to a negative one.
    // O has to stay last, because its point is a carriage return with nothing after it.
    Put("[" + Key + "]\nA=-2147483648\nB=2147483647\nC=  42\nD=junk\nE=2147483648\nF=0x10\nG=\nH=12abc\nI=1.5\n"
        "J=\t180 \t\nK=12 3\nL= \t \nM=-7\r\nN=+5\nO=9\r");
    std::int32_t v = 0;
    EXPECT_EQ(Read("A", v), TReadStatus::Ok);
    EXPECT_EQ(v, INT32_MIN);
    EXPECT_EQ(Read("B", v), TReadStatus::Ok);
    EXPECT_EQ(v, INT32_MAX);
    EXPECT_EQ(Read("C", v), TReadStatus::Ok);  // the key file drops the blanks after '='
    EXPECT_EQ(v, 42);
    EXPECT_EQ(Read("J", v), TReadStatus::Ok);  // blanks after the number count as little as those before
    EXPECT_EQ(v, 180);
    EXPECT_EQ(Read("M", v), TReadStatus::Ok);  // a line of a file saved with DOS line ends
    EXPECT_EQ(v, -7);
    EXPECT_EQ(Read("N", v), TReadStatus::Ok);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(Read("O", v), TReadStatus::Ok);  // the last line's carriage return, with no line feed after it
    EXPECT_EQ(v, 9);
    // A value that is present but no number is WrongType, even when it is empty (G) or blank (L).
    // Missing is kept for a name the group does not have, as below.
    for (const char* name : {"D", "E", "F", "G", "H", "I", "K", "L"})
        EXPECT_EQ(Read(name, v), TReadStatus::WrongType) << name;
    EXPECT_EQ(Read("MPInterval", v), TReadStatus::Missing);
}

TEST_F(KeyFileStoreTest, AnotherGroupDoesNotOpenTheKey) {
    // The file is there and parses, yet the key does not open: a key exists when its group does,
    // not when the file does.
    Put("[Software\\Brackle\\Other]\nMPInterval=1\n");
    EXPECT_EQ(KeyFileStore(file).Open(Key, false), nullptr);
}

TEST_F(KeyFileStoreTest, ASaveKeepsCommentsOtherGroupsAndChangesMadeSinceTheKeyWasOpened) {
    Put("# the user's note\n[Other]\nx=1\n\n[" + Key + "]\n# about MP\nMPInterval=180\nRBInterval=1800\n");
    auto key = KeyFileStore(file).Open(Key, true);
    ASSERT_NE(key, nullptr);
    // Passes only if the first write reads the file again. Text remembered from Open() would wipe
    // out the [Later] group.
    Put(Text() + "\n[Later]\ny=2\n");  // written by someone else meanwhile
    ASSERT_TRUE(key->WriteInteger("MPInterval", 300));
    ASSERT_TRUE(key->Close());
    std::string text = Text();
    for (const char* kept : {"# the user's note", "[Other]", "x=1", "# about MP", "[Later]", "y=2", "RBInterval=1800"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " lost from:\n" << text;
    EXPECT_NE(text.find("MPInterval=300"), std::string::npos) << text;
}

TEST_F(KeyFileStoreTest, AnUnparsableFileOpensReadsAsWrongTypeAndIsNeverOverwritten) {
    const std::string junk = "not a key file\n\x01\x02\n";
    Put(junk);
    std::int32_t v = 0;
    // A bad file has to open and then fail the read. If it did not open, it would look like a
    // first run, and defaults would be written over the user's text.
    EXPECT_EQ(Read("MPInterval", v), TReadStatus::WrongType);
    auto key = KeyFileStore(file).Open(Key, true);
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(key->WriteInteger("MPInterval", 180));
    EXPECT_EQ(Text(), junk);
}

TEST_F(KeyFileStoreTest, AWriteThatCannotReachTheDiskFailsAndLeavesNoFile) {
    // The settings folder's place is taken by a plain file.
    g_mkdir_with_parents((dir + "/config").c_str(), 0700);
    std::ofstream(folder) << "in the way";
    // Open() succeeds even though nothing can be saved here; the obstacle shows at the first
    // write, which needs a place for the temporary file.
    auto key = KeyFileStore(file).Open(Key, true);
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(key->WriteInteger("MPInterval", 180));
    EXPECT_FALSE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS));
}

// --- One save, one replacement ---------------------------------------------

TEST_F(KeyFileStoreTest, ASaveReachesTheFileAsOneReplacementWhenTheKeyCloses) {
    Put(Pair(180, 1800));
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    int old = open(file.c_str(), O_RDONLY);  // what was replaced stays readable through it
    ASSERT_GE(old, 0);

    auto key = KeyFileStore(file).Open(Key, true);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->WriteInteger("MPInterval", 300));
    EXPECT_EQ(Text(), Pair(180, 1800)) << "the first value alone must not reach the file";
    // The two names are settings.ini and one temporary file.
    EXPECT_EQ(Names(folder).size(), 2u) << "the new text waits beside the file";
    ASSERT_TRUE(key->WriteInteger("RBInterval", 3000));
    EXPECT_EQ(Text(), Pair(180, 1800));
    ASSERT_TRUE(key->Close());
    EXPECT_EQ(Text(), Pair(300, 3000));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"settings.ini"});

    // Replaced, not rewritten in place: a new file, and the old one unchanged.
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    // The old and the new file exist side by side until the rename, so they cannot share an inode
    // number. An equal number would mean the old file was written in place.
    EXPECT_NE(after.st_ino, before.st_ino);
    char buf[256] = {};
    // A failed read gives -1, which below becomes an empty text, so the comparison fails instead
    // of building a string from a negative length.
    ssize_t n = pread(old, buf, sizeof buf - 1, 0);
    close(old);
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), Pair(180, 1800));
}

TEST_F(KeyFileStoreTest, AKeyDroppedBeforeClosingOrAFailedCommitLeavesTheOldFileAndNoTemporaryOne) {
    Put(Pair(180, 1800));
    {
        // The key dies at the end of this block without Close(), and its destructor has to remove
        // the temporary file.
        auto key = KeyFileStore(file).Open(Key, true);
        ASSERT_TRUE(key->WriteInteger("MPInterval", 300));
    }
    EXPECT_EQ(Text(), Pair(180, 1800));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"settings.ini"});

    // The rename at close fails: something took the file's place meanwhile.
    auto key = KeyFileStore(file).Open(Key, true);
    ASSERT_TRUE(key->WriteInteger("MPInterval", 300));
    ASSERT_TRUE(key->WriteInteger("RBInterval", 3000));
    ASSERT_EQ(g_unlink(file.c_str()), 0);
    // A file cannot be renamed over a folder, so Close() fails at its very last step, with both
    // values already written.
    ASSERT_EQ(g_mkdir(file.c_str(), 0700), 0);
    EXPECT_FALSE(key->Close());
    EXPECT_EQ(Names(folder), std::vector<std::string>{"settings.ini"});
    EXPECT_TRUE(g_file_test(file.c_str(), G_FILE_TEST_IS_DIR));
}

TEST_F(KeyFileStoreTest, ASaveKilledBetweenItsWritesLeavesTheOldPairAndTheNextSaveTidiesUp) {
    Put(Pair(180, 1800));
    // Round 0 dies after one write, round 1 after both. Even two finished writes must not reach
    // the file without Close().
    for (int round = 0; round < 2; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto key = KeyFileStore(file).Open(Key, true);
            bool ok = key && key->WriteInteger("MPInterval", 300);
            if (round == 1) ok = ok && key->WriteInteger("RBInterval", 3000);
            // SIGKILL cannot be caught, so no destructor runs and the temporary file stays behind.
            // The parent checks for death by signal, which tells this apart from the exit below
            // after a failed write.
            if (ok) raise(SIGKILL);
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child's writes failed";
        EXPECT_EQ(Text(), Pair(180, 1800)) << "killed after " << round + 1 << " writes";
        // Its temporary file is left; that of the save killed before is gone.
        EXPECT_EQ(Names(folder).size(), 2u);
    }

    ASSERT_TRUE(Save(240, 2400));
    EXPECT_EQ(Text(), Pair(240, 2400));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"settings.ini"});
}

TEST_F(KeyFileStoreTest, ASaveInProgressKeepsItsTemporaryFileWhileAnotherSaveTidiesUp) {
    Put(Pair(180, 1800));
    auto first = KeyFileStore(file).Open(Key, true);
    ASSERT_TRUE(first->WriteInteger("MPInterval", 300));
    // This save clears away leftovers, as the test above shows, but must tell a file still in use
    // from an abandoned one. Otherwise the first key would have nothing left to rename.
    ASSERT_TRUE(Save(240, 2400));  // another copy of the program, meanwhile
    ASSERT_TRUE(first->WriteInteger("RBInterval", 3000));
    ASSERT_TRUE(first->Close());
    // A mixture such as 240 with 3000 would mean that the two saves had shared a file.
    EXPECT_EQ(Text(), Pair(300, 3000));  // the later close wins, as a whole
    EXPECT_EQ(Names(folder), std::vector<std::string>{"settings.ini"});
}

// --- Links ----------------------------------------------------------------------

TEST_F(KeyFileStoreTest, ASaveThroughLinksReplacesTheFileTheyEndAtAndKeepsTheLinks) {
    const std::string dotfiles = dir + "/dotfiles/velk";
    ASSERT_EQ(g_mkdir_with_parents(dotfiles.c_str(), 0755), 0);
    ASSERT_EQ(g_mkdir_with_parents(folder.c_str(), 0700), 0);
    std::ofstream(dotfiles + "/settings.ini") << "# mine\n" + Pair(180, 1800);
    // settings.ini -> ../middle.ini (relative) -> <dotfiles>/settings.ini (absolute)
    ASSERT_EQ(symlink((dotfiles + "/settings.ini").c_str(), (dir + "/config/middle.ini").c_str()), 0);
    // A relative link counts from the folder that holds it: "../middle.ini" in config/VelkTime is
    // config/middle.ini. Resolved against the working directory it would lead elsewhere.
    ASSERT_EQ(symlink("../middle.ini", file.c_str()), 0);

    std::int32_t v = 0;
    EXPECT_EQ(Read("MPInterval", v), TReadStatus::Ok);
    EXPECT_EQ(v, 180);
    ASSERT_TRUE(Save(300, 3000));
    // A rename onto the path as given would put a plain file in the link's place and leave the
    // user's real file with the old values.
    EXPECT_EQ(LinkOf(file), "../middle.ini");
    EXPECT_EQ(LinkOf(dir + "/config/middle.ini"), dotfiles + "/settings.ini");
    EXPECT_EQ(Slurp(dotfiles + "/settings.ini"), "# mine\n" + Pair(300, 3000));
    EXPECT_EQ(Names(dotfiles), std::vector<std::string>{"settings.ini"});
    EXPECT_EQ(Names(folder), std::vector<std::string>{"settings.ini"});
}

TEST_F(KeyFileStoreTest, ADanglingLinkIsCreatedAtItsTargetWhoseFolderMustExist) {
    const std::string dotfiles = dir + "/dotfiles";
    ASSERT_EQ(g_mkdir_with_parents(dotfiles.c_str(), 0755), 0);
    ASSERT_EQ(g_mkdir_with_parents(folder.c_str(), 0700), 0);
    ASSERT_EQ(symlink((dotfiles + "/velk.ini").c_str(), file.c_str()), 0);
    EXPECT_EQ(KeyFileStore(file).Open(Key, false), nullptr) << "a link to nothing is no settings yet";
    ASSERT_TRUE(Save(180, 1800));
    EXPECT_EQ(LinkOf(file), dotfiles + "/velk.ini");
    EXPECT_EQ(Slurp(dotfiles + "/velk.ini"), Pair(180, 1800));
    struct stat st {};
    ASSERT_EQ(stat((dotfiles + "/velk.ini").c_str(), &st), 0);
    // The new file is private even though the folder it lands in is open to others (0755).
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Into a folder that is not there: nothing is created anywhere.
    ASSERT_EQ(g_unlink(file.c_str()), 0);
    ASSERT_EQ(symlink((dotfiles + "/gone/velk.ini").c_str(), file.c_str()), 0);
    // The store creates its own settings folder on a first save, but not a folder that a user's
    // link names. The key still opens, and the first write fails.
    auto key = KeyFileStore(file).Open(Key, true);
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(key->WriteInteger("MPInterval", 180));
    EXPECT_FALSE(g_file_test((dotfiles + "/gone").c_str(), G_FILE_TEST_EXISTS));
    EXPECT_EQ(LinkOf(file), dotfiles + "/gone/velk.ini");
}

TEST_F(KeyFileStoreTest, AFileThatCannotBeReadIsNeverReplacedByTheDefaults) {
    // A link loop cannot be read, even by root.
    ASSERT_EQ(g_mkdir_with_parents(folder.c_str(), 0700), 0);
    // The link names itself, so following it never arrives at a file.
    ASSERT_EQ(symlink("settings.ini", file.c_str()), 0);
    auto key = KeyFileStore(file).Open(Key, false);
    ASSERT_NE(key, nullptr) << "the key must open so that the read fails and the user is told";
    std::int32_t v = 0;
    EXPECT_EQ(key->ReadInteger("MPInterval", v), TReadStatus::Missing);
    key = KeyFileStore(file).Open(Key, true);
    EXPECT_FALSE(key->WriteInteger("MPInterval", 180));
    // After a failed write there is nothing to put in place, so Close() succeeds and does nothing.
    // Its result alone does not say that a value was saved; the results of the writes count as
    // well.
    EXPECT_TRUE(key->Close());
    EXPECT_EQ(LinkOf(file), "settings.ini");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"settings.ini"});
}

// What a settings path may end at besides a regular file: none may block the
// start or be read without end, and none is written through. Each runs in a
// child with a memory cap and a time limit, so that a regression fails here
// rather than hang the suite or take the machine's memory.
TEST_F(KeyFileStoreTest, APathThatEndsAtNoRegularFileReadsAsUnreadableAndIsNeverWritten) {
    struct Case {
        const char* Name;
        // Makes the object at File, inside the empty Folder. An ASSERT in it leaves only this
        // function, not the test, so the lstat() in the loop below is what stops the test if
        // nothing was made.
        std::function<void(const std::string& Folder, const std::string& File)> Make;
    } cases[] = {
        {"a link to /dev/zero", [](auto&, auto& f) { ASSERT_EQ(symlink("/dev/zero", f.c_str()), 0); }},
        {"a FIFO", [](auto&, auto& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }},
        {"a link to a FIFO",
         [](auto& d, auto& f) {
             ASSERT_EQ(mkfifo((d + "/pipe").c_str(), 0600), 0);
             ASSERT_EQ(symlink("pipe", f.c_str()), 0);
         }},
        {"a socket",
         [](auto&, auto& f) {
             int s = socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(s, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             // The path needs room for its terminating zero as well, hence less than and not
             // equal.
             ASSERT_LT(f.size(), sizeof a.sun_path);
             std::snprintf(a.sun_path, sizeof a.sun_path, "%s", f.c_str());
             ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
             // Closing the descriptor does not remove the socket's name from the folder, so the
             // path stays in place for the test.
             close(s);
         }},
        {"a folder", [](auto&, auto& f) { ASSERT_EQ(mkdir(f.c_str(), 0700), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string cmd = "rm -rf '" + folder + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_EQ(g_mkdir_with_parents(folder.c_str(), 0700), 0);
        c.Make(folder, file);
        struct stat before {};
        // lstat() looks at the link itself; stat() would describe /dev/zero or the pipe and miss a
        // replaced link.
        ASSERT_EQ(lstat(file.c_str(), &before), 0);
        std::vector<std::string> names = Names(folder);

        // An ASSERT in the body ends only the body; RunBounded() turns the failures into an exit
        // status, which Passed() checks after the child has ended.
        ChildEnd end = RunBounded(
            [&] {
                auto key = KeyFileStore(file).Open(Key, false);
                ASSERT_NE(key, nullptr) << "the key must open so that the read fails and the user is told";
                std::int32_t v = 0;
                EXPECT_EQ(key->ReadInteger("MPInterval", v), TReadStatus::Missing);
                EXPECT_FALSE(Save(180, 1800));
                // Within the cap, a read without bound would have ended in
                // an error too: what it took says whether it was bounded.
                rusage use {};
                ASSERT_EQ(getrusage(RUSAGE_SELF, &use), 0);
                // Linux counts this in kilobytes, so the limit is 128 MB, well below the 512 MB
                // the child may use.
                EXPECT_LT(use.ru_maxrss, 128 * 1024) << "kilobytes at the peak";
            },
            3000, 512);
        EXPECT_TRUE(end.Passed()) << end.Describe();
        struct stat after {};
        ASSERT_EQ(lstat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << "replaced";
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
        EXPECT_EQ(Names(folder), names) << "a save left a file behind";
    }
}

TEST_F(KeyFileStoreTest, ALargeRegularFileIsReadWholeAndSaved) {
    // Fifty megabytes of the user's notes before the values: all read, all
    // kept. Under the same kind of cap, with room for the text's copies.
    std::string notes;
    // Two characters, 97 and a line feed make 100 bytes, so the loop below adds 524288 lines to
    // reach 50 MB. As comments they are valid in a key file.
    std::string line = "# " + std::string(97, 'n') + "\n";
    while (notes.size() < 50u << 20) notes += line;
    Put(notes + Pair(240, 2400));
    ChildEnd end = RunBounded(
        [&] {
            std::int32_t v = 0;
            EXPECT_EQ(Read("RBInterval", v), TReadStatus::Ok);
            EXPECT_EQ(v, 2400);
            EXPECT_TRUE(Save(300, 3000));
        },
        30000, 2048);
    ASSERT_TRUE(end.Passed()) << end.Describe();
    // Checked in the parent, outside the child's memory cap, and against the whole text, so one
    // lost or changed note would show.
    EXPECT_EQ(Text(), notes + Pair(300, 3000));
}

// --- Lines the program did not write -----------------------------------------

struct Edit {
    // Ends up in the test's name, so it has to be unique and may hold only letters, digits and
    // underscores.
    const char* Case;
    std::string Before, After;  // around a save of 300 and 3000
    friend void PrintTo(const Edit& e, std::ostream* os) { *os << e.Case; }
};

class KeyFileLinesTest : public KeyFileStoreTest, public ::testing::WithParamInterface<Edit> {};

// Compares the whole file byte for byte, so a moved blank line or a changed line end fails too,
// and then reads a value back to show that the result still parses.
TEST_P(KeyFileLinesTest, ASaveChangesOnlyTheLinesOfItsValues) {
    Put(GetParam().Before);
    ASSERT_TRUE(Save(300, 3000));
    EXPECT_EQ(Text(), GetParam().After);
    std::int32_t v = 0;
    EXPECT_EQ(Read("RBInterval", v), TReadStatus::Ok);
    EXPECT_EQ(v, 3000);
}

// The line Pair() builds from Key, written out. The two must agree, or Save() would find no group
// of its own in these texts and add a second one.
const std::string G = "[Software\\Brackle\\VelkTime]";
const std::string Bom = "\xEF\xBB\xBF";

// A rewritten line loses its blanks ("MPInterval = 180 " becomes "MPInterval=300"), while the
// other lines keep theirs. A missing value goes after the group's last entry, before a trailing
// comment. Of two equal keys the second is rewritten, since that is the one a read returns. Where
// the group's last entry also ended the file without a line feed, the new last line has none
// either.
INSTANTIATE_TEST_SUITE_P(
    KeyFileStore, KeyFileLinesTest,
    ::testing::Values(
        Edit{"CommentsBlankLinesTranslationsAndOtherGroupsStayInPlace",
             "# the user's note\n\n[Desktop]\nName=Velk\nName[de]=Pausen\n  # indented\n\n" + G +
                 "\n# about MP\nMPInterval = 180 \nName[fr]=x\n\nRBInterval=1800\n# last\n\n[Other]\nk=v\n",
             "# the user's note\n\n[Desktop]\nName=Velk\nName[de]=Pausen\n  # indented\n\n" + G +
                 "\n# about MP\nMPInterval=300\nName[fr]=x\n\nRBInterval=3000\n# last\n\n[Other]\nk=v\n"},
        Edit{"AMissingValueGoesAfterTheGroupsLastEntry", G + "\nMPInterval=180\nx=1\n# note\n\n[Other]\n",
             G + "\nMPInterval=300\nx=1\nRBInterval=3000\n# note\n\n[Other]\n"},
        Edit{"AMissingGroupIsAddedAtTheEnd", "[Other]\nk=v", "[Other]\nk=v\n\n" + G + "\nMPInterval=300\nRBInterval=3000\n"},
        Edit{"AGroupTwiceIsOneGroupAndTheLastOfTwoEqualKeysCounts",
             G + "\nMPInterval=1\nMPInterval=2\n[Other]\nRBInterval=5\n" + G + "\nRBInterval=1800\n",
             G + "\nMPInterval=1\nMPInterval=300\n[Other]\nRBInterval=5\n" + G + "\nRBInterval=3000\n"},
        Edit{"DosLineEndsStay", "# n\r\n" + G + "\r\nMPInterval=180\r\n",
             "# n\r\n" + G + "\r\nMPInterval=300\r\nRBInterval=3000\r\n"},
        Edit{"AByteOrderMarkIsKept", Bom + G + "\nMPInterval=180\nRBInterval=1800\n", Bom + Pair(300, 3000)},
        Edit{"AByteOrderMarkAloneIsKept", Bom, Bom + Pair(300, 3000)},
        // A carriage return with no line feed after it ends the last line's
        // text, not its break: it stays, and a line added after it keeps it.
        Edit{"ACarriageReturnEndingAnotherGroupsLastLineStays", "[Other]\nk=v\r",
             "[Other]\nk=v\r\r\n\n" + G + "\nMPInterval=300\nRBInterval=3000\n"},
        Edit{"ACarriageReturnEndingTheGroupsLastEntryStays", G + "\nMPInterval=180\nx=1\r",
             G + "\nMPInterval=300\nx=1\r\r\nRBInterval=3000"},
        Edit{"ACarriageReturnEndingARewrittenValueGoesWithIt", G + "\nMPInterval=180\nRBInterval=1800\r",
             G + "\nMPInterval=300\nRBInterval=3000"}),
    [](const auto& info) { return std::string(info.param.Case); });

// Exactly one mark is dropped. With two, the second stands before the bracket, so the first line
// is no group and the file counts as unparsable.
TEST_F(KeyFileStoreTest, AByteOrderMarkReadsAsIfItWereAbsent) {
    Put(Bom + Pair(240, 2400));
    std::int32_t v = 0;
    EXPECT_EQ(Read("MPInterval", v), TReadStatus::Ok);
    EXPECT_EQ(v, 240);
    Put(Bom + Bom + Pair(240, 2400));  // a second one is text, and not a key file's
    EXPECT_EQ(Read("MPInterval", v), TReadStatus::WrongType);
}

// --- Where the file is -----------------------------------------------------------

TEST(KeyFileStoreDefaultFile, ARelativeOrEmptyXdgConfigHomeIsIgnored) {
    const char* saved = g_getenv("XDG_CONFIG_HOME");
    // Copied because the pointer from g_getenv() may no longer be valid once the variable is
    // changed. Afterwards the pointer serves only to tell whether it was set at all.
    std::string keep = saved ? saved : "";
    const std::string home = std::string(g_get_home_dir()) + "/.config/VelkTime/settings.ini";
    struct Case {
        const char* Value;
        std::string File;
    };
    for (const Case& c : {Case{"relative/config", home}, Case{"./config", home}, Case{"", home},
                          Case{"/xdg/config", "/xdg/config/VelkTime/settings.ini"}}) {
        g_setenv("XDG_CONFIG_HOME", c.Value, TRUE);
        // Holds for all the values in one process only if DefaultFile() looks at the environment
        // at each call. GLib's g_get_user_config_dir() keeps its first answer.
        EXPECT_EQ(KeyFileStore::DefaultFile("VelkTime"), c.File) << "XDG_CONFIG_HOME=" << c.Value;
    }
    g_unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(KeyFileStore::DefaultFile("VelkTime"), home);
    if (saved) g_setenv("XDG_CONFIG_HOME", keep.c_str(), TRUE);
}

// --- Permissions -----------------------------------------------------------------
// Root may write any file whatever its mode, so these run as a plain user: as
// themselves when the tests do, or else in a child that becomes one.

namespace {

constexpr uid_t User = 65534;  // nobody: owns nothing of the tests but their folder
constexpr gid_t UserGroup = 65534;

class KeyFilePermissionTest : public KeyFileStoreTest {
protected:
    void SetUp() override {
        KeyFileStoreTest::SetUp();
        if (geteuid() == 0) {
            // The temporary folder is open to its owner only, so the plain user could not even
            // enter it while root owned it.
            ASSERT_EQ(chown(dir.c_str(), User, UserGroup), 0);
        }
    }

    // False when the tests run as root and cannot become a plain user.
    bool AsUser(const std::function<void()>& Body) {
        if (geteuid() != 0) {
            Body();
            return true;
        }
        // Output still buffered at the fork would be printed twice, once by each process.
        fflush(nullptr);
        pid_t child = fork();
        if (child < 0) return false;
        if (child == 0) {
            // The order matters: after setuid() the process may no longer change its groups. Exit
            // code 77 stands for "could not become the user", apart from 1 for a failed check.
            if (setgroups(0, nullptr) != 0 || setgid(UserGroup) != 0 || setuid(User) != 0) _exit(77);
            // In the child, changes to captured variables are lost to the parent, so what a later
            // check needs has to be on disk.
            Body();
            fflush(nullptr);
            // _exit() keeps the child from returning into the test, where it would go on to run
            // TearDown() and the tests that follow.
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 77) return false;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed as the plain user (see above)";
        return true;
    }

    // The plain user writes the file, so that it belongs to them and not to root. The mode is set
    // afterwards with chmod(), which the umask does not affect.
    void PutAsUser(const std::string& Text, mode_t Mode) {
        ASSERT_TRUE(AsUser([&] {
            Put(Text);
            ASSERT_EQ(chmod(file.c_str(), Mode), 0);
        })) << "cannot run as a plain user";
    }

    static struct stat Stat(const std::string& Path) {
        struct stat st {};
        EXPECT_EQ(stat(Path.c_str(), &st), 0) << Path;
        return st;
    }
};

// A macro because GTEST_SKIP() returns from the function it stands in, which has to be the test
// itself. The body is a single macro argument, so a comma outside parentheses would split it.
#define AS_USER(body) \
    if (!AsUser([&] body)) GTEST_SKIP() << "running as root, and cannot become a plain user (fork/setuid failed)"

}  // namespace

TEST_F(KeyFilePermissionTest, AFileTheUserMayNotWriteFailsTheFirstWriteAndStaysAsItIs) {
    struct Case {
        const char* Name;
        mode_t File, Folder;
    };
    // A rename needs rights on the folder, not on the file, so in the first two cases it would
    // succeed, and the store has to respect the file's own mode. In the third the file is
    // writable, but no temporary file can be made beside it.
    for (const Case& c : {Case{"read-only file", 0444, 0700}, Case{"no permission at all", 0000, 0700},
                          Case{"read-only folder", 0600, 0500}}) {
        SCOPED_TRACE(c.Name);
        PutAsUser(Pair(180, 1800), c.File);
        // The modes are restored inside the body: Text() could not read a file of mode 0000, and
        // the next round's Put() needs to write to both file and folder.
        AS_USER({
            ASSERT_EQ(chmod(folder.c_str(), c.Folder), 0);
            auto key = KeyFileStore(file).Open(Key, true);
            ASSERT_NE(key, nullptr);
            EXPECT_FALSE(key->WriteInteger("MPInterval", 300));
            EXPECT_FALSE(key->WriteInteger("RBInterval", 3000));
            EXPECT_TRUE(key->Close());
            EXPECT_EQ(Stat(file).st_mode & 07777, c.File);
            EXPECT_EQ(Names(folder), std::vector<std::string>{"settings.ini"});
            ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
            ASSERT_EQ(chmod(file.c_str(), 0600), 0);
            EXPECT_EQ(Text(), Pair(180, 1800));
        });
    }
}

TEST_F(KeyFilePermissionTest, AFileThatCannotBeReadOpensWithItsValuesMissing) {
    // Mode 0200 allows writing but not reading, so only the read can fail.
    PutAsUser(Pair(180, 1800), 0200);
    AS_USER({
        std::int32_t v = 0;
        EXPECT_EQ(Read("MPInterval", v), TReadStatus::Missing);
    });
}

TEST_F(KeyFilePermissionTest, ASaveKeepsTheFilesMode) {
    // Differs from the 0600 of a newly created file, so the mode has to be carried over to the
    // replacement.
    PutAsUser(Pair(180, 1800), 0640);
    AS_USER({
        ASSERT_TRUE(Save(300, 3000));
        EXPECT_EQ(Stat(file).st_mode & 07777, 0640u);
        EXPECT_EQ(Text(), Pair(300, 3000));
    });
}

TEST_F(KeyFilePermissionTest, ASaveKeepsTheFilesOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give the file to another user";
    PutAsUser(Pair(180, 1800), 0600);  // the user's file, saved by root (sudo without -H, say)
    // Root creates the temporary file, so without handing it over the user would end up with
    // settings they no longer own.
    ASSERT_TRUE(Save(300, 3000));
    EXPECT_EQ(Stat(file).st_uid, User);
    EXPECT_EQ(Stat(file).st_gid, UserGroup);
    EXPECT_EQ(Stat(file).st_mode & 07777, 0600u);
}

TEST_F(KeyFilePermissionTest, AFileOfAnotherUserIsLeftAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user in the user's folder";
    PutAsUser(Pair(180, 1800), 0600);
    // The user owns the folder and could rename a new file over this one, so the refusal has to
    // come from the store. Mode 0644 keeps it readable, so that reading is not what fails.
    ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    AS_USER({
        auto key = KeyFileStore(file).Open(Key, true);
        ASSERT_NE(key, nullptr);
        EXPECT_FALSE(key->WriteInteger("MPInterval", 300));
    });
    EXPECT_EQ(Stat(file).st_uid, 0u);
    EXPECT_EQ(Text(), Pair(180, 1800));
}
