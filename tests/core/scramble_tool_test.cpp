#include "core/descramble.h"

#include "support/TempFolders.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

int runTool(const std::string& arguments)
{
    return std::system((std::string(SCRAMBLE_TOOL) + " " + arguments + " 2>/dev/null").c_str());
}

} // namespace

TEST(ScrambleTool, MakesDataFilesTheReadersUnderstand)
{
    TempFolders folders;
    std::string plain = "<TRANSFORMER version=\"1\">\n";
    for (int i = 0; i < 40; ++i)
        plain += char(i * 7);
    writeTextFile(folders.Temp("plain"), plain);

    ASSERT_EQ(runTool(folders.Temp("plain") + " " + folders.Temp("scrambled")), 0);
    std::string scrambled = readTextFile(folders.Temp("scrambled"));
    ASSERT_EQ(scrambled.size(), plain.size());
    EXPECT_NE(scrambled, plain);
    descrambleBuffer(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size(), "scrambled");
    EXPECT_EQ(scrambled, plain);

    ASSERT_EQ(runTool("-d " + folders.Temp("scrambled") + " " + folders.Temp("back")), 0);
    EXPECT_EQ(readTextFile(folders.Temp("back")), plain);

    EXPECT_NE(runTool(folders.Temp("missing") + " " + folders.Temp("out")), 0);
    EXPECT_NE(runTool("only-one-argument"), 0);
}
