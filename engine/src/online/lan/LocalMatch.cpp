/*
 * Turns a match description into JSON text and back, and tells whether two descriptions differ.
 * Both parsing constructors go through read, which builds the result in a copy and assigns it only
 * once every key has passed. The length bounds hold for reading alone: toJSON writes whatever the
 * fields contain, so an overlong text or list goes out and is refused by the device that reads it.
 */
#include "LocalMatch.h"

#include "online/messages/JsonObject.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <regex>
#include <sstream>

namespace pt = boost::property_tree;

std::string newUuidText()
{
    return boost::uuids::to_string(boost::uuids::random_generator()());
}

namespace {

std::string boundedText(const pt::ptree& tree, const char* key)
{
    std::string text = tree.get<std::string>(key, "");
    if (text.size() > LocalMatch::MAX_TEXT_LENGTH)
        throw pt::ptree_error(std::string("LocalMatch: ") + key + " too long");
    return text;
}

// Takes only the values of the child's elements; their keys are ignored, and a nested object
// counts as an empty text. Exactly 16 elements pass, 17 throw.
void readList(const pt::ptree& tree, const char* key, std::vector<std::string>& list)
{
    // The list comes from a copy of the current object, so without this an absent key would keep
    // the old entries.
    list.clear();
    const auto child = tree.get_child_optional(key);
    if (!child)
        return;
    if (child->size() > LocalMatch::MAX_LIST_LENGTH)
        throw pt::ptree_error(std::string("LocalMatch: ") + key + " too long");
    for (const auto& element : *child) {
        if (element.second.data().size() > LocalMatch::MAX_TEXT_LENGTH)
            throw pt::ptree_error(std::string("LocalMatch: an element of ") + key + " too long");
        list.push_back(element.second.data());
    }
}

} // namespace

// The id is set here because reset leaves it alone.
LocalMatch::LocalMatch() : matchId(newUuidText())
{
    reset();
}

LocalMatch::LocalMatch(const pt::ptree& tree)
{
    read(tree);
}

LocalMatch::LocalMatch(const std::string& json)
{
    std::istringstream in(json);
    pt::ptree tree;
    pt::read_json(in, tree);
    read(tree);
}

// Leaves out reason, so a member added to the class must be added here too or copies, including
// the one read works on, lose it.
LocalMatch::LocalMatch(const LocalMatch& other)
    : game(other.game), minVersion(other.minVersion), maxVersion(other.maxVersion), maxPlayers(other.maxPlayers),
      connect(other.connect), matchId(other.matchId), sender(other.sender), platforms(other.platforms),
      requirements(other.requirements), options(other.options), rules(other.rules), players(other.players)
{
}

void LocalMatch::reset()
{
    game.clear();
    minVersion = 0;
    maxVersion = -1;
    maxPlayers = 2;
    connect.clear();
    platforms.clear();
    requirements.clear();
    options.clear();
    rules.clear();
    players.clear();
}

void LocalMatch::read(const pt::ptree& tree)
{
    // Into a temporary: a description that fails half-way leaves nothing behind.
    LocalMatch fresh(*this);
    fresh.game = boundedText(tree, "game");
    fresh.minVersion = tree.get<int32_t>("minVersion", 0);
    fresh.maxVersion = tree.get<int32_t>("maxVersion", -1);
    fresh.maxPlayers = tree.get<int32_t>("maxPlayers", 2);
    fresh.connect = boundedText(tree, "connect");
    fresh.matchId = boundedText(tree, "matchId");
    readList(tree, "platforms", fresh.platforms);
    readList(tree, "requires", fresh.requirements);
    readList(tree, "options", fresh.options);
    readList(tree, "rules", fresh.rules);
    readList(tree, "players", fresh.players);
    // The copy above has no reason, and the assignment would overwrite this object's with that
    // empty one.
    const std::string keptReason = reason;
    *this = fresh;
    reason = keptReason;
}

void LocalMatch::setConnect(const std::string& url, bool validate)
{
    static const std::regex pattern(R"(^\w+://\S+:\d+)");
    if (validate && !std::regex_match(url, pattern))
        throw InvalidArgumentException("connect");
    connect = url;
}

std::string LocalMatch::toJSON() const
{
    JsonObject json;
    json.number("type", 1).text("game", game).number("minVersion", minVersion);
    // With minVersion 3 and maxVersion -1 the key is omitted, and read puts -1 back.
    if (maxVersion >= minVersion)
        json.number("maxVersion", maxVersion);
    // The reader's key: a list this program writes comes back.
    if (!platforms.empty())
        json.textArray("platforms", platforms);
    if (!requirements.empty())
        json.textArray("requires", requirements);
    if (!options.empty())
        json.textArray("options", options);
    if (!rules.empty())
        json.textArray("rules", rules);
    // A missing key reads back as 2.
    if (maxPlayers > 2)
        json.number("maxPlayers", maxPlayers);
    json.textArray("players", players).text("matchId", matchId).text("connect", connect);
    return json.str();
}

// Lists compare in order, so the same players in another order count as a difference.
bool LocalMatch::differs(const LocalMatch& other) const
{
    return players != other.players || requirements != other.requirements || options != other.options ||
           rules != other.rules || platforms != other.platforms || game != other.game || minVersion != other.minVersion ||
           maxVersion != other.maxVersion || maxPlayers != other.maxPlayers;
}
