// Binary values in global memory: present blocks resolve to themselves,
// deferred ones are read through the database engine (a fake one here) into
// a new block; a reference of another size, an engine failure, bad headers
// and locks left over answer their codes and keep the handle; copies are
// present and leave a deferred source deferred, a block copied onto itself
// included; the data are locked behind the header.
#include "support/host.h"

#include "drawing/binary_values.h"
#include "functions/binary_header.h"
#include "layer/bytes.h"
#include "win/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace k = qx::code_binaire;
using Bytes = std::vector<std::uint8_t>;

const std::string kData = "the picture's bytes";
constexpr std::uint32_t kMemo = 77;

// The header of a value of kData, present or deferred (its reference to
// memo kMemo announcing `announced` bytes, the true total by default).
Bytes header(bool present, std::uint32_t announced = 0) {
    Bytes h(qx::bin_entete::TailleMax, 0);
    qx::BIN_vInitEntete(h.data());
    qx::BIN_vSetGenre(h.data(), 1);
    qx::BIN_pSetNom(h.data(), "PHOTO.BMP");
    qx::BIN_vSetTailleDonnees(h.data(), std::uint32_t(kData.size()));
    qx::BIN_vSetIndicateur2(h.data(), present ? 1 : 0);
    const std::uint32_t total = qx::BIN_lTailleTotale(h.data());
    qx::BIN_vSetReference(h.data(), kMemo, 4, 6, 8, announced ? announced : total);
    h.resize(qx::BIN_nTailleEntete(h.data()));
    return h;
}

// A moveable block of the header, followed by kData when present.
win::HGLOBAL block(bool present, std::uint32_t announced = 0) {
    Bytes b = header(present, announced);
    if (present) b.insert(b.end(), kData.begin(), kData.end());
    const win::HGLOBAL g = win::GlobalAlloc(win::GMEM_MOVEABLE, b.size());
    std::memcpy(win::GlobalLock(g), b.data(), b.size());
    win::GlobalUnlock(g);
    return g;
}

std::string data_of(win::HGLOBAL g) {
    const auto* p = static_cast<const std::uint8_t*>(win::GlobalLock(g));
    const std::string s(reinterpret_cast<const char*>(p) + qx::BIN_nTailleEntete(p), qx::BIN_lTailleDonnees(p));
    win::GlobalUnlock(g);
    return s;
}

std::uint8_t flag(win::HGLOBAL g, std::size_t at) {
    const std::uint8_t v = static_cast<const std::uint8_t*>(win::GlobalLock(g))[at];
    win::GlobalUnlock(g);
    return v;
}

// The engine: memo kMemo is a present value of kData; any other fails.
int g_reads = 0;
win::BOOL fake_engine(std::uint32_t word0, std::uint32_t, std::uint32_t, void* to, std::uint32_t total, std::uint32_t,
                      int* error) {
    ++g_reads;
    Bytes memo = header(true);
    memo.insert(memo.end(), kData.begin(), kData.end());
    if (word0 != kMemo || total != memo.size()) {
        *error = 9;
        return win::FALSE;
    }
    std::memcpy(to, memo.data(), memo.size());
    return win::TRUE;
}

class BinaryValues : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(host.init(), 1u);
        qx::bin::set_lecture_differee(fake_engine);
        g_reads = 0;
    }
    void TearDown() override {
        qx::bin::set_lecture_differee(nullptr);
        host.fin();
    }
    qxtest::Host host;
};

TEST_F(BinaryValues, ResolvingReadsDeferredDataOnceIntoANewBlock) {
    win::HGLOBAL present = block(true);
    const win::HGLOBAL before = present;
    EXPECT_EQ(qx::BIN_nResoutGlobal(&present), k::Fait);
    EXPECT_EQ(present, before) << "present data: nothing to do";
    EXPECT_EQ(g_reads, 0);

    win::HGLOBAL deferred = block(false);
    const win::HGLOBAL old = deferred;
    ASSERT_EQ(qx::BIN_nResoutGlobal(&deferred), k::Fait);
    EXPECT_NE(deferred, old);
    EXPECT_EQ(win::GlobalSize(old), 0u) << "the deferred block is freed";
    EXPECT_EQ(data_of(deferred), kData);
    EXPECT_EQ(flag(deferred, qx::bin_entete::Indicateur1), 0);
    EXPECT_EQ(flag(deferred, qx::bin_entete::Indicateur2), 1);
    EXPECT_EQ(qx::BIN_nResoutGlobal(&deferred), k::Fait);
    EXPECT_EQ(g_reads, 1) << "read once";

    win::HGLOBAL none = 0;
    EXPECT_EQ(qx::BIN_nResoutGlobal(&none), k::Fait);
    for (win::HGLOBAL g : {present, deferred}) win::GlobalFree(g);
}

