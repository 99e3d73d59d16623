// Datagrams heard on the discovery group. Properties: any bytes are either acted on or logged
// and dropped, never thrown out of the reader; the tables, the invitations' among them, stay
// within their bounds; every update carries a match; a second hearing of the same datagram adds
// no match and reports no second invitation.
#include "online/lan/MulticastLocalMatchMaker.h"
#include "online/internetmatch/InternetMatch.h"

#include "fuzz/fuzzing.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzFolders();
    // Never started: no socket, so a refusal repeated to an invitation only logs its failure.
    static MulticastLocalMatchMaker maker(nullptr, 2, 7, 3, MulticastLocalMatchMaker::DEFAULT_GROUP,
                                          MulticastLocalMatchMaker::DEFAULT_PORT,
                                          MulticastLocalMatchMaker::DEFAULT_RECEIVE_BUFFER);
    std::string text(reinterpret_cast<const char*>(data), size);
    // The invitations of the corpus name this process's user.
    for (size_t at; (at = text.find("@ME@")) != std::string::npos;)
        text.replace(at, 4, LocalMatchMaker::localUserId());

    maker.handleDatagram(text, "fuzz");
    int invitations = 0;
    while (const auto update = maker.updates.poll()) {
        fuzzRequire(update->match != nullptr, "every update carries a match");
        fuzzRequire(update->kind >= MatchUpdate::NEW && update->kind <= MatchUpdate::INVITE_REJECTED,
                    "updates are of the six kinds");
        invitations += update->kind == MatchUpdate::INVITE_RECEIVED;
    }
    maker.handleDatagram(text, "fuzz");
    while (const auto update = maker.updates.poll()) {
        fuzzRequire(update->kind != MatchUpdate::NEW, "a repeated datagram adds no match");
        fuzzRequire(update->kind != MatchUpdate::INVITE_RECEIVED, "a repeated invitation is reported once");
    }
    fuzzRequire(invitations <= 1, "one datagram reports at most one invitation");
    fuzzRequire(maker.getUsers()->size() <= LocalMatchMaker::MAX_USERS, "the user table is bounded");
    for (const auto& table : maker.invitationTables())
        fuzzRequire(table.entries <= table.bound, "the invitation tables are bounded");
    return 0;
}
