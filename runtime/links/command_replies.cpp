// Answers of the external command being run (command_replies.h).
#include "links/command_replies.h"

#include "foundation/instance.h"
#include "layer/arena.h"
#include "layer/bytes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qx {

namespace {

// Null when no command context exists; the callers then drop the answer silently.
char* reply_buffer() {
    CMDCONTEXTE* command = EXE_pGetContexteCommande();
    return command ? command->reply : nullptr;
}

// Bits are only added to those already there. Type 1 followed by type 2 would leave 3, the code of
// a real, so the byte has to start clear for its type to read right.
void add_flags(char* buffer, std::uint8_t flags) {
    buffer[tamponcmd::Flags] = static_cast<char>(static_cast<std::uint8_t>(buffer[tamponcmd::Flags]) | flags);
}

// The datum of the reply buffer: at most 205 characters, its length before
// it.
void copy_datum(char* buffer, const char* text, std::size_t length) {
    // The limit of 205 also keeps the length within its single byte. No NUL is written, so the
    // reader has to go by that length.
    const std::size_t n = length < tamponcmd::TailleDonnee ? length : tamponcmd::TailleDonnee;
    if (n) std::memcpy(buffer + tamponcmd::Donnee, text, n);
    buffer[tamponcmd::LongueurDonnee] = static_cast<char>(n);
}

// A text of the record, cut to 259 characters and NUL-terminated.
void record_text(CMDREPONSE* reply, const char* text) {
    const std::size_t length = std::strlen(text);
    // With its NUL the text takes at most 260 bytes, from 324 to 583, and stays clear of the long
    // text's address at 619.
    const std::size_t n = length < reponsecmd::LongueurTexte ? length : reponsecmd::LongueurTexte;
    std::memcpy(reply->b + reponsecmd::Texte, text, n);
    reply->b[reponsecmd::Texte + n] = 0;
}

// Adds to the flags already in the record, so several kinds of content can be announced together.
// The word lies at an odd offset, 299, hence the byte helpers.
void record_flags(CMDREPONSE* reply, std::uint16_t flags) {
    bytes::put_u16(reply->b, reponsecmd::Flags, static_cast<std::uint16_t>(bytes::get_u16(reply->b, reponsecmd::Flags) | flags));
}

// A value written as its text, of the type given.
void buffer_value(char* buffer, const char* text, std::uint8_t type) {
    copy_datum(buffer, text, std::strlen(text));
    add_flags(buffer, static_cast<std::uint8_t>(tamponcmd::ADonnee | type));
}

} // namespace

void CMD_RenvoieDonnee(CMDREPONSE* reply, const char* text) {
    if (!text) text = "";
    if (reply) {
        // The text goes in without raising a flag, whereas CMD_RenvoieValeur with type 7 also sets
        // ATexte.
        record_text(reply, text);
        return;
    }
    if (char* buffer = reply_buffer()) buffer_value(buffer, text, 0);
}

void CMD_RenvoieDonneeLongue(CMDREPONSE* reply, const char* text, int length) {
    if (!text) text = "";
    // A length of zero or less means the text is NUL-terminated and has to be measured. A positive
    // one is taken as given, so that many characters must be readable.
    const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : std::strlen(text);
    // The host reads the text where it lies: only a text of the low arena
    // has an address it can be given.
    const std::uint32_t address = win::arena::contains(text) ? win::arena::slot_of(text) : 0;
    if (reply) {
        bytes::put_u32(reply->b, reponsecmd::TexteLong, address);
        bytes::put_u32(reply->b, reponsecmd::LongueurTexteLong, static_cast<std::uint32_t>(n));
        record_flags(reply, reponsecmd::ATexteLong);
        return;
    }
    char* buffer = reply_buffer();
    if (!buffer) return;
    // The buffer also carries the start of the text as an ordinary datum: for 300 characters, the
    // first 205 here and the full length of 300 below.
    copy_datum(buffer, text, n);
    add_flags(buffer, static_cast<std::uint8_t>(tamponcmd::ADonnee | tamponcmd::Longue));
    bytes::put_u32(buffer, tamponcmd::AdresseLongue, address);
    // Held at the largest 16-bit value, because plain truncation would turn 70000 into 4464.
    bytes::put_u16(buffer, tamponcmd::LongueurLongue, static_cast<std::uint16_t>(n > 0xFFFF ? 0xFFFF : n));
}

