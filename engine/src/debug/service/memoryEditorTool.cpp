// The mini memory editor on a sample text; the window shows whether the target may be written.
#include "serviceTools.h"

#include "MemoryEditor.h"

#include <imgui.h>

#include <cstring>
#include <vector>

namespace {

// 850 bytes of plain text, copied without its terminating zero.
const char kSample[] =
    "Tavrin's Waffle Recipe. Makes eight waffles. Whisk two cups of flour with a tablespoon of sugar, fou"
    "r teaspoons of baking powder and half a teaspoon of salt. In a second bowl beat two eggs until pale,"
    " then stir in one and three quarter cups of milk, half a cup of melted butter and a teaspoon of vani"
    "lla. Pour the wet mixture into the dry one and fold with a spatula until just combined; a few lumps "
    "are fine and overmixing makes the waffles tough. Let the batter rest for ten minutes while the iron "
    "heats. Brush the plates with a little butter, ladle in enough batter to cover two thirds of the grid"
    " and close the lid. Cook until the steam stops and the waffle lifts away golden brown, about four mi"
    "nutes. Keep the finished waffles on a rack in a warm oven so they stay crisp. Serve with berries, cr"
    "eam, maple syrup or apple butter. Best eaten warm.";
// sizeof counts the terminating zero, hence the 1 taken off. An edit of the text that changes its
// length stops the build here.
static_assert(sizeof kSample - 1 == 850, "the sample is 850 bytes");

// What the editor window works on: the bytes, their name, the access allowed and the address shown
// for the first byte.
struct Target {
    std::vector<unsigned char> bytes;
    char title[255] = {};
    bool readOnly = false;
    size_t baseAddress = 0;
};
Target g_target;
MemoryEditor g_memoryEditor;

} // namespace

void prepareMemoryEditorSample()
{
    // The editor writes into this copy, since kSample is constant. Calling this again restores the
    // text and drops any edits.
    g_target.bytes.assign(kSample, kSample + sizeof kSample - 1);
    // Copying at most 254 characters leaves the last byte of the zeroed title untouched, so it
    // stays terminated.
    std::strncpy(g_target.title, "Tavrin's Waffle Recipe", sizeof g_target.title - 1);
}

// Gives the live bytes, edits included. The size is 0 until prepareMemoryEditorSample has run, and
// refilling the vector may invalidate the pointer.
const unsigned char* getMemoryEditorSample(size_t* size)
{
    *size = g_target.bytes.size();
    return g_target.bytes.data();
}

std::string getMemoryEditorTitle()
{
    return std::string("Memory Editor (") + g_target.title + ")" +
           (g_target.readOnly ? " [READ-ONLY access]" : " [READ/WRITE access]");
}

void memEditDBToolCallback(bool* open)
{
    // Held in a local so that the pointer from c_str lasts through DrawWindow.
    const std::string title = getMemoryEditorTitle();
    ImGui::SetNextWindowPos(ImVec2(50, 50), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(475, 300), ImGuiCond_FirstUseEver);
    // The caller's flag goes in before drawing and comes back afterwards, so the window's close
    // button reaches the caller.
    g_memoryEditor.Open = *open;
    g_memoryEditor.ReadOnly = g_target.readOnly;
    g_memoryEditor.DrawWindow(title.c_str(), g_target.bytes.data(), g_target.bytes.size(), g_target.baseAddress);
    *open = g_memoryEditor.Open;
}