TEST_F(BinaryValues, FailuresAnswerTheirCodeAndKeepTheHandle) {
    struct Case {
        const char* what;
        win::HGLOBAL handle;
        std::uint16_t code;
    };
    const win::HGLOBAL locked = block(false);
    win::GlobalLock(locked);
    const win::HGLOBAL junk = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, 200);
    std::memcpy(win::GlobalLock(junk), "XYZ", 3);
    win::GlobalUnlock(junk);
    // A header that says it is longer than its block.
    const win::HGLOBAL cut = win::GlobalAlloc(win::GMEM_MOVEABLE, 40);
    std::memcpy(win::GlobalLock(cut), header(false).data(), 40);
    win::GlobalUnlock(cut);
    // Headers that say too little or too much of themselves.
    auto patched = [](std::size_t at, std::uint32_t value, bool u16) {
        Bytes b = header(true);
        b.insert(b.end(), kData.begin(), kData.end());
        if (u16)
            bytes::put_u16(b.data(), at, std::uint16_t(value));
        else
            bytes::put_u32(b.data(), at, value);
        const win::HGLOBAL g = win::GlobalAlloc(win::GMEM_MOVEABLE, b.size());
        std::memcpy(win::GlobalLock(g), b.data(), b.size());
        win::GlobalUnlock(g);
        return g;
    };
    const Case cases[] = {{"another size announced", block(false, 5000), k::TailleDifferente},
                          {"not a binary block", junk, k::Invalide},
                          {"a header longer than its block", cut, k::Invalide},
                          {"a header shorter than its fixed part", patched(qx::bin_entete::TailleEntete, 4, true),
                           k::Invalide},
                          {"data past 32 bits", patched(qx::bin_entete::TailleDonnees, 0xFFFFFFF0u, false), k::Invalide},
                          {"a lock left over", locked, k::Verrou}};
    for (const Case& c : cases) {
        win::HGLOBAL h = c.handle;
        EXPECT_EQ(qx::BIN_nResoutGlobal(&h), c.code) << c.what;
        EXPECT_EQ(h, c.handle) << c.what;
        win::HGLOBAL copy = 0;
        EXPECT_EQ(qx::BIN_hCopieGlobal(c.handle, &copy), c.code) << c.what;
        EXPECT_EQ(copy, 0u) << c.what;
        std::uint32_t size = 9;
        EXPECT_EQ(qx::BIN_pVerrouilleDonnees(&h, &size), nullptr) << c.what;
        EXPECT_EQ(size, 0u) << c.what;
    }
    win::GlobalUnlock(locked);
    for (const Case& c : cases) win::GlobalFree(c.handle);

    // Without an engine the deferred data cannot be read.
    qx::bin::set_lecture_differee(nullptr);
    win::HGLOBAL deferred = block(false);
    const win::HGLOBAL kept = deferred;
    EXPECT_EQ(qx::BIN_nResoutGlobal(&deferred), k::Moteur);
    EXPECT_EQ(deferred, kept);
    win::GlobalFree(deferred);
}

TEST_F(BinaryValues, CopiesArePresentAndLeaveTheSourceAsItWas) {
    const win::HGLOBAL deferred = block(false);
    win::HGLOBAL copy = block(true);
    const win::HGLOBAL replaced = copy;
    ASSERT_EQ(qx::BIN_hCopieGlobal(deferred, &copy), k::Fait);
    EXPECT_NE(copy, replaced);
    EXPECT_EQ(win::GlobalSize(replaced), 0u) << "the old destination is freed";
    EXPECT_EQ(data_of(copy), kData);
    EXPECT_EQ(flag(copy, qx::bin_entete::Indicateur1), 1);
    EXPECT_EQ(flag(copy, qx::bin_entete::Indicateur2), 1);
    EXPECT_EQ(flag(deferred, qx::bin_entete::Indicateur2), 0) << "the source stays deferred";

    win::HGLOBAL second = 0;
    ASSERT_EQ(qx::BIN_hCopieGlobal(copy, &second), k::Fait);
    EXPECT_EQ(data_of(second), kData);

    // A block copied onto itself is read before it goes.
    win::HGLOBAL self = second;
    ASSERT_EQ(qx::BIN_hCopieGlobal(self, &self), k::Fait);
    EXPECT_NE(self, second);
    EXPECT_EQ(data_of(self), kData);

    win::HGLOBAL cleared = block(true);
    EXPECT_EQ(qx::BIN_hCopieGlobal(0, &cleared), k::Fait);
    EXPECT_EQ(cleared, 0u);
    for (win::HGLOBAL g : {deferred, copy, self}) win::GlobalFree(g);
}

TEST_F(BinaryValues, TheDataAreLockedBehindTheHeader) {
    win::HGLOBAL h = block(false);
    std::uint32_t size = 0;
    const std::uint8_t* data = qx::BIN_pVerrouilleDonnees(&h, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), kData);
    EXPECT_EQ(qx::BIN_nDeverrouille(h), k::Fait);
    ASSERT_NE(qx::BIN_pVerrouilleDonnees(&h, &size), nullptr);
    EXPECT_EQ(qx::BIN_pVerrouilleDonnees(&h, &size), nullptr) << "a locked block does not resolve";
    win::GlobalLock(h);
    EXPECT_EQ(qx::BIN_nDeverrouille(h), k::Memoire) << "a lock remains";
    EXPECT_EQ(qx::BIN_nDeverrouille(h), k::Fait);
    win::HGLOBAL none = 0;
    EXPECT_EQ(qx::BIN_pVerrouilleDonnees(&none, &size), nullptr);

    // A present header announcing more data than the block holds.
    Bytes b = header(true);
    const win::HGLOBAL cut = win::GlobalAlloc(win::GMEM_MOVEABLE, b.size() + 3);
    std::memcpy(win::GlobalLock(cut), b.data(), b.size());
    win::GlobalUnlock(cut);
    win::HGLOBAL c = cut;
    EXPECT_EQ(qx::BIN_pVerrouilleDonnees(&c, &size), nullptr);
    win::HGLOBAL copy = 0;
    EXPECT_EQ(qx::BIN_hCopieGlobal(cut, &copy), k::Invalide);
    for (win::HGLOBAL g : {h, cut}) win::GlobalFree(g);
}

} // namespace
