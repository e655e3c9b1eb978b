/*
 * Checks the registry calls and the text store behind them: the default values, what survives a
 * restart, the error codes, and how a store is treated that is damaged, unreadable or a link. One
 * tree serves the whole process. After set_store_file the first registry call loads the file, and
 * successful changes are written back to it; restart() and the store tests rely on that order. The
 * Reg calls report failure through their return value, so the tests compare it directly and do not
 * ask for the last error. Handles are closed by the test that opened them.
 */
#include "layer/codepage.h"
#include "support/access_limits.h"
#include "support/temp_data_dir.h"
#include "win/last_error.h"
#include "win/registry.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <sys/stat.h>

namespace {

using namespace win;

// Names compared as the registry does: without case, in Windows-1252.
bool fs_same(const std::string& a, const std::string& b) {
    // Equal lengths are required first, which also keeps b[i] in range. Windows-1252 has one byte
    // per character, so folding byte by byte is enough.
    if (a.size() != b.size()) return false;
    // The cast matters where char is signed: E9 would otherwise reach cp1252_upper as a negative
    // number.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (cp1252_upper(static_cast<unsigned char>(a[i])) !=
            cp1252_upper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

class Registry : public TempDataDir {
protected:
    // Drops the tree in memory and loads the store file again, as a new
    // process would.
    void restart() {
        // The current name is kept because the next line replaces it. After the switch back
        // nothing is loaded yet, so the caller's next registry call reads the file from disk.
        std::string file = registry::store_file();
        registry::set_store_file(root + "/elsewhere.qxr");
        registry::store_file();
        RegFlushKey(HKEY_USERS); // loads the other store
        registry::set_store_file(file);
    }
    // Static: it is called while every file descriptor is taken, when the
    // undefined-behaviour check of a member call cannot probe the object
    // (its probe needs a pipe) and reports a sound object as invalid.
    static std::string text_value(HKEY key, const char* name) {
        char buf[256];
        DWORD size = sizeof buf, type = 0;
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) !=
            LONG(ERROR_SUCCESS))
            return "<none>";
        EXPECT_EQ(type, REG_SZ);
        // The size counts the ending zero, so "0 0 0" reports 6 and yields 5 characters. An empty
        // value is handled apart because 0 - 1 would wrap to a huge length.
        return std::string(buf, size ? size - 1 : 0);
    }
};

TEST_F(Registry, DefaultsForTheControlPanel) {
    HKEY colours;
    ASSERT_EQ(RegOpenKeyExA(HKEY_USERS, ".Default\\Control Panel\\Colors", 0, KEY_READ, &colours),
              LONG(ERROR_SUCCESS));
    EXPECT_NE(colours, 0u);
    EXPECT_EQ(text_value(colours, "InfoWindow"), "255 255 225");
    EXPECT_EQ(text_value(colours, "InfoText"), "0 0 0");
    EXPECT_EQ(text_value(colours, "ButtonFace"), "192 192 192");
    EXPECT_EQ(text_value(colours, "ActiveTitle"), "0 0 128");
    // Enumeration, as the tooltip engine reads its colours.
    char name[200];
    DWORD name_size = sizeof name;
    BYTE data[50];
    DWORD data_size = sizeof data, type;
    int seen = 0;
    // Both sizes go in as room and come back as lengths, so they are set again for each round.
    // Without that, a short name would leave too little room for a longer one after it.
    for (DWORD i = 0;; ++i, name_size = sizeof name, data_size = sizeof data) {
        LONG r = RegEnumValueA(colours, i, name, &name_size, nullptr, &type, data, &data_size);
        if (r == LONG(ERROR_NO_MORE_ITEMS)) break;
        ASSERT_EQ(r, LONG(ERROR_SUCCESS));
        // For the name the returned length leaves out the ending zero, unlike the sizes of string
        // data.
        EXPECT_EQ(name_size, std::strlen(name));
        ++seen;
    }
    EXPECT_GT(seen, 20);
    RegCloseKey(colours);

    HKEY metrics;
    ASSERT_EQ(RegOpenKeyExA(HKEY_USERS, ".DEFAULT\\control panel\\Desktop\\WindowMetrics", 0,
                            KEY_READ, &metrics),
              LONG(ERROR_SUCCESS));
    for (const char* font : {"CaptionFont", "StatusFont", "MessageFont", "MenuFont"}) {
        BYTE rec[50];
        DWORD size = sizeof rec;
        ASSERT_EQ(RegQueryValueExA(metrics, font, nullptr, &type, rec, &size), LONG(ERROR_SUCCESS))
            << font;
        EXPECT_EQ(type, REG_BINARY);
        EXPECT_EQ(size, 50u);               // the 16-bit font record
        // The number is stored low byte first, so the second byte is shifted up by 8.
        EXPECT_EQ(rec[0] | rec[1] << 8, 8); // points
        // The face name starts at byte 18, which leaves 32 of the 50 bytes for it.
        EXPECT_STREQ(reinterpret_cast<char*>(rec + 18), "MS Sans Serif");
    }
    BYTE rec[50];
    DWORD size = sizeof rec;
    // Both the reserved argument and the type may be null when the caller has no use for the type.
    RegQueryValueExA(metrics, "CaptionFont", nullptr, nullptr, rec, &size);
    EXPECT_EQ(rec[8] | rec[9] << 8, 700); // bold
    RegCloseKey(metrics);
    // HKEY_CURRENT_USER is the default user.
    HKEY cu;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Colors", 0, KEY_READ, &cu),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(text_value(cu, "InfoWindow"), "255 255 225");
    RegCloseKey(cu);
}

