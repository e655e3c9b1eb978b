// What the benchmarks whose compiled code calls built-in functions share: a
// started instance (the runtime loaded by name as an application loads it,
// its data in a fresh directory that goes with it, message boxes answered OK)
// whose assembler options name built-in functions by the runtime's table, and
// the listing of a loop over a text.
#pragma once

#include "language/asm/assembler.h"
#include "language/registry/library_registry.h"
#include "layer/drive_map.h"
#include "runtime_instance.h"
#include "win/user.h"

#include <cstdlib>
#include <optional>
#include <string>

// A procedure NAME(N) that sums N times what LENGTH leaves for the text
// "quelques mots" it takes on the stack (13 for its length).
inline std::string text_loop(const char* name, const char* length) {
    return std::string(".proc ") + name + R"(
    .param N i32
    .local I i32
    .local T i32
    .local S str
    PUSHSTR "quelques mots"
    ST.STR S
    PUSHI32 0
    ST.I32 T
    PUSHI32 1
    ST.I32 I
TOP:
    LD.I32 N
    FOR.TEST.I32 I, 1, DONE
    LD.I32 T
    LD.STR S
)" + length + R"(
    ADD
    ST.I32 T
    FOR.STEP.I32 I, 1, TOP
DONE:
    LD.I32 T
    RETVAL
    END
.end
)";
}

class StartedInstance {
public:
    StartedInstance() {
        char dir[] = "/tmp/qx-bench-XXXXXX";
        dir_ = ::mkdtemp(dir) ? dir : "";
        win::set_data_directory(dir_);
        win::msgbox::set_responder([](const win::msgbox::Record&) { return win::IDOK; });
        instance_.emplace();
    }
    ~StartedInstance() {
        instance_.reset();
        win::msgbox::set_responder(nullptr);
        win::set_data_directory("");
        if (!dir_.empty())
            std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    StartedInstance(const StartedInstance&) = delete;
    StartedInstance& operator=(const StartedInstance&) = delete;

    bool started() const { return instance_->started(); }

    static qx::AsmOptions assembler_options() {
        qx::AsmOptions o;
        o.function_code = [](std::string_view name) -> std::optional<std::uint16_t> {
            const std::string n(name);
            std::uint16_t code = 0;
            win::BOOL english = win::FALSE;
            if (qx::QRINTERF_nChercheNom(qx::QRINTERF_pGetTable(), n.c_str(), nullptr, &code,
                                         &english) != 1)
                return std::nullopt;
            return code;
        };
        return o;
    }

private:
    std::string dir_;
    std::optional<qxhost::RuntimeInstance> instance_;
};
