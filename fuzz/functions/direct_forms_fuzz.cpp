// Differential fuzz target of the built-in functions' direct forms: the input
// picks a function that has one, the type of each argument (a text by value
// or a text variable by reference, a 16-bit or 32-bit integer, an 8-byte
// real) and its value, whether the instance's work buffer serves as the
// result buffer, and whether the result is taken by the instruction after
// the call or by a later one. A procedure that pushes the arguments and calls the
// function runs with them through a frame and the handler at a new call
// site, then again at a site that kept the registry's choice from a run with
// small arguments of the same types, where it takes the direct form when
// the site kept one. Both runs must end alike:
// the same error and status, the same result (its type, value and bytes),
// and no string left behind by either.
#include "language/asm/assembler.h"
#include "language/values/dynstring.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "foundation/instance.h"
#include "started_instance.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The functions with a direct form (by their English names) and the
// argument counts they take.
struct Function {
    const char* name;
    int fewest, most;
};
constexpr Function kFunctions[] = {
    {"Upper", 1, 1},         {"Lower", 1, 1},         {"NoSpace", 1, 1},     {"Reverse", 1, 1},
    {"Right", 1, 2},         {"Left", 1, 2},          {"Middle", 1, 3},      {"Position", 2, 3},
    {"Length", 1, 1},        {"Asc", 1, 1},           {"Val", 1, 1},         {"Charact", 1, 1},
    {"ExtractString", 2, 3}, {"RepeatString", 2, 2},  {"Replace", 3, 3},     {"Complete", 2, 2},
    {"ToString", 1, 2},      {"NumToString", 1, 2},   {"Max", 1, 3},         {"Min", 1, 3},
};
constexpr std::size_t kFunctionCount = sizeof kFunctions / sizeof kFunctions[0];

// What an argument is: a text by value, a text variable by reference, or a
// number of one of the integer or real types.
enum Kind : std::uint8_t { Text, TextByReference, I16, I32, R8, KindCount };

