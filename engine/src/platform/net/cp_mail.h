// Mail through the desktop's mail program (xdg-email): the game fills in a message and the
// player sends it, or not, in the mail program, which never tells the game.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct CP_MAILATTACHMENT {
    const void* data;
    size_t length;
    std::string mimeType; // the mail program names the type from the file name
    std::string fileName;
};

// What became of a message handed to the mail program.
enum CP_MAIL_RESULT {
    CP_MAIL_COMPOSED, // the mail program took it
    CP_MAIL_FAILED,   // there is none, the recipient is not a plain mail address, or an attachment
                      // could not be written
    CP_MAIL_UNANSWERED, // the mail program had not answered when the game stopped waiting for it:
                        // it may yet open the message, or fail without a word
};

// Opens a new message to the one recipient with the subject, the body (may be null) and the
// attachments (may be null), each copied into a file of its own name under the temporary
// folder's "mail" folder (readable by the user alone; kept a day, since the mail program
// reads them after this call).
CP_MAIL_RESULT cp_sendMail(const char* subject, const char* body, const char* recipient,
                 const std::vector<CP_MAILATTACHMENT>* attachments);
