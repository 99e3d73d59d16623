/*
 * Keeps the texts and buttons of the game's questions in one constant table and asks them through
 * cp_questionBox. The enum value is the row index, which two compile-time checks enforce, so a
 * lookup is plain indexing. Asking works on a copy of the row's box with the detail filled in, and
 * the table stays unchanged.
 */
#include "gameQuestions.h"

#include <cstddef>
#include <iterator>

namespace {

// Buttons count from 1. The number closing each box is the answer that does nothing and the last
// number of the row is act: Logout has 2 and 1, while NewVersion has 1 and 2 because its Cancel
// button comes first.
constexpr GameQuestionRecord kQuestions[] = {
    {GameQuestion::Logout, {"Logout", "Are you sure you want to logout?", {"Logout", "Cancel", nullptr}, 2}, 1},
    {GameQuestion::RejectInvitation,
     {"No Thanks", "Are you sure you want to reject this invitation?", {"Reject Invitation", "Cancel", nullptr}, 2},
     1},
    {GameQuestion::Forfeit,
     {"Forfeit Game", "Are you sure you want to forfeit this match?", {"Forfeit", "Cancel", nullptr}, 2}, 1},
    {GameQuestion::CancelInvite,
     {"Cancel Invite", "Are you sure you want to cancel this invitation?", {"Cancel Invite", "Never Mind", nullptr}, 2},
     1},
    {GameQuestion::DeleteMatch,
     {"Delete", "Are you sure you want to delete this match from your match list?", {"Delete Match", "Cancel", nullptr},
      2},
     1},
    {GameQuestion::DeleteFriend,
     {"Confirmation", "Do you want to delete %1% from your Friends list?", {"Delete Friend", "Cancel", nullptr}, 2}, 1},
    // Going to the weapons is the answer that sends nothing to the server.
    {GameQuestion::InsufficientWeapons,
     {"Insufficient Weapons",
      "You must have at least %1% weapons selected to play online. Further choices will be drawn from Unselected "
      "weapons.",
      {"Continue", "Go To Weapon Selection", nullptr},
      2},
     1},
    {GameQuestion::NewVersion,
     {"New Version Available",
      "Online modes will not function until Kelvador is updated.",
      {"Cancel", "Update Now", nullptr},
      1},
     2},
    {GameQuestion::UpdateGame, {"Kelvador", "Please update your copy of Kelvador", {"Later", "Update", nullptr}, 1}, 2},
};

// gameQuestion finds a question's row by its value: a row out of place would ask another question.
constexpr bool eachRowSitsAtItsQuestion()
{
    for (size_t i = 0; i < std::size(kQuestions); ++i)
        if (size_t(kQuestions[i].question) != i)
            return false;
    return true;
}
// This also keeps the loop above meaningful, since it visits only rows that exist and would not
// notice a missing last one.
static_assert(std::size(kQuestions) == size_t(GameQuestion::Count), "a question without a row, or a row too many");
static_assert(eachRowSitsAtItsQuestion(), "a row of the questions out of its question's place");

} // namespace

const GameQuestionRecord* gameQuestions(int* count)
{
    *count = int(std::size(kQuestions));
    return kQuestions;
}

const GameQuestionRecord& gameQuestion(GameQuestion question)
{
    // There is no bounds check: GameQuestion::Count is not a valid argument.
    return kQuestions[int(question)];
}

bool askGameQuestion(GameQuestion question, const std::string& detail)
{
    const GameQuestionRecord& record = gameQuestion(question);
    CP_BOX box = record.box;
    std::string text = box.text;
    // Only the first "%1%" is replaced; a text without one ignores the detail.
    const size_t place = text.find("%1%");
    if (place != std::string::npos)
        text.replace(place, 3, detail);
    // Taken after the replacement, which may move the string's buffer. The box only points into
    // text, so text has to outlive the call below.
    box.text = text.c_str();
    return cp_questionBox(box) == record.act;
}
