// Bulletins a download may bring, made as long as a document may be: shared by the runs of the
// game that start in the bulletin, headless or in a window.
#pragma once

#include <cstddef>
#include <string>

inline std::string repeated(const std::string& text, size_t count)
{
    std::string all;
    all.reserve(text.size() * count);
    for (size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

// A bulletin document of the body.
inline std::string bulletin(const std::string& body)
{
    return "<ZOOM version=\"1\"><OBJECT id=\"bulletin_import\" x=\"0\" y=\"0\" width=\"700\" height=\"372\">" + body +
           "</OBJECT></ZOOM>\n";
}

// As long as a text may be.
constexpr size_t kTextBytes = size_t(16) << 10;

// `count` password fields whose text and password character are each as long as a text may be:
// a mask of the one for each of the other would be their product.
inline std::string passwordFields(int count, const std::string& character, const std::string& extra = "")
{
    std::string body;
    for (int i = 0; i < count; ++i)
        body += "<TEXTEDIT y=\"" + std::to_string(i * 40) + "\" width=\"600\" height=\"40\" echoMode=\"password\" "
                "passwordCharacter=\"" + repeated(character, kTextBytes / character.size()) + "\" text=\"" +
                repeated("a", kTextBytes) + "\"" + extra + "/>";
    return body;
}

// The slowest of them: one password field masked by wide characters with no bound on its length,
// whose load is a single element's long work.
inline std::string wideMaskBulletin()
{
    return bulletin(passwordFields(1, "\xF0\x9D\x84\x9E", " maximumLength=\"2147483647\""));
}
