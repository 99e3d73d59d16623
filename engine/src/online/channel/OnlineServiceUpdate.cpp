/*
 * Turns the place of a record in the variant into its kind and name through two parallel tables,
 * and reads what several kinds have in common. An update is built from one record; the accessors
 * then look at that record and answer null when it carries nothing of the sort asked for. The
 * order of the variant's alternatives is therefore the order both tables must follow.
 */
#include "OnlineServiceUpdate.h"

#include "platform/cp_assert.h"

#include <iterator>
#include <type_traits>
#include <utility>

namespace {

using Kind = OnlineServiceUpdate::Kind;

// By the record's place in the variant.
constexpr Kind kUpdateKinds[] = {
    OnlineServiceUpdate::LoginComplete,       OnlineServiceUpdate::LoginFailed,
    OnlineServiceUpdate::LoggedOut,           OnlineServiceUpdate::Shutdown,
    OnlineServiceUpdate::MatchSet,            OnlineServiceUpdate::PlayerJoined,
    OnlineServiceUpdate::PlayerLeft,          OnlineServiceUpdate::PlayerReady,
    OnlineServiceUpdate::PlayerNotReady,      OnlineServiceUpdate::PlayerMetadata,
    OnlineServiceUpdate::GameStarted,         OnlineServiceUpdate::GameModelSyncUpdate,
    OnlineServiceUpdate::GameModelRequestFailed, OnlineServiceUpdate::Disconnected,
    OnlineServiceUpdate::Connected,           OnlineServiceUpdate::NonSyncGameUpdate,
    OnlineServiceUpdate::MessageSendSuccess,  OnlineServiceUpdate::MessageSendFailure,
    OnlineServiceUpdate::PushMessageReceived, OnlineServiceUpdate::NewVersionDetected,
    OnlineServiceUpdate::InternetMatchUpdated, OnlineServiceUpdate::MatchMakerResult,
};
// The same order as the kinds above; a new record needs its entry at the same place in both
// tables.
const char* const kUpdateNames[] = {
    "LoginComplete",       "LoginFailed",        "LoggedOut",          "Shutdown",
    "MatchSet",            "PlayerJoined",       "PlayerLeft",         "PlayerReady",
    "PlayerNotReady",      "PlayerMetadata",     "GameStarted",        "GameModelSyncUpdate",
    "GameModelRequestFailed", "Disconnected",    "Connected",          "NonSyncGameUpdate",
    "MessageSendSuccess",  "MessageSendFailure", "PushMessageReceived", "NewVersionDetected",
    "InternetMatchUpdated", "MatchMakerResult",
};
// These catch a missing or surplus entry, but not two entries that changed places: that would
// compile and give wrong kinds or names.
static_assert(std::size(kUpdateKinds) == std::variant_size_v<OnlineServiceUpdate::Record>);
static_assert(std::size(kUpdateNames) == std::variant_size_v<OnlineServiceUpdate::Record>);

// The peer events: records whose one member is their text.
template <class R, class = void>
struct UpdateCarriesText : std::false_type {};
// Chosen only when R::text exists; otherwise the substitution fails quietly and the false case
// above stands.
template <class R>
struct UpdateCarriesText<R, std::void_t<decltype(R::text)>> : std::true_type {};

} // namespace

// The record is taken by value and moved in, so a caller that hands over a temporary copies no
// texts or maps.
OnlineServiceUpdate::OnlineServiceUpdate(Record record, const CommandId& commandId)
    : record(std::move(record)), commandId(commandId)
{
}

// For callers that know the kind only at run time, while the variant needs a type at compile time.
OnlineServiceUpdate::Record OnlineServiceUpdate::peerEvent(Kind kind, std::string text)
{
    // The case labels are the enum's kinds; the types of the same names need the onlineupdate
    // prefix.
    switch (kind) {
    case PlayerJoined:
        return onlineupdate::PlayerJoined{std::move(text)};
    case PlayerLeft:
        return onlineupdate::PlayerLeft{std::move(text)};
    case PlayerReady:
        return onlineupdate::PlayerReady{std::move(text)};
    case PlayerNotReady:
        return onlineupdate::PlayerNotReady{std::move(text)};
    case PlayerMetadata:
        return onlineupdate::PlayerMetadata{std::move(text)};
    case Disconnected:
        return onlineupdate::Disconnected{std::move(text)};
    default:
        cp_assertFailed("not a peer event", __FILE__, __LINE__, __func__);
    }
}

OnlineServiceUpdate::Kind OnlineServiceUpdate::getKind() const
{
    // The index is not the kind's number, since the numbers have gaps: PlayerJoined has index 5
    // and kind 6, GameModelSyncUpdate index 11 and kind 13. Casting the index would be wrong from
    // PlayerJoined on.
    return kUpdateKinds[record.index()];
}

const char* OnlineServiceUpdate::name() const
{
    return kUpdateNames[record.index()];
}

// The pointer leads into this update's own record, so it must not be used after the update is
// gone.
const std::string* OnlineServiceUpdate::text() const
{
    return std::visit(
        [](const auto& r) -> const std::string* {
            using R = std::decay_t<decltype(r)>;
            // Decided at compile time for each record type, so a branch may name a member that the
            // other records lack. The two records whose text has another member name come first;
            // the rest are found by their member called text.
            if constexpr (std::is_same_v<R, onlineupdate::LoginFailed>)
                return &r.error;
            else if constexpr (std::is_same_v<R, onlineupdate::MessageSendFailure>)
                return r.notice.empty() ? nullptr : &r.notice;
            else if constexpr (UpdateCarriesText<R>::value)
                return &r.text;
            else
                return nullptr;
        },
        record);
}

// Returns a share in the message, which a caller may keep after the update is destroyed.
std::shared_ptr<NetworkMessage> OnlineServiceUpdate::message() const
{
    if (const auto* sync = get<onlineupdate::GameModelSyncUpdate>())
        return sync->message;
    if (const auto* live = get<onlineupdate::NonSyncGameUpdate>())
        return live->message;
    return nullptr;
}

const InternetMatch* OnlineServiceUpdate::match() const
{
    // Null also when the MatchSet itself holds no match. The pointer shares no ownership: the
    // match lives as long as the record or another owner holds it.
    if (const auto* set = get<onlineupdate::MatchSet>())
        return set->match.get();
    // This match is stored in the record itself, so the pointer ends with the update.
    if (const auto* updated = get<onlineupdate::InternetMatchUpdated>())
        return &updated->match;
    return nullptr;
}