void CMD_RenvoieValeur(CMDREPONSE* reply, const char* text, int value_type) {
    if (!text) text = "";
    if (value_type == 7) {
        if (reply) {
            record_text(reply, text);
            record_flags(reply, reponsecmd::ATexte);
        } else {
            CMD_RenvoieDonnee(nullptr, text);
        }
        return;
    }
    // A record stores the number in binary, so the text is parsed here; one that does not begin
    // with a number gives 0.
    if (reply) {
        switch (value_type) {
        case 4:
            bytes::put_u32(reply->b, reponsecmd::Long, static_cast<std::uint32_t>(std::strtol(text, nullptr, 10)));
            record_flags(reply, reponsecmd::ALong);
            break;
        case 5:
        case 6:
            bytes::put_f64(reply->b, reponsecmd::Reel, std::strtod(text, nullptr));
            record_flags(reply, reponsecmd::AReel);
            break;
        default:
            // Only the low 16 bits are kept: "-1" is stored as 0xFFFF and "70000" as 4464.
            bytes::put_u16(reply->b, reponsecmd::Entier, static_cast<std::uint16_t>(std::strtol(text, nullptr, 10)));
            record_flags(reply, reponsecmd::AEntier);
            break;
        }
        return;
    }
    char* buffer = reply_buffer();
    if (!buffer) return;
    // The buffer keeps the value as text and leaves the parsing to the host, which learns the type
    // from the flags: "12" with value_type 4 gives length 2 and flags 0x12.
    const std::uint8_t type = value_type == 4   ? tamponcmd::EntierLong
                              : value_type == 5 ? tamponcmd::Reel5
                              : value_type == 6 ? tamponcmd::Reel6
                                                : tamponcmd::Entier;
    buffer_value(buffer, text, type);
}

void CMD_RenvoieEntier(CMDREPONSE* reply, std::int16_t value) {
    if (reply) {
        bytes::put_u16(reply->b, reponsecmd::Entier, static_cast<std::uint16_t>(value));
        record_flags(reply, reponsecmd::AEntier);
        return;
    }
    // The longest value, "-32768", needs 7 bytes with its NUL.
    char text[8];
    std::snprintf(text, sizeof text, "%d", value);
    // Type 3 has no case of its own and takes the default path, a 16-bit integer.
    CMD_RenvoieValeur(nullptr, text, 3);
}

void CMD_RenvoieNumeroContenu(CMDREPONSE* reply, const char* number, const char* content) {
    if (!number) number = "";
    if (!content) content = "";
    if (reply) {
        record_text(reply, content);
        bytes::put_u16(reply->b, reponsecmd::Entier, static_cast<std::uint16_t>(std::strtol(number, nullptr, 10)));
        record_flags(reply, reponsecmd::AEntier | reponsecmd::ATexte);
        return;
    }
    char* buffer = reply_buffer();
    if (!buffer) return;
    // The number text and its NUL, then the content in the room left.
    std::size_t n = std::strlen(number);
    // One byte is held back for the NUL that separates the two texts.
    if (n > tamponcmd::TailleDonnee - 1) n = tamponcmd::TailleDonnee - 1;
    std::memcpy(buffer + tamponcmd::Donnee, number, n);
    buffer[tamponcmd::Donnee + n] = 0;
    // Number, NUL and content share the 205 bytes. With "1" and "O", n is 1 and the room 203, and
    // the bytes are '1', 0, 'O'; a number of 204 characters leaves no room for content.
    const std::size_t room = tamponcmd::TailleDonnee - 1 - n;
    std::size_t c = std::strlen(content);
    if (c > room) c = room;
    std::memcpy(buffer + tamponcmd::Donnee + n + 1, content, c);
    // The length counts the number alone; the content begins just after the NUL.
    buffer[tamponcmd::LongueurDonnee] = static_cast<char>(n);
    add_flags(buffer, static_cast<std::uint8_t>(tamponcmd::ADonnee | tamponcmd::NumeroContenu));
}

} // namespace qx
