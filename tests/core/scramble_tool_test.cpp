/*
 * Runs the scramble tool as a separate program and checks that its output can be undone both by
 * descrambleBuffer and by the tool's own -d option. Failing runs must give a nonzero exit code.
 */
#include "core/formats/descramble.h"

#include "support/RunProgram.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

int runTool(const std::vector<std::string>& arguments)
{
    return runProgram(SCRAMBLE_TOOL, arguments, 30);
}

} // namespace

TEST(ScrambleTool, MakesDataFilesTheReadersUnderstand)
{
    TempFolders folders;
    std::string plain = "<TRANSFORMER version=\"1\">\n";
    // The bytes include zero and values above 127, so the contents have to be handled by length
    // and not as terminated text.
    for (int i = 0; i < 40; ++i)
        plain += char(i * 7);
    writeTextFile(folders.Temp("plain"), plain);

    ASSERT_EQ(runTool({folders.Temp("plain"), folders.Temp("scrambled")}), 0);
    std::string scrambled = readTextFile(folders.Temp("scrambled"));
    ASSERT_EQ(scrambled.size(), plain.size());
    EXPECT_NE(scrambled, plain);
    // Works in place, so scrambled holds the plain bytes afterwards.
    descrambleBuffer(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size(), "scrambled");
    EXPECT_EQ(scrambled, plain);

    ASSERT_EQ(runTool({"-d", folders.Temp("scrambled"), folders.Temp("back")}), 0);
    EXPECT_EQ(readTextFile(folders.Temp("back")), plain);

    EXPECT_NE(runTool({folders.Temp("missing"), folders.Temp("out")}), 0);
    EXPECT_NE(runTool({"only-one-argument"}), 0);
}
