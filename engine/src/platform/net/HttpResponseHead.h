// The head of one HTTP answer, read line by line as the transport hands it over: the status
// line, the header fields, and the blank line that ends them. Interim answers (1xx) are
// dropped and the next status line starts afresh; lines after the end (trailers) are ignored.
// The answer comes from the network, so the head is bounded: at most kHttpMaxHeaderLines
// fields and kMaxBytes bytes, and a status line that is not "HTTP/..." with a code from 100
// to 599 refuses the whole head.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class HttpResponseHead {
public:
    static constexpr size_t kMaxBytes = 64 * 1024;

    enum class Result { More, Complete, Refused };

    // One line with or without its CR LF. Once refused or complete, further lines change
    // nothing and give the same answer.
    Result AddLine(const char* data, size_t size);
    void Reset();

    bool IsComplete() const { return state == Result::Complete; }
    bool IsRefused() const { return state == Result::Refused; }
    const std::string& Refusal() const { return refusal; }
    int Code() const { return code; }
    // One "Name: value" per field in the order the fields first appeared, value trimmed and
    // free of control characters; a repeated field (names compared without case) is joined
    // to the first with ", ", and a folded continuation line with a space.
    std::vector<std::string> Lines() const;
    // The field's value, or null when the answer has none.
    const std::string* Field(const char* name) const;
    // The Content-Length as a number, -1 when there is none or it is not a plain number.
    int64_t ContentLength() const;

private:
    struct HeaderField {
        std::string name, value;
    };

    Result refuse(const char* why);
    bool readStatusLine(const std::string& line);

    Result state = Result::More;
    bool haveStatus = false;
    int code = 0;
    size_t bytes = 0;
    std::vector<HeaderField> fields;
    std::string refusal;
};
