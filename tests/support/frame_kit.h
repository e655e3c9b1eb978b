// A call frame for handler tests: arguments copied into the low arena, the
// syntax number and expected result kind set, the result read back.
#pragma once

#include "language/registry/call_frame.h"
#include "layer/arena.h"
#include "layer/bytes.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qx::test {

// Owns one call frame together with the arena blocks its parameters point to, so both last until
// the object is destroyed. Parameters go in through text and value, which both end in arg. The
// result readers follow the 32-bit address the frame holds to the result's bytes.
class Frame {
public:
    explicit Frame(std::uint16_t count, std::uint16_t syntax = 0, std::uint8_t expected = kind::AnyOrNone)
        : f(QRINTERF_pCreeCadre(count)) {
        cadre_set_u16(f, cadre::Syntax, syntax);
        // The same byte carries the request in and the answer out: until a call changes it,
        // result_kind() returns `expected`.
        f->b[cadre::ResultKind] = expected;
    }
    ~Frame() {
        for (void* p : blocks_)
            win::arena::free(p);
        QRINTERF_vLibereCadre(f);
    }
    // A copy would free the same blocks and frame a second time.
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    void arg(int n, const void* value, std::size_t size, std::uint8_t type, std::uint16_t length) {
        // A short value still gets 16 bytes, of which only the first `size` are written.
        void* p = win::arena::alloc(size < 16 ? 16 : size);
        std::memcpy(p, value, size);
        // Setting parameter n again keeps its earlier block until the destructor.
        blocks_.push_back(p);
        QRINTERF_bSetParametre(f, n, p, type, length);
    }
    // A C text (type 15); its length counts the end byte.
    void text(int n, std::string_view s) {
        std::string t(s);
        // "abc" copies 4 bytes and declares length 4; the 16-bit length limits s to 65534
        // characters.
        arg(n, t.c_str(), t.size() + 1, 15, static_cast<std::uint16_t>(t.size() + 1));
    }
    template <class T> void value(int n, T v, std::uint8_t type) {
        arg(n, &v, sizeof v, type, static_cast<std::uint16_t>(sizeof v));
    }

    std::uint8_t result_kind() const { return f->b[cadre::ResultKind]; }
    std::string result_text() const {
        // Built from the stored length, so zero bytes inside the text are kept.
        return std::string(static_cast<const char*>(win::arena::ptr_of(cadre_u32(f, cadre::ResultBuffer))),
                           cadre_u32(f, cadre::ResultLength));
    }
    const std::uint8_t* result() const {
        return static_cast<const std::uint8_t*>(win::arena::ptr_of(cadre_u32(f, cadre::ResultBuffer)));
    }
    // These readers don't look at the result kind; the test must check it first.
    double result_real() const { return bytes::get_f64(result()); }
    std::int32_t result_long() const { return bytes::get_i32(result()); }
    std::uint16_t result_u16() const { return bytes::get_u16(result()); }

    CADREAPPEL* f;

private:
    std::vector<void*> blocks_;
};

} // namespace qx::test
