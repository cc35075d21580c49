// A test fixture that runs each test inside a fresh empty folder, for code that works on files in the
// current folder.
#pragma once

#include "support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>

class in_scratch_folder : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
    }
    void TearDown() override { std::filesystem::current_path(home_); }

private:
    scratch_folder folder_;
    std::filesystem::path home_;
};
