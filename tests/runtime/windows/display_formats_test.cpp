// Edits by display type: the type their description record gives them,
// which of them format their values, and what the property requests of
// edits do with it (typed reads of numbers, the format codes 37 and 38, the
// reset value).
#include "factory_kit.h"
#include "support/frame_kit.h"

#include "fields/display_formats.h"
#include "fields/field_properties.h"
#include "win/messages.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::test {
namespace {

class DisplayFormats : public Factory {
protected:
    void SetUp() override {
        Factory::SetUp();
        CHAMP_bSetSansEspace(win::TRUE);
    }
    // An edit of a description record kind, with a display mask and a
    // value type when given.
    CHAMPOBJET* edit(std::uint16_t record_kind, const char* mask = nullptr, std::uint16_t value_type = 0) {
        auto d = block(3, "Valeur");
        // The block stores the mask as a 32-bit address, so the text must come from low_text and
        // not from an ordinary pointer.
        if (mask) bytes::put_u32(d.data(), descsaisie::Masque, low_text(mask));
        bytes::put_u16(d.data(), 90, value_type);
        // The counter gives each edit its own name, E1, E2 and so on, so several can live in the
        // same window.
        PARAMCHAMP p = named(("E" + std::to_string(++made)).c_str());
        p.kind = record_kind;
        return make(3, d, &p);
    }
    static std::string shown(CHAMPOBJET* f) {
        char text[128] = "";
        win::GetWindowTextA(f->handle, text, sizeof text);
        return text;
    }
    // Writes to the control directly, without a property request, so a test can put in text that
    // no format has touched.
    static void set_shown(CHAMPOBJET* f, const char* text) {
        win::SendMessageA(f->handle, win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>(text));
    }
    // The request points at a writable buffer of 128 bytes, so the text must be shorter than that.
    // A read leaves its typed result in the frame; the other requests used here need none.
    static std::int16_t request(CHAMPOBJET* f, std::int16_t code, const char* text = "", CADREAPPEL* frame = nullptr) {
        char buffer[128] = "";
        std::strcpy(buffer, text);
        REQPROPRIETE r{};
        r.code = code;
        r.index = -1;
        r.buffer = buffer;
        r.buffer_capacity = sizeof buffer;
        return PROP_nTraiteChamp(f, &r, frame);
    }
    int made = 0;
};

// The display type follows from the record kind alone, but formatting may also need a mask. Kind 9
// with "999,99" is formatted and without a mask it is not; dates and times are formatted even
// without one, and a text is not formatted even with "!!!!".
TEST_F(DisplayFormats, TheRecordKindGivesTheDisplayTypeAndWhetherValuesAreFormatted) {
    const struct {
        std::uint16_t record_kind;
        const char* mask;
        std::uint16_t type;
        bool formatted;
    } cases[] = {
        {8, "!!!!", affichage::Texte, false},   {9, nullptr, affichage::Numerique, false},
        {9, "999,99", affichage::Numerique, true}, {20, "999,99", affichage::Monetaire, true},
        {20, nullptr, affichage::Monetaire, false}, {10, nullptr, affichage::Date, true},
        {11, nullptr, affichage::Heure, true},    {12, nullptr, affichage::Texte, false}, // not an edit kind
        {0, nullptr, affichage::Texte, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record_kind);
        CHAMPOBJET* f = edit(c.record_kind, c.mask);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->display_type, c.type);
        EXPECT_EQ(PROP_bColonneFormatee(f) != 0, c.formatted);
    }
    // Made without creation parameters: a text edit. Other kinds are never
    // formatted.
    auto d = block(3, "Sans");
    CHAMPOBJET* plain = make(3, d);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->display_type, affichage::Texte);
    auto l = block(2, "Nom");
    CHAMPOBJET* label = make(2, l);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(PROP_bColonneFormatee(label));
    EXPECT_FALSE(PROP_bColonneFormatee(nullptr));
    // A field that has no format gives the value back whole, with its leading and trailing blanks.
    EXPECT_EQ(PROP_pszFormateColonne(label, "  tel quel  ", 1), "  tel quel  ");
}

// The frame accepts any result type, so the field's value type decides what comes back. 123456
// does not fit in 16 bits, where it would turn into 57920, so the first check also shows that
// value type 4 is read at full width.
TEST_F(DisplayFormats, ANumberIsReadAsANumberOfItsValueTypeAndATextAsText) {
    CHAMPOBJET* number = edit(9, nullptr, 4);
    CHAMPOBJET* small = edit(9, nullptr, 3);
    CHAMPOBJET* text = edit(8, nullptr, 0);
    ASSERT_TRUE(number && small && text);
    set_shown(number, "123456");
    set_shown(small, "");
    set_shown(text, "123456");
    {
        Frame frame(0, 0, kind::AnyResult);
        EXPECT_EQ(request(number, requete::Lit, "", frame.f), reponse_prop::Servi);
        EXPECT_EQ(frame.result_long(), 123456);
    }
    {
        Frame frame(0, 0, kind::AnyResult);
        request(small, requete::Lit, "", frame.f);
        EXPECT_EQ(frame.result_u16(), 0) << "an empty number reads 0";
    }
    {
        Frame frame(0, 0, kind::AnyResult);
        request(text, requete::Lit, "", frame.f);
        EXPECT_EQ(frame.result_text(), "123456");
    }
}

// The blanks around the date are the marker: they disappear only if the value was really converted
// and shown again. Fields without a format still answer that the request was served, so the answer
// alone does not tell whether the text changed.
TEST_F(DisplayFormats, FormatCodesShowTheValueAgainOnlyForFormattedTypes) {
    CHAMPOBJET* date = edit(10);
    CHAMPOBJET* text = edit(8);
    CHAMPOBJET* unmasked = edit(9);
    ASSERT_TRUE(date && text && unmasked);
    for (CHAMPOBJET* f : {date, text, unmasked}) set_shown(f, "  12/05/2026   ");
    // The second code runs on the result of the first, so an already formatted date must come
    // through unchanged.
    for (std::int16_t code : {requete::Formate1, requete::Formate2}) {
        for (CHAMPOBJET* f : {date, text, unmasked}) EXPECT_EQ(request(f, code), reponse_prop::Servi);
    }
    EXPECT_EQ(shown(date), "12/05/2026") << "stored form again, blanks trimmed, shown again";
    EXPECT_EQ(shown(text), "  12/05/2026   ") << "a text has no format";
    EXPECT_EQ(shown(unmasked), "  12/05/2026   ") << "a number without mask has none either";
}

// The record kind decides the reset value. Numbers and amounts get "0", which shows plainly
// because these edits have no mask, while texts, dates and times become empty.
TEST_F(DisplayFormats, AResetWritesZeroIntoNumbersAndEmptiesTheOthers) {
    const struct {
        std::uint16_t record_kind;
        const char* after;
    } cases[] = {{9, "0"}, {20, "0"}, {8, ""}, {10, ""}, {11, ""}};
    for (const auto& c : cases) {
        CHAMPOBJET* f = edit(c.record_kind);
        ASSERT_NE(f, nullptr);
        // A starting text that differs from both expected results, so a reset that does nothing is
        // noticed.
        set_shown(f, "77");
        EXPECT_EQ(request(f, requete::Raz), reponse_prop::Servi);
        EXPECT_EQ(shown(f), c.after) << c.record_kind;
    }
}

} // namespace
} // namespace qx::test
