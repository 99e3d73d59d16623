// The document element of an object and its subtree, as the interface's documents hold it.
#include "ZObject.h"

#include "Zoom.h"
#include "zmlText.h"

namespace {

// A negative count would turn into a huge size_t, so it gives no tabs.
std::string tabs(int count)
{
    return std::string(size_t(count > 0 ? count : 0), '\t');
}

} // namespace

// Appends to text, so one string collects the whole subtree. Indentation comes from each object's
// stored depth: depth 0 starts with one tab.
void ZObject::WriteXml(std::string& text, uint32_t flags) const
{
    const int d = depth;
    std::string attributes;
    PrintAttributes(attributes, flags);
    text += tabs(d + 1) + "<" + tag + " " + attributes;
    // Decided before flags and the variable dump: an object without children, data and handlers
    // gets the short form and no dump, while one whose children are left out by SAVE_NO_CHILDREN
    // still gets both tags.
    if (children.empty() && data.empty() && eventHandlers.empty()) {
        text += "/>\n";
        return;
    }
    text += ">\n";
    if (!data.empty())
        text += tabs(d + 2) + escapeText(data) + "\n";
    if (!eventHandlers.empty()) {
        text += tabs(d + 2) + "<Scripts>\n";
        for (const auto& [name, handler] : eventHandlers) {
            text += tabs(d + 3) + "<" + name;
            if (handler->language == HANDLER_LANGUAGE_C)
                text += " language=\"c\"";
            if (!handler->file.empty())
                text += " file=\"" + escapeAttribute(handler->file) + "\"";
            if (!handler->function.empty())
                text += " function=\"" + escapeAttribute(handler->function) + "\"";
            // A handler without code is complete with its attributes.
            if (handler->code.empty()) {
                text += "/>\n";
                continue;
            }
            text += ">\n";
            text += tabs(d + 4) + "<![CDATA[\n";
            // Only the first line of the code is indented; the rest stays as written.
            text += tabs(d + 4) + escapeCdata(handler->code) + "\n";
            text += tabs(d + 4) + "]]>\n";
            text += tabs(d + 3) + "</" + name + ">\n";
        }
        text += tabs(d + 2) + "</Scripts>\n";
    }
    if (!(flags & SAVE_NO_SCRIPTS_DEBUG) && hasVariableENV && zoom) {
        text += tabs(d + 2) + "<ScriptsDebug>\n";
        text += tabs(d + 3) + "<VariableDump language=\"lua\">\n";
        text += tabs(d + 4) + "<![CDATA[\n";
        const std::string dump = escapeCdata(zoom->DumpVariables(*this));
        size_t from = 0;
        // Indents the dump line by line. A final line break adds no empty line: "a\nb" and
        // "a\nb\n" both give two lines.
        while (from < dump.size()) {
            size_t end = dump.find('\n', from);
            if (end == std::string::npos)
                end = dump.size();
            text += tabs(d + 4) + dump.substr(from, end - from) + "\n";
            from = end + 1;
        }
        text += tabs(d + 4) + "]]>\n";
        text += tabs(d + 3) + "</VariableDump>\n";
        text += tabs(d + 2) + "</ScriptsDebug>\n";
    }
    if (!(flags & SAVE_NO_CHILDREN))
        for (const ZObject* child : children)
            child->WriteXml(text, flags);
    text += tabs(d + 1) + "</" + tag + ">\n";
}
