#pragma once
// Runs the kelpo-text binary in a child process, with files for its three streams in a
// fresh temporary folder per test.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "text/files/text_file.h"

namespace kelpo {

struct CliRun {
    int status;
    Bytes out;
    Bytes err;
};

inline std::string fixture(const std::string& name) { return std::string(KELPO_CLI_FIXTURES) + "/" + name; }

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kelpo-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // Runs kelpo-text with args, standard input from stdin_bytes.
    CliRun run(const std::vector<std::string>& args, const Bytes& stdin_bytes = "") {
        std::ofstream(path("stdin"), std::ios::binary) << stdin_bytes;
        return run_reading(args, path("stdin"));
    }
    // Runs kelpo-text with args, standard input opened from the file in.
    CliRun run_reading(const std::vector<std::string>& args, const std::string& in) {
        const std::string out = path("stdout"), err = path("stderr");
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(::open(in.c_str(), O_RDONLY), 0);
            ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            // The language of its messages comes from these alone, never from the caller's.
            for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) ::unsetenv(name);
            for (const auto& [name, value] : m_locale) ::setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(KELPO_TEXT_BINARY)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(KELPO_TEXT_BINARY, argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file_bytes(out), read_file_bytes(err)};
    }
    std::filesystem::path m_dir;
    // Locale variables the child gets (none: English).
    std::vector<std::pair<std::string, std::string>> m_locale;
};

}  // namespace kelpo
