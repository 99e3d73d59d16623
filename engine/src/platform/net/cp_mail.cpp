/*
 * Composes a message by building an argument list for xdg-email and running it through
 * launchProgram. The recipient is checked before anything touches the disk; attachments are then
 * written into a fresh folder and their paths join the arguments. The program's exit status
 * decides the result. The files stay behind when the call returns, and a later message with
 * attachments sweeps out the folders that have grown old.
 */
#include "cp_mail.h"

#include "launchProgram.h"

#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kMailWaitMs = 10000;
constexpr auto kAttachmentLifetime = std::chrono::hours(24);

// local@domain of plain characters: nothing a mail program could read as an option, a
// mailto: address with its own attachments, or a second recipient.
bool isPlainAddress(const std::string& address)
{
    // There must be exactly one '@' with text on both sides: "a@b" passes this test, while "@b",
    // "a@" and "a@b@c" do not.
    const size_t at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= address.size() ||
        address.find('@', at + 1) != std::string::npos)
        return false;
    for (size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        // isalnum depends on the locale, so the 0x80 limit keeps letters to ASCII in any locale.
        const bool letter = std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80;
        // The part before the '@' may also hold '_', '%' and '+'. The '@' itself sits at index at
        // and so takes the second branch, which is why that one lists it.
        if (i < at ? !(letter || c == '.' || c == '_' || c == '%' || c == '+' || c == '-')
                   : !(letter || c == '.' || c == '-' || c == '@'))
            return false;
    }
    return address[0] != '-' && address[0] != '.';
}

// The attachment's own name with anything that could leave its folder or confuse a mail
// program replaced; names repeated within one message get a number.
std::string fileNameFor(const std::string& wanted, std::set<std::string>& taken)
{
    std::string name;
    // Works byte by byte on the first 100 bytes: "my photo.png" becomes "my_photo.png", and a
    // two-byte UTF-8 letter becomes two underscores.
    for (char c : wanted.substr(0, 100))
        name += std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80 ? c
                : c == '.' || c == '-' || c == '_'                                                  ? c
                                                                                                    : '_';
    // An empty name becomes "attachment", and ".png" becomes "attachment.png", so the file is
    // neither hidden nor starts with a hyphen.
    if (name.empty() || name[0] == '.' || name[0] == '-')
        name = "attachment" + name;
    std::string unique = name;
    // The number goes in front to keep the extension at the end: a second "a.png" is stored as
    // "2-a.png", a third as "3-a.png".
    for (int n = 2; taken.count(unique); ++n)
        unique = std::to_string(n) + "-" + name;
    taken.insert(unique);
    return unique;
}

// Goes by each entry's own modification time. Cleaning is best effort: an entry whose time cannot
// be read is kept, and a failed removal does not stop the message.
void removeOldMailFolders(const fs::path& mailRoot)
{
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (const fs::directory_entry& entry : fs::directory_iterator(mailRoot, ec)) {
        const auto written = entry.last_write_time(ec);
        if (!ec && now - written > kAttachmentLifetime)
            fs::remove_all(entry.path(), ec);
    }
}

// A new folder of the user's alone for one message's attachments; empty when none could be made.
std::string newMailFolder()
{
    // Keeps folder names apart when two calls in one process read the same clock value; the
    // process id does so between processes.
    static std::atomic<int> counter{0};
    const std::string rootText = cp_tempPath("mail");
    if (rootText.empty())
        return "";
    const fs::path root = rootText;
    std::error_code ec;
    // The mode is set separately because create_directories leaves it to the umask, and because
    // the folder may exist already with a wider mode.
    fs::create_directories(root, ec);
    ::chmod(root.c_str(), 0700);
    removeOldMailFolders(root);
    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    const fs::path folder =
        root / (std::to_string(stamp) + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // mkdir fails on a name that exists, so a returned folder was made by this very call.
    if (::mkdir(folder.c_str(), 0700) != 0)
        return "";
    return folder.string();
}

} // namespace

CP_MAIL_RESULT cp_sendMail(const char* subject, const char* body, const char* recipient,
                 const std::vector<CP_MAILATTACHMENT>* attachments)
{
    const std::string to = recipient ? recipient : "";
    if (!isPlainAddress(to)) {
        cp_log("Mail: the recipient is not a plain mail address\n");
        return CP_MAIL_FAILED;
    }
    // A null subject is sent as an empty one, while a null body leaves its option out altogether.
    std::vector<std::string> argv = {"xdg-email", "--utf8", "--subject", subject ? subject : ""};
    if (body) {
        argv.push_back("--body");
        argv.push_back(body);
    }
    if (attachments && !attachments->empty()) {
        const std::string folder = newMailFolder();
        if (folder.empty()) {
            cp_log("Mail: no folder for the attachments\n");
            return CP_MAIL_FAILED;
        }
        std::set<std::string> taken;
        for (const CP_MAILATTACHMENT& a : *attachments) {
            const std::string path = folder + "/" + fileNameFor(a.fileName, taken);
            // Null data gives an empty file whatever length says. One failed write ends the call
            // before the mail program starts.
            if (!cp_writeFileAtomic(path.c_str(), a.data, a.data ? a.length : 0, 0600)) {
                cp_log("Mail: an attachment could not be written\n");
                return CP_MAIL_FAILED;
            }
            argv.push_back("--attach");
            argv.push_back(path);
        }
    }
    argv.push_back(to);
    const int result = launchProgram(argv, kMailWaitMs);
    if (result == 0)
        return CP_MAIL_COMPOSED;
    if (result == kLaunchStillRunning) {
        // A desktop without a mail program can take longer than this to say so.
        cp_log("Mail: xdg-email has not answered in %d s; the message may not have opened\n", kMailWaitMs / 1000);
        return CP_MAIL_UNANSWERED;
    }
    cp_log(result == kLaunchNotStarted ? "Mail: xdg-email is not installed\n"
                                       : "Mail: no mail program took the message\n");
    return CP_MAIL_FAILED;
}
