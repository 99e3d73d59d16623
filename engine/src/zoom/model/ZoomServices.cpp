// The root's message log and its small configuration store.
#include "Zoom.h"

#include "DocumentBudget.h"
#include "ZmlProject.h"

#include "core/formats/Preferences.h"
#include "core/pathnames.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"
#include "platform/cp_time.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

// Writes messages to a log file and an echo callback, holding those made on behalf of a document
// to that document's lines per minute, and keeps named settings in an XML store. Formatted
// messages share one buffer, are charged unless they are refusals, and end in WriteLogText. The
// pointer loggingFor decides who pays: LogScope sets and restores it, and null means nobody. Lines
// refused are counted, and the count is logged in a later minute. The settings calls work on the
// store that ReadConfig creates.
void Zoom::SetLogFile(const char* name)
{
    logStarted = false;
    logFileName = name ? name : "";
    scriptOutput.Renew();
}

void Zoom::PrintScriptOutput(const std::string& text)
{
    // Scripts have an allowance of their own, and downloaded documents run none.
    DocumentBudget* const document = std::exchange(loggingFor, nullptr);
    std::string note;
    // With loggingFor null, both branches below pass WriteLogLine without a charge. The "%s" keeps
    // a percent sign in the script's text from being read as a format.
    if (scriptOutput.Take(text.size(), note))
        Print("%s", text.c_str());
    else if (!note.empty())
        WriteLogLine(note.c_str());
    loggingFor = document;
}

Zoom::LogScope::LogScope(Zoom* root, const ZmlProject* document) : zoom(root)
{
    if (!zoom)
        return;
    previous = zoom->loggingFor;
    previousAllowance = cp_setLineAllowance(&zoom->documentLines);
    // A null document leaves the outer scope's document in place, so a nested scope goes on
    // charging it.
    if (document)
        zoom->loggingFor = document->Budget().get();
}

Zoom::LogScope::~LogScope()
{
    if (!zoom)
        return;
    zoom->loggingFor = previous;
    cp_setLineAllowance(previousAllowance);
}

bool Zoom::DocumentLines::Admit(const char* line)
{
    // Lines that arrive through the line allowance draw on the same budget as those from Print.
    return !zoom.loggingFor || zoom.ChargeLogLines(*zoom.loggingFor, line);
}

namespace {

// A message's lines: a font's name or a parser's message can hold line breaks of its own.
uint64_t linesOf(const char* text)
{
    uint64_t lines = 0;
    const char* last = text;
    for (const char* at = text; *at; ++at) {
        if (*at == '\n')
            ++lines;
        last = at;
    }
    // An unfinished last line counts too: "a\nb" has one break and ends in 'b', so 2; "a\n" gives
    // 1 and an empty text 0.
    return lines + (*text && *last != '\n' ? 1 : 0);
}

// The game's clock, as the log's stamps: a test that holds it still has one minute.
uint64_t logMinute()
{
    return cp_getMilliseconds() / 60000;
}

} // namespace

bool Zoom::FollowLogMinute(DocumentBudget& budget)
{
    const uint64_t leftOut = budget.Follow(DocumentBudget::LOG_LINES, logMinute());
    if (leftOut) {
        char line[160];
        std::snprintf(line, sizeof line, "(%llu more lines of a document were left out of the log)\n",
                      static_cast<unsigned long long>(leftOut));
        // Written past the charge, as WriteLogLine could lead back here through ChargeLogLines.
        WriteLogText(line);
    }
    return leftOut != 0;
}

void Zoom::WriteLeftOutLogCounts()
{
    const uint64_t minute = logMinute();
    std::erase_if(leftOutLogLines, [this, minute](const LeftOutLines& entry) {
        // The current minute's count may still grow, so its entry waits for a later call.
        if (entry.minute == minute)
            return false;
        FollowLogMinute(*entry.budget);
        return true;
    });
}

bool Zoom::ChargeLogLines(DocumentBudget& budget, const char* text)
{
    // The minute is brought up to date before the charge, so that the count of an earlier one is
    // written ahead of this text.
    FollowLogMinute(budget);
    if (budget.Take(DocumentBudget::LOG_LINES, linesOf(text)))
        return true;
    // The count is written once the minute is over, whether the document logs again or not.
    const auto pending = std::find_if(leftOutLogLines.begin(), leftOutLogLines.end(),
                                      [&budget](const LeftOutLines& entry) { return entry.budget.get() == &budget; });
    // The entry shares ownership, so the budget outlives its document until the count is written.
    // A budget that no shared_ptr owns gets no entry, and one already waiting gets no second.
    if (std::shared_ptr<DocumentBudget> owned = budget.weak_from_this().lock(); owned && pending == leftOutLogLines.end())
        leftOutLogLines.push_back({std::move(owned), logMinute()});
    if (budget.FirstRefusal(DocumentBudget::LOG_LINES)) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "Error: a document logs more than %llu lines a minute; its further lines are counted, not "
                      "written\n",
                      static_cast<unsigned long long>(DocumentBudget::kLogLinesPerMinute));
        WriteLogText(line);
    }
    return false;
}

void Zoom::Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintFormatted(true, format, args);
    va_end(args);
}

void Zoom::PrintRefusal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintFormatted(false, format, args);
    va_end(args);
}

void Zoom::PrintFormatted(bool charged, const char* format, va_list args)
{
    cp_formatLine(messageBuffer, sizeof messageBuffer, format, args);
    if (charged)
        WriteLogLine(messageBuffer);
    else
        WriteLogText(messageBuffer);
}

void Zoom::WriteLogLine(const char* text)
{
    if (!loggingFor || ChargeLogLines(*loggingFor, text))
        WriteLogText(text);
}

void Zoom::WriteLogText(const char* text)
{
    if (!logFileName.empty()) {
        const std::string path = cp_homePath(logFileName.c_str());
        // The last argument is true until a first message has gone out after SetLogFile.
        cp_appendToFile(path.c_str(), text, std::strlen(text), !logStarted);
    }
    if (messageEcho)
        messageEcho(text);
    logStarted = true;
}

void Zoom::ReadConfig()
{
    config = std::make_unique<Preferences>();
    config->SetFormat(Preferences::FORMAT_XML);
    config->SetResetOnError(0);
    if (configFileName.empty())
        return;
    const std::string path = cp_homePath(configFileName.c_str());
    config->SetFilename(path.c_str());
    // A missing file leaves the store empty; one that does not parse leaves the defaults, and is
    // kept aside so that the next setting written does not replace it.
    if (cp_pathExists(path.c_str()) && !config->Load())
        config->SetAsideUnreadableFile();
}

std::string Zoom::GetConfigValue(const char* key, const char* defaultValue)
{
    // A key that exists wins even when its value is empty; the default serves only a null or
    // absent key.
    if (key && config->Exists(key))
        return config->GetString(key);
    return defaultValue ? defaultValue : "";
}

void Zoom::SetConfigValue(const char* key, const char* value)
{
    if (!key)
        return;
    // Without a file name the last argument is false.
    config->SetString(key, value ? value : "", !configFileName.empty());
}

std::string Zoom::ReadConsoleDir()
{
    return GetConfigValue("cwdir", defaultConsoleDir.c_str());
}

int Zoom::ReadConsolePathKind()
{
    // The default goes through its name too, so stored and default kinds take the same conversion
    // back.
    const std::string name = GetConfigValue("cspath", getSystemPathKindName(defaultPathKind, true));
    return getSystemPathKindFromName(name.c_str());
}

std::string Zoom::GetReloadFileName()
{
    return GetConfigValue("reload", lastLoadedFile.c_str());
}
