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

// Opens a new message to the one recipient with the subject, the body (may be null) and the
// attachments (may be null), each copied into a file of its own name under the temporary
// folder's "mail" folder (readable by the user alone; kept a day, since the mail program
// reads them after this call). True when the mail program took the message; false when there
// is none, the recipient is not a plain mail address, or an attachment could not be written.
bool cp_sendMail(const char* subject, const char* body, const char* recipient,
                 const std::vector<CP_MAILATTACHMENT>* attachments);
