// The request transport every backend operation uses: the header list and the platform's
// polled HTTP requests. A request that gets no answer reports status 0 and an error body that
// names the unreachable service, so every caller reads one form of failure.
#include "ParseOnlineService.h"

#include "backendJson.h"
#include "online/messages/JsonObject.h"
#include "platform/cp_log.h"
#include "platform/cp_push.h"
#include "platform/cp_time.h"
#include "platform/net/cp_http.h"

std::vector<std::string> ParseOnlineService::buildHeaders()
{
    std::vector<std::string> headers = {
        "X-Parse-Application-Id: " + appId,
        "X-Parse-REST-API-Key: " + restKey,
        "X-Parse-Revocable-Session: 1",
        "X-Parse-Installation-Id: " + cp_getPushInstallationId(),
    };
    const std::string token = sessionToken_();
    if (!token.empty())
        headers.push_back("X-Parse-Session-Token: " + token);
    headers.push_back("Content-Type: application/json");
    return headers;
}

ParseOnlineService::HttpAnswer ParseOnlineService::httpPost(const std::string& address, const std::string& body)
{
    return httpRequest(address, &body);
}

ParseOnlineService::HttpAnswer ParseOnlineService::httpGet(const std::string& address)
{
    return httpRequest(address, nullptr);
}

ParseOnlineService::HttpAnswer ParseOnlineService::httpRequest(const std::string& address, const std::string* body)
{
    HttpAnswer answer;
    if (!exchange(address, body, buildHeaders(), answer, this))
        answer.body.clear();
    else if (answer.body.empty() && !answer.cutOff)
        cp_log(body ? "ParseOnlineService: HTTP POST error. Status code is %i\n"
                    : "ParseOnlineService: HTTP GET error. Status code is %i\n",
               answer.status);
    if (answer.body.empty()) {
        const char* why = answer.cutOff ? QUIT_BEFORE_ANSWER_MESSAGE : UNREACHABLE_MESSAGE;
        answer.body = JsonObject().text("error", why).str();
    }
    return answer;
}

ParseOnlineService::Reply ParseOnlineService::ask(BackendCall call, const std::string& pathTail,
                                                 const std::string& body, const std::string& subject)
{
    const BackendCallInfo& info = backendCall(call);
    const std::string address = (call == BackendCall::SERVER_STATUS ? statusPrefix : baseUrl) + info.path + pathTail;
    const HttpAnswer answer = info.post ? httpPost(address, body) : httpGet(address);
    Reply reply;
    reply.status = answer.status;
    reply.body = answer.body;
    if (answer.cutOff) {
        // The request may have reached the server, which may have done it: the game says neither
        // that it failed nor that it was done. What became of it shows when the game next asks
        // the server (the match list, the friends list, the session's check at the next start).
        // A request that only reads changed nothing there, whether or not the server took it.
        cp_log("Parse: the game quit before the server answered the %s request%s\n", info.name,
               info.effect == CallEffect::CHANGES ? "; it may have been carried out" : "");
        reply.outcome = Reply::CUT_OFF;
        return reply;
    }
    if (answer.status == info.doneStatus) {
        auto tree = std::make_shared<boost::property_tree::ptree>();
        if (tryReadJsonText(answer.body, *tree) &&
            answerIsAbout(info, *tree, info.post ? body : std::string(), subject, getUserId())) {
            reply.outcome = Reply::DONE;
            reply.answer = std::move(tree);
            return reply;
        }
        cp_log("Parse: the %s request was answered with something else: %s\n", info.name,
               answerExcerpt(answer.body).c_str());
        reply.outcome = Reply::NOT_ABOUT_IT;
    } else if (answer.status == 429) {
        reply.outcome = Reply::TOO_MANY;
    } else if (isPassingFailure(answer.status)) {
        reply.outcome = Reply::NO_ANSWER;
    } else if (call != BackendCall::LOG_OUT && checkSession(answer.status, answer.body)) {
        reply.outcome = Reply::EXPIRED;
    } else {
        reply.outcome = isRefusal(answer.status, answer.body) ? Reply::REFUSED : Reply::NOT_ABOUT_IT;
    }
    return reply;
}

std::string ParseOnlineService::failureText(const Reply& reply, const std::string& otherwise)
{
    switch (reply.outcome) {
    case Reply::EXPIRED:
        return SESSION_EXPIRED_MESSAGE;
    case Reply::TOO_MANY:
        return TOO_MANY_REQUESTS_MESSAGE;
    case Reply::NOT_ABOUT_IT:
        return INVALID_RESPONSE_MESSAGE;
    case Reply::CUT_OFF:
        return QUIT_BEFORE_ANSWER_MESSAGE;
    default:
        return otherwise;
    }
}

void ParseOnlineService::logFailure(const Reply& reply, const char* format, ...)
{
    if (!reply.failed())
        return;
    char line[CP_LOG_LINE_SIZE];
    va_list args;
    va_start(args, format);
    cp_formatLine(line, sizeof line, format, args);
    va_end(args);
    cp_log("%s", line);
}

bool ParseOnlineService::exchange(const std::string& address, const std::string* body,
                                  const std::vector<std::string>& headers, HttpAnswer& answer,
                                  ParseOnlineService* service)
{
    answer = HttpAnswer();
    CP_HTTPREQUEST* request = body ? cp_httpPost(address.c_str(), body->data(), body->size(), &headers)
                                   : cp_httpGet(address.c_str(), &headers);
    if (!request)
        return false;
    int code = 0;
    size_t received = 0;
    // The platform's request ends by itself (an answer, a failure, its time-out or deadline),
    // or when the service shuts down: quitting never waits for a slow server.
    int state = CP_HTTP_RUNNING;
    while ((state = cp_httpPoll(request, &code, &received, nullptr, nullptr)) == CP_HTTP_RUNNING) {
        if (service && service->shutdownRequested()) {
            answer.cutOff = true;
            break;
        }
        cp_sleep(50);
    }
    // A transfer cut short (the connection lost, the time-out) is no answer, whatever part of
    // one arrived.
    if (state != CP_HTTP_FINISHED)
        received = 0;
    answer.status = state == CP_HTTP_FINISHED ? code : 0;
    if (received > 0) {
        answer.body.assign(received, '\0');
        answer.body.resize(cp_httpRead(request, answer.body.data(), received));
    }
    cp_httpClose(request);
    return true;
}
