/*
 * Builds up an HTTP answer's head one line at a time and answers questions about it afterwards.
 * AddLine drives a small state machine: a status line must come before the fields, the fields
 * collect in order, and a blank line completes the head unless the code is below 200. Refusal and
 * completion are final until Reset. Names and values are cleaned before they are stored, so the
 * lookups return them as they are.
 */
#include "HttpResponseHead.h"

#include "cp_http.h"

#include <strings.h>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Works on indexes, so a text of blanks only lets first reach last and gives an empty string.
std::string trimmed(const std::string& text)
{
    size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Header values end up in logs and settings files: control characters go.
std::string printable(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            out += c;
        else if (c == '\t')
            out += ' ';
    return out;
}

} // namespace

void HttpResponseHead::Reset()
{
    *this = HttpResponseHead();
}

HttpResponseHead::Result HttpResponseHead::refuse(const char* why)
{
    state = Result::Refused;
    refusal = why;
    fields.clear();
    return state;
}

bool HttpResponseHead::readStatusLine(const std::string& line)
{
    // "HTTP/1.1 200 OK", "HTTP/2 404"
    const size_t space = line.find(' ');
    // The code is the three digits after the first space, ending the line or followed by another
    // space: "HTTP/2 404" has the space at 6 and length 10, so 6 + 4 just fits. Nothing is stored
    // until every check has passed.
    if (space == std::string::npos || space + 4 > line.size())
        return false;
    int value = 0;
    for (size_t i = space + 1; i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
        value = value * 10 + (line[i] - '0');
    }
    if (space + 4 < line.size() && line[space + 4] != ' ')
        return false;
    if (value < 100 || value > 599)
        return false;
    code = value;
    haveStatus = true;
    fields.clear();
    return true;
}

HttpResponseHead::Result HttpResponseHead::AddLine(const char* data, size_t size)
{
    if (state != Result::More)
        return state;
    // The total runs on across interim answers, so a stream of them is bounded too; only Reset
    // sets it back.
    bytes += size;
    if (bytes > kMaxBytes)
        return refuse("the answer's head is too long");
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();

    if (line.rfind("HTTP/", 0) == 0) {
        if (!readStatusLine(line))
            return refuse("the answer's status line is not HTTP");
        return state;
    }
    if (!haveStatus)
        return refuse("the answer has no status line");
    if (line.empty()) {
        // The end of an interim answer: the real one follows with its own status line.
        if (code < 200) {
            haveStatus = false;
            fields.clear();
            return state;
        }
        state = Result::Complete;
        return state;
    }
    if (isBlank(line[0])) {
        if (!fields.empty()) {
            const std::string more = printable(trimmed(line));
            if (!more.empty())
                fields.back().value += (fields.back().value.empty() ? "" : " ") + more;
        }
        return state;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return state;
    HeaderField field{printable(trimmed(line.substr(0, colon))), printable(trimmed(line.substr(colon + 1)))};
    if (field.name.empty())
        return state;
    // Repeats are joined before the limit is checked, so they never use up a slot: "A: 1" then "a:
    // 2" stays one field, "A: 1, 2".
    for (HeaderField& f : fields)
        if (strcasecmp(f.name.c_str(), field.name.c_str()) == 0) {
            f.value += (f.value.empty() || field.value.empty() ? "" : ", ") + field.value;
            return state;
        }
    if (fields.size() >= kHttpMaxHeaderLines)
        return refuse("the answer's head has too many fields");
    fields.push_back(std::move(field));
    return state;
}

std::vector<std::string> HttpResponseHead::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(fields.size());
    for (const HeaderField& f : fields)
        lines.push_back(f.name + ": " + f.value);
    return lines;
}

const std::string* HttpResponseHead::Field(const char* name) const
{
    for (const HeaderField& f : fields)
        if (strcasecmp(f.name.c_str(), name) == 0)
            return &f.value;
    return nullptr;
}

int64_t HttpResponseHead::ContentLength() const
{
    const std::string* value = Field("Content-Length");
    // At most 18 digits keeps n below 10^18, within int64_t. A repeated field joined as "5, 5"
    // fails at the comma and gives -1.
    if (!value || value->empty() || value->size() > 18)
        return -1;
    int64_t n = 0;
    for (char c : *value) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}
