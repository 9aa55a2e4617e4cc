// Reading and writing whole files in tests.
#pragma once

#include <string>

namespace quendrix::testing {

std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);
void append_bytes(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

}  // namespace quendrix::testing
