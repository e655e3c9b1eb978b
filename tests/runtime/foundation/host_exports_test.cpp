// The host's exports, reached by name through the runtime's library with an
// instance started and after its end.
#include "foundation/instance.h"
#include "foundation/instance_flags.h"
#include "foundation/lookups.h"
#include "language/registry/library_registry.h"
#include "support/host.h"
#include "win/module.h"

#include <cstring>
#include <string>

namespace {

using Text = void (*)(char*);
using PascalText = void (*)(unsigned char*);
using Commande = std::uint32_t (*)(const char*, void*);
using LongText = void (*)(const char*, const char*, std::uint32_t, std::uint32_t);
using Projet = std::uint32_t (*)(char*, void*, std::uint32_t, const char*);
using Ouvre = std::uint32_t (*)(char*, void*, std::uint32_t, win::HWND, std::uint32_t, const char*);
using AppelFonc = void (*)(std::uint32_t, void*);
using GetIdent = std::int16_t (*)(const char*, std::uint16_t*, std::uint16_t*, std::uint16_t*, std::uint32_t);
using GetNom = const char* (*)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t);
using GetNomDLL = const char* (*)(const char*, std::uint32_t);
using Partage = void (*)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                         std::uint32_t, std::uint32_t);
using Arret = void (*)(std::uint32_t);
using GetName = win::BOOL (*)(std::uint32_t, win::HWND, char*, std::int16_t);
using GetName2 = win::BOOL (*)(win::HWND, char*, std::int16_t);
using GetHandle = win::HWND (*)(std::uint32_t, const char*);

// Calls every export once; what they answer while the window engine, the
// command interface and the registry's libraries are not there.
void call_every_export(const qxtest::Host& host, bool started) {
    // The same buffer holds the command and would receive the reply, so finding it unchanged,
    // spaces included, shows that nothing was written.
    char command[64] = "  HTOH,abc  ";
    host.entry<Text>("QXCALLC")(command);
    host.entry<Text>("QXCALLVB")(command);
    EXPECT_STREQ(command, "  HTOH,abc  "); // no command ran, nothing replied
    // A Pascal string starts with its length. Here that is 0, so X and Y lie outside the string
    // and must survive; the comparison goes by bytes because a string one would stop at once.
    unsigned char empty[4] = {0, 'X', 'Y', 0};
    host.entry<PascalText>("QXCALLP")(empty);
    EXPECT_EQ(std::memcmp(empty, "\0XY", 4), 0);
    // The length byte says 4, and the two # marks behind the text would reveal a write past it.
    unsigned char pascal[8] = {4, 'H', 'T', 'O', 'H', '#', '#', 0};
    host.entry<PascalText>("QXCALLP")(pascal);
    EXPECT_EQ(std::memcmp(pascal, "\4HTOH##", 8), 0); // nothing beyond its length
    EXPECT_EQ(host.entry<Commande>("EXE_Commande")("HTOH", nullptr), 0u);
    host.entry<LongText>("AffTexteLongC")("FEN.CHAMP", "text", 4, 0);
    // The octal \011 is the length byte 9, the number of characters in FEN.CHAMP.
    host.entry<LongText>("AffTexteLongP")("\011FEN.CHAMP", "text", 4, 0);
    char reply[64] = {};
    EXPECT_EQ(host.entry<Projet>("EXE_Projet")(reply, nullptr, 0, "APPLI"), 0u);
    EXPECT_EQ(host.entry<Ouvre>("EXE_Ouvre")(reply, nullptr, 0, 0, 0, "FENETRE"), 0u);
    host.entry<AppelFonc>("EXE_AppelFonc")(0x0101, nullptr);
    // Preset to a value that is not expected back, so the code checked below must have been
    // written by the call.
    std::uint16_t library = 7, code = 7, kind = 7;
    // The standard library's names are known while the instance runs.
    EXPECT_EQ(host.entry<GetIdent>("EXE_wGetIdent")("Taille", &library, &code, &kind, 0), started ? 1 : 0);
    if (started) {
        // The high byte is the library and the low byte the function, counted from 1: 0x0105 is
        // library 1, function 5.
        EXPECT_EQ(code, 0x0105) << "Taille is the fifth function of library 1";
        EXPECT_STREQ(host.entry<GetNom>("EXE_pszGetNom")(1, 0x0101, 0, 0), "Majuscule");
        EXPECT_NE(host.entry<GetNomDLL>("EXE_pszGetNomDLL")("Taille", 0), nullptr);
    } else {
        // Once the instance has ended the name tables no longer answer, and both look-ups give
        // null.
        EXPECT_EQ(host.entry<GetNom>("EXE_pszGetNom")(1, 0x0101, 0, 0), nullptr);
        EXPECT_EQ(host.entry<GetNomDLL>("EXE_pszGetNomDLL")("Taille", 0), nullptr);
    }
    host.entry<Partage>("QSIPPARTAGE")(1, 2, 3, 4, 5, 6, 7, 8);
    host.entry<Arret>("EXE_ArretBrutal")(1);
    // No window of the runtime is open, and no row of the instance table is
    // ever filled: nothing is found.
    char name[32] = "untouched";
    EXPECT_FALSE(host.entry<GetName>("bEXE_GetQuilexName")(0, 1234, name, 31));
    EXPECT_FALSE(host.entry<GetName2>("bEXE_GetQuilexName2")(1234, name, 31));
    // A failed look-up must leave the caller's buffer as it was.
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(host.entry<GetHandle>("hEXE_GetHandleFromQuilexName")(0, "fenetre.champ"), 0u);
}

