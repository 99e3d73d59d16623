// A text file shown in the scrolling text panel ("readme.txt" and the like), wrapped to a
// narrow panel with colour codes on. Properties: an empty file adds nothing; wrapping ends;
// the panel keeps at most its capacity of lines and every line fits the line buffer.
#include "text/views/ScrollTextView.h"
#include "text/fonts/TTFont.h"

#include "fuzz/fuzzing.h"

namespace {

TTFont& panelFont()
{
    static TTFont font;
    static const bool loaded = font.Load(FONT_LATO_BOLD, 12, 72, nullptr, nullptr);
    fuzzRequire(loaded, "the panel's font loads");
    return font;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzFolders().Data("readme.txt");
    writeFuzzFile(path, data, size);
    ScrollTextView panel;
    panel.Init(nullptr, &panelFont(), 40, '1', true, 0, 0, 140, 200);
    const bool loaded = panel.LoadFile(path.c_str());
    fuzzRequire(loaded == (size > 0), "a file loads exactly when it has bytes");
    fuzzRequire(panel.GetCount() <= panel.GetCapacity(), "the panel keeps at most its capacity");
    for (int i = 0; i < panel.GetCount(); ++i)
        fuzzRequire(panel.GetLine(i).size() <= size_t(ScrollTextView::kLineBytes), "a line fits the line buffer");
    panel.ScrollToStart();
    panel.Free();
    return 0;
}
