// A started numbered-file layer over a temporary data directory (drive C:).
#pragma once

#include "foundation/numbered_files.h"
#include "support/temp_data_dir.h"

#include <cstdint>
#include <string>

class FileLayer : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        ASSERT_TRUE(qx::FIC_bInitFichiers(100));
    }
    void TearDown() override {
        qx::FIC_bTermineFichiers();
        TempDataDir::TearDown();
    }
    // Opens (creating) a file of C:\ and answers its number, 65535 on failure.
    static std::uint16_t create(const std::string& name, unsigned flags = qx::FIC_LECTURE | qx::FIC_ECRITURE) {
        std::uint16_t n = 0;
        qx::FIC_nOuvre(("C:\\" + name).c_str(), flags, &n);
        return n;
    }
    static std::uint16_t open_existing(const std::string& name, unsigned flags) {
        std::uint16_t n = 0;
        qx::FIC_nOuvreExistant(("C:\\" + name).c_str(), flags, &n);
        return n;
    }
};
