/*
 * Gathers the log and crash files into texts, mails them as attachments and tells the player when
 * that did not work. Both public entries run through sendSupportMail and buildSupportMail, where
 * one flag picks the way files are collected. The collectors append to the caller's string and
 * return how many files they added; that count decides whether there is a crash attachment at all.
 */
#include "supportMail.h"

#include "menuTexts.h"

#include "common/commonDialogs.h"
#include "common/commonTranslation.h"
#include "core/Translator.h"
#include "platform/cp_app.h"
#include "platform/cp_box.h"
#include "platform/cp_device.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"
#include "platform/net/cp_mail.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kPiece = 32;
constexpr size_t kFolderLogLimit = 1048576;
constexpr int kNumberedLogs = 21; // STEM.0.txt to STEM.20.txt

// A log or crash file to attach, or null. Only a regular file is read: a pipe of the name
// would hold the game until something wrote to it, a link to a device would never end.
std::FILE* openLogFile(const std::string& path)
{
    std::FILE* file = cp_openRegularFile(path.c_str(), CP_READ_FILE_LIMIT);
    // A missing file is normal, since the numbered names are tried blindly, so only other failures
    // are logged. errno has to be read before another call can change it.
    if (!file && errno != ENOENT)
        cp_log("Support mail: %s is left out: %s\n", path.c_str(), std::strerror(errno));
    return file;
}

void appendBlockHeader(std::string& text, const std::string& name)
{
    text += "========================================\n= ";
    text += name;
    text += "\n========================================\n\n";
}

std::string header(const char* what, bool withWordSize)
{
    std::string text = std::string(what) + " for " + kGameNameHD + " " + kGameVersion + "\n";
    text += cp_getDeviceModel();
    text += " - ";
    text += cp_getOSVersion();
    if (withWordSize)
        text += " - 64bit";
    return text + "\n\n";
}

std::string subjectAt(std::time_t now)
{
    std::tm local{};
    char stamp[64] = "";
    // When the local time cannot be had, the stamp stays empty and the subject is still built,
    // with nothing between the brackets.
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%Y-%b-%d %H:%M:%S", &local);
    // Appended piece by piece: GCC 12 takes a chain of + on a temporary for an overflow.
    std::string subject = "Support Request for ";
    subject += kGameName;
    subject += "    (";
    subject += stamp;
    subject += ")";
    return subject;
}

} // namespace

// For the stem "log" this tries log.txt, then log.0.txt to log.20.txt. A gap in the numbers is
// skipped and does not end the search.
int appendNumberedLogFiles(const char* stem, std::string& text)
{
    const std::string base = cp_homePath(stem);
    std::vector<std::string> names = {base + ".txt"};
    for (int n = 0; n < kNumberedLogs; ++n)
        names.push_back(base + "." + std::to_string(n) + ".txt");
    int count = 0;
    for (const std::string& path : names) {
        std::FILE* file = openLogFile(path);
        if (!file)
            continue;
        // Only the name after the last slash goes into the mail, not the path of the save folder.
        appendBlockHeader(text, path.substr(path.find_last_of('/') + 1));
        char piece[kPiece];
        size_t got = 0;
        // A piece shorter than 32 bytes marks the end of the file or a read error. A file of
        // exactly 64 bytes takes a third read that returns 0 and appends nothing.
        do {
            got = std::fread(piece, 1, kPiece, file);
            text.append(piece, got);
        } while (got == kPiece);
        std::fclose(file);
        text += "\n\n";
        ++count;
    }
    return count;
}

int appendFolderLogFiles(const char* stem, std::string& text)
{
    // The dot belongs to the prefix, so "log" finds "log.txt" and "log.3.txt" but not "login.txt".
    const std::string prefix = std::string(stem) + ".";
    const std::string folder = cp_homePath("");
    std::vector<std::string> names;
    // A folder that cannot be opened leaves the list empty, and the function returns 0.
    if (CP_DIR* dir = cp_opendir(folder.c_str())) {
        while (CP_DIRENT* entry = cp_readdir(dir))
            if (std::strncmp(entry->name, prefix.c_str(), prefix.size()) == 0)
                names.push_back(entry->name);
        cp_closedir(dir);
    }
    // The directory gives its entries in no fixed order. Byte order puts "log.10.txt" before
    // "log.2.txt", and "log.txt" after both, as digits sort before letters.
    std::sort(names.begin(), names.end());
    int count = 0;
    for (const std::string& name : names) {
        std::FILE* file = openLogFile(folder + "/" + name);
        if (!file)
            continue;
        appendBlockHeader(text, name);
        char piece[kPiece];
        for (;;) {
            const size_t got = std::fread(piece, 1, kPiece, file);
            text.append(piece, got);
            if (got < kPiece) {
                text += "\n";
                break;
            }
            // The limit counts the whole text, header and earlier files included, and is tested
            // after a full piece. The cut file counts as appended, hence count + 1, and has to be
            // closed here because the return skips the close below.
            if (text.size() > kFolderLogLimit) {
                text += "\n1MB limit reached, truncating.\n";
                std::fclose(file);
                return count + 1;
            }
        }
        std::fclose(file);
        ++count;
    }
    return count;
}