TEST_F(Registry, ValuesSurviveARestart) {
    HKEY k;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quilex\\5.5", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &k, &disposition),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // The text holds what a line-based store has to escape: a quote, a backslash right at the end,
    // and bytes above 127. sizeof counts the ending zero, so it is stored too.
    const char text[] = "C:\\QUILEX \xE9t\xE9 \"x\"\\";
    DWORD number = 0x12345678;
    // Binary data may contain zeros and line breaks, so it must be carried by its length and not
    // as text.
    BYTE blob[] = {0, 1, 2, 255, '\n', '"'};
    ASSERT_EQ(
        RegSetValueExA(k, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
        LONG(ERROR_SUCCESS));
    ASSERT_EQ(RegSetValueExA(k, "Count", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4),
              LONG(ERROR_SUCCESS));
    ASSERT_EQ(RegSetValueExA(k, "Blob", 0, REG_BINARY, blob, sizeof blob), LONG(ERROR_SUCCESS));
    // A null name addresses the key's default value, and so does the empty name used to read it
    // back below. The 5 bytes are "dflt" and its zero.
    ASSERT_EQ(RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("dflt"), 5),
              LONG(ERROR_SUCCESS));
    RegCloseKey(k);
    restart();
    // The key was created in other letter case, so this open also checks that names loaded from
    // the file match without case.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\QUILEX\\5.5", 0, KEY_READ, &k),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(text_value(k, "PATH"), std::string(text));
    DWORD got = 0, size = 4, type = 0;
    ASSERT_EQ(RegQueryValueExA(k, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(got, number);
    BYTE back[16];
    size = sizeof back;
    ASSERT_EQ(RegQueryValueExA(k, "Blob", nullptr, &type, back, &size), LONG(ERROR_SUCCESS));
    EXPECT_EQ(size, sizeof blob);
    EXPECT_EQ(std::memcmp(back, blob, sizeof blob), 0);
    EXPECT_EQ(text_value(k, ""), "dflt");
    RegCloseKey(k);
    char def[16];
    LONG dsize = sizeof def;
    // RegQueryValueA reads the default value of the sub-key without a handle to it. Its size
    // counts the ending zero, hence 5.
    ASSERT_EQ(RegQueryValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quilex\\5.5", def, &dsize),
              LONG(ERROR_SUCCESS));
    EXPECT_STREQ(def, "dflt");
    EXPECT_EQ(dsize, 5);
}

TEST_F(Registry, ErrorsAndEdges) {
    HKEY k;
    EXPECT_EQ(RegOpenKeyExA(HKEY_USERS, ".Default\\Nothing", 0, KEY_READ, &k),
              LONG(ERROR_FILE_NOT_FOUND));
    // A failed open sets the handle to 0, so a caller does not keep an old value.
    EXPECT_EQ(k, 0u);
    EXPECT_EQ(RegOpenKeyExA(0x1234, "x", 0, KEY_READ, &k), LONG(ERROR_INVALID_HANDLE));
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Test", &k), LONG(ERROR_SUCCESS));
    const char value[] = "0123456789";
    RegSetValueExA(k, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
    char small[4];
    DWORD size = sizeof small;
    // The text takes 11 bytes with its zero and 4 are offered. The call fails but reports the 11,
    // so the caller can try again with enough room.
    EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              LONG(ERROR_MORE_DATA));
    EXPECT_EQ(size, sizeof value);
    size = 0;
    // With no buffer the same question counts as success: this is the way to ask for the size.
    EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, nullptr, &size), LONG(ERROR_SUCCESS));
    EXPECT_EQ(size, sizeof value);
    EXPECT_EQ(RegQueryValueExA(k, "w", nullptr, nullptr, nullptr, &size),
              LONG(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegDeleteValueA(k, "V"), LONG(ERROR_SUCCESS));
    EXPECT_EQ(RegDeleteValueA(k, "v"), LONG(ERROR_FILE_NOT_FOUND));
    HKEY ro;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_READ, &ro),
              LONG(ERROR_SUCCESS));
    // The rights belong to the handle, not to the key: k can write here, while ro was opened for
    // reading.
    EXPECT_EQ(RegSetValueExA(ro, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
              LONG(ERROR_ACCESS_DENIED));
    // Sub-keys enumerate in the order they were made.
    HKEY a, b;
    RegCreateKeyA(k, "zeta", &a);
    RegCreateKeyA(k, "alpha", &b);
    char name[8];
    EXPECT_EQ(RegEnumKeyA(k, 0, name, sizeof name), LONG(ERROR_SUCCESS));
    EXPECT_STREQ(name, "zeta");
    EXPECT_EQ(RegEnumKeyA(k, 1, name, sizeof name), LONG(ERROR_SUCCESS));
    EXPECT_STREQ(name, "alpha");
    EXPECT_EQ(RegEnumKeyA(k, 2, name, sizeof name), LONG(ERROR_NO_MORE_ITEMS));
    // "zeta" needs 5 bytes with its zero. This call takes the size by value, so the caller does
    // not learn how much was needed.
    EXPECT_EQ(RegEnumKeyA(k, 0, name, 3), LONG(ERROR_MORE_DATA));
    // A key with sub-keys is not deleted; a deleted key's handles fail.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Test"), LONG(ERROR_ACCESS_DENIED));
    // The handle a is still open on this key. The deletion goes ahead all the same, and a fails
    // from then on.
    EXPECT_EQ(RegDeleteKeyA(k, "ZETA"), LONG(ERROR_SUCCESS));
    EXPECT_EQ(RegSetValueExA(a, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
              LONG(ERROR_KEY_DELETED));
    // The handle of the deleted key still has to be closed, and closing it succeeds.
    for (HKEY h : {a, b, k, ro})
        EXPECT_EQ(RegCloseKey(h), LONG(ERROR_SUCCESS));
    EXPECT_EQ(RegCloseKey(k), LONG(ERROR_INVALID_HANDLE));
    // The predefined roots are not opened by anyone, yet closing one is accepted.
    EXPECT_EQ(RegCloseKey(HKEY_USERS), LONG(ERROR_SUCCESS));
}

TEST_F(Registry, AnyNameAndDataSurviveTheStoreFile) {
    std::mt19937 rng(553);
    // Draws 1 to max_len bytes from 1 to 255. Zero is left out because names are passed as C
    // strings, and a backslash is left out of keys because it would split them into sub-keys.
    auto text = [&](std::size_t max_len, bool key) {
        std::string t;
        std::size_t n = 1 + rng() % max_len;
        while (t.size() < n) {
            char c = char(1 + rng() % 255);
            if (!(key && c == '\\')) t += c;
        }
        return t;
    };
    struct Item {
        std::string key, name, data;
        DWORD type;
    };
    std::vector<Item> items;
    for (int i = 0; i < 200; ++i) {
        // Every tenth value has an empty name and so lands in the default value. The braces
        // evaluate their parts from left to right, which keeps the random sequence the same on
        // each run.
        Item it{text(12, true), i % 10 ? text(12, false) : std::string(), text(40, false),
                DWORD(rng() % 8)};
        if (it.type == REG_SZ) it.data += '\0';
        HKEY k;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, ("Fuzz\\" + it.key).c_str(), &k),
                  LONG(ERROR_SUCCESS));
        ASSERT_EQ(RegSetValueExA(k, it.name.c_str(), 0, it.type,
                                 reinterpret_cast<const BYTE*>(it.data.data()),
                                 DWORD(it.data.size())),
                  LONG(ERROR_SUCCESS));
        RegCloseKey(k);
        items.push_back(it);
    }
    std::string saved = registry::save_text();
    restart();
    // Saving, loading and saving again gives the same text, so nothing is lost or reordered on the
    // way through the file.
    EXPECT_EQ(registry::save_text(), saved);
    // The last value written under each key and name is the one read back.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        HKEY k;
        ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, ("Fuzz\\" + it->key).c_str(), &k),
                  LONG(ERROR_SUCCESS));
        // 64 bytes are enough for any item: at most 40 random bytes and one zero.
        std::string back(64, '\0');
        DWORD size = DWORD(back.size()), type = 0;
        ASSERT_EQ(RegQueryValueExA(k, it->name.c_str(), nullptr, &type,
                                   reinterpret_cast<BYTE*>(back.data()), &size),
                  LONG(ERROR_SUCCESS));
        back.resize(size);
        // Going backwards, the range from rbegin to it holds the items written after this one. If
        // one of them has the same key and name, it has overwritten this value, so the comparison
        // is skipped. For the last item written the range is empty and it always counts.
        bool latest = std::none_of(items.rbegin(), it, [&](const Item& later) {
            return fs_same(later.key, it->key) && fs_same(later.name, it->name);
        });
        if (latest) {
            EXPECT_EQ(back, it->data);
            EXPECT_EQ(type, it->type);
        }
        RegCloseKey(k);
    }
    // Whatever the names and data, the store stays plain ASCII lines.
    for (unsigned char c : saved)
        ASSERT_TRUE(c == '\n' || (c >= 32 && c < 127)) << int(c);
}

