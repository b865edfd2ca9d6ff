/*
 * Builds a folder path from the test's name and process id, creates it empty and deletes it on
 * destruction.
 */
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    // There is no current test outside a running one.
    std::string name = t ? std::string(t->test_suite_name()) + "." + t->name() : "no-test";
    for (char& c : name)
        if (c == '/') c = '_';  // parameterised names
    path_ = (fs::path(::testing::TempDir()) / (name + "." + std::to_string(getpid()))).string();
    // A process id can recur, so an earlier run's files may remain.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ignored);
}

std::string ScratchDir::File(const std::string& name) const { return (fs::path(path_) / name).string(); }
