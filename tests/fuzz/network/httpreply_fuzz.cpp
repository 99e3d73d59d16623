// Answers of HTTP servers: the head read line by line (split at LF, as the transport hands the
// lines over) until it ends or is refused, then the rest as the body, through the request
// record a caller polls. Properties: a head that ends has a real status code; the lines a
// caller gets are "Name: value" without control characters and no more than the limit; the
// expected length is what the head declared; the body read back is the bytes appended.
#include "platform/net/HttpResponseHead.h"
#include "platform/net/HttpTransfer.h"
#include "platform/net/cp_http.h"

#include "fuzz/fuzzing.h"

#include <string>
#include <vector>

namespace {

bool printableLine(const std::string& line)
{
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    HttpResponseHead head;
    size_t at = 0;
    while (at < size && !head.IsComplete() && !head.IsRefused()) {
        size_t end = at;
        while (end < size && text[end] != '\n')
            ++end;
        end = end < size ? end + 1 : end;
        head.AddLine(text + at, end - at);
        at = end;
    }
    fuzzRequire(!(head.IsComplete() && head.IsRefused()), "a head ends one way");
    if (!head.IsComplete())
        return 0;
    fuzzRequire(head.Code() >= 200 && head.Code() <= 599, "a finished head has a final status code");
    const std::vector<std::string> lines = head.Lines();
    fuzzRequire(lines.size() <= kHttpMaxHeaderLines, "the head keeps within the field limit");
    for (const std::string& line : lines) {
        fuzzRequire(line.find(": ") != std::string::npos && line.find(": ") > 0, "each line is Name: value");
        fuzzRequire(printableLine(line), "no control characters reach the caller");
    }

    HttpTransfer transfer(HttpRequestData{});
    transfer.Publish(head);
    const bool kept = transfer.Append(text + at, size - at);
    transfer.Finish();
    int code = 0;
    size_t received = 0, expected = 0;
    std::vector<std::string> polled;
    fuzzRequire(transfer.Poll(&code, &received, &expected, &polled) == CP_HTTP_FINISHED, "the request finished");
    fuzzRequire(code == head.Code() && polled == lines, "the caller sees the head");
    const int64_t declared = head.ContentLength();
    fuzzRequire(expected == (declared > 0 ? size_t(declared) : 0), "the expected length is the declared one");
    fuzzRequire(received == (kept ? size - at : 0), "the body is what arrived");
    std::string body(received, '\0');
    fuzzRequire(transfer.Read(body.data(), received + 7) == received, "a read copies what arrived");
    fuzzRequire(body == std::string(text + at, received), "the bytes read are the bytes received");
    return 0;
}
