// The questions the game asks the player, as one list: each with its buttons, the button that
// does what it asks and the one whose answer does nothing, which Escape and a quit give.
#pragma once

#include "platform/cp_box.h"

#include <string>

enum class GameQuestion {
    Logout,
    RejectInvitation,
    Forfeit,
    CancelInvite,
    DeleteMatch,
    DeleteFriend,
    InsufficientWeapons,
    NewVersion,
    UpdateGame,
    Count, // how many there are; no question
};

struct GameQuestionRecord {
    GameQuestion question;
    // Its text may hold "%1%", which the detail of askGameQuestion takes.
    CP_BOX box;
    int act; // the button that does what the question asks
};

// Every question, in the order of GameQuestion: each row sits at its question's value, which the
// list's own compile-time check holds.
const GameQuestionRecord* gameQuestions(int* count);
const GameQuestionRecord& gameQuestion(GameQuestion question);

// Game thread: asks the question (the detail in the place of "%1%"); true when the answer was its
// act, false for its cancel (a quit, Escape, the cancel button).
bool askGameQuestion(GameQuestion question, const std::string& detail = "");
