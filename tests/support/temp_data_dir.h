// A fixture that gives each test its own data directory (drive C:, the
// Windows directory, the registry store) under /tmp, removed afterwards.
#pragma once

#include "layer/drive_map.h"
#include "win/registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

class TempDataDir : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qx-files-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        win::set_data_directory(root);
        win::registry::set_store_file("");
    }
    void TearDown() override {
        win::set_data_directory(root + "/gone"); // leaves nothing pointing here
        std::error_code ec;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root, ec);
    }
    // C: as a Linux path.
    std::string c_dir() const { return root + "/c"; }
    static void write_file(const std::string& linux_path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(linux_path).parent_path());
        std::ofstream(linux_path, std::ios::binary) << text;
    }
    static std::string read_file(const std::string& linux_path) {
        std::ifstream in(linux_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string root;
};