// The size leaves out the terminator, so the buffer needs one byte more than the size passed. The
// name has 13 characters: 12 is refused with nothing written, while 13 is accepted and fills 14
// bytes, up to index 13. An empty name fits a size of 0, and a negative size is refused.
TEST(HostLookUps, ANameFitsWhenItsLengthIsAtMostTheSize) {
    const char* name = "CLIENTS.NOM,3";
    const int length = static_cast<int>(std::strlen(name));
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_FALSE(qx::EXE_bCopieNomObjet(name, buffer, length - 1));
    EXPECT_EQ(buffer[0], '#');
    EXPECT_TRUE(qx::EXE_bCopieNomObjet(name, buffer, length));
    EXPECT_STREQ(buffer, name);
    EXPECT_EQ(buffer[length + 1], '#'); // the terminator is the last byte written
    EXPECT_TRUE(qx::EXE_bCopieNomObjet("", buffer, 0));
    EXPECT_FALSE(qx::EXE_bCopieNomObjet(name, buffer, -1));
}

TEST(HostExports, EveryOneIsReachableWithAStartedAndAStoppedInstance) {
    qxtest::Host host;
    ASSERT_NE(host.runtime, 0u);
    // Each name is resolved first with a fatal check, so the calls below do not go through a null
    // pointer.
    for (const char* name : {"QXCALLC", "QXCALLP", "QXCALLVB", "EXE_Commande", "AffTexteLongC", "AffTexteLongP",
                             "EXE_Projet", "EXE_Ouvre", "EXE_AppelFonc", "EXE_wGetIdent", "EXE_pszGetNom",
                             "EXE_pszGetNomDLL", "QSIPPARTAGE", "EXE_ArretBrutal", "bEXE_GetQuilexName",
                             "bEXE_GetQuilexName2", "hEXE_GetHandleFromQuilexName"})
        ASSERT_NE(win::GetProcAddress(host.runtime, name), nullptr) << name;

    ASSERT_EQ(host.init(), 1u);
    std::uint32_t size = 0;
    EXPECT_NE(qx::EXE_pGetBufferTravail(&size), nullptr);
    EXPECT_NE(qx::EXE_pGetContexte3(), 0u);
    call_every_export(host, true);
    // The open exports leave the instance's state as it was.
    EXPECT_EQ(qx::EXE_nNiveauOuverture(), 0);
    ASSERT_EQ(host.fin(), 1u);

    // The same calls are repeated without an instance: each must still return, with its empty
    // answer.
    call_every_export(host, false);
    EXPECT_EQ(qx::EXE_pGetBufferTravail(&size), nullptr);
    EXPECT_EQ(qx::EXE_pGetContexte3(), 0u);
}

