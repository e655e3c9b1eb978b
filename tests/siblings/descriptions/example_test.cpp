// The example application of examples/contacts: built by qxpack build into
// its description files, which load through the library.
#include "library_fixture.h"

#include "layouts.h"

namespace {

namespace e = qxw_entry;
using Example = qxtest::DescriptionLibrary;

// Five TOML sources are built into a temporary directory, then the project and four windows are
// loaded back as raw records and read at fixed offsets. Records do not hold their objects
// directly: they carry store handles, and 16-bit numbers that obj turns into pointers within a
// store. The checks follow those numbers from record to list to object, so a wrong link shows up
// as a wrong text or count. Procedures are looked up by name in a window and its project.
TEST_F(Example, TheContactsApplicationBuildsAndLoads) {
    const std::string src = std::string(QX_FIXTURES) + "/../../examples/contacts/";
    qxpack::BuildRequest r{{src + "contacts.toml", src + "list.toml", src + "card.toml", src + "desk.toml", src + "note.toml"},
                            dir + "/out", ""};
    std::string out, err;
    // Loading is pointless if the build fails, so this is fatal and prints the builder's own
    // messages.
    ASSERT_EQ(qxpack::build(r, &out, &err), 0) << err;

    e::u32 ph = 0;
    std::uint8_t* project = load("QXQXW_FEN_nChargeQXP", "CONTACTS.QXP", &ph);
    ASSERT_NE(project, nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(project + 1048), "LIST");
    EXPECT_EQ(project[qxw::project_at::Language], 5);
    EXPECT_EQ(bytes::get_u16(project, qxw::project_at::CodeVersion), 49);

    std::uint8_t* list = load("QXQXW_FEN_nChargeQXW", "LIST.QXW");
    std::uint8_t* card = load("QXQXW_FEN_nChargeQXW", "CARD.QXW");
    ASSERT_TRUE(list && card);
    auto enter = entry<e::WmoEnter>("QXQXW_WMO_pWmoEnter");
    // The procedure's name starts at byte 1 of the record returned, hence the + 1 before
    // comparing.
    EXPECT_STREQ(static_cast<char*>(enter(nullptr, "OPEN_CLICK", list, project)) + 1, "OPEN_CLICK");
    EXPECT_STREQ(static_cast<char*>(enter(nullptr, "COUNT_TEXT", card, project)) + 1, "COUNT_TEXT");
    // This name is not matched literally: it leads to the project's CONTACTS_START procedure.
    EXPECT_STREQ(static_cast<char*>(enter(nullptr, "<PROGRAMME>.INP", list, project)) + 1, "CONTACTS_START");
    // OPEN_CLICK was found through the list window above, but the card does not have it and no
    // project is given to search.
    EXPECT_EQ(enter(nullptr, "OPEN_CLICK", card, nullptr), nullptr) << "a window's procedures are its own";

    // The list window: thirteen fields, its menu and its title in both
    // languages.
    const e::u32 fields = bytes::get_u32(list, qxw::window_at::FieldStore);
    const e::u32 texts = bytes::get_u32(list, qxw::window_at::TextStore);
    const auto* header = static_cast<const std::uint8_t*>(obj(fields, bytes::get_u16(list, qxw::window_at::FieldList)));
    // The header must exist before its count is read.
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(bytes::get_i16(header, qxw::list_at::Count), 13);
    const void* title = obj(texts, bytes::get_u16(list, 1077));
    EXPECT_EQ(text(title, 1), "Contacts");
    const e::u32 menus = bytes::get_u32(list, qxw::window_at::MenuStore);
    EXPECT_EQ(length(menus, bytes::get_u16(list, qxw::window_at::Menu)), 3 * qxw::kMenuEntrySize);
    // The card's phone field has its own mask.
    const e::u32 cfields = bytes::get_u32(card, qxw::window_at::FieldStore);
    // The phone field is reached in steps: the window record gives the list header, the header's
    // word at 2 gives the array of field numbers, and byte 4 of that array is its third 16-bit
    // entry. The field record starts with its name, which confirms that the right one was reached.
    const auto* cheader = static_cast<const std::uint8_t*>(obj(cfields, bytes::get_u16(card, qxw::window_at::FieldList)));
    const auto* numbers = static_cast<const std::uint8_t*>(obj(cfields, bytes::get_u16(cheader, 2)));
    const auto* phone = static_cast<const std::uint8_t*>(obj(cfields, bytes::get_u16(numbers, 4)));
    EXPECT_STREQ(reinterpret_cast<const char*>(phone), "PHONE");
    const auto* kind = static_cast<const std::uint8_t*>(obj(cfields, bytes::get_u16(phone, qxw::field_at::KindObject)));
    EXPECT_EQ(bytes::get_i16(kind, 6), -1);
    const e::u32 ctexts = bytes::get_u32(card, qxw::window_at::TextStore);
    // The mask is reached from the kind object, but its number belongs to the text store, not to
    // the field store used so far.
    EXPECT_EQ(text(obj(ctexts, bytes::get_u16(kind, 8)), 5), "99 99 99 99 99");

    // The desk is an MDI frame with its ten menu entries; a note is its
    // MDI child.
    std::uint8_t* desk = load("QXQXW_FEN_nChargeQXW", "DESK.QXW");
    std::uint8_t* note = load("QXQXW_FEN_nChargeQXW", "NOTE.QXW");
    ASSERT_TRUE(desk && note);
    // The word at 1140 tells the two roles apart, 1 for the frame and 2 for the child, and the
    // child names its frame at 1142.
    EXPECT_EQ(bytes::get_i16(desk, 1140), 1);
    EXPECT_EQ(bytes::get_i16(note, 1140), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(note + 1142), "DESK");
    const e::u32 desk_menus = bytes::get_u32(desk, qxw::window_at::MenuStore);
    // The menu is one block of fixed-size entries, so its length alone proves the number of
    // entries.
    EXPECT_EQ(length(desk_menus, bytes::get_u16(desk, qxw::window_at::Menu)), 10 * qxw::kMenuEntrySize);
}

} // namespace
