// Test kit of the standard library's handlers: a started interpreter with an
// execution context (errors raised in it are caught and read back), message
// boxes recorded, and call frames built as the engine builds them, with a
// result buffer of a chosen capacity.
#pragma once

#include "language/registry/library_protocol.h"
#include "language/values/currency.h"
#include "language/vm/vm.h"
#include "support/frame_kit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qx::test {

// One argument with its type code.
struct Arg {
    std::uint8_t type;
    std::string bytes; // the value's storage; a text without its NUL
    static Arg text(const std::string& s);
    static Arg i32(std::int32_t v);
    static Arg i16(std::int16_t v);
    static Arg real(double v);
    static Arg currency(const std::string& decimal_text);
};

// A frame with its arguments in the low arena and, as the engine gives its
// work buffer, a result buffer of the chosen capacity; the calling context
// is `ctx`.
class Call {
public:
    Call(std::uint16_t syntax, const std::vector<Arg>& args, std::uint8_t expected_kind,
         std::uint32_t capacity = 65520, VMCONTEXTE* ctx = nullptr);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    CADREAPPEL* frame() { return frame_.f; }
    std::string result_text() const { return frame_.result_text(); }
    std::uint8_t result_kind() const { return frame_.result_kind(); }
    std::uint16_t result_integer() const { return frame_.result_u16(); }
    std::int32_t result_long() const { return frame_.result_long(); }
    double result_real() const { return frame_.result_real(); }
    // The text of argument n as the handler left it.
    std::string arg_text(int n) const;
    std::uint32_t error_code() const { return cadre_u32(frame_.f, cadre::Error); }

private:
    Frame frame_;
    char* result_ = nullptr;
};

// The outcome of a handler run in a context: its answer, or the language
// error it raised.
struct Outcome {
    bool answered = false;
    win::BOOL answer = win::FALSE;
    std::uint32_t error_id = 0; // 0: nothing raised
};

class HandlerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs a handler; a raise unwinds out of it and is read from the context.
    Outcome run(LibraryHandler handler, Call& call);
    // Sets the [intl] separators in WIN.INI and has them read again.
    void set_intl(const char* decimal, const char* thousands);

    VMCONTEXTE* ctx = nullptr;
    std::vector<std::string> boxes;
    std::string data_dir;
};

} // namespace qx::test
