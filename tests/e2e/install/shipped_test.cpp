// The program that is installed holds none of the tests' seams: not one of the environment
// settings they read is in its bytes, while the tests' build of the same program holds each.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string bytes_of(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Shipped, HoldsNoTestSeam) {
  const std::string shipped = bytes_of(ARV_SHIPPED);
  const std::string tested = bytes_of(ARV_TESTED);
  ASSERT_GT(shipped.size(), 100'000u) << ARV_SHIPPED;
  ASSERT_GT(tested.size(), 100'000u) << ARV_TESTED;
  EXPECT_EQ(shipped.find("ARV_TEST_"), std::string::npos) << ARV_SHIPPED;
  for (const char* name :
       {"ARV_TEST_FAIL", "ARV_TEST_FLAGS", "ARV_TEST_IDENT", "ARV_TEST_FILE", "ARV_TEST_QUEUE_WAIT",
        "ARV_TEST_IDLE"}) {
    EXPECT_NE(tested.find(name), std::string::npos) << name << " in " << ARV_TESTED;
  }
  // Both are the same program otherwise: the shipped one answers as the other does.
  EXPECT_NE(shipped.find("Press ANY KEY to Continue"), std::string::npos);
}

}  // namespace