// The input, read from the front; zeros once it runs out.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint64_t bytes(int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= std::uint64_t(byte()) << (8 * i);
        return v;
    }
    std::string rest(std::size_t most) {
        const std::size_t n = std::min(most, size_ - at_);
        std::string s(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return s;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The lengths where the results are cut or the strings end: the frame's
// own result buffer, the work buffer, the longest string.
constexpr std::uint32_t kEdgeLengths[] = {0, 1, 49, 50, 51, 255, 256, 65499, 65500, 65519, 65520};

// A text: its own bytes (a length byte, then the bytes), or a piece of them
// repeated to a length from the edges or one given in 16 bits.
std::string text_of(Reader& in) {
    const std::uint8_t how = in.byte();
    const std::string piece = in.rest(how & 0x3F);
    std::uint32_t length;
    switch (how >> 6) {
    case 0: return piece;
    case 1: length = kEdgeLengths[in.byte() % std::size(kEdgeLengths)]; break;
    case 2: length = static_cast<std::uint32_t>(in.bytes(2)) % (qx::kMaxStringLength + 1); break;
    default: length = in.byte(); break;
    }
    std::string s;
    s.reserve(length);
    while (s.size() < length)
        s += piece.empty() ? std::string(1, static_cast<char>(0xFF)) : piece;
    s.resize(length);
    return s;
}

constexpr std::int32_t kEdgeIntegers[] = {0,     1,      -1,     2,     3,      49,         50,
                                          51,    255,    256,    32767, -32768, 32766,      -32767,
                                          65500, 65519,  65520,  65521, 65535,  -65536,     2147483647,
                                          -2147483647 - 1, 1073741824, 1073741825};
std::int32_t integer_of(Reader& in) {
    const std::uint8_t how = in.byte();
    if (how & 1)
        return kEdgeIntegers[(how >> 1) % std::size(kEdgeIntegers)];
    return static_cast<std::int32_t>(in.bytes(4));
}

constexpr double kEdgeReals[] = {0.0,
                                 -0.0,
                                 0.5,
                                 -2.675,
                                 1.5,
                                 2.5,
                                 1e15,
                                 1e16,
                                 -1e17,
                                 1e100,
                                 1e308,
                                 -1.7976931348623157e308,
                                 5e-324,
                                 2.2250738585072014e-308,
                                 1e-5,
                                 123456789.125,
                                 2147483647.5,
                                 -2147483648.5,
                                 32767.5,
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 -std::numeric_limits<double>::quiet_NaN()};
double real_of(Reader& in) {
    const std::uint8_t how = in.byte();
    if (how & 1)
        return kEdgeReals[(how >> 1) % std::size(kEdgeReals)];
    const std::uint64_t bits = in.bytes(8);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

struct Argument {
    Kind kind;
    std::string text;
    std::int32_t integer = 0;
    double real = 0;
};

// The procedure that takes the arguments as its parameters, pushes them
// (a text by reference as REF of its parameter) and returns the function's
// result, taken by the RESULT that follows the call or (`later`) one
// instruction further on.
std::string listing_of(const Function& f, const std::vector<Argument>& args, bool later) {
    static const char* const kTypes[] = {"str", "str", "i16", "i32", "r8"};
    static const char* const kPushes[] = {"LD.STR", "REF", "LD.I16", "LD.I32", "LD.R8"};
    std::string params, pushes;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string name(1, static_cast<char>('A' + i));
        params += " .param " + name + " " + kTypes[args[i].kind] + "\n";
        pushes += std::string(" ") + kPushes[args[i].kind] + " " + name + "\n";
    }
    return ".proc P\n" + params + pushes + " CALLF " + f.name + ", " + std::to_string(args.size()) + "\n" +
           (later ? " PUSHI32 0\n DROP\n" : "") + " RESULT\n RETVAL\n END\n.end\n";
}

// The blocks made so far, by listing (a call site keeps its choice in its
// block: it is forgotten before each input).
std::map<std::string, std::unique_ptr<qx::CodeBlock>> blocks;

qx::CodeBlock* block_for(const std::string& listing) {
    auto& b = blocks[listing];
    if (!b) {
        std::vector<qx::AssembledProcedure> procs;
        qx::AsmError e;
        if (!qx::assemble(listing, procs, e, StartedInstance::assembler_options()) || procs.size() != 1) {
            std::fprintf(stderr, "line %d: %s\n%s", e.line, e.message.c_str(), listing.c_str());
            std::abort();
        }
        qx::BlockError error;
        b = qx::VM_pChargeProcedure(procs[0].bytes.data(), procs[0].bytes.size(), &error);
        if (!b) {
            std::fprintf(stderr, "%s\n%s", error.text().c_str(), listing.c_str());
            std::abort();
        }
    }
    return b.get();
}

// How a run ended, as its caller sees it.
struct Outcome {
    std::uint32_t error = 0;
    std::string error_text;
    std::uint16_t state = 0;
    std::uint16_t type = 0;
    std::string text;         // of a text result
    std::uint8_t value[10]{}; // of any other result
    bool direct = false;      // the site kept a direct form after the run
};

bool alike(const Outcome& a, const Outcome& b) {
    if (a.error != b.error || a.error_text != b.error_text || a.state != b.state || a.type != b.type)
        return false;
    if (a.error)
        return true;
    switch (a.type) {
    case qx::type::DynString: return a.text == b.text;
    case qx::type::I16: return std::memcmp(a.value, b.value, 2) == 0;
    case qx::type::I32: return std::memcmp(a.value, b.value, 4) == 0;
    case qx::type::R8: {
        double x, y;
        std::memcpy(&x, a.value, 8);
        std::memcpy(&y, b.value, 8);
        return std::memcmp(a.value, b.value, 8) == 0 || (std::isnan(x) && std::isnan(y));
    }
    default: return std::memcmp(a.value, b.value, 10) == 0;
    }
}

void show(const char* what, const Outcome& o) {
    std::fprintf(stderr, "%s: error %u (%s) state %u type %u direct %d", what, o.error, o.error_text.c_str(), o.state,
                 o.type, o.direct);
    if (o.type == qx::type::DynString)
        std::fprintf(stderr, " text of %zu bytes", o.text.size());
    std::fprintf(stderr, " value");
    for (std::uint8_t b : o.value)
        std::fprintf(stderr, " %02x", b);
    std::fprintf(stderr, "\n");
}

Outcome run(qx::CodeBlock* block, const std::vector<Argument>& args) {
    Outcome o;
    const std::size_t strings = qx::VAL_nNbChainesVivantes();
    qx::VMCONTEXTE* ctx = qx::VM_pNouveauContexte(nullptr, nullptr, block);
    if (!ctx)
        std::abort();
    for (const Argument& a : args) {
        qx::CELLULEVM* c = ctx->push();
        switch (a.kind) {
        case Text:
        case TextByReference:
            c->set_string(qx::VAL_pChaineAlloue(nullptr, a.text.data(), static_cast<std::uint32_t>(a.text.size()), true));
            break;
        case I16: c->set_i16(static_cast<std::int16_t>(a.integer)); break;
        case I32: c->set_i32(a.integer); break;
        default: c->set_f64(a.real); break;
        }
    }
    ctx->argument_count = static_cast<std::int16_t>(args.size());
    ctx->frame_mode = -1;
    ctx->result_target = &ctx->result;
    ctx->AjouteRef();
    qx::VMCONTEXTE* after = qx::VM_pExecuteContexte(ctx, 0);
    o.state = ctx->state;
    o.type = ctx->result.type_word();
    if (o.type == qx::type::DynString) {
        const char* s = ctx->result.string();
        o.text.assign(s ? s : "", qx::VAL_nChaineLongueur(s));
    } else {
        std::memcpy(o.value, ctx->result.value(), 10);
    }
    if (ctx->error) {
        o.error = ctx->error->message_id;
        o.error_text = ctx->error->pszTexteComplet();
    }
    if (after && ctx->references != 1)
        qx::VM_pTermineContexte(ctx);
    qx::VM_bRelacheContexte(ctx);
    o.direct = !block->builtin_sites.empty() && block->builtin_sites[0].choice.direct;
    if (qx::VAL_nNbChainesVivantes() != strings) {
        std::fprintf(stderr, "%zd strings left behind\n",
                     static_cast<std::ptrdiff_t>(qx::VAL_nNbChainesVivantes() - strings));
        std::abort();
    }
    return o;
}

StartedInstance* instance = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The checked arena keeps the blocks it frees, taking memory as it
    // goes: libFuzzer's leak check after an input would then scan the whole
    // heap of the started instance after nearly every input. The strings a
    // run leaves are counted instead (run), and the leak check at the end of
    // the process stays.
    static std::vector<char*> flags(*argv, *argv + *argc);
    static char no_leak_scan[] = "-detect_leaks=0";
    flags.insert(flags.begin() + 1, no_leak_scan);
    flags.push_back(nullptr);
    *argc = static_cast<int>(flags.size() - 1);
    *argv = flags.data();
    instance = new StartedInstance();
    // libFuzzer ends the process by exit(): the instance is ended then, and
    // its data directory goes with it.
    std::atexit([] { delete instance; });
    if (!instance->started()) {
        std::fprintf(stderr, "the instance did not start\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    const Function& f = kFunctions[in.byte() % kFunctionCount];
    const std::uint8_t shape = in.byte();
    const int count = f.fewest + (shape & 3) % (f.most - f.fewest + 1);
    // Without the work buffer the result buffer is the frame's own.
    const bool work_buffer = (shape & 4) == 0;
    const bool later = (shape & 8) != 0;
    std::vector<Argument> args(static_cast<std::size_t>(count));
    for (Argument& a : args) {
        a.kind = static_cast<Kind>(in.byte() % KindCount);
        switch (a.kind) {
        case Text:
        case TextByReference: a.text = text_of(in); break;
        case I16:
        case I32: a.integer = integer_of(in); break;
        default: a.real = real_of(in); break;
        }
        if (a.kind == I16)
            a.integer = static_cast<std::int16_t>(a.integer);
    }
    // Arguments of the same types with small values, which every function
    // takes without an error before its handler runs.
    std::vector<Argument> small = args;
    for (Argument& a : small)
        a.text = "a", a.integer = 1, a.real = 1;
    qx::CodeBlock* block = block_for(listing_of(f, args, later));
    qx::EXECONTEXTE* exe = qx::EXE_pGetContexte();
    std::uint8_t* const work = exe->work_buffer;
    if (!work_buffer)
        exe->work_buffer = nullptr;
    // Through the frame at a new site; then at a site that kept its choice
    // from the small arguments, where the direct form runs when it takes
    // the call.
    block->builtin_sites.clear();
    const Outcome framed = run(block, args);
    block->builtin_sites.clear();
    run(block, small);
    const Outcome direct = run(block, args);
    exe->work_buffer = work;
    if (!alike(framed, direct)) {
        std::fprintf(stderr, "%s of %d arguments, %s work buffer, its result taken %s:\n", f.name, count,
                     work_buffer ? "a" : "no", later ? "later" : "at once");
        show("through the frame", framed);
        show("direct", direct);
        std::abort();
    }
    return 0;
}
