// The cases of the small project cases_check.cmake configures; never built.
#include <gtest/gtest.h>

TEST(Fixture, First) {}

class Fixture : public ::testing::Test {};
TEST_F(Fixture, Second) {}

namespace {
  TEST(Fixture, Indented) {}
}

// TEST(Fixture, InAComment) {}
