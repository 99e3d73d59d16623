// The root's message log and its small configuration store.
#include "Zoom.h"

#include "core/formats/Preferences.h"
#include "core/pathnames.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void Zoom::SetLogFile(const char* name)
{
    logStarted = false;
    logFileName = name ? name : "";
    scriptOutput.Renew();
}

void Zoom::PrintScriptOutput(const std::string& text)
{
    std::string note;
    if (scriptOutput.Take(text.size(), note))
        Print("%s", text.c_str());
    else if (!note.empty())
        WriteLogLine(note.c_str());
}

void Zoom::Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    cp_formatLine(messageBuffer, sizeof messageBuffer, format, args);
    va_end(args);
    WriteLogLine(messageBuffer);
}

void Zoom::WriteLogLine(const char* text)
{
    if (!logFileName.empty()) {
        const std::string path = cp_homePath(logFileName.c_str());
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
    if (key && config->Exists(key))
        return config->GetString(key);
    return defaultValue ? defaultValue : "";
}

void Zoom::SetConfigValue(const char* key, const char* value)
{
    if (!key)
        return;
    config->SetString(key, value ? value : "", !configFileName.empty());
}

std::string Zoom::ReadConsoleDir()
{
    return GetConfigValue("cwdir", defaultConsoleDir.c_str());
}

int Zoom::ReadConsolePathKind()
{
    const std::string name = GetConfigValue("cspath", getSystemPathKindName(defaultPathKind, true));
    return getSystemPathKindFromName(name.c_str());
}

std::string Zoom::GetReloadFileName()
{
    return GetConfigValue("reload", lastLoadedFile.c_str());
}
