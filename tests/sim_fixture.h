// A fresh simulated machine in a scratch directory for every test, with the
// system's and the front's state as at program start.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "shell/system_reset.h"

class sim_test : public ::testing::Test {
protected:
    void SetUp() override {
        system_reset();
        start({});
    }

    void TearDown() override {
        std::error_code ec;
        std::filesystem::current_path(old_dir_, ec);
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
        if (!dir_.empty()) std::filesystem::remove_all(dir_.string() + "-state", ec);
    }

    // Restarts the machine with other options, in the same scratch directory;
    // the system's state stays.
    void start(const sim_options& options) {
        if (dir_.empty()) {
            old_dir_ = std::filesystem::current_path();
            std::string tmpl = (std::filesystem::temp_directory_path() / "pptb-test-XXXXXX").string();
            dir_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
            std::filesystem::current_path(dir_);
            // Visits rescued outside the lab go beside it, never into the
            // home of the user who runs the tests.
            ::setenv("XDG_STATE_HOME", (dir_.string() + "-state").c_str(), 1);
        }
        sim_start(options);
    }

    std::filesystem::path dir_;
    std::filesystem::path old_dir_;
};
