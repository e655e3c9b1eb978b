// A library changed by a writer that dies at any of its writes, or whose disk
// fills, and a library written by two processes at once while a third reads.
#include "archive_fixture.h"

#include "foundation/numbered_files.h"

#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace qx;

// The content of a member: its name and a size of its own.
std::string content_of(const std::string& name) {
    std::string out;
    std::size_t size = 50 + (std::hash<std::string>{}(name) % 300);
    while (out.size() < size)
        out += name + ";";
    return out;
}

int writes_left = -1;
bool die_at_write(bool) {
    if (writes_left-- == 0)
        ::_exit(3);
    return true;
}
// A full disk refuses writes; a file can still be made shorter.
bool full_at_write(bool truncation) { return truncation || writes_left < 0 || writes_left-- > 0; }

class Sharing : public Library {
protected:
    // The members of the library on disk, read through a library of their own.
    std::map<std::string, std::string> members(const std::string& path) {
        std::map<std::string, std::string> out;
        int lib = -1;
        if (!BIB_bOuvreMetaExistant(ctx, path.c_str(), &lib, BIB_GENRE_QUELCONQUE))
            return {{"<not a library>", ""}};
        std::vector<BIBMEMBRE> list;
        BIB_nListeMembres(ctx, lib, &list);
        for (auto& m : list)
            if (!out.emplace(m.nom, get(lib, m.nom)).second)
                out["<twice>"] += m.nom;
        BIB_bFermeBibli(ctx, lib);
        return out;
    }
    // A library of 30 members: its directory is full.
    std::map<std::string, std::string> thirty(const std::string& path) {
        int lib = -1;
        EXPECT_TRUE(BIB_bCreeMeta(ctx, path.c_str(), &lib, 0));
        std::map<std::string, std::string> all;
        for (int k = 0; k < 30; ++k) {
            std::string name = "M" + std::to_string(k) + ".DAT";
            // Small members first, so that several lie where the directory grows.
            std::string data = k < 5 ? std::string(1 + k, static_cast<char>('a' + k)) : content_of(name);
            EXPECT_TRUE(put(lib, name, data));
            all[name] = data;
        }
        EXPECT_TRUE(BIB_bFermeBibli(ctx, lib));
        return all;
    }
    // Adds (or replaces) one member in a child process that writes at most
    // `allowed` times and dies at the next write; true when it finished.
    bool add_in_child(const std::string& path, const std::string& name, const std::string& data, int allowed) {
        pid_t pid = ::fork();
        if (pid == 0) {
            int lib = -1;
            if (!BIB_bOuvreMetaExistant(ctx, path.c_str(), &lib, 0))
                ::_exit(1);
            writes_left = allowed;
            fic::set_avant_ecriture(die_at_write);
            bool ok = put(lib, name, data) && BIB_bFermeBibli(ctx, lib);
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 1) << status;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

TEST_F(Sharing, AWriterKilledAtAnyWriteOfAGrowthLeavesTheOldOrTheNewLibrary) {
    // The 31st record grows the directory: a new member, or one that replaces
    // a small member lying where the new records go.
    for (std::string name : {"NEW.DAT", "M2.DAT"}) {
        std::map<std::string, std::string> old = thirty("C:\\GROW.LIB");
        std::string saved = disk("GROW.LIB");
        std::map<std::string, std::string> now = old;
        now[name] = content_of(name) + "(new)";
        int olds = 0;
        for (int allowed = 0;; ++allowed) {
            ASSERT_LT(allowed, 200) << name;
            write_file(c_dir() + "/GROW.LIB", saved);
            bool finished = add_in_child("C:\\GROW.LIB", name, now[name], allowed);
            auto got = members("C:\\GROW.LIB");
            if (got == old) {
                ++olds;
            } else {
                EXPECT_EQ(got, now) << name << ": killed after " << allowed << " writes";
            }
            if (finished) {
                EXPECT_EQ(got, now) << name;
                break;
            }
        }
        EXPECT_GT(olds, 3) << name;
    }
}

TEST_F(Sharing, AFullDiskDuringAGrowthLeavesTheOldLibraryAndAnError) {
    std::map<std::string, std::string> old = thirty("C:\\FULL.LIB");
    std::string saved = disk("FULL.LIB");
    bool done = false;
    for (int allowed = 0; !done; ++allowed) {
        ASSERT_LT(allowed, 200);
        write_file(c_dir() + "/FULL.LIB", saved);
        int lib = -1;
        ASSERT_TRUE(BIB_bOuvreMetaExistant(ctx, "C:\\FULL.LIB", &lib, 0));
        writes_left = allowed;
        fic::set_avant_ecriture(full_at_write);
        // A member whose bytes could not all be written is given up.
        std::uint16_t n = 0;
        std::string data = "last one";
        done = BIB_bCreeFichier(ctx, "|LAST.DAT", &n, lib);
        if (done && BIB_bEcrit(ctx, n, data.data(), static_cast<std::uint16_t>(data.size())))
            done = BIB_bFerme(ctx, n);
        else if (done)
            BIB_vAbandonne(ctx, n), done = false;
        fic::set_avant_ecriture(nullptr);
        BIB_bFermeBibli(ctx, lib);
        auto got = members("C:\\FULL.LIB");
        if (done) {
            auto now = old;
            now["LAST.DAT"] = "last one";
            EXPECT_EQ(got, now);
        } else {
            EXPECT_EQ(got, old) << "disk full after " << allowed << " writes";
        }
    }
}

TEST_F(Sharing, TwoWritersAndAReaderAtOnce) {
    int lib = -1;
    ASSERT_TRUE(BIB_bCreeMeta(ctx, "C:\\BOTH.LIB", &lib, 0));
    ASSERT_TRUE(BIB_bFermeBibli(ctx, lib));
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    // One writer keeps the library open, the other opens it for each member.
    auto writer = [&](char letter, bool keep_open) {
        pid_t pid = ::fork();
        if (pid != 0)
            return pid;
        ::close(go[1]);
        char byte;
        (void)!::read(go[0], &byte, 1);
        int n = -1;
        bool ok = true;
        for (int k = 0; k < 100 && ok; ++k) {
            if (k == 0 || !keep_open)
                ok = BIB_bOuvreMetaExistant(ctx, "C:\\BOTH.LIB", &n, 0);
            std::string name = std::string(1, letter) + std::to_string(k) + ".DAT";
            ok = ok && put(n, name, content_of(name));
            if (ok && (k == 99 || !keep_open))
                ok = BIB_bFermeBibli(ctx, n);
        }
        ::_exit(ok ? 0 : 1);
    };
    pid_t a = writer('A', true), b = writer('B', false);
    ::close(go[0]);
    ::close(go[1]);
    // Meanwhile every member listed reads back whole.
    int reads = 0, bad = 0, running = 2;
    while (running) {
        for (auto& [name, data] : members("C:\\BOTH.LIB")) {
            ++reads;
            if (data != content_of(name)) {
                ++bad;
                ADD_FAILURE() << name << " read as " << data.substr(0, 40);
            }
        }
        int status;
        for (pid_t p : {a, b})
            if (p > 0 && ::waitpid(p, &status, WNOHANG) == p) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                --running;
            }
    }
    EXPECT_EQ(bad, 0);
    EXPECT_GT(reads, 0);
    auto all = members("C:\\BOTH.LIB");
    EXPECT_EQ(all.size(), 200u);
    for (char letter : {'A', 'B'})
        for (int k = 0; k < 100; ++k) {
            std::string name = std::string(1, letter) + std::to_string(k) + ".DAT";
            EXPECT_EQ(all[name], content_of(name)) << name;
        }
}

} // namespace
