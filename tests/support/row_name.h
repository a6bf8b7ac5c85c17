// The name of each case of a parameterised test: the `name` of its row, so
// that ctest lists "Flows/LauncherFlow.EndsWithItsCodeFilesAndMessages/
// IpxExample" in place of the case's number.
#pragma once

#include <gtest/gtest.h>

#include <string>

struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return info.param.name;
  }
};