TEST_F(Registry, TestsSeedTheirOwnStore) {
    // Loading a text replaces the whole tree and does not merge with it: InfoText, one of the
    // defaults, is absent afterwards.
    ASSERT_TRUE(registry::load_text("QXREG 1\n"
                                    "; a comment\n"
                                    "[HKEY_USERS\\.Default\\Control Panel\\Colors]\n"
                                    "\"InfoWindow\"=sz:\"1 2 3\"\n"
                                    "[HKEY_LOCAL_MACHINE]\n"
                                    "\"n\"=dword:0000002a\n"
                                    "\"b\"=hex(3):01,ff\n"));
    HKEY k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_USERS, ".Default\\Control Panel\\Colors", 0, KEY_READ, &k),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(text_value(k, "InfoWindow"), "1 2 3");
    EXPECT_EQ(text_value(k, "InfoText"), "<none>"); // only what was seeded
    RegCloseKey(k);
    // The loaded tree is already in the file at this point, without a flush.
    EXPECT_EQ(read_file(registry::store_file()), registry::save_text());
    // A text that is not a store changes nothing.
    struct Bad {
        // The texts fail for different reasons: no header, a value before any key, a string
        // without its closing quote, a dword with fewer than 8 digits, a digit that is not
        // hexadecimal, an empty part in a key path, and an unknown escape.
        const char* text;
    } bad[] = {{"[HKEY_USERS]\n"},
               {"QXREG 1\n\"v\"=sz:\"x\"\n"},
               {"QXREG 1\n[HKEY_USERS]\n\"v\"=sz:\"unterminated\n"},
               {"QXREG 1\n[HKEY_USERS]\n\"v\"=dword:12\n"},
               {"QXREG 1\n[HKEY_USERS]\n\"v\"=hex(3):0g\n"},
               {"QXREG 1\n[HKEY_USERS\\\\x]\n"},
               {"QXREG 1\n[HKEY_USERS]\n\"v\"=sz:\"\\q\"\n"}};
    for (auto& b : bad)
        EXPECT_FALSE(registry::load_text(b.text)) << b.text;
    // Some of the bad texts begin with valid lines, so this shows that a failed load does not
    // leave half of a text in the tree.
    ASSERT_EQ(RegOpenKeyExA(HKEY_USERS, ".Default\\Control Panel\\Colors", 0, KEY_READ, &k),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(text_value(k, "InfoWindow"), "1 2 3");
    RegCloseKey(k);
    registry::reset_to_defaults();
    ASSERT_EQ(RegOpenKeyExA(HKEY_USERS, ".Default\\Control Panel\\Colors", 0, KEY_READ, &k),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(text_value(k, "InfoWindow"), "255 255 225");
    RegCloseKey(k);
}

TEST_F(Registry, ADamagedStoreIsKeptAside) {
    std::string file = root + "/damaged.qxr";
    write_file(file, "QXREG 1\n[HKEY_USERS]\nrubbish\n");
    registry::set_store_file(file);
    HKEY k;
    // The capture starts before the open because the file is loaded by that call, not by
    // set_store_file.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RegOpenKeyExA(HKEY_USERS, ".Default\\Control Panel\\Colors", 0, KEY_READ, &k),
              LONG(ERROR_SUCCESS));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("damaged"), std::string::npos);
    RegCloseKey(k);
    // The defaults take over so that the program can go on, and the bytes that could not be parsed
    // are kept under a second name.
    EXPECT_EQ(read_file(file + ".damaged"), "QXREG 1\n[HKEY_USERS]\nrubbish\n");
}

