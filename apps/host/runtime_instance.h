// The runtime as a host reaches it: loaded by name through the module
// loader, as an application's executable loads it, and called through its
// exports by name; and one instance started on it and ended on every way out.
#pragma once

#include "win/module.h"

#include <cstdint>

namespace qxhost {

// The runtime module, loaded while the object lives.
class RuntimeModule {
public:
    RuntimeModule();
    ~RuntimeModule();
    RuntimeModule(const RuntimeModule&) = delete;
    RuntimeModule& operator=(const RuntimeModule&) = delete;

    bool loaded() const { return module_ != 0; }
    win::HMODULE module() const { return module_; }
    // An export by name; nullptr when the module or the export is missing.
    template <class F> F entry(const char* name) const {
        return module_ ? reinterpret_cast<F>(win::GetProcAddress(module_, name)) : nullptr;
    }

private:
    win::HMODULE module_ = 0;
};

// An instance started by QX4InitInstance with the start block (none by
// default) and ended by FinInstance.
class RuntimeInstance {
public:
    explicit RuntimeInstance(const void* start_block = nullptr);
    ~RuntimeInstance();
    RuntimeInstance(const RuntimeInstance&) = delete;
    RuntimeInstance& operator=(const RuntimeInstance&) = delete;

    // QX4InitInstance answered 1.
    bool started() const { return started_; }
    // What QX4InitInstance answered (0 when the runtime or the entry is missing).
    std::uint32_t start_answer() const { return start_answer_; }
    // Ends the instance now and answers what FinInstance answered; 0 when it
    // is not started or already ended.
    std::uint32_t end();
    const RuntimeModule& runtime() const { return runtime_; }

private:
    RuntimeModule runtime_;
    std::uint32_t start_answer_ = 0;
    bool started_ = false;
};

} // namespace qxhost
