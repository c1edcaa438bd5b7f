#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include "KeyFileStore.h"

using gtkb::KeyFileStore;

namespace {

const std::string Key = "Software\\Brackle\\VelkTime";

class KeyFileStoreTest : public ::testing::Test {
protected:
    std::string dir, folder, file;

    void SetUp() override {
        gchar* d = g_dir_make_tmp("velk-store-XXXXXX", nullptr);
        ASSERT_NE(d, nullptr);
        dir = d;
        g_free(d);
        folder = dir + "/config/VelkTime";
        file = folder + "/settings.ini";
    }

    void TearDown() override {
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    void Put(const std::string& Text) {
        g_mkdir_with_parents(folder.c_str(), 0700);
        std::ofstream(file, std::ios::binary) << Text;
    }

    std::string Text() const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    TReadStatus Read(const std::string& Name, std::int32_t& Value) {
        auto key = KeyFileStore(file).Open(Key, false);
        return key ? key->ReadInteger(Name, Value) : TReadStatus::Missing;
    }
};

}  // namespace

TEST_F(KeyFileStoreTest, AFirstSaveCreatesAPrivateFolderAndAGroupNamedByTheKeyPath) {
    KeyFileStore store(file);
    EXPECT_EQ(store.Open(Key, false), nullptr);
    auto key = store.Open(Key, true);
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS)) << "opening alone must not write";

    ASSERT_TRUE(key->WriteInteger("MPInterval", 180));
    ASSERT_TRUE(key->WriteInteger("RBInterval", 1800));
    EXPECT_EQ(Text(), "[Software\\Brackle\\VelkTime]\nMPInterval=180\nRBInterval=1800\n");
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::int32_t v = 0;
    ASSERT_NE(store.Open(Key, false), nullptr);
    EXPECT_EQ(Read("RBInterval", v), TReadStatus::Ok);
    EXPECT_EQ(v, 1800);
}

TEST_F(KeyFileStoreTest, OnlyADecimalSigned32BitNumberReadsAsAnInteger) {
    Put("[" + Key + "]\nA=-2147483648\nB=2147483647\nC=  42\nD=junk\nE=2147483648\nF=0x10\nG=\nH=12abc\nI=1.5\n");
    std::int32_t v = 0;
    EXPECT_EQ(Read("A", v), TReadStatus::Ok);
    EXPECT_EQ(v, INT32_MIN);
    EXPECT_EQ(Read("B", v), TReadStatus::Ok);
    EXPECT_EQ(v, INT32_MAX);
    EXPECT_EQ(Read("C", v), TReadStatus::Ok);  // the key file drops the blanks after '='
    EXPECT_EQ(v, 42);
    for (const char* name : {"D", "E", "F", "G", "H", "I"}) EXPECT_EQ(Read(name, v), TReadStatus::WrongType) << name;
    EXPECT_EQ(Read("MPInterval", v), TReadStatus::Missing);
}

TEST_F(KeyFileStoreTest, AnotherGroupDoesNotOpenTheKey) {
    Put("[Software\\Brackle\\Other]\nMPInterval=1\n");
    EXPECT_EQ(KeyFileStore(file).Open(Key, false), nullptr);
}

TEST_F(KeyFileStoreTest, ASaveKeepsCommentsOtherGroupsAndChangesMadeSinceTheKeyWasOpened) {
    Put("# the user's note\n[Other]\nx=1\n\n[" + Key + "]\n# about MP\nMPInterval=180\nRBInterval=1800\n");
    auto key = KeyFileStore(file).Open(Key, true);
    ASSERT_NE(key, nullptr);
    Put(Text() + "\n[Later]\ny=2\n");  // written by someone else meanwhile
    ASSERT_TRUE(key->WriteInteger("MPInterval", 300));
    std::string text = Text();
    for (const char* kept : {"# the user's note", "[Other]", "x=1", "# about MP", "[Later]", "y=2", "RBInterval=1800"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " lost from:\n" << text;
    EXPECT_NE(text.find("MPInterval=300"), std::string::npos) << text;
}

TEST_F(KeyFileStoreTest, AnUnparsableFileOpensReadsAsWrongTypeAndIsNeverOverwritten) {
    const std::string junk = "not a key file\n\x01\x02\n";
    Put(junk);
    std::int32_t v = 0;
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
    auto key = KeyFileStore(file).Open(Key, true);
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(key->WriteInteger("MPInterval", 180));
    EXPECT_FALSE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS));
}
