// Answers of an external command: into the reply buffer the host reads
// (flags, datum and its length, a number with its content, a long text's
// address) or into the structured reply record, and from the property
// engine when a field's value is read outside the language.
#include "factory_kit.h"

#include "fields/field_properties.h"
#include "foundation/instance_flags.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "links/command_replies.h"
#include "links/command_status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qx::test {
namespace {

class Replies : public Factory {
protected:
    void SetUp() override {
        Factory::SetUp();
        std::memset(buffer, '#', sizeof buffer);
        buffer[0] = 0;
        CMD_SetBufferRetour(buffer);
    }
    void TearDown() override {
        CMD_SetBufferRetour(nullptr);
        Factory::TearDown();
    }
    std::uint8_t flags() const { return static_cast<std::uint8_t>(buffer[tamponcmd::Flags]); }
    int length() const { return static_cast<std::uint8_t>(buffer[tamponcmd::LongueurDonnee]); }
    std::string datum() const { return std::string(buffer + tamponcmd::Donnee, static_cast<std::size_t>(length())); }
    char buffer[300];
};

TEST_F(Replies, ValuesIntoTheReplyBufferByType) {
    const struct {
        const char* text;
        int type;
        std::uint8_t flags;
    } cases[] = {
        {"12", 3, 0x11}, {"70000", 4, 0x12}, {"1.5", 5, 0x13}, {"2.5", 6, 0x14}, {"mot", 7, 0x10}, {"3", 0, 0x11},
    };
    for (const auto& c : cases) {
        buffer[0] = 0;
        CMD_RenvoieValeur(nullptr, c.text, c.type);
        EXPECT_EQ(flags(), c.flags) << c.type;
        EXPECT_EQ(datum(), c.text) << c.type;
    }
    buffer[0] = 0;
    CMD_RenvoieEntier(nullptr, -1);
    EXPECT_EQ(flags(), 0x11);
    EXPECT_EQ(length(), 2);
    EXPECT_EQ(datum(), "-1");
}

TEST_F(Replies, ADatumIsCutTo205CharactersWithoutTerminator) {
    const std::string text(300, 'x');
    CMD_RenvoieDonnee(nullptr, text.c_str());
    EXPECT_EQ(flags(), 0x10);
    EXPECT_EQ(length(), 205);
    EXPECT_EQ(datum(), std::string(205, 'x'));
    EXPECT_EQ(buffer[tamponcmd::Donnee + 205], '#') << "nothing written past the datum";
    // A key and a datum in one command.
    buffer[0] = 0;
    CMD_RenvoieTouche("ok");
    CMD_RenvoieDonnee(nullptr, "ab");
    EXPECT_EQ(flags(), 0x90);
    EXPECT_EQ(std::string(buffer + 2, 2), "OK");
    EXPECT_EQ(buffer[4], 0);
    EXPECT_EQ(datum(), "ab") << "the datum replaces the previous one";
}

TEST_F(Replies, NumberWithContentAndLongTexts) {
    CMD_RenvoieNumeroContenu(nullptr, "1", "O");
    EXPECT_EQ(flags(), 0x18);
    EXPECT_EQ(length(), 1);
    EXPECT_EQ(std::string(buffer + tamponcmd::Donnee, 3), std::string("1\0O", 3));
    // A content longer than the room left is cut at the datum's end.
    buffer[0] = 0;
    CMD_RenvoieNumeroContenu(nullptr, "12", std::string(400, 'c').c_str());
    EXPECT_EQ(buffer[tamponcmd::Donnee + 205], '#');
    EXPECT_EQ(buffer[tamponcmd::Donnee + 204], 'c');

    // A long text of the low arena: its address and length, and its start.
    const std::string long_text(1000, 'L');
    auto* low = static_cast<char*>(win::arena::alloc(long_text.size() + 1));
    std::memcpy(low, long_text.c_str(), long_text.size() + 1);
    buffer[0] = 0;
    CMD_RenvoieDonneeLongue(nullptr, low, 1000);
    EXPECT_EQ(flags(), 0x15);
    EXPECT_EQ(bytes::get_u32(buffer, tamponcmd::AdresseLongue), win::arena::slot_of(low));
    EXPECT_EQ(bytes::get_u16(buffer, tamponcmd::LongueurLongue), 1000);
    EXPECT_EQ(datum(), std::string(205, 'L'));
    // One outside it has no address to give.
    buffer[0] = 0;
    CMD_RenvoieDonneeLongue(nullptr, long_text.c_str(), 1000);
    EXPECT_EQ(bytes::get_u32(buffer, tamponcmd::AdresseLongue), 0u);
    win::arena::free(low);
}

TEST_F(Replies, TheStructuredRecordTakesTypedAnswers) {
    CMDREPONSE record{};
    CMD_RenvoieValeur(&record, "123456", 4);
    EXPECT_EQ(bytes::get_i32(record.b, reponsecmd::Long), 123456);
    CMD_RenvoieValeur(&record, "2.25", 6);
    EXPECT_EQ(bytes::get_f64(record.b, reponsecmd::Reel), 2.25);
    CMD_RenvoieNumeroContenu(&record, "7", "Sept");
    EXPECT_EQ(bytes::get_i16(record.b, reponsecmd::Entier), 7);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.b + reponsecmd::Texte), "Sept");
    EXPECT_EQ(bytes::get_u16(record.b, reponsecmd::Flags), 0x0008 | 0x0010 | 0x0024);
    // A text is cut to 259 characters and ends there.
    CMD_RenvoieDonnee(&record, std::string(400, 't').c_str());
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(record.b + reponsecmd::Texte)), 259u);
    EXPECT_EQ(bytes::get_u16(record.b, reponsecmd::Flags), 0x0008 | 0x0010 | 0x0024) << "a plain text sets no flag";
    EXPECT_EQ(buffer[0], 0) << "with a record the buffer is left alone";
    // Without a reply buffer a buffer answer is dropped.
    CMD_SetBufferRetour(nullptr);
    CMD_RenvoieDonnee(nullptr, "perdu");
    CMD_RenvoieEntier(nullptr, 5);
}

TEST_F(Replies, AFieldReadOutsideTheLanguageAnswersTheCommand) {
    auto d = block(2, "Bonjour");
    CHAMPOBJET* label = make(2, d);
    ASSERT_NE(label, nullptr);
    CMDREPONSE record{};
    char text[64] = "";
    REQPROPRIETE r{};
    r.code = requete::Lit;
    r.index = -1;
    r.buffer = text;
    r.buffer_capacity = sizeof text;
    r.reply = &record;
    EXPECT_EQ(PROP_nTraiteChamp(label, &r, nullptr), reponse_prop::Servi);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.b + reponsecmd::Texte), "Bonjour");
    // Without a record the reply buffer holds it.
    r.reply = nullptr;
    EXPECT_EQ(PROP_nTraiteChamp(label, &r, nullptr), reponse_prop::Servi);
    EXPECT_EQ(datum(), "Bonjour");
}

} // namespace
} // namespace qx::test
