/*
 * Gives a match record independent copies and typed access to metadata that two property trees
 * keep as text. Getters look the text up by dotted path and convert it on each read, while puts
 * store text unconverted, so a badly formed value shows up only as the fallback. Both players'
 * accessors go through the same helpers and so share their path and number rules. Status texts
 * become numbers through one table, which callers can also walk themselves.
 */
#include "InternetMatch.h"

#include <boost/property_tree/ptree.hpp>

#include <charconv>
#include <optional>

namespace {

using boost::property_tree::ptree;

std::optional<std::string> textAt(const ptree& tree, const std::string& path)
{
    // A member that exists without a value gives an empty text, not nullopt, so getOpponentString
    // answers "" for it and uses the fallback only when the path is missing.
    const boost::optional<std::string> text = tree.get_optional<std::string>(ptree::path_type(path, '.'));
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

int32_t intAt(const ptree& tree, const std::string& path, int32_t fallback)
{
    const std::optional<std::string> text = textAt(tree, path);
    if (!text || text->empty())
        return fallback;
    const char* first = text->data();
    const char* last = first + text->size();
    // from_chars takes a minus but no plus, so a plus is skipped here: "+7" gives 7. The plus of
    // "+-7" stays in place, which makes the conversion fail and the fallback apply.
    if (*first == '+' && text->size() > 1 && first[1] != '-')
        ++first;
    int32_t value = 0;
    // Requiring the whole text to be used turns "12abc" into the fallback rather than 12. A number
    // beyond int32_t, such as "99999999999", sets the error and gives the fallback too.
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last ? value : fallback;
}

void putText(ptree& tree, const std::string& path, const std::string& text)
{
    tree.put(ptree::path_type(path, '.'), text);
}

} // namespace

std::span<const MatchStatusText> matchStatusTexts()
{
    static const MatchStatusText kStatuses[] = {
        {"waiting_on_random", MATCH_WAITING_ON_RANDOM}, {"waiting_on_invite", MATCH_WAITING_ON_INVITE},
        {"invite_rejected", MATCH_INVITE_REJECTED},     {"invite_cancelled", MATCH_INVITE_CANCELLED},
        {"invite_filtered", MATCH_INVITE_FILTERED},     {"invite_dropped", MATCH_INVITE_DROPPED},
        {"initializing", MATCH_INITIALIZING},           {"in_progress", MATCH_IN_PROGRESS},
        {"finished", MATCH_FINISHED},
    };
    return kStatuses;
}

int32_t matchStatusFromText(const std::string& text)
{
    for (const MatchStatusText& entry : matchStatusTexts())
        if (text == entry.text)
            return entry.status;
    return MATCH_STATUS_UNKNOWN;
}

bool isClosedInvitation(int32_t status)
{
    // MATCH_INVITE_FILTERED is left out on purpose of this set: isEarlierStatus treats a filtered
    // invitation as one that is still open.
    return status == MATCH_INVITE_REJECTED || status == MATCH_INVITE_CANCELLED || status == MATCH_INVITE_DROPPED;
}

// Both trees exist from construction on, since the accessors and the assignment dereference them
// unchecked. The declared copy operations also suppress implicit moves, so std::move on a record
// copies it.
InternetMatch::InternetMatch() : localTree(std::make_unique<ptree>()), opponentTree(std::make_unique<ptree>()) {}

InternetMatch::InternetMatch(const InternetMatch& other) : InternetMatch()
{
    *this = other;
}

// Fields are copied by hand: one added to the class but not here would be lost in copies and would
// survive reset(), which assigns a fresh record through this operator.
InternetMatch& InternetMatch::operator=(const InternetMatch& other)
{
    if (this == &other)
        return *this;
    id = other.id;
    opponentId = other.opponentId;
    localScore = other.localScore;
    opponentScore = other.opponentScore;
    winnerId = other.winnerId;
    latestStateId = other.latestStateId;
    createdAt = other.createdAt;
    lastCommittedAt = other.lastCommittedAt;
    status = other.status;
    myTurn = other.myTurn;
    localIsPlayer1 = other.localIsPlayer1;
    random = other.random;
    turn = other.turn;
    *localTree = *other.localTree;
    *opponentTree = *other.opponentTree;
    return *this;
}

InternetMatch::~InternetMatch() = default;

void InternetMatch::reset()
{
    *this = InternetMatch();
}

int32_t InternetMatch::getLocalInt(const std::string& path, int32_t fallback) const
{
    return intAt(*localTree, path, fallback);
}

bool InternetMatch::getLocalBool(const std::string& path, bool fallback) const
{
    const std::optional<std::string> text = textAt(*localTree, path);
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return fallback;
}

void InternetMatch::putLocalString(const std::string& path, const std::string& text)
{
    putText(*localTree, path, text);
}

int32_t InternetMatch::getOpponentInt(const std::string& path, int32_t fallback) const
{
    return intAt(*opponentTree, path, fallback);
}

std::string InternetMatch::getOpponentString(const std::string& path, const std::string& fallback) const
{
    return textAt(*opponentTree, path).value_or(fallback);
}

void InternetMatch::putOpponentString(const std::string& path, const std::string& text)
{
    putText(*opponentTree, path, text);
}
