// Test names for table cases, made from each case's description.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace quendrix::testing {

// "a T six before does not" becomes a_T_six_before_does_not.
inline std::string identifier(const std::string& words) {
  std::string name;
  for (const char c : words) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// For INSTANTIATE_TEST_SUITE_P: cases whose parameter has a `what`.
struct case_name {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return identifier(info.param.what);
  }
};

}  // namespace quendrix::testing
