/*
 * Builds call frames for library handlers, runs the handlers in a started interpreter and turns
 * the outcome into values a test can check. An Arg holds a type code and raw bytes; Call places
 * each one in a frame, numbered from 1, with the result buffer as parameter 0. SetUp creates the
 * context that tests hand to Call, and run either keeps the handler's answer or catches the raise
 * and reads the error from that context.
 */
#include "handler_kit.h"

#include "fields/intl_settings.h"
#include "language/values/value.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "layer/drive_map.h"
#include "win/profile.h"
#include "win/registry.h"
#include "win/user.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace qx::test {

Arg Arg::text(const std::string& s) { return {type::ZText, s}; }
Arg Arg::i32(std::int32_t v) {
    std::string b(4, '\0');
    bytes::put_i32(b.data(), 0, v);
    return {type::I32, b};
}
Arg Arg::i16(std::int16_t v) {
    std::string b(2, '\0');
    bytes::put_u16(b.data(), 0, static_cast<std::uint16_t>(v));
    return {type::I16, b};
}
Arg Arg::real(double v) {
    std::string b(8, '\0');
    bytes::put_f64(b.data(), 0, v);
    return {type::R8, b};
}
Arg Arg::currency(const std::string& decimal_text) {
    MONETAIRE10 m{};
    EXPECT_TRUE(VAL_pMonetaireDepuisTexte(&m, decimal_text)) << decimal_text;
    return {type::Currency, std::string(reinterpret_cast<const char*>(m.bytes), 10)};
}

Call::Call(std::uint16_t syntax, const std::vector<Arg>& args, std::uint8_t expected_kind, std::uint32_t capacity,
           VMCONTEXTE* ctx)
    : frame_(static_cast<std::uint16_t>(args.size()), syntax, expected_kind) {
    CADREAPPEL* f = frame_.f;
    // One byte more than the declared capacity, so a NUL placed just after a full result still
    // lies inside the block.
    result_ = static_cast<char*>(win::arena::alloc(capacity + 1));
    cadre_set_u32(f, cadre::ResultBuffer, win::arena::slot_of(result_));
    cadre_set_u32(f, cadre::ResultCapacity, capacity);
    // The parameter length has 16 bits, so larger capacities are clamped: 70000 becomes 65535,
    // where a plain cast would give 4464.
    QRINTERF_bSetParametre(f, 0, result_, 0, static_cast<std::uint16_t>(std::min<std::uint32_t>(capacity, 65535)));
    cadre_set_u16(f, cadre::Library, libnum::Standard);
    // The frame stores an id for the context, not a pointer; the destructor releases that id.
    cadre_set_u32(f, cadre::Context, frame_object_id(ctx));
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Arg& a = args[i];
        if (a.type == type::ZText)
            frame_.text(int(i + 1), a.bytes);
        else
            frame_.arg(int(i + 1), a.bytes.data(), a.bytes.size(), a.type, static_cast<std::uint16_t>(a.bytes.size()));
    }
}

Call::~Call() {
    frame_object_release(cadre_u32(frame_.f, cadre::Context));
    win::arena::free(result_);
}

// The stored length counts the NUL, so 7 gives 6 characters. The test for 0 also keeps length - 1
// from wrapping round.
std::string Call::arg_text(int n) const {
    const auto* p = static_cast<const char*>(QRINTERF_pParametre(frame_.f, n));
    const std::uint16_t length = QRINTERF_nLongueurParametre(frame_.f, n);
    return p && length ? std::string(p, length - 1u) : std::string();
}

void HandlerTest::SetUp() {
    char tmpl[] = "/tmp/qx-strings-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    data_dir = tmpl;
    win::set_data_directory(data_dir);
    win::registry::set_store_file("");
    ASSERT_TRUE(VM_bInit(0));
    // Answers each box with IDOK, so no test waits for a user. The responder captures this
    // fixture, which is why TearDown removes it.
    win::msgbox::set_responder([this](const win::msgbox::Record& box) {
        boxes.push_back(box.text);
        return win::IDOK;
    });
    MASQUE_vInitIntl();
    ctx = VM_pNouveauContexte(nullptr, nullptr, nullptr);
    ASSERT_TRUE(ctx);
}

void HandlerTest::TearDown() {
    // The context can be null here, because a failed ASSERT in SetUp returns early and TearDown
    // still runs.
    if (ctx)
        VM_bRelacheContexte(ctx);
    win::msgbox::set_responder(nullptr);
    VM_vTermine();
    win::set_data_directory(data_dir + "/gone");
    std::error_code ec;
    std::filesystem::remove_all(data_dir, ec);
}

Outcome HandlerTest::run(LibraryHandler handler, Call& call) {
    Outcome o;
    try {
        o.answer = handler(call.frame());
        o.answered = true;
    } catch (const VmAbandon& a) {
        EXPECT_EQ(a.ctx, ctx);
        EXPECT_TRUE(ctx->error);
        if (ctx->error)
            o.error_id = ctx->error->message_id;
    }
    return o;
}

void HandlerTest::set_intl(const char* decimal, const char* thousands) {
    win::WriteProfileStringA("intl", "sDecimal", decimal);
    win::WriteProfileStringA("intl", "sThousand", thousands);
    MASQUE_vInitIntl();
}

} // namespace qx::test
