// The kit's behaviour on a real terminal: kitdemo (a program on the kit alone) in a
// pseudo-terminal, keys sent as each terminal sends them, the screen read through libvterm.
#include <gtest/gtest.h>

#include "tests/harness/session.h"

namespace {

using namespace harness;

Session demo(Options o = {}) {
  o.program = KITDEMO;
  o.data_files = true;
  auto s = Session::start(o);
  EXPECT_TRUE(s.wait_for_at(0, 0, "Demo:"));
  return s;
}

TEST(Smoke, StartsAndQuits) {
  auto s = demo();
  s.open("Quit");
  EXPECT_EQ(s.wait_exit(), 0);
}

}  // namespace
