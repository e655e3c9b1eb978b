// A test host: loads the runtime by name as an application would (in a data
// directory of its own), and calls its exports by name.
#pragma once

#include "foundation/instance.h"
#include "layer/drive_map.h"
#include "runtime_instance.h"
#include "win/memory.h"
#include "win/module.h"
#include "win/process.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace qxtest {

class Host {
public:
    using Init4 = std::uint32_t (*)(std::uint32_t, const void*);
    using Init = std::uint32_t (*)(std::uint32_t);
    using Fin = std::uint32_t (*)(std::uint32_t);
    using GetMessage = char* (*)(char*, int);

    Host() {
        win::catch_exits();
        char dir[] = "/tmp/qx-foundation-XXXXXX";
        data_dir_ = mkdtemp(dir) ? dir : "";
        win::set_data_directory(data_dir_);
        blocks_before_attach_ = win::global_blocks_live();
        module_.emplace();
        runtime = module_->module();
        blocks_after_attach_ = win::global_blocks_live();
    }
    ~Host() {
        module_.reset();
        // What a test made of the start (a member failing, another edition)
        // must not reach the next test of the process.
        qx::instance_test::reset();
        win::set_data_directory("");
        std::system(("rm -rf '" + data_dir_ + "'").c_str());
    }

    template <class F> F entry(const char* name) const { return module_->entry<F>(name); }
    std::uint32_t init4(const void* block) const {
        return entry<Init4>("QX4InitInstance")(0, block);
    }
    std::uint32_t init() const { return entry<Init>("QXInitInstance")(0); }
    std::uint32_t fin() const { return entry<Fin>("FinInstance")(0); }
    std::string last_message(int n = 457) const {
        std::string out(static_cast<std::size_t>(n) + 1, '\0');
        entry<GetMessage>("pszEXE_GetMessage")(out.data(), n);
        return out.c_str();
    }

    std::size_t blocks_before_attach() const { return blocks_before_attach_; }
    std::size_t blocks_after_attach() const { return blocks_after_attach_; }
    const std::string& data_dir() const { return data_dir_; }

    win::HMODULE runtime = 0;

private:
    std::optional<qxhost::RuntimeModule> module_;
    std::string data_dir_;
    std::size_t blocks_before_attach_ = 0;
    std::size_t blocks_after_attach_ = 0;
};

// The boxes shown whose text contains the words.
inline int boxes_with(const std::string& words) {
    int n = 0;
    for (const auto& b : win::msgbox::journal())
        if (b.text.find(words) != std::string::npos) ++n;
    return n;
}

} // namespace qxtest
