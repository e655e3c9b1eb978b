// The text of a listing being made by a generator: the kinds of its values,
// instruction lines, labels, and a test's two branches.
#pragma once

#include <string>

namespace fuzz_listing {

// Other: numbers of mixed kinds.
enum class Kind { I32, I16, R8, Cur, Str, Other };

inline const char* type_name(Kind k) {
    switch (k) {
    case Kind::I32: return "i32";
    case Kind::I16: return "i16";
    case Kind::R8: return "r8";
    case Kind::Cur: return "cur";
    case Kind::Str: return "str";
    case Kind::Other: break;
    }
    return "i32";
}

class ListingWriter {
protected:
    std::string out_;
    int labels_ = 0;

    void emit(const std::string& line) { out_ += " " + line + "\n"; }
    std::string label() { return "Q" + std::to_string(labels_++); }

    // What follows a test that jumps to `skip` when false: `then`, and, when
    // `with_else()` (asked once `then` is written), a jump over `otherwise`,
    // which `skip` starts.
    template <class Then, class WithElse, class Otherwise>
    void branches(const std::string& skip, Then then, WithElse with_else, Otherwise otherwise) {
        then();
        if (with_else()) {
            const std::string over = label();
            emit("JMP " + over);
            out_ += skip + ":\n";
            otherwise();
            out_ += over + ":\n";
        } else {
            out_ += skip + ":\n";
        }
    }
};

} // namespace fuzz_listing