SupportMailTexts buildSupportMail(bool aboutScreenVariant, std::time_t now)
{
    // The two collectors share one signature, so the rest of the function is the same for both
    // variants.
    auto collect = aboutScreenVariant ? appendFolderLogFiles : appendNumberedLogFiles;
    SupportMailTexts mail;
    mail.logs = header("Logs", aboutScreenVariant);
    collect("log", mail.logs);
    // The crash text starts with a header and so is not empty even without files. It is moved into
    // the mail only when a file was added; an empty mail.crashes tells sendSupportMail to leave
    // the attachment out. The logs are attached in either case, if need be as a bare header.
    std::string crashes = header("Crash logs", false);
    if (collect("crash", crashes) > 0)
        mail.crashes = std::move(crashes);
    mail.subject = subjectAt(now);
    mail.body = "Please describe your issue: \n\n\n\n\n\n--\nSupport is only available in English.";
    return mail;
}

namespace {

CP_MAIL_RESULT sendSupportMail(bool aboutScreenVariant)
{
    const SupportMailTexts mail = buildSupportMail(aboutScreenVariant, std::time(nullptr));
    std::vector<CP_MAILATTACHMENT> attachments;
    // The attachments point into the strings of mail, which must therefore stay alive and
    // unchanged until cp_sendMail returns.
    attachments.push_back({mail.logs.data(), mail.logs.size(), "text/plain", "logs.txt"});
    if (!mail.crashes.empty())
        attachments.push_back({mail.crashes.data(), mail.crashes.size(), "text/plain", "crashes.txt"});
    return cp_sendMail(mail.subject.c_str(), mail.body.c_str(), kSupportMailAddress, &attachments);
}

} // namespace

// The mail program's silence is no success: the player hears that the message may not have
// opened, as a failure is told.
constexpr const char* kUnansweredTitle = "Email May Not Have Opened";
constexpr const char* kUnansweredText =
    "The mail program has not answered. If no new message opened, set up an email account in the Mail app first.";

void mailOptionsSupportLogs()
{
    cp_assertGameThread("mailOptionsSupportLogs");
    const CP_MAIL_RESULT result = sendSupportMail(false);
    if (result == CP_MAIL_COMPOSED)
        return;
    const Translator& translator = getCommonTranslator();
    // TranslateMarkers works on marked text, so the plain words are wrapped first, as in
    // "_tr(|Unable to Compose Email|,|messagebox_title|)".
    auto translated = [&](const char* text, const char* kind) {
        return translator.TranslateMarkers((std::string("_tr(|") + text + "|,|" + kind + "|)").c_str());
    };
    // COMPOSED has returned above, so whatever is not FAILED is told as unanswered.
    const bool failed = result == CP_MAIL_FAILED;
    const std::string title = translated(failed ? "Unable to Compose Email" : kUnansweredTitle, "messagebox_title");
    const std::string text = translated(failed ? "You must setup an email account in the Mail app first."
                                               : kUnansweredText,
                                        "messagebox_message");
    showCommonZoomMessageBox(title.c_str(), text.c_str(), true, nullptr, "buttonClickSound", "buttonClickSound");
}

// Unlike the options variant, this one shows its notices untranslated in the platform's own
// message box.
void mailAboutSupportLogs()
{
    cp_assertGameThread("mailAboutSupportLogs");
    const CP_MAIL_RESULT result = sendSupportMail(true);
    if (result == CP_MAIL_FAILED)
        cp_messageBox("Unable to compose email", "You must setup an email account in the Mail app first.", true);
    else if (result == CP_MAIL_UNANSWERED)
        cp_messageBox(kUnansweredTitle, kUnansweredText, true);
}
