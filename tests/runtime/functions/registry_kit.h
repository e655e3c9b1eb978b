// Test kit of calls through the runtime-library registry: a started instance
// (loaded by name, as an application does) with an execution context, and
// calls of built-in functions by their codes as native code makes them.
#pragma once

#include "support/host.h"

#include "language/registry/library_registry.h"
#include "language/values/dynstring.h"
#include "language/values/value.h"
#include "language/vm/errors.h"
#include "language/vm/vm.h"
#include "layer/arena.h"
#include "layer/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qx::test {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::msgbox::clear_journal();
        win::msgbox::set_responder([](const win::msgbox::Record&) { return win::IDOK; });
        ASSERT_EQ(host.init(), 1u);
        table = QRINTERF_pGetTable();
        ASSERT_TRUE(table);
        ctx = VM_pNouveauContexte(nullptr, nullptr, nullptr);
        ASSERT_TRUE(ctx);
    }
    void TearDown() override {
        release();
        if (ctx)
            VM_bRelacheContexte(ctx);
        EXPECT_EQ(host.fin(), 1u);
        win::msgbox::set_responder(nullptr);
    }

    struct Arg {
        std::uint8_t type;
        std::string bytes; // texts with their end byte
    };
    static Arg i16(std::int16_t v) { return {type::I16, std::string(reinterpret_cast<char*>(&v), 2)}; }
    static Arg i32(std::int32_t v) { return {type::I32, std::string(reinterpret_cast<char*>(&v), 4)}; }
    static Arg r8(double v) { return {type::R8, std::string(reinterpret_cast<char*>(&v), 8)}; }
    static Arg text(const std::string& s) { return {type::ZText, s + '\0'}; }

    // Calls function `code`; answers the message id raised (0 when none). A
    // raise that unwinds leaves the call: there is no recovery point here.
    std::uint32_t call(std::uint16_t code, const std::vector<Arg>& args) {
        release();
        if (ctx->error)
            ctx->error->Reinitialise();
        frame = QRINTERF_pCreeCadre(static_cast<std::uint16_t>(args.size()));
        for (std::size_t i = 0; i < args.size(); ++i) {
            void* p = win::arena::alloc(std::max<std::size_t>(64, args[i].bytes.size()));
            std::memcpy(p, args[i].bytes.data(), args[i].bytes.size());
            storage.push_back(p);
            QRINTERF_bSetParametre(frame, static_cast<int>(i + 1), p, args[i].type,
                                   static_cast<std::uint16_t>(args[i].bytes.size()));
        }
        cadre_set_u32(frame, cadre::Context, ctx->own_frame_id());
        try {
            QRINTERF_vAppelleFonction(code, frame);
        } catch (const VmAbandon& a) {
            EXPECT_EQ(a.ctx, ctx);
        }
        return ctx->error ? ctx->error->message_id : 0;
    }
    std::string message() { return ctx->error ? ctx->error->pszMessage() : std::string(); }
    std::uint8_t result_type() { return QRINTERF_nTypeParametre(frame, 0); }
    const void* result() { return QRINTERF_pParametre(frame, 0); }
    std::string result_string() {
        EXPECT_EQ(result_type(), type::DynString);
        char* s = VAL_pChaineDeSlot(result());
        std::string out(s ? s : "", VAL_nChaineLongueur(s));
        VAL_vChaineLibere(s);
        return out;
    }
    void release() {
        for (void* p : storage)
            win::arena::free(p);
        storage.clear();
        if (frame)
            QRINTERF_vLibereCadre(frame);
        frame = nullptr;
    }

    qxtest::Host host;
    TABLELIB* table = nullptr;
    VMCONTEXTE* ctx = nullptr;
    CADREAPPEL* frame = nullptr;
    std::vector<void*> storage;
};

} // namespace qx::test