// A library of one function, "Essai" / "Try", number 6.
win::BOOL no_handler(qx::CADREAPPEL*) { return win::FALSE; }
const qx::SYNTAXE kNoArgument[] = {{0, 0, {}}};
const qx::ENTREENOMS kEssai[] = {{1, kNoArgument, "Essai", "Try", no_handler, 0}};
// Command entry point of the test library. Version writes a 32-bit number into the block, Describe
// fills in the library's slot, and other commands just answer 1, which counts as success.
std::uintptr_t host_library(std::int16_t command, std::uintptr_t, void* block) {
    if (command == qx::libcmd::Version) {
        *static_cast<std::uint32_t*>(block) = qx::libcmd::kVersion;
    } else if (command == qx::libcmd::Describe) {
        auto* slot = static_cast<qx::LIBRAIRIE*>(block);
        slot->number = 6;
        slot->functions.count = 1;
        // The slot keeps a pointer to the table, so the table has to outlive the loading; kEssai
        // has static storage for that reason.
        slot->functions.records = kEssai;
    }
    return 1;
}

TEST(HostLookUps, NamesOfALoadedLibraryAreFoundThroughTheExports) {
    qxtest::Host host;
    ASSERT_EQ(host.init(), 1u);
    // The export must be registered before the load, which finds the library's entry point under
    // this name without a DLL on disk.
    win::register_export("HOSTLIB.DLL", "DLL_bCommande", reinterpret_cast<void*>(&host_library));
    int error = 0;
    ASSERT_TRUE(qx::QRINTERF_bChargeLibrairie("HOSTLIB.DLL", &error)) << error;
    // The flag starts at 9, so both a 1 and a 0 found later were written by the look-up.
    std::uint16_t library = 0, code = 0, english = 9;
    // Names are found in either language and in any case. The last output tells which one matched:
    // "TRY" gives 1 for the English name, "essai" gives 0.
    EXPECT_EQ(host.entry<GetIdent>("EXE_wGetIdent")("TRY", &library, &code, &english, 0), 1);
    EXPECT_EQ(library, 6);
    EXPECT_EQ(code, 0x0601);
    EXPECT_EQ(english, 1);
    EXPECT_EQ(host.entry<GetIdent>("EXE_wGetIdent")("essai", &library, &code, &english, 0), 1);
    EXPECT_EQ(english, 0);
    // The third argument picks the language of the answer for the same code, 1 for English and 0
    // for French.
    EXPECT_STREQ(host.entry<GetNom>("EXE_pszGetNom")(1, 0x0601, 1, 0), "Try");
    EXPECT_STREQ(host.entry<GetNom>("EXE_pszGetNom")(1, 0x0601, 0, 0), "Essai");
    EXPECT_STREQ(host.entry<GetNomDLL>("EXE_pszGetNomDLL")("Try", 0), "HOSTLIB.DLL");
    // A call whose handler fails without a context to raise on leaves nothing behind.
    qx::CADREAPPEL* frame = qx::QRINTERF_pCreeCadre(0);
    host.entry<AppelFonc>("EXE_AppelFonc")(0x0601, frame);
    // The call splits the code into the frame: 0x0601 becomes library 6 and function 1, and both
    // remain readable after the handler has failed.
    EXPECT_EQ(qx::cadre_u16(frame, qx::cadre::Library), 6);
    EXPECT_EQ(qx::cadre_u16(frame, qx::cadre::Function), 1);
    // The frame was created by this test and is still its own after the call, so it is released
    // here, before the instance ends.
    qx::QRINTERF_vLibereCadre(frame);
    ASSERT_EQ(host.fin(), 1u);
}

} // namespace
