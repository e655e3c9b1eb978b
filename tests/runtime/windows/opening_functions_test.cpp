// The language's opening functions refuse what they cannot open from where
// they are called: a child without a window to open it from (278), a
// sister of nothing (234) or of a modal window (235); Utilise hands its
// request, name cut, to the first window's pending event 27 and ends the
// process; a missing description is reported with its name.
#include "kit.h"

#include "functions/window_library.h"
#include "layer/bytes.h"
#include "support/frame_kit.h"
#include "windows/current_windows.h"
#include "windows/pending.h"
#include "windows/pending_events.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::test {
namespace {

class OpeningFunctions : public DriveKit {
protected:
    // Runs the handler with one text argument; its status.
    static std::uint16_t call(win::BOOL (*handler)(CADREAPPEL*), const char* name) {
        Frame f(1, 0);
        f.text(1, name);
        handler(f.f);
        return QRINTERF_nGetStatut(f.f);
    }
    static constexpr std::uint16_t kEchec = 32, kFin = 64;
};

TEST_F(OpeningFunctions, WithoutAWindowToOpenFromAChildOrASisterIsRefused) {
    const int windows = table()->count;
    EXPECT_EQ(call(QRBIB3_bOuvreFille, "NOTE"), kEchec);
    EXPECT_EQ(qxtest::boxes_with("OuvreFille interdit"), 1);
    EXPECT_EQ(call(QRBIB3_bOuvreSoeur, "NOTE"), kEchec);
    EXPECT_EQ(qxtest::boxes_with("tre soeur."), 1);
    EXPECT_EQ(table()->count, windows) << "nothing opened";
}

TEST_F(OpeningFunctions, AModalWindowHasNoSister) {
    FENCONTEXTE* w = bound_window("MAIN");
    ASSERT_TRUE(w);
    w->open_options |= 0x0001;
    ASSERT_TRUE(FEN_bSetFenetreCourante(w, 0));
    EXPECT_EQ(call(QRBIB3_bOuvreSoeur, "NOTE"), kEchec);
    EXPECT_EQ(qxtest::boxes_with("OuvreSoeur non autoris"), 1);
}

TEST_F(OpeningFunctions, UtiliseHandsItsRequestToTheFirstWindow) {
    FENCONTEXTE* first = bound_window("MAIN");
    ASSERT_TRUE(first);
    ASSERT_EQ(ARBOR_pGetPremiereFenetre(), first);
    EVT_vVideFile();
    EXPECT_EQ(call(QRBIB3_bUtilise, "desk=note\x01,3"), kFin) << "the process ends";
    EVENEMENT events[8];
    const int n = EVT_nListeEvenements(events, 8);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(events[0].code, evt::Ouverture);
    auto* q = static_cast<std::uint8_t*>(events[0].object);
    ASSERT_TRUE(q);
    EXPECT_STREQ(reinterpret_cast<const char*>(q + demande::Nom), "NOTE");
    EXPECT_STREQ(reinterpret_cast<const char*>(q + demande::NomArbre), "DESK");
    EXPECT_EQ(bytes::get_u16(q, demande::Options), 0x0083 | 0x0008);
    EXPECT_EQ(bytes::get_i16(q, demande::Mot1), 3);
    EVT_bRetireEvenement(evt::Ouverture, q);
    MEM_Libere(q);
}

TEST_F(OpeningFunctions, AMissingDescriptionIsReportedWithItsName) {
    FENCONTEXTE* w = bound_window("MAIN");
    ASSERT_TRUE(w);
    ASSERT_TRUE(FEN_bSetFenetreCourante(w, 0));
    const int windows = table()->count;
    call(QRBIB3_bOuvre, "T:\\NOWHERE");
    EXPECT_EQ(qxtest::boxes_with("NOWHERE"), 1);
    EXPECT_EQ(table()->count, windows);
}

} // namespace
} // namespace qx::test
