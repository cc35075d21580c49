// A test fixture that runs each test inside a fresh empty folder, for code that works on files in the
// current folder (the data file and the password setting are relative to it).
#pragma once

#include "support/run_program.h"

#include <gtest/gtest.h>

class in_scratch_folder : public ::testing::Test {
protected:
    current_scratch_folder folder_;
};