TEST_F(Registry, AStoreThatCannotBeReadIsNeverOverwritten) {
    std::string file = root + "/kept.qxr";
    const std::string text = "QXREG 1\n[HKEY_LOCAL_MACHINE]\n\"Kept\"=sz:\"yes\"\n";
    write_file(file, text);
    BYTE one[] = {'1', 0};
    // No descriptor free at the first call: the defaults answer, and the
    // store is not replaced by them.
    registry::set_store_file(file);
    {
        NoFreeDescriptor none;
        EXPECT_EQ(text_value(HKEY_LOCAL_MACHINE, "Kept"), "<none>");
        // The write has to fail: with the old text unread, saving would replace it with the
        // defaults and this one value.
        EXPECT_NE(RegSetValueExA(HKEY_LOCAL_MACHINE, "New", 0, REG_SZ, one, 2),
                  LONG(ERROR_SUCCESS));
    }
    EXPECT_EQ(read_file(file), text);
    EXPECT_EQ(text_value(HKEY_LOCAL_MACHINE, "Kept"), "yes"); // loaded once it can be
    // A store without read permission refuses every write, even a first one.
    registry::set_store_file(root + "/other.qxr");
    // Loads another store, so that the return to the first file below has to read it again, now
    // under the changed mode.
    RegFlushKey(HKEY_USERS);
    ASSERT_EQ(::chmod(file.c_str(), 0200), 0);
    {
        FileModesApply modes;
        registry::set_store_file(file);
        EXPECT_NE(RegSetValueExA(HKEY_LOCAL_MACHINE, "New", 0, REG_SZ, one, 2),
                  LONG(ERROR_SUCCESS));
        // The refused value is taken out of memory too, so the tree does not show something the
        // file will never hold.
        EXPECT_EQ(text_value(HKEY_LOCAL_MACHINE, "New"), "<none>"); // the change is dropped
    }
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    EXPECT_EQ(read_file(file), text);
    // Readable again: the next call loads it, and a write lands.
    EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "New", 0, REG_SZ, one, 2), LONG(ERROR_SUCCESS));
    // The restart makes the two checks read the file and not the tree in memory. "Kept" shows that
    // the write added to the old content.
    restart();
    EXPECT_EQ(text_value(HKEY_LOCAL_MACHINE, "Kept"), "yes");
    EXPECT_EQ(text_value(HKEY_LOCAL_MACHINE, "New"), "1");
}

TEST_F(Registry, AStoreThatIsALinkIsWrittenThroughIt) {
    std::string real = root + "/real.qxr", link = root + "/link.qxr";
    write_file(real, "QXREG 1\n[HKEY_LOCAL_MACHINE]\n");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    registry::set_store_file(link);
    BYTE one[] = {'1', 0};
    ASSERT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "New", 0, REG_SZ, one, 2), LONG(ERROR_SUCCESS));
    // Renaming a new file over the link's name would have turned the link into a plain file and
    // left the real store unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(real), "QXREG 1\n[HKEY_LOCAL_MACHINE]\n\"New\"=sz:\"1\"\n");
}

} // namespace
