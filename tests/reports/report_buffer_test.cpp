// The report buffer as the report commands fill it: lines split at line feeds, cut at 80
// characters, nothing kept past the 1024th line.
#include <gtest/gtest.h>

#include <string>

#include "kit/text_buffer.h"
#include "reports/ui/report_commands.h"
#include "screen/screen.h"

namespace reports::ui {
namespace {

TEST(ReportBuffer, LinesCutAtTheWidthAndNoneAfterTheLast) {
  kit::TextBuffer buffer(screen::kReportLines, screen::kReportWidth);
  RPT_append(buffer, std::string(85, 'A') + "\nB\n\n");
  ASSERT_EQ(buffer.size(), 3u);
  EXPECT_EQ(buffer.line(0), std::string(80, 'A'));
  EXPECT_EQ(buffer.line(1), "B");
  EXPECT_EQ(buffer.line(2), "");
  RPT_append(buffer, "\n");
  RPT_append(buffer, "C");  // every append starts a new line
  EXPECT_EQ(buffer.size(), 5u);
  EXPECT_EQ(buffer.line(4), "C");
  for (int i = 0; i < 1100; ++i) RPT_append(buffer, "line " + std::to_string(i) + "\n");
  ASSERT_EQ(buffer.size(), 1024u);
  EXPECT_EQ(buffer.line(1023), "line 1018");
}

}  // namespace
}  // namespace reports::ui
